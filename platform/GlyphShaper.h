#pragma once

#include <QFont>
#include <QRawFont>
#include <QString>
#include <vector>

#include "render/Surface.h"
#include "render/TextRasterizer.h"

struct hb_font_t;

// Shapes text with HarfBuzz in the font file that Qt picked for a QFont (read through
// QRawFont's tables, so whatever Qt substitutes for a missing family is shaped too), and
// draws shaped glyphs one by one with Qt. Vertical shaping applies the font's vertical forms
// and places (the OpenType "vert" and "vrt2" features).
class GlyphShaper {
 public:
  explicit GlyphShaper(const QFont& font);
  ~GlyphShaper();
  GlyphShaper(const GlyphShaper&) = delete;
  GlyphShaper& operator=(const GlyphShaper&) = delete;

  // Offsets and advances in 1/64 pixels, y growing downwards. Vertically the pen starts at
  // the middle of the column's top.
  ShapedRun Shape(const QString& text, bool vertical) const;

  // Paints the glyphs in black onto the surface (transparent background).
  void DrawBlack(Surface& surface, const std::vector<PlacedGlyph>& glyphs) const;

 private:
  QRawFont raw_;
  hb_font_t* font_ = nullptr;
  int32_t ascent_ = 0;
  int32_t descent_ = 0;
  int32_t emSize_ = 0;
};
