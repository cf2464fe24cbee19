#include "composition/Contrast.h"

#include <algorithm>
#include <cmath>

#include "render/SmoothText.h"
#include "render/TextLayer.h"

namespace {

double Linear(uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double PixelLuminance(Pixel p) {
  return RelativeLuminance((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// The sample at rank ceil(n / 10) from the lowest; none without samples.
std::optional<double> WorstTenth(std::vector<double>& samples) {
  if (samples.empty()) return std::nullopt;
  const size_t rank = (samples.size() + 9) / 10;  // at least 1
  std::nth_element(samples.begin(), samples.begin() + (rank - 1), samples.end());
  return samples[rank - 1];
}

}  // namespace

double RelativeLuminance(uint8_t red, uint8_t green, uint8_t blue) {
  return 0.2126 * Linear(red) + 0.7152 * Linear(green) + 0.0722 * Linear(blue);
}

double RelativeLuminance(ColorValue color) {
  const ColorValue rgb = ColorToRGB(color);
  return RelativeLuminance(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

double ContrastRatio(double luminanceA, double luminanceB) {
  const double lighter = std::max(luminanceA, luminanceB);
  const double darker = std::min(luminanceA, luminanceB);
  return (lighter + 0.05) / (darker + 0.05);
}

namespace {

// The layer alone, its text black on white, its strokes in the given colour (white: unseen).
GlyphInk InkAlone(const TextLayer& layer, ColorValue strokeColor) {
  GlyphInk ink;
  ink.Box = TextBox(layer);
  if (ink.Box.Empty()) return ink;
  // Black on white: what the blend leaves of the white is what the glyphs did not cover.
  TextLayer alone = layer;
  alone.ShadowVisible = false;
  for (FrameCopy& frame : alone.Frames) frame.Enabled = false;
  for (TextStroke& stroke : alone.Strokes) stroke.Color = strokeColor;
  alone.Font.Color = 0;
  Surface surface(ink.Box.Width, ink.Box.Height);
  alone.DrawTo(surface, 0, 0);
  ink.Weights.resize(static_cast<size_t>(ink.Box.Width) * ink.Box.Height);
  for (int y = 0; y < ink.Box.Height; ++y) {
    const Pixel* row = surface.ScanLine(y);
    for (int x = 0; x < ink.Box.Width; ++x) {
      ink.Weights[static_cast<size_t>(y) * ink.Box.Width + x] =
          static_cast<uint8_t>(255 - ((row[x] >> 8) & 0xFF));
    }
  }
  return ink;
}

}  // namespace

GlyphInk MainTextInk(const TextLayer& layer) { return InkAlone(layer, 0x00FFFFFF); }

GlyphInk StrokeInk(const TextLayer& layer) { return InkAlone(layer, 0); }

std::optional<double> EdgeContrast(const Surface& picture, const GlyphInk& glyphs,
                                   ColorValue textColor) {
  if (glyphs.Box.Empty()) return std::nullopt;
  // Every pixel of the picture within reach of a body pixel, marked once.
  const PixelBox area{glyphs.Box.Left - kEdgeReach, glyphs.Box.Top - kEdgeReach,
                      glyphs.Box.Width + 2 * kEdgeReach, glyphs.Box.Height + 2 * kEdgeReach};
  const PixelBox onPicture = area.Intersected({0, 0, picture.Width(), picture.Height()});
  if (onPicture.Empty()) return std::nullopt;
  std::vector<uint8_t> near(static_cast<size_t>(area.Width) * area.Height, 0);
  for (int y = glyphs.Box.Top; y < glyphs.Box.Bottom(); ++y) {
    for (int x = glyphs.Box.Left; x < glyphs.Box.Right(); ++x) {
      if (glyphs.At(x, y) < kGlyphBody) continue;
      for (int ny = y - kEdgeReach; ny <= y + kEdgeReach; ++ny) {
        for (int nx = x - kEdgeReach; nx <= x + kEdgeReach; ++nx) {
          near[static_cast<size_t>(ny - area.Top) * area.Width + (nx - area.Left)] = 1;
        }
      }
    }
  }

  const double text = RelativeLuminance(textColor);
  std::vector<double> samples;
  for (int y = onPicture.Top; y < onPicture.Bottom(); ++y) {
    const Pixel* row = picture.ScanLine(y);
    for (int x = onPicture.Left; x < onPicture.Right(); ++x) {
      if (!near[static_cast<size_t>(y - area.Top) * area.Width + (x - area.Left)]) continue;
      if (glyphs.At(x, y) != 0) continue;
      samples.push_back(ContrastRatio(text, PixelLuminance(row[x])));
    }
  }
  return WorstTenth(samples);
}

std::optional<double> OutlinedContrast(const Surface& picture, const GlyphInk& glyphs,
                                       ColorValue textColor, const std::vector<FrameCopy>& outline,
                                       double required) {
  if (glyphs.Box.Empty()) return std::nullopt;
  int reach = 0;
  for (const FrameCopy& copy : outline) {
    reach = std::max({reach, std::abs(copy.OffsetX), std::abs(copy.OffsetY)});
  }
  // Every pixel a copy inks, and the edges around them, with room for the neighbourhoods.
  const int margin = reach + 2 * kEdgeReach + 1;
  const PixelBox area{glyphs.Box.Left - margin, glyphs.Box.Top - margin,
                      glyphs.Box.Width + 2 * margin, glyphs.Box.Height + 2 * margin};
  const size_t cells = static_cast<size_t>(area.Width) * area.Height;
  auto cell = [&](int x, int y) {
    return static_cast<size_t>(y - area.Top) * area.Width + (x - area.Left);
  };
  auto inArea = [&](int x, int y) {
    return x >= area.Left && y >= area.Top && x < area.Right() && y < area.Bottom();
  };
  // Per pixel: the copy whose body covers it on top (-1: none, or the text's body lies over
  // it), and whether the text or any copy puts ink on it.
  std::vector<int> owner(cells, -1);
  std::vector<uint8_t> inked(cells, 0);
  for (int y = area.Top; y < area.Bottom(); ++y) {
    for (int x = area.Left; x < area.Right(); ++x) {
      const uint8_t text = glyphs.At(x, y);
      bool any = text != 0;
      int top = -1;
      for (size_t k = 0; k < outline.size(); ++k) {
        const uint8_t w = glyphs.At(x - outline[k].OffsetX, y - outline[k].OffsetY);
        any = any || w != 0;
        if (w >= kGlyphBody) top = static_cast<int>(k);
      }
      owner[cell(x, y)] = text >= kGlyphBody ? -1 : top;
      inked[cell(x, y)] = any ? 1 : 0;
    }
  }
  auto outlineBody = [&](int x, int y) { return inArea(x, y) && owner[cell(x, y)] >= 0; };
  auto textBody = [&](int x, int y) { return glyphs.At(x, y) >= kGlyphBody; };
  const PixelBox onPicture = area.Intersected({0, 0, picture.Width(), picture.Height()});

  // The text's edge: within reach of its body, no ink of its own, not behind the outline.
  const double text = RelativeLuminance(textColor);
  std::vector<double> inner;
  // The silhouette's edge: within reach of the body of the text or a copy, no ink at all.
  std::vector<double> outer;
  for (int y = onPicture.Top; y < onPicture.Bottom(); ++y) {
    const Pixel* row = picture.ScanLine(y);
    for (int x = onPicture.Left; x < onPicture.Right(); ++x) {
      const double here = PixelLuminance(row[x]);
      if (glyphs.At(x, y) == 0) {
        bool nearText = false;
        for (int dy = -kEdgeReach; dy <= kEdgeReach && !nearText; ++dy) {
          for (int dx = -kEdgeReach; dx <= kEdgeReach && !nearText; ++dx) {
            nearText = textBody(x + dx, y + dy);
          }
        }
        bool behindOutline = false;
        if (nearText && !outlineBody(x, y)) {
          for (int dy = -1; dy <= 1 && !behindOutline; ++dy) {
            for (int dx = -1; dx <= 1 && !behindOutline; ++dx) {
              behindOutline = outlineBody(x + dx, y + dy);
            }
          }
        }
        if (nearText && !behindOutline) inner.push_back(ContrastRatio(text, here));
      }
      if (inked[cell(x, y)] != 0) continue;
      // The nearest body, ring by ring; on a ring that holds both, the outline's.
      std::optional<double> against;
      for (int d = 1; d <= kEdgeReach && !against; ++d) {
        bool textOnRing = false;
        for (int dy = -d; dy <= d && !against; ++dy) {
          for (int dx = -d; dx <= d; ++dx) {
            if (std::max(std::abs(dx), std::abs(dy)) != d) continue;
            if (outlineBody(x + dx, y + dy)) {
              against = RelativeLuminance(
                  outline[static_cast<size_t>(owner[cell(x + dx, y + dy)])].Color);
              break;
            }
            textOnRing = textOnRing || textBody(x + dx, y + dy);
          }
        }
        if (!against && textOnRing) against = text;
      }
      if (against) outer.push_back(ContrastRatio(*against, here));
    }
  }
  const std::optional<double> textEdge = WorstTenth(inner);
  const std::optional<double> silhouette = WorstTenth(outer);
  if (!textEdge) return silhouette;
  if (*textEdge >= required || !silhouette) return textEdge;
  return std::max(*textEdge, *silhouette);
}

std::optional<double> EntryContrast(const TextLayer& layer, const Surface& composed) {
  std::vector<FrameCopy> outline;
  for (const FrameCopy& copy : layer.Frames) {
    if (copy.Enabled) outline.push_back(copy);
  }
  // Around the glyphs of a stroked caption lies its inner stroke: the text is read against it
  // (and against its outline copies where it has them).
  const std::optional<double> text =
      outline.empty() ? EdgeContrast(composed, MainTextInk(layer), layer.Font.Color)
                      : OutlinedContrast(composed, MainTextInk(layer), layer.Font.Color, outline,
                                         RequiredContrast(layer.Font.Size));
  const TextLayer::StrokeReach reach = layer.StrokeReaches();
  if (reach.Outer == 0) return text;
  // The outer stroke is read against the picture around it.
  const bool outerDrawn = layer.Strokes[1].Width > 0;
  const ColorValue outerColor = outerDrawn ? layer.Strokes[1].Color : layer.Strokes[0].Color;
  const std::optional<double> outer = EdgeContrast(composed, StrokeInk(layer), outerColor);
  if (!text) return outer;
  if (!outer) return text;
  return std::min(*text, *outer);
}

double RequiredContrast(int fontPoints) {
  const long long pixels = std::llround(fontPoints * 96.0 / 72.0);
  return pixels >= 24 ? 3.0 : 4.5;
}
