/*
 * Shapes text with HarfBuzz and paints the resulting glyphs with Qt, both from one QRawFont, so a
 * glyph index found by shaping means the same glyph when drawn. The constructor builds the
 * HarfBuzz font over the raw font's tables and caches the metrics. The shaping methods then each
 * fill a buffer of their own and copy the result out before freeing it. Positions are in 1/64
 * pixels throughout and become pixels again only when painted.
 */
#include "platform/GlyphShaper.h"

#include <hb-ot.h>
#include <hb.h>

#include <QByteArray>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdint>

namespace {

// HarfBuzz asks for the font's tables one by one; Qt hands out the tables of the font file
// behind a QRawFont.
hb_blob_t* ReferenceTable(hb_face_t*, hb_tag_t tag, void* userData) {
  const auto* raw = static_cast<const QRawFont*>(userData);
  char name[5] = {};
  hb_tag_to_string(tag, name);
  // The blob points into this array's bytes without copying them, so the array lives on the heap
  // until HarfBuzz calls the blob's destroy function. A table the font lacks gives null, which
  // HarfBuzz takes as an empty table.
  auto* bytes = new QByteArray(raw->fontTable(name));
  if (bytes->isEmpty()) {
    delete bytes;
    return nullptr;
  }
  return hb_blob_create(bytes->constData(), static_cast<unsigned>(bytes->size()),
                        HB_MEMORY_MODE_READONLY, bytes,
                        [](void* data) { delete static_cast<QByteArray*>(data); });
}

int32_t ToSixtyFourths(qreal pixels) { return static_cast<int32_t>(std::lround(pixels * 64)); }

}  // namespace

GlyphShaper::GlyphShaper(const QFont& font)
    : raw_(QRawFont::fromFont(font, QFontDatabase::Japanese)), qfont_(font) {
  // The metrics that measure the same font's horizontal lines, so that a column is exactly
  // as wide as a line is high.
  static const QImage device(1, 1, QImage::Format_RGB32);
  const QFontMetrics metrics(font, &device);
  ascent_ = metrics.ascent() * 64;
  descent_ = metrics.descent() * 64;
  // QFont::pixelSize is -1 for a font sized in points, so the font must come sized in pixels.
  emSize_ = font.pixelSize() * 64;

  // The face gets its own heap copy of the raw font, freed with the face, so table requests do not
  // depend on where this object's members live.
  hb_face_t* face = hb_face_create_for_tables(
      ReferenceTable, new QRawFont(raw_), [](void* data) { delete static_cast<QRawFont*>(data); });
  font_ = hb_font_create(face);
  hb_face_destroy(face);  // the font holds it
  // With 64 units to the pixel as the scale, HarfBuzz gives positions directly in 1/64 pixels: a
  // 24-pixel font has scale 1536.
  const int scale = ToSixtyFourths(raw_.isValid() ? raw_.pixelSize() : font.pixelSize());
  hb_font_set_scale(font_, scale, scale);

  if (raw_.isValid()) {
    hb_face_t* shaped = hb_font_get_face(font_);
    const hb_tag_t palt = HB_TAG('p', 'a', 'l', 't');
    hb_tag_t tags[64];
    // Reads the feature tags in pages of 64. The call turns count from the room in the array into
    // the number written: 100 tags come as 64 and then 36, and start reaches the total. The test
    // for a count of 0 keeps the loop from running forever.
    for (unsigned start = 0;;) {
      unsigned count = 64;
      const unsigned total =
          hb_ot_layout_table_get_feature_tags(shaped, HB_OT_TAG_GPOS, start, &count, tags);
      for (unsigned i = 0; i < count; ++i) hasPalt_ = hasPalt_ || tags[i] == palt;
      start += count;
      if (count == 0 || start >= total) break;
    }
  }
}

GlyphShaper::~GlyphShaper() { hb_font_destroy(font_); }

ShapedRun GlyphShaper::Shape(const QString& text, bool vertical, bool proportional) const {
  ShapedRun run;
  // Set before the early return, so that an empty run still tells the line's height.
  run.Ascent = ascent_;
  run.Descent = descent_;
  run.EmSize = emSize_;
  if (text.isEmpty() || !raw_.isValid()) return run;

  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()),
                      static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
  // The guess supplies the script; the directions set below replace the guessed one, so
  // right-to-left text is also laid out left to right or downwards.
  hb_buffer_guess_segment_properties(buffer);
  std::vector<hb_feature_t> features;
  if (vertical) {
    hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
    // A run of nothing but punctuation and prolonged sound marks ("ー", "。") has no script
    // of its own; the Japanese fonts keep their vertical forms under the kana script.
    if (hb_buffer_get_script(buffer) == HB_SCRIPT_COMMON) {
      hb_buffer_set_script(buffer, HB_SCRIPT_KATAKANA);
    }
    hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
    for (const char* feature : {"vert", "vrt2"}) {
      hb_feature_t f;
      hb_feature_from_string(feature, -1, &f);
      features.push_back(f);
    }
  } else {
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
  }
  if (proportional) {
    hb_feature_t f;
    hb_feature_from_string(vertical ? "vpal" : "palt", -1, &f);
    features.push_back(f);
  }
  // Shaping replaces the buffer's characters with glyphs: from here codepoint is a glyph index.
  // Going downwards, an advance of 24 pixels comes as -1536 and is stored as 1536.
  hb_shape(font_, buffer, features.data(), static_cast<unsigned>(features.size()));

  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  run.Glyphs.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    // HarfBuzz's y grows upwards.
    run.Glyphs.push_back(ShapedGlyph{infos[i].codepoint, positions[i].x_offset,
                                     -positions[i].y_offset, positions[i].x_advance,
                                     -positions[i].y_advance});
  }
  hb_buffer_destroy(buffer);
  return run;
}

