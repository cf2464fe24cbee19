#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/SmoothText.h"
#include "render/Surface.h"
#include "render/TextLayer.h"
#include "render/TextRasterizer.h"

// Vertical writing (縦書き): each line of a layer is a column read top to bottom, and the
// columns stack right to left. Japanese characters stand upright in the font's vertical
// forms; runs of single-byte letters, digits and signs turn 90 degrees clockwise, except a
// number of one or two digits, which stands upright with its digits side by side.

// How a run of a column is set.
enum class RunSetting : uint8_t {
  Upright,     // shaped vertically, glyph under glyph
  Turned,      // shaped as a horizontal line and turned 90 degrees clockwise
  SideBySide,  // shaped as a horizontal line and set upright in one character's cell
};

struct VerticalRun {
  std::string Text;  // code page 932
  RunSetting Setting = RunSetting::Upright;
  bool operator==(const VerticalRun&) const = default;
};

// Splits a line (code page 932) into its runs, in order. Single-byte characters from the
// space to "~" make Turned runs, and such a run of one or two digits and nothing else is
// SideBySide; everything else (double-byte characters, half-width katakana, control bytes)
// makes Upright runs.
std::vector<VerticalRun> SplitVerticalRuns(const std::string& line);

// One column laid out with the installed rasteriser (TextRasterizer()) in the font as given:
// its glyphs relative to the column's top-left, and its size, all in 1/64 pixels. The
// column is as wide as the font's line is high (ascent + descent), so a column takes the
// room across that a horizontal line takes down.
struct ColumnGlyphs {
  std::vector<PlacedGlyph> Glyphs;
  int64_t Width = 0;
  int64_t Length = 0;
};
ColumnGlyphs LayOutColumn(const FontSpec& font, const std::string& line);

// The column's weights, as MakeTextRaster gives a horizontal line's: laid out and drawn at
// twice the font's point size, 2 x 2-supersampled; Width across, Height down.
TextRaster MakeColumnRaster(const FontSpec& font, const std::string& line);

// The column's size alone (FullWidth x FullHeight, no pixels), laid out without drawing, as
// MeasureTextRaster gives a line's.
TextRaster MeasureColumnRaster(const FontSpec& font, const std::string& line);
// The pixels [x0, x1) x [y0, y1) of the column's raster (clipped to it), the same bytes as
// those of MakeColumnRaster, with the work and memory of that part only.
TextRaster MakeColumnRasterPart(const FontSpec& font, const std::string& line, int64_t x0,
                                int64_t y0, int64_t x1, int64_t y1);

// Where a layer's columns lie in its mask, and the mask's size, from the columns' extents:
// the first column at the right, each next one its width plus the line spacing further
// left. As in a horizontal layer, the text starts at (level, level) and the margins add
// twice the level across the columns and three times the level along the way they stack
// (the level above, at the left and below, twice the level at the right). Positions are
// 64-bit: line spacings come from stored entries and can be anything.
struct ColumnPlacement {
  std::vector<int64_t> Lefts;  // left edge of each column in the mask; every top is the level
  int64_t MaskWidth = 0;
  int64_t MaskHeight = 0;
};
ColumnPlacement PlaceColumns(const std::vector<TextExtent>& extents, int lineSpacing, int level);

using ColumnRasters = std::vector<std::shared_ptr<const TextRaster>>;

// A layer's columns: the raster of each line of text (NextLine), in the font. A column too
// large to rasterise whole holds only its size (MeasureColumnRaster); each drawing then
// rasterises the part of it that lands on its surface.
struct Columns {
  const ColumnRasters& Rasters;
  const FontSpec& Font;
  const std::string& Text;
};

// The ink of a vertical layer's mask: the columns in the shadow colour on white, drawn on the
// part the mask shares with the base picture (Pixels), and the full mask's size. The layer
// widens it with white to that size and blurs it, as a horizontal layer's.
struct ColumnsInk {
  Surface Pixels;
  int64_t Width = 0;
  int64_t Height = 0;
};
// Blends a column with its top-left at (x, y); a column kept by its size alone is rasterised
// for the part that lands on the destination.
void BlendColumn(Surface& dest, int64_t x, int64_t y, const TextRaster& raster,
                 const FontSpec& font, const std::string& line, ColorValue color);

ColumnsInk DrawColumnsInk(const Columns& columns, int lineSpacing, int level,
                          ColorValue shadowColor, int baseWidth, int baseHeight);

// The text part of a vertical layer's DrawTo: column by column, its enabled outline copies and
// then its main text, where the mask has the columns moved by the level up and left.
void DrawColumns(Surface& destination, int x, int y, const Columns& columns, int lineSpacing,
                 const std::array<FrameCopy, 8>& frames, ColorValue color);
