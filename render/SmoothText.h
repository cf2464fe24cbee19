#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/Surface.h"
#include "render/TextRasterizer.h"

// Resolves a colour to its plain 0x00BBGGRR form. Plain colours pass through. A system
// colour (0xFF000000 + index) takes the classic desktop's default for that index, black
// for an index the desktop does not define. Any other high byte is ignored.
ColorValue ColorToRGB(ColorValue color);

// The columns [Begin, End) of one raster row between its first and its last inked pixel;
// Begin == End for a row without ink.
struct InkSpan {
  int Begin = 0;
  int End = 0;
  bool operator==(const InkSpan&) const = default;
};

// One line of text as the weights of its smooth drawing: the 2 x 2-supersampled
// black-on-white raster of the line at twice the font size. The raster depends only on the
// text and the font's name, size and style, never on a colour, so one raster serves every
// copy of a line.
struct TextRaster {
  int Width = 0;   // w: half the measured width at twice the size, truncated
  int Height = 0;  // h: half the measured height, truncated
  // Ink of each of the Width x Height pixels, rows top to bottom: 0 none .. 255 full, that
  // is 256 - a for the blend weight a = 1..256.
  std::vector<uint8_t> Ink;
  // Per row, the columns that carry ink, so that a blend never visits the blank parts of the
  // line's box. MakeTextRaster fills it; call FindInkRows after changing Ink by hand. A raster
  // without one entry per row is blended over its whole width.
  std::vector<InkSpan> InkRows;

  // A part of a line (MakeTextRasterPart) holds the pixels from (Left, Top) of the line's
  // raster on, Width x Height of them, and the line's own size in FullWidth x FullHeight.
  // A raster made by MakeTextRaster is the whole line: Left = Top = 0, no full size.
  int Left = 0;
  int Top = 0;
  int FullWidth = -1;
  int FullHeight = -1;

  // The room the line takes in the layout, whatever clipping removes: (w + 1, h + 1).
  TextExtent Extent() const {
    return FullWidth >= 0 ? TextExtent{FullWidth + 1, FullHeight + 1}
                          : TextExtent{Width + 1, Height + 1};
  }
};

// Measures and draws the line with the installed text rasteriser (TextRasterizer()) at
// twice the font's point size, and samples the raster into weights.
TextRaster MakeTextRaster(const FontSpec& font, const std::string& text);

// The line's size alone (FullWidth x FullHeight, no pixels), measured without drawing.
TextRaster MeasureTextRaster(const FontSpec& font, const std::string& text);
// The pixels [x0, x1) x [y0, y1) of the line's raster (clipped to it), the same bytes as those
// of MakeTextRaster, with the work and memory of that part only.
TextRaster MakeTextRasterPart(const FontSpec& font, const std::string& text, int64_t x0, int64_t y0,
                              int64_t x1, int64_t y1);

// Sets InkRows from Ink.
void FindInkRows(TextRaster& raster);
// Fills the raster's Ink from black text drawn at twice its size on a scratch surface of
// 2 * Width + 1 by 2 * Height + 1: each pixel averages the blue bytes of its four samples, taken
// one scratch row down; then finds the ink rows.
void InkFromScratch(const Surface& scratch, TextRaster& raster);

// Blends the raster onto the destination with the line's top-left at (x, y) (a part lands at
// (x + Left, y + Top)), in the colour:
// d = (d * (256 - ink) + colour * ink) >> 8 for blue, green and red; the fourth byte stays.
// Clipped to the destination on all four edges without moving the sampling. Positions are
// 64-bit so that a far-off outline offset cannot wrap.
void BlendTextRaster(Surface& dest, int64_t x, int64_t y, const TextRaster& raster,
                     ColorValue color);

// Draws one line of text smoothly with its top-left at (x, y) in the font's colour and returns
// the room it takes in the layout: MakeTextRaster, then BlendTextRaster.
TextExtent DrawSmoothText(Surface& dest, int x, int y, const FontSpec& font,
                          const std::string& text);
