#include "render/TextLayer.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "render/Filters.h"
#include "render/LineRasterCache.h"
#include "render/MaskMargin.h"
#include "render/SmoothText.h"
#include "render/VerticalText.h"
#include "support/AppError.h"

namespace {

// The settings panel offers blur levels 0 to 7, and the mask's margins are sized for them.
// A stored entry can carry any number; the layer renders it as the nearest level the panel
// offers, so what the preview shows is what the panel shows after loading the entry back,
// while BlurLevel keeps the stored value and the entry round-trips unchanged.
constexpr int kMaxBlurLevel = 7;

constexpr int64_t kMaxMaskPixels = Surface::kMaxPixels / 4;

int RenderedBlurLevel(int level) { return std::clamp(level, 0, kMaxBlurLevel); }

int SaturateToInt(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

}  // namespace

TextLayer::TextLayer() : Font(TextRasterizer().DefaultFont()) {}

TextLayer::TextLayer(const Surface& base) : TextLayer() { SetBase(base); }

TextLayer::MaskSource TextLayer::CurrentMaskSource(const std::string& text) const {
  return MaskSource{&TextRasterizer(),
                    TextRasterizerGeneration(),
                    text,
                    FontSpec{Font.Name, Font.Size, Font.Style, 0},
                    ShadowColor,
                    LineSpacing,
                    RenderedBlurLevel(BlurLevel),
                    BaseWidth,
                    BaseHeight,
                    Vertical};
}

void TextLayer::SetBase(const Surface& picture) {
  MaskSource source = CurrentMaskSource(Text);
  source.BaseWidth = picture.Width();
  source.BaseHeight = picture.Height();
  if (!(maskValid_ && source == maskSource_)) {
    RenderedMask rendered = Render(source, LineRasters());
    Mask = std::move(rendered.Pixels);
    MaskWidth = rendered.Width;
    MaskHeight = rendered.Height;
    maskStretch_ = rendered.Stretch;
    maskSource_ = std::move(source);
    maskValid_ = true;
  }
  BaseWidth = picture.Width();
  BaseHeight = picture.Height();
}

void TextLayer::SetText(const std::string& text) {
  MaskSource source = CurrentMaskSource(text);
  if (maskValid_ && source == maskSource_) {
    Text = text;
    return;
  }
  // Everything that can fail comes before the first change to the layer.
  LineRasterList lines = RastersOf(text, source.Font, source.Vertical);
  RenderedMask rendered = Render(source, lines);
  Text = text;
  lineRasters_ = LineRasterSet{true,        source.Rasterizer, source.Generation, text,
                               source.Font, source.Vertical,   std::move(lines)};
  Mask = std::move(rendered.Pixels);
  MaskWidth = rendered.Width;
  MaskHeight = rendered.Height;
  maskStretch_ = rendered.Stretch;
  maskSource_ = std::move(source);
  maskValid_ = true;
}

TextLayer::LineRasterList TextLayer::RastersOf(const std::string& text, const FontSpec& font,
                                               bool vertical) const {
  LineRasterList lines;
  std::string rest = text;
  std::string line;
  while (!rest.empty()) {
    NextLine(rest, line);
    // A line or column too large to rasterise whole keeps only its size: each drawing
    // rasterises the part of it that lands on its surface (BlendLine, and the columns'
    // drawing in VerticalText.cpp).
    TextRaster measured =
        vertical ? MeasureColumnRaster(font, line) : MeasureTextRaster(font, line);
    if (int64_t{measured.FullWidth} * measured.FullHeight > WholeLinePixels) {
      lines.push_back(std::make_shared<const TextRaster>(std::move(measured)));
      continue;
    }
    lines.push_back(SharedLineRasters().Get(font, line, vertical));
  }
  return lines;
}

namespace {

bool HoldsSizeOnly(const TextRaster& raster) {
  return raster.FullWidth >= 0 && raster.Width == 0 && raster.Ink.empty();
}

// Blends a line with its top-left at (x, y); a line kept by its size alone is rasterised for
// the part that lands on the destination.
void BlendLine(Surface& dest, int64_t x, int64_t y, const TextRaster& raster, const FontSpec& font,
               const std::string& text, ColorValue color) {
  if (!HoldsSizeOnly(raster)) {
    BlendTextRaster(dest, x, y, raster, color);
    return;
  }
  const TextRaster part =
      MakeTextRasterPart(font, text, -x, -y, int64_t{dest.Width()} - x, int64_t{dest.Height()} - y);
  BlendTextRaster(dest, x, y, part, color);
}

}  // namespace

const TextLayer::LineRasterList& TextLayer::LineRasters() {
  const ITextRasterizer* rasterizer = &TextRasterizer();
  const uint64_t generation = TextRasterizerGeneration();
  const FontSpec font{Font.Name, Font.Size, Font.Style, 0};
  if (lineRasters_.Valid && lineRasters_.Rasterizer == rasterizer &&
      lineRasters_.Generation == generation && lineRasters_.Text == Text &&
      lineRasters_.Font == font && lineRasters_.Vertical == Vertical) {
    return lineRasters_.Lines;
  }
  LineRasterList lines = RastersOf(Text, font, Vertical);
  lineRasters_ =
      LineRasterSet{true, rasterizer, generation, Text, font, Vertical, std::move(lines)};
  return lineRasters_.Lines;
}

void TextLayer::RenderMask() {
  MaskSource source = CurrentMaskSource(Text);
  if (maskValid_ && source == maskSource_) return;
  RenderedMask rendered = Render(source, LineRasters());
  Mask = std::move(rendered.Pixels);
  MaskWidth = rendered.Width;
  MaskHeight = rendered.Height;
  maskStretch_ = rendered.Stretch;
  maskSource_ = std::move(source);
  maskValid_ = true;
}

TextLayer::RenderedMask TextLayer::Render(const MaskSource& source,
                                          const LineRasterList& lines) const {
  const int level = source.Level;
  // The text is drawn on a surface of the base picture's size and then cut or widened to the
  // mask's size, keeping the top-left. Drawing on the part both sizes share and widening
  // with white afterwards gives the same pixels without a surface of the picture's size.
  Surface ink;
  int64_t fullWidth = 0;
  int64_t fullHeight = 0;
  if (source.Vertical) {
    ColumnsInk columns =
        DrawColumnsInk(Columns{lines, source.Font, source.Text}, source.LineSpacing, level,
                       source.ShadowColor, source.BaseWidth, source.BaseHeight);
    ink = std::move(columns.Pixels);
    fullWidth = columns.Width;
    fullHeight = columns.Height;
  } else {
    // The mask's size follows from the lines' extents. Cursors are 64-bit because line
    // spacings come from stored entries and can be anything.
    std::vector<int64_t> tops;
    int64_t y = level;
    int64_t widest = 0;
    for (const auto& raster : lines) {
      const TextExtent extent = raster->Extent();
      tops.push_back(y);
      y += extent.cy + int64_t{source.LineSpacing};
      widest = std::max<int64_t>(widest, extent.cx);
    }
    fullWidth = widest + 2 * level;
    fullHeight = y - source.LineSpacing + 2 * level;
    ink = Surface(std::clamp<int64_t>(fullWidth, 0, std::max(source.BaseWidth, 0)),
                  std::clamp<int64_t>(fullHeight, 0, std::max(source.BaseHeight, 0)));
    std::string rest = source.Text;
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
      NextLine(rest, text);
      BlendLine(ink, level, tops[i], *lines[i], source.Font, text, source.ShadowColor);
    }
  }
  // A mask is held shortened, but a side longer than any surface's whole pixel budget is no
  // caption anyone can place; it is refused like a surface of that size. (A mask without
  // columns or rows holds nothing, however long its other side.)
  if (fullWidth > 0 && fullHeight > 0 &&
      (fullWidth > Surface::kMaxPixels || fullHeight > Surface::kMaxPixels)) {
    throw EAppError("画像が大きすぎます (" + std::to_string(fullWidth) + " x " +
                    std::to_string(fullHeight) + ")");
  }
  const int width = std::max(SaturateToInt(fullWidth), 0);
  const int height = std::max(SaturateToInt(fullHeight), 0);
  if (int64_t{width} * height > WholeMaskPixels) {
    return RenderStretched(std::move(ink), width, height, level);
  }
  ink.SetSize32(width, height);
  if (level != 0) BoxBlur(ink, level);
  return RenderedMask{std::move(ink), SaturateToInt(fullWidth), SaturateToInt(fullHeight), {}};
}

