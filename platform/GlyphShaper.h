#pragma once

#include <QFont>
#include <QRawFont>
#include <QString>
#include <cstdint>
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
  // the middle of the column's top. Proportional applies the font's proportional metrics
  // ("vpal" vertically, "palt" horizontally).
  ShapedRun Shape(const QString& text, bool vertical, bool proportional = false) const;

  // A horizontal line laid out glyph by glyph, in 1/64 pixels from the line's start on its
  // baseline. Characters the font lacks are kept as text with their pen position, for the
  // toolkit to draw with its fallback fonts at the advance it measures for them.
  struct Fallback {
    QString Text;
    int64_t X = 0;
  };
  struct Line {
    std::vector<PlacedGlyph> Glyphs;  // Y is the glyph's offset from the baseline
    std::vector<Fallback> Fallbacks;
    int64_t Advance = 0;  // the pen's position after the last character
  };
  // trackingPerCharacter (1/64 pixels) follows every character.
  Line ShapeLine(const QString& text, bool proportional, int64_t trackingPerCharacter) const;

  // Whether the font has proportional metrics for horizontal text (the "palt" feature).
  bool HasProportionalMetrics() const { return hasPalt_; }
  const QRawFont& RawFont() const { return raw_; }
  // The font's size in 1/64 pixels.
  int32_t EmSize() const { return emSize_; }

  // Paints the glyphs in black onto the surface (transparent background).
  void DrawBlack(Surface& surface, const std::vector<PlacedGlyph>& glyphs) const;

 private:
  QRawFont raw_;
  hb_font_t* font_ = nullptr;
  int32_t ascent_ = 0;
  int32_t descent_ = 0;
  int32_t emSize_ = 0;
  QFont qfont_;
  bool hasPalt_ = false;
};
