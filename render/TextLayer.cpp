#include "render/TextLayer.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "render/Filters.h"
#include "render/LineRasterCache.h"
#include "render/MaskMargin.h"
#include "render/SmoothText.h"
#include "render/StrokeMask.h"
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
                    Font.WithoutColor(),
                    ShadowColor,
                    LineSpacing,
                    RenderedBlurLevel(BlurLevel),
                    BaseWidth,
                    BaseHeight,
                    Vertical,
                    StrokeReaches(),
                    Align};
}

TextLayer::StrokeReach TextLayer::StrokeReaches() const {
  const int inner = std::clamp(Strokes[0].Width, 0, TextStroke::kMaxWidth);
  const int outer = std::clamp(Strokes[1].Width, 0, TextStroke::kMaxWidth);
  if (inner > 0 && outer > 0) return {inner, inner + outer};
  const int only = std::max(inner, outer);
  return {only, only};
}

void TextLayer::SetBase(const Surface& picture) {
  MaskSource source = CurrentMaskSource(Text);
  source.BaseWidth = picture.Width();
  source.BaseHeight = picture.Height();
  if (!(maskValid_ && source == maskSource_)) {
    const LineRasterList& lines = LineRasters();
    RenderedMask rendered = Render(source, lines, StrokeRasters());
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
  StrokeSet strokes = MakeStrokes(lines, text, source.Font, source.LineSpacing, source.Vertical,
                                  source.Align, source.Reach);
  RenderedMask rendered = Render(source, lines, strokes);
  Text = text;
  lineRasters_ = LineRasterSet{true,        source.Rasterizer, source.Generation, text,
                               source.Font, source.Vertical,   std::move(lines)};
  strokes_ = std::move(strokes);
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
  const FontSpec font = Font.WithoutColor();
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

const TextLayer::StrokeSet& TextLayer::StrokeRasters() {
  const LineRasterList& lines = LineRasters();
  const StrokeReach reach = StrokeReaches();
  if (!(strokes_.Valid && strokes_.Lines == lines && strokes_.LineSpacing == LineSpacing &&
        strokes_.Vertical == Vertical && strokes_.Align == Align && strokes_.Reach == reach)) {
    strokes_ = MakeStrokes(lines, Text, Font.WithoutColor(), LineSpacing, Vertical, Align, reach);
  }
  return strokes_;
}

TextLayer::LinePlaces TextLayer::PlaceLines(const LineRasterList& lines, int lineSpacing,
                                            bool vertical, LineAlign align) {
  LinePlaces places;
  std::vector<TextExtent> extents;
  for (const auto& line : lines) extents.push_back(line->Extent());
  // The room each line leaves beside it, within the text's width (columns: length).
  const auto offset = [align](int64_t room) -> int64_t {
    switch (align) {
      case LineAlign::Center:
        return room / 2;
      case LineAlign::Right:
        return room;
      default:
        return 0;
    }
  };
  if (vertical) {
    const ColumnPlacement placement = PlaceColumns(extents, lineSpacing, 0);
    places.X = placement.Lefts;
    places.Width = placement.MaskWidth;
    places.Height = placement.MaskHeight;
    for (const TextExtent& extent : extents) places.Y.push_back(offset(places.Height - extent.cy));
    return places;
  }
  int64_t y = 0;
  for (const TextExtent& extent : extents) {
    places.Y.push_back(y);
    y += extent.cy + int64_t{lineSpacing};
    places.Width = std::max<int64_t>(places.Width, extent.cx);
  }
  places.Height = y - lineSpacing;
  for (const TextExtent& extent : extents) places.X.push_back(offset(places.Width - extent.cx));
  return places;
}

namespace {

// Strokes are worked out on the caption's top-left part of at most this many pixels.
constexpr int64_t kMaxStrokePixels = int64_t{1} << 22;
constexpr int64_t kMaxStrokeSide = 16384;

// Takes the larger ink of plane and raster where the raster's top-left (a part's: its own
// place in its line) lies at (x, y) of the plane.
void MaxInto(TextRaster& plane, const TextRaster& raster, int64_t x, int64_t y) {
  x += raster.Left;
  y += raster.Top;
  const int64_t i0 = std::max<int64_t>(0, -x);
  const int64_t j0 = std::max<int64_t>(0, -y);
  const int64_t i1 = std::min<int64_t>(raster.Width, plane.Width - x);
  const int64_t j1 = std::min<int64_t>(raster.Height, plane.Height - y);
  for (int64_t j = j0; j < j1; ++j) {
    const uint8_t* from = raster.Ink.data() + j * raster.Width;
    uint8_t* to = plane.Ink.data() + (y + j) * plane.Width + x;
    for (int64_t i = i0; i < i1; ++i) to[i] = std::max(to[i], from[i]);
  }
}

}  // namespace

TextLayer::StrokeSet TextLayer::MakeStrokes(const LineRasterList& lines, const std::string& text,
                                            const FontSpec& font, int lineSpacing, bool vertical,
                                            LineAlign align, StrokeReach reach) {
  StrokeSet set{true, lines, text, font, lineSpacing, vertical, align, reach, {}, {}};
  if (reach.Outer <= 0) return set;
  const LinePlaces places = PlaceLines(lines, lineSpacing, vertical, align);
  const int64_t r = reach.Outer;
  // The caption with room for the strokes around it: its letters at (r, r).
  TextRaster plane;
  const int64_t width = std::clamp<int64_t>(places.Width + 2 * r, 0, kMaxStrokeSide);
  const int64_t height =
      std::clamp<int64_t>(places.Height + 2 * r, 0,
                          std::max<int64_t>(kMaxStrokePixels / std::max<int64_t>(width, 1), 1));
  plane.Width = static_cast<int>(width);
  plane.Height = static_cast<int>(height);
  plane.Ink.assign(static_cast<size_t>(width * height), 0);
  std::string rest = text;
  std::string line;
  for (size_t i = 0; i < lines.size(); ++i) {
    NextLine(rest, line);
    const int64_t x = r + places.X[i];
    const int64_t y = r + places.Y[i];
    const TextRaster& raster = *lines[i];
    if (HoldsSizeOnly(raster)) {
      MaxInto(plane,
              vertical ? MakeColumnRasterPart(font, line, -x, -y, width - x, height - y)
                       : MakeTextRasterPart(font, line, -x, -y, width - x, height - y),
              x, y);
    } else {
      MaxInto(plane, raster, x, y);
    }
  }
  if (reach.Inner == reach.Outer) {
    set.Outer = std::move(StrokeCoverage(plane, {reach.Outer})[0]);
  } else {
    std::vector<TextRaster> both = StrokeCoverage(plane, {reach.Inner, reach.Outer});
    set.Inner = std::move(both[0]);
    set.Outer = std::move(both[1]);
  }
  return set;
}

void TextLayer::RenderMask() {
  MaskSource source = CurrentMaskSource(Text);
  if (maskValid_ && source == maskSource_) return;
  const LineRasterList& lines = LineRasters();
  RenderedMask rendered = Render(source, lines, StrokeRasters());
  Mask = std::move(rendered.Pixels);
  MaskWidth = rendered.Width;
  MaskHeight = rendered.Height;
  maskStretch_ = rendered.Stretch;
  maskSource_ = std::move(source);
  maskValid_ = true;
}

TextLayer::RenderedMask TextLayer::Render(const MaskSource& source, const LineRasterList& lines,
                                          const StrokeSet& strokes) const {
  const int level = source.Level;
  // The text is drawn on a surface of the base picture's size and then cut or widened to the
  // mask's size, keeping the top-left. Drawing on the part both sizes share and widening
  // with white afterwards gives the same pixels without a surface of the picture's size.
  Surface ink;
  int64_t fullWidth = 0;
  int64_t fullHeight = 0;
  if (source.Reach.Outer > 0 || source.Align != LineAlign::Left) {
    // Strokes or aligned lines: the text lies in by the strokes' reach, and with strokes the
    // shadow is the outer stroke's shape (which holds the letters).
    const LinePlaces places = PlaceLines(lines, source.LineSpacing, source.Vertical, source.Align);
    const int64_t r = source.Reach.Outer;
    fullWidth = places.Width + 2 * r + (source.Vertical ? 3 : 2) * int64_t{level};
    fullHeight = places.Height + 2 * r + (source.Vertical ? 2 : 3) * int64_t{level};
    ink = Surface(std::clamp<int64_t>(fullWidth, 0, std::max(source.BaseWidth, 0)),
                  std::clamp<int64_t>(fullHeight, 0, std::max(source.BaseHeight, 0)));
    if (r > 0) {
      BlendTextRaster(ink, level, level, strokes.Outer, source.ShadowColor);
    } else {
      std::string rest = source.Text;
      std::string text;
      for (size_t i = 0; i < lines.size(); ++i) {
        NextLine(rest, text);
        const int64_t x = level + places.X[i];
        const int64_t y = level + places.Y[i];
        if (source.Vertical) {
          BlendColumn(ink, x, y, *lines[i], source.Font, text, source.ShadowColor);
        } else {
          BlendLine(ink, x, y, *lines[i], source.Font, text, source.ShadowColor);
        }
      }
    }
  } else if (source.Vertical) {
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

  const StrokeReach reach = StrokeReaches();
  if (reach.Outer > 0 || Align != LineAlign::Left) return DrawPlaced(destination, x, y, reach);
  if (Vertical) {
    const FontSpec font = Font.WithoutColor();
    return DrawColumns(destination, x, y, Columns{LineRasters(), font, Text}, LineSpacing, Frames,
                       Font.Color);
  }
  // Each line's raster is blended for each enabled outline copy, then for the main text.
  int64_t top = y;
  const FontSpec font = Font.WithoutColor();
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

void TextLayer::DrawPlaced(Surface& destination, int x, int y, StrokeReach reach) {
  const StrokeSet& strokes = StrokeRasters();
  if (reach.Outer > 0) {
    const bool inner = std::clamp(Strokes[0].Width, 0, TextStroke::kMaxWidth) > 0;
    const bool outer = std::clamp(Strokes[1].Width, 0, TextStroke::kMaxWidth) > 0;
    BlendTextRaster(destination, x, y, strokes.Outer, outer ? Strokes[1].Color : Strokes[0].Color);
    if (inner && outer) BlendTextRaster(destination, x, y, strokes.Inner, Strokes[0].Color);
  }
  const LineRasterList& lines = LineRasters();
  const LinePlaces places = PlaceLines(lines, LineSpacing, Vertical, Align);
  const FontSpec font = Font.WithoutColor();
  std::string rest = Text;
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    NextLine(rest, text);
    const int64_t left = int64_t{x} + reach.Outer + places.X[i];
    const int64_t top = int64_t{y} + reach.Outer + places.Y[i];
    const auto blend = [&](int64_t at, int64_t down, ColorValue color) {
      if (Vertical) {
        BlendColumn(destination, at, down, *lines[i], font, text, color);
      } else {
        BlendLine(destination, at, down, *lines[i], font, text, color);
      }
    };
    for (const FrameCopy& frame : Frames) {
      if (frame.Enabled) blend(left + frame.OffsetX, top + frame.OffsetY, frame.Color);
    }
    blend(left, top, Font.Color);
  }
}

namespace {

// Grows extent by the inked pixels of the raster, its line's top-left at (x, y).
void AddRasterInk(TextLayer::InkExtent& extent, const TextRaster& raster, int64_t x, int64_t y) {
  TextLayer::InkExtent ink;
  if (HoldsSizeOnly(raster)) {
    ink = {x, y, x + raster.FullWidth, y + raster.FullHeight};
  } else {
    const bool spans = raster.InkRows.size() == static_cast<size_t>(raster.Height);
    int64_t left = raster.Width;
    int64_t right = 0;
    int64_t top = -1;
    int64_t bottom = 0;
    for (int j = 0; j < raster.Height; ++j) {
      InkSpan span;
      if (spans) {
        span = raster.InkRows[static_cast<size_t>(j)];
      } else {
        const uint8_t* row = raster.Ink.data() + static_cast<size_t>(j) * raster.Width;
        int begin = 0;
        while (begin < raster.Width && row[begin] == 0) ++begin;
        int end = raster.Width;
        while (end > begin && row[end - 1] == 0) --end;
        span = {begin, end};
      }
      if (span.Begin >= span.End) continue;
      if (top < 0) top = j;
      bottom = j + 1;
      left = std::min<int64_t>(left, span.Begin);
      right = std::max<int64_t>(right, span.End);
    }
    if (top < 0) return;
    x += raster.Left;
    y += raster.Top;
    ink = {x + left, y + top, x + right, y + bottom};
  }
  if (ink.Empty()) return;
  if (extent.Empty()) {
    extent = ink;
    return;
  }
  extent = {std::min(extent.Left, ink.Left), std::min(extent.Top, ink.Top),
            std::max(extent.Right, ink.Right), std::max(extent.Bottom, ink.Bottom)};
}

}  // namespace

TextLayer::InkExtent TextLayer::TextInk() {
  // The same places as DrawTo's: the letters lie in by the strokes' reach, and the outer
  // stroke (which holds the letters) lies at the position itself.
  const StrokeReach reach = StrokeReaches();
  const LineRasterList& lines = LineRasters();
  const LinePlaces places = PlaceLines(lines, LineSpacing, Vertical, Align);
  InkExtent letters;
  for (size_t i = 0; i < lines.size(); ++i) {
    AddRasterInk(letters, *lines[i], reach.Outer + places.X[i], reach.Outer + places.Y[i]);
  }
  if (letters.Empty()) return {};
  InkExtent ink = letters;
  if (reach.Outer > 0) AddRasterInk(ink, StrokeRasters().Outer, 0, 0);
  for (const FrameCopy& frame : Frames) {
    if (!frame.Enabled) continue;
    ink = {std::min(ink.Left, letters.Left + frame.OffsetX),
           std::min(ink.Top, letters.Top + frame.OffsetY),
           std::max(ink.Right, letters.Right + frame.OffsetX),
           std::max(ink.Bottom, letters.Bottom + frame.OffsetY)};
  }
  return ink;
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