namespace {

// Whether the pixels of row y from column x - level to x + level are all the same.
bool RowSettled(const Surface& mask, int y, int x, int level) {
  const Pixel* row = mask.ScanLine(y);
  return std::all_of(row + x - level, row + x + level + 1, [&](Pixel p) { return p == row[x]; });
}

// Whether rows y - level to y + level are all the same as row y.
bool ColumnsSettled(const Surface& mask, int y, int level) {
  const Pixel* row = mask.ScanLine(y);
  for (int r = y - level; r <= y + level; ++r) {
    if (!std::equal(row, row + mask.Width(), mask.ScanLine(r))) return false;
  }
  return true;
}

}  // namespace

// The mask of a caption far larger than its ink (which lies within the base picture's size,
// at the top-left). Past the ink the unblurred mask is white, and the blur settles there:
// a window of settled values gives the same value again. Where, in every row, the 2 level + 1
// pixels around column AtX are alike (and the unblurred pixels are white), a full mask with
// more columns like AtX inserted blurs to exactly the shorter one with those columns
// inserted: each inserted pixel's window holds the same values as AtX's, and every other
// pixel's window holds the same values as before. The same holds for rows around AtY. So the
// mask is blurred with a margin past the ink on each side of AtX and AtY, and kept short
// when the check holds; the margin grows until it does.
TextLayer::RenderedMask TextLayer::RenderStretched(Surface ink, int width, int height, int level) {
  const int inkWidth = ink.Width();
  const int inkHeight = ink.Height();
  for (int margin = std::max(FirstStretchMargin, 1);; margin *= 2) {
    // The settled stretch starts margin past the ink; another margin of the far edge's own
    // columns (rows) follows it.
    const int64_t shortWidth = int64_t{inkWidth} + 2 * int64_t{margin} + 2 * level + 1;
    const int64_t shortHeight = int64_t{inkHeight} + 2 * int64_t{margin} + 2 * level + 1;
    MaskStretch stretch;
    if (width > shortWidth) {
      stretch.AtX = inkWidth + margin + level;
      stretch.ExtraX = static_cast<int>(width - shortWidth);
    }
    if (height > shortHeight) {
      stretch.AtY = inkHeight + margin + level;
      stretch.ExtraY = static_cast<int>(height - shortHeight);
    }
    const int heldWidth = width - stretch.ExtraX;
    const int heldHeight = height - stretch.ExtraY;
    if (int64_t{heldWidth} * heldHeight > kMaxMaskPixels) {
      throw EAppError("画像が大きすぎます (" + std::to_string(width) + " x " +
                      std::to_string(height) + ")");
    }
    Surface mask = ink;
    mask.SetSize32(heldWidth, heldHeight);
    if (level != 0) BoxBlur(mask, level);
    bool settled = true;
    for (int y = 0; settled && stretch.ExtraX != 0 && y < heldHeight; ++y) {
      settled = RowSettled(mask, y, stretch.AtX, level);
    }
    if (settled && stretch.ExtraY != 0) settled = ColumnsSettled(mask, stretch.AtY, level);
    if (settled || !stretch.Any()) return RenderedMask{std::move(mask), width, height, stretch};
  }
}

