#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/Surface.h"

enum FontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// A font as the style settings describe it. Name is code page 932 text.
struct FontSpec {
  std::string Name;
  int Size = 0;       // points; the rasteriser asks for round(Size * 96 / 72) pixels
  uint8_t Style = 0;  // FontStyle bits
  ColorValue Color = 0;
  // The typesetting a caption can add; the defaults draw a line exactly as without them.
  // Weight: 0 takes the weight from the bold bit; otherwise a CSS weight (100 thin .. 900
  // black), of which the font's nearest is drawn.
  int Weight = 0;
  // Proportional metrics of kana and punctuation: the font's "palt" feature horizontally,
  // "vpal" vertically (fonts without them draw as before).
  bool Proportional = false;
  // Thousandths of an em added after each character, horizontally and vertically.
  int Tracking = 0;
  bool operator==(const FontSpec&) const = default;

  // The same font without its colour: what a raster of it depends on.
  FontSpec WithoutColor() const {
    FontSpec plain = *this;
    plain.Color = 0;
    return plain;
  }
  // Whether a line needs laying out glyph by glyph (proportional metrics or tracking).
  bool SetsGlyphs() const { return Proportional || Tracking != 0; }
};

struct TextExtent {
  int cx = 0;
  int cy = 0;
  bool operator==(const TextExtent&) const = default;
};

// One glyph as shaping gives it, in 1/64 pixels with y growing downwards: the font's glyph
// index, the offset of the glyph's origin (the start of its baseline) from the pen, and the
// pen's move after it.
struct ShapedGlyph {
  uint32_t Index = 0;
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;
  int32_t AdvanceX = 0;
  int32_t AdvanceY = 0;
  bool operator==(const ShapedGlyph&) const = default;
};

// A run of text shaped in one direction, with the font's metrics in 1/64 pixels.
// Vertically the pen starts at the middle of the column's top: the offsets of an upright
// glyph put its own middle on the column's middle line and its top where the font wants it.
struct ShapedRun {
  std::vector<ShapedGlyph> Glyphs;
  int32_t Ascent = 0;   // above the baseline
  int32_t Descent = 0;  // below the baseline
  int32_t EmSize = 0;   // the font's pixel size
};

// A glyph placed on a surface for drawing: its origin in 1/64 pixels, whether it is turned
// 90 degrees clockwise about that origin (its top then faces right), and how much it is
// narrowed across (1 = as designed).
struct PlacedGlyph {
  uint32_t Index = 0;
  int64_t X = 0;
  int64_t Y = 0;
  bool Turned = false;
  double ScaleX = 1.0;
  bool operator==(const PlacedGlyph&) const = default;
};

// The platform's text rasteriser. The core never renders glyphs itself: it asks for a
// black-on-white raster of one line and supersamples that (DrawSmoothText).
class ITextRasterizer {
 public:
  virtual ~ITextRasterizer() = default;

  // Width of the text in pixels, and the font's full line height (ascent + descent) for
  // every non-empty text. Font.Color is not used.
  virtual TextExtent Measure(const FontSpec& font, const std::string& text) = 0;

  // Draws the text in black with its top-left at (0, 0) onto the surface, painting only
  // the glyphs (transparent background).
  virtual void DrawBlack(Surface& surface, const FontSpec& font, const std::string& text) = 0;

  // Draws as DrawBlack does onto a surface that stands for the part of the drawing from
  // (left, top) on: the line's top-left lies at (-left, -top). The work then follows the
  // surface, not the line. This default draws the whole line on a scratch and copies the
  // part; a rasteriser that can move its drawing does it directly.
  virtual void DrawBlackPart(Surface& surface, const FontSpec& font, const std::string& text,
                             int left, int top);

  // The font a new text layer starts with.
  virtual FontSpec DefaultFont() = 0;

  // For vertical text, which the core lays out glyph by glyph (render/VerticalText.h).
  // Shapes the text with the font's vertical forms and places (vertical) or as a plain
  // horizontal line (not vertical). The metrics are filled for the empty text too. A
  // rasteriser that cannot shape returns no glyphs and no metrics: vertical text is then blank.
  virtual ShapedRun ShapeRun(const FontSpec& font, const std::string& text, bool vertical);
  // Draws the glyphs in black onto the surface, painting only the glyphs.
  virtual void DrawGlyphsBlack(Surface& surface, const FontSpec& font,
                               const std::vector<PlacedGlyph>& glyphs);
};

// Tracking in 1/64 pixels for a font of emSize 1/64 pixels: thousandths of the em, rounded
// half away from zero.
int64_t TrackingSixtyFourths(int tracking, int64_t emSize);

// The rasteriser used by DrawSmoothText and new layers. Until one is installed, a
// rasteriser without ink that measures every text as 0 x 0 stands in.
ITextRasterizer& TextRasterizer();
// Installs a rasteriser (not owned; nullptr restores the stand-in). Returns the previous one.
ITextRasterizer* InstallTextRasterizer(ITextRasterizer* rasterizer);
// Installs a rasteriser for the calling thread alone (not owned; nullptr removes it), which
// that thread's TextRasterizer() returns instead of the process-wide one. Rasterisers keep
// caches and are not shared between threads: a thread that draws text beside the main
// thread installs one of its own. Returns the thread's previous one.
ITextRasterizer* InstallThreadTextRasterizer(ITextRasterizer* rasterizer);
// Counts the installations, process-wide and per thread: whatever was drawn with another
// count may look different now. Caches of rasters key on it together with the rasteriser's
// address (an address can be reused by the next rasteriser, never with the same count).
uint64_t TextRasterizerGeneration();
