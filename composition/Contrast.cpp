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
      const Pixel p = row[x];
      samples.push_back(
          ContrastRatio(text, RelativeLuminance((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF)));
    }
  }
  if (samples.empty()) return std::nullopt;
  const size_t rank = (samples.size() + 9) / 10;  // ceil(n / 10), at least 1
  std::nth_element(samples.begin(), samples.begin() + (rank - 1), samples.end());
  return samples[rank - 1];
}

std::optional<double> EntryContrast(const TextLayer& layer, const Surface& composed) {
  // Around the glyphs of a stroked caption lies its inner stroke: the text is read against it.
  const std::optional<double> text = EdgeContrast(composed, MainTextInk(layer), layer.Font.Color);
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