void TextLayer::DrawStretchedShadow(Surface& destination, int x, int y) {
  // The part of the full mask that lands on the destination.
  const int64_t left = std::max<int64_t>(0, -int64_t{x});
  const int64_t top = std::max<int64_t>(0, -int64_t{y});
  const int64_t right = std::min<int64_t>(MaskWidth, int64_t{destination.Width()} - x);
  const int64_t bottom = std::min<int64_t>(MaskHeight, int64_t{destination.Height()} - y);
  if (left >= right || top >= bottom) return;
  const MaskStretch& s = maskStretch_;
  // Full mask position -> position in Mask.
  const auto held = [](int64_t at, int stretchAt, int extra) {
    if (extra == 0 || at <= stretchAt) return at;
    return at <= int64_t{stretchAt} + extra ? int64_t{stretchAt} : at - extra;
  };
  Surface part(static_cast<int>(right - left), static_cast<int>(bottom - top));
  for (int64_t r = top; r < bottom; ++r) {
    const Pixel* from = Mask.ScanLine(static_cast<int>(held(r, s.AtY, s.ExtraY)));
    Pixel* to = part.ScanLine(static_cast<int>(r - top));
    for (int64_t c = left; c < right;) {
      // Runs: up to the stretched column, the stretched column, after it.
      const int64_t heldC = held(c, s.AtX, s.ExtraX);
      int64_t end = right;
      if (s.ExtraX != 0 && c < s.AtX) end = std::min<int64_t>(right, s.AtX);
      if (s.ExtraX != 0 && c >= s.AtX && c <= int64_t{s.AtX} + s.ExtraX) {
        end = std::min<int64_t>(right, int64_t{s.AtX} + s.ExtraX + 1);
        std::fill(to + (c - left), to + (end - left), from[heldC]);
      } else {
        std::copy(from + heldC, from + heldC + (end - c), to + (c - left));
      }
      c = end;
    }
  }
  const int partX = static_cast<int>(int64_t{x} + left);
  const int partY = static_cast<int>(int64_t{y} + top);
  if (BlendStyle == Negative) {
    WorkSurface = std::move(part);
    NegateRect(WorkSurface, 0, 0, WorkSurface.Width(), WorkSurface.Height());
    AddBlend(WorkSurface, destination, partX, partY, 0, 0, WorkSurface.Width(),
             WorkSurface.Height(), 255);
  } else {
    MultiplyBlend(part, destination, partX, partY, 0, 0, part.Width(), part.Height(), 255);
  }
}