// Walks the shaped glyphs cluster by cluster with a running pen. A cluster goes whole either to
// Glyphs or to Fallbacks, and the pen moves on by the font's advance or by Qt's measure of the
// text.
GlyphShaper::Line GlyphShaper::ShapeLine(const QString& text, bool proportional,
                                         int64_t trackingPerCharacter) const {
  Line line;
  if (text.isEmpty()) return line;
  // Without a usable font file the whole text becomes one fallback at the line's start.
  if (!raw_.isValid()) {
    line.Fallbacks.push_back({text, 0});
    static const QImage device(1, 1, QImage::Format_RGB32);
    line.Advance = std::llround(QFontMetricsF(qfont_, &device).horizontalAdvance(text) * 64) +
                   trackingPerCharacter * text.size();
    return line;
  }
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()),
                      static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
  hb_buffer_guess_segment_properties(buffer);
  hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
  hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
  hb_feature_t palt;
  hb_feature_from_string("palt", -1, &palt);
  hb_shape(font_, buffer, proportional ? &palt : nullptr, proportional ? 1 : 0);

  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  static const QImage device(1, 1, QImage::Format_RGB32);
  const QFontMetricsF metrics(qfont_, &device);
  int64_t pen = 0;
  // Clusters run left to right; each is one character (or a few that the font joins).
  for (unsigned i = 0; i < count;) {
    // A cluster's value is the UTF-16 index of its first character, so its text ends where the
    // next cluster begins. For a letter, a surrogate pair and a letter the values are 0, 1 and 3,
    // and the pair is the text from 1 to 3.
    const unsigned cluster = infos[i].cluster;
    unsigned end = i;
    // Glyph 0 is the font's missing-character glyph; a single one sends the whole cluster to the
    // fallbacks, so that joined characters are not split between two fonts.
    bool missing = false;
    while (end < count && infos[end].cluster == cluster) missing |= infos[end++].codepoint == 0;
    const qsizetype from = cluster;
    const qsizetype to = end < count ? static_cast<qsizetype>(infos[end].cluster) : text.size();
    const QString characters = text.mid(from, to - from);
    if (missing) {
      line.Fallbacks.push_back({characters, pen});
      pen += std::llround(metrics.horizontalAdvance(characters) * 64);
    } else {
      for (unsigned g = i; g < end; ++g) {
        // An offset shifts only this glyph; the pen moves by the advance alone.
        line.Glyphs.push_back(PlacedGlyph{infos[g].codepoint, pen + positions[g].x_offset,
                                          -int64_t{positions[g].y_offset}, false, 1.0});
        pen += positions[g].x_advance;
      }
    }
    // A cluster of a surrogate pair is one character; of two joined characters, two.
    qsizetype characterCount = 0;
    for (qsizetype c = 0; c < characters.size(); ++c) {
      if (!characters.at(c).isLowSurrogate()) ++characterCount;
    }
    // Also added after the last character, so the line's Advance includes the trailing tracking.
    pen += trackingPerCharacter * characterCount;
    i = end;
  }
  hb_buffer_destroy(buffer);
  line.Advance = pen;
  return line;
}

void GlyphShaper::DrawBlack(Surface& surface, const std::vector<PlacedGlyph>& glyphs) const {
  if (glyphs.empty() || surface.Empty() || !raw_.isValid()) return;
  // The image wraps the surface's own memory, so the painter writes straight into the surface.
  QImage image(surface.Bits(), surface.Width(), surface.Height(), surface.BytesPerLine(),
               QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setPen(Qt::black);
  for (const PlacedGlyph& glyph : glyphs) {
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setGlyphIndexes({glyph.Index});
    run.setPositions({QPointF(0, 0)});
    // Starts afresh for each glyph, or the turn and scale of the one before would carry over. The
    // calls take effect on the glyph in reverse: it is scaled along its own baseline, then turned
    // clockwise, then moved, so ScaleX stretches a turned glyph down the column.
    painter.resetTransform();
    painter.translate(static_cast<qreal>(glyph.X) / 64, static_cast<qreal>(glyph.Y) / 64);
    if (glyph.Turned) painter.rotate(90);
    if (glyph.ScaleX != 1.0) painter.scale(glyph.ScaleX, 1.0);
    painter.drawGlyphRun(QPointF(0, 0), run);
  }
}
