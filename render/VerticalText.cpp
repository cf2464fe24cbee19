#include "render/VerticalText.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "render/Filters.h"
#include "support/DoubleByte.h"

namespace {

bool TurnsInColumn(unsigned char byte) { return byte >= 0x20 && byte <= 0x7E; }

bool IsNumberToStandUpright(const std::string& run) {
  return !run.empty() && run.size() <= 2 &&
         std::all_of(run.begin(), run.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int SaturateToInt(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// Whole pixels that hold a length in 1/64 pixels.
int64_t CeilPixels(int64_t sixtyFourths) {
  return sixtyFourths <= 0 ? 0 : (sixtyFourths + 63) / 64;
}

}  // namespace

std::vector<VerticalRun> SplitVerticalRuns(const std::string& line) {
  std::vector<VerticalRun> runs;
  size_t i = 0;
  while (i < line.size()) {
    const bool turned = TurnsInColumn(static_cast<unsigned char>(line[i]));
    size_t end = i;
    while (end < line.size() && TurnsInColumn(static_cast<unsigned char>(line[end])) == turned) {
      // A lead byte and its second byte stay together, even when the second byte looks like
      // an ASCII letter.
      end += (IsLeadByte(line[end]) && end + 1 < line.size()) ? 2 : 1;
    }
    VerticalRun run{line.substr(i, end - i), RunSetting::Upright};
    if (turned) {
      run.Setting = IsNumberToStandUpright(run.Text) ? RunSetting::SideBySide : RunSetting::Turned;
    }
    runs.push_back(std::move(run));
    i = end;
  }
  return runs;
}

ColumnGlyphs LayOutColumn(const FontSpec& font, const std::string& line) {
  ITextRasterizer& rasterizer = TextRasterizer();
  ColumnGlyphs column;
  const ShapedRun metrics = rasterizer.ShapeRun(font, std::string(), true);
  const int64_t ascent = metrics.Ascent;
  const int64_t descent = metrics.Descent;
  column.Width = std::max<int64_t>(ascent + descent, 0);
  const int64_t middle = column.Width / 2;
  int64_t pen = 0;
  // Tracking follows each character: each glyph of upright and turned runs, and once the
  // shared cell of digits set side by side.
  const int64_t tracking = TrackingSixtyFourths(font.Tracking, metrics.EmSize);

  for (const VerticalRun& run : SplitVerticalRuns(line)) {
    if (run.Setting == RunSetting::Upright) {
      for (const ShapedGlyph& g : rasterizer.ShapeRun(font, run.Text, true).Glyphs) {
        column.Glyphs.push_back({g.Index, middle + g.OffsetX, pen + g.OffsetY, false, 1.0});
        pen += g.AdvanceY + tracking;
      }
      continue;
    }
    const ShapedRun shaped = rasterizer.ShapeRun(font, run.Text, false);
    int64_t runLength = 0;
    for (const ShapedGlyph& g : shaped.Glyphs) runLength += g.AdvanceX;
    const int64_t glyphTracking = run.Setting == RunSetting::Turned ? tracking : 0;

    if (run.Setting == RunSetting::SideBySide && runLength > 0) {
      // The digits share one character's cell, narrowed to the column's width when wider.
      const double scale =
          runLength > column.Width ? static_cast<double>(column.Width) / runLength : 1.0;
      const int64_t left = middle - std::llround(runLength * scale / 2);
      const int64_t baseline = pen + (metrics.EmSize - column.Width) / 2 + ascent;
      int64_t along = 0;
      for (const ShapedGlyph& g : shaped.Glyphs) {
        column.Glyphs.push_back({g.Index, left + std::llround((along + g.OffsetX) * scale),
                                 baseline + g.OffsetY, false, scale});
        along += g.AdvanceX;
      }
      pen += metrics.EmSize + tracking;
      continue;
    }

    // Turned 90 degrees clockwise: the line's "down" points left, so the baseline is a
    // vertical line that keeps the ascent to its right and the descent to its left, the two
    // filling the column's width.
    const int64_t baseline = middle - (ascent - descent) / 2;
    int64_t along = 0;
    for (const ShapedGlyph& g : shaped.Glyphs) {
      column.Glyphs.push_back({g.Index, baseline - g.OffsetY, pen + along + g.OffsetX, true, 1.0});
      along += g.AdvanceX + glyphTracking;
    }
    pen += runLength + glyphTracking * static_cast<int64_t>(shaped.Glyphs.size());
  }
  column.Length = std::max<int64_t>(pen, 0);
  return column;
}

namespace {

// Twice the point size; everything else of the font as it is.
FontSpec Doubled(const FontSpec& font) {
  FontSpec doubled = font.WithoutColor();
  doubled.Size = static_cast<int>(std::clamp<int64_t>(int64_t{font.Size} * 2, INT_MIN, INT_MAX));
  return doubled;
}

// The size of the column laid out at twice the size.
void SetFullSize(const ColumnGlyphs& column, TextRaster& raster) {
  raster.FullWidth = SaturateToInt(CeilPixels(column.Width)) / 2;
  raster.FullHeight = SaturateToInt(CeilPixels(column.Length)) / 2;
}

// Samples pixels [left, left + Width) x [top, top + Height) of the column's raster from its
// drawing at twice the size, exactly as a horizontal line is sampled (MakeTextRaster): the
// samples of a pixel are taken one scratch row down, only the blue byte is read, and the
// scratch refuses a huge column before the weights are allocated. The glyphs move by whole
// pixels of the drawing, so each lands on the scratch as it lands on the whole column's.
void SampleColumn(const FontSpec& doubled, std::vector<PlacedGlyph> glyphs, int left, int top,
                  TextRaster& raster) {
  const int w = raster.Width;
  const int h = raster.Height;
  Surface scratch(2 * w + 1, 2 * h + 1);
  raster.Ink.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  for (PlacedGlyph& glyph : glyphs) {
    glyph.X -= int64_t{left} * 2 * 64;
    glyph.Y -= int64_t{top} * 2 * 64;
  }
  TextRasterizer().DrawGlyphsBlack(scratch, doubled, glyphs);
  InkFromScratch(scratch, raster);
}

}  // namespace

TextRaster MakeColumnRaster(const FontSpec& font, const std::string& line) {
  const FontSpec doubled = Doubled(font);
  ColumnGlyphs column = LayOutColumn(doubled, line);
  TextRaster raster;
  SetFullSize(column, raster);
  raster.Width = raster.FullWidth;
  raster.Height = raster.FullHeight;
  raster.FullWidth = raster.FullHeight = -1;  // the whole column
  if (raster.Width == 0 || raster.Height == 0) return raster;
  SampleColumn(doubled, std::move(column.Glyphs), 0, 0, raster);
  return raster;
}

TextRaster MeasureColumnRaster(const FontSpec& font, const std::string& line) {
  TextRaster raster;
  SetFullSize(LayOutColumn(Doubled(font), line), raster);
  return raster;
}

TextRaster MakeColumnRasterPart(const FontSpec& font, const std::string& line, int64_t x0,
                                int64_t y0, int64_t x1, int64_t y1) {
  const FontSpec doubled = Doubled(font);
  ColumnGlyphs column = LayOutColumn(doubled, line);
  TextRaster raster;
  SetFullSize(column, raster);
  x0 = std::max<int64_t>(x0, 0);
  y0 = std::max<int64_t>(y0, 0);
  x1 = std::min<int64_t>(x1, raster.FullWidth);
  y1 = std::min<int64_t>(y1, raster.FullHeight);
  if (x0 >= x1 || y0 >= y1) return raster;
  raster.Left = static_cast<int>(x0);
  raster.Top = static_cast<int>(y0);
  raster.Width = static_cast<int>(x1 - x0);
  raster.Height = static_cast<int>(y1 - y0);
  SampleColumn(doubled, std::move(column.Glyphs), raster.Left, raster.Top, raster);
  return raster;
}

ColumnPlacement PlaceColumns(const std::vector<TextExtent>& extents, int lineSpacing, int level) {
  ColumnPlacement placement;
  placement.Lefts.resize(extents.size());
  // From the last column (the leftmost) back to the first.
  int64_t x = level;
  int64_t longest = 0;
  for (size_t i = extents.size(); i-- > 0;) {
    placement.Lefts[i] = x;
    x += extents[i].cx + int64_t{lineSpacing};
    longest = std::max<int64_t>(longest, extents[i].cy);
  }
  placement.MaskWidth = x - lineSpacing + 2 * int64_t{level};
  placement.MaskHeight = longest + 2 * int64_t{level};
  return placement;
}

namespace {

ColumnPlacement PlaceRasters(const ColumnRasters& columns, int lineSpacing, int level) {
  std::vector<TextExtent> extents;
  extents.reserve(columns.size());
  for (const auto& column : columns) extents.push_back(column->Extent());
  return PlaceColumns(extents, lineSpacing, level);
}

}  // namespace

namespace {

bool HoldsSizeOnly(const TextRaster& raster) {
  return raster.FullWidth >= 0 && raster.Width == 0 && raster.Ink.empty();
}

}  // namespace

void BlendColumn(Surface& dest, int64_t x, int64_t y, const TextRaster& raster,
                 const FontSpec& font, const std::string& line, ColorValue color) {
  if (!HoldsSizeOnly(raster)) {
    BlendTextRaster(dest, x, y, raster, color);
    return;
  }
  const TextRaster part = MakeColumnRasterPart(font, line, -x, -y, int64_t{dest.Width()} - x,
                                               int64_t{dest.Height()} - y);
  BlendTextRaster(dest, x, y, part, color);
}

ColumnsInk DrawColumnsInk(const Columns& columns, int lineSpacing, int level,
                          ColorValue shadowColor, int baseWidth, int baseHeight) {
  const ColumnPlacement placement = PlaceRasters(columns.Rasters, lineSpacing, level);
  ColumnsInk ink;
  ink.Width = placement.MaskWidth;
  ink.Height = placement.MaskHeight;
  const int surfaceWidth = std::max(SaturateToInt(placement.MaskWidth), 0);
  const int surfaceHeight = std::max(SaturateToInt(placement.MaskHeight), 0);
  ink.Pixels = Surface(std::min(surfaceWidth, std::max(baseWidth, 0)),
                       std::min(surfaceHeight, std::max(baseHeight, 0)));
  std::string rest = columns.Text;
  std::string line;
  for (size_t i = 0; i < columns.Rasters.size(); ++i) {
    NextLine(rest, line);
    BlendColumn(ink.Pixels, placement.Lefts[i], level, *columns.Rasters[i], columns.Font, line,
                shadowColor);
  }
  return ink;
}

void DrawColumns(Surface& destination, int x, int y, const Columns& columns, int lineSpacing,
                 const std::array<FrameCopy, 8>& frames, ColorValue color) {
  const ColumnPlacement placement = PlaceRasters(columns.Rasters, lineSpacing, 0);
  std::string rest = columns.Text;
  std::string line;
  for (size_t i = 0; i < columns.Rasters.size(); ++i) {
    NextLine(rest, line);
    const TextRaster& raster = *columns.Rasters[i];
    const int64_t left = int64_t{x} + placement.Lefts[i];
    for (const FrameCopy& frame : frames) {
      if (frame.Enabled) {
        BlendColumn(destination, left + frame.OffsetX, int64_t{y} + frame.OffsetY, raster,
                    columns.Font, line, frame.Color);
      }
    }
    BlendColumn(destination, left, y, raster, columns.Font, line, color);
  }
}