void TextLayer::DrawTo(Surface& destination, int x, int y) {
  PosX = x;
  PosY = y;

  if (ShadowVisible) {
    const int shadowX = SaturateToInt(int64_t{x} + ShadowOffsetX);
    const int shadowY = SaturateToInt(int64_t{y} + ShadowOffsetY);
    if (maskStretch_.Any()) {
      DrawStretchedShadow(destination, shadowX, shadowY);
    } else if (BlendStyle == Negative) {
      WorkSurface = Mask;
      NegateRect(WorkSurface, 0, 0, WorkSurface.Width(), WorkSurface.Height());
      AddBlend(WorkSurface, destination, shadowX, shadowY, 0, 0, MaskWidth, MaskHeight, 255);
    } else {
      MultiplyBlend(Mask, destination, shadowX, shadowY, 0, 0, MaskWidth, MaskHeight, 255);
    }
  }

  if (Vertical) {
    const FontSpec font{Font.Name, Font.Size, Font.Style, 0};
    return DrawColumns(destination, x, y, Columns{LineRasters(), font, Text}, LineSpacing, Frames,
                       Font.Color);
  }
  // Each line's raster is blended for each enabled outline copy, then for the main text.
  int64_t top = y;
  const FontSpec font{Font.Name, Font.Size, Font.Style, 0};
  std::string rest = Text;
  std::string text;
  for (const auto& line : LineRasters()) {
    const TextRaster& raster = *line;
    NextLine(rest, text);
    for (const FrameCopy& frame : Frames) {
      if (frame.Enabled) {
        BlendLine(destination, int64_t{x} + frame.OffsetX, top + frame.OffsetY, raster, font, text,
                  frame.Color);
      }
    }
    BlendLine(destination, x, top, raster, font, text, Font.Color);
    top += raster.Extent().cy + int64_t{LineSpacing};
  }
}

bool TextLayer::HitTest(int x, int y) {
  const int64_t dx = int64_t{x} - PosX;
  const int64_t dy = int64_t{y} - PosY;
  if (dx > 0 && dy > 0 && dx < MaskWidth && dy < MaskHeight) {
    HitX = static_cast<int>(dx);
    HitY = static_cast<int>(dy);
    return true;
  }
  return false;
}

void NextLine(std::string& text, std::string& line) {
  // CR and LF never occur as the second byte of a double-byte character, so plain byte
  // searches cut at character boundaries.
  const size_t cr = text.find('\r');
  if (cr == std::string::npos) {
    line = text;
    text.clear();
    return;
  }
  line = text.substr(0, cr);
  text.erase(0, cr + 1);
  const size_t lf = text.find('\n');
  if (lf == std::string::npos) {
    text.clear();
  } else {
    text.erase(0, lf + 1);
  }
}
