#include "platform/GlyphShaper.h"

#include <hb.h>

#include <QByteArray>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "platform/Cp932.h"
#include "platform/QtTextRasterizer.h"

namespace {

// HarfBuzz asks for the font's tables one by one; Qt hands out the tables of the font file
// behind a QRawFont.
hb_blob_t* ReferenceTable(hb_face_t*, hb_tag_t tag, void* userData) {
  const auto* raw = static_cast<const QRawFont*>(userData);
  char name[5] = {};
  hb_tag_to_string(tag, name);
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
    : raw_(QRawFont::fromFont(font, QFontDatabase::Japanese)) {
  // The metrics that measure the same font's horizontal lines, so that a column is exactly
  // as wide as a line is high.
  static const QImage device(1, 1, QImage::Format_RGB32);
  const QFontMetrics metrics(font, &device);
  ascent_ = metrics.ascent() * 64;
  descent_ = metrics.descent() * 64;
  emSize_ = font.pixelSize() * 64;

  hb_face_t* face = hb_face_create_for_tables(
      ReferenceTable, new QRawFont(raw_), [](void* data) { delete static_cast<QRawFont*>(data); });
  font_ = hb_font_create(face);
  hb_face_destroy(face);  // the font holds it
  const int scale = ToSixtyFourths(raw_.isValid() ? raw_.pixelSize() : font.pixelSize());
  hb_font_set_scale(font_, scale, scale);
}

GlyphShaper::~GlyphShaper() { hb_font_destroy(font_); }

ShapedRun GlyphShaper::Shape(const QString& text, bool vertical) const {
  ShapedRun run;
  run.Ascent = ascent_;
  run.Descent = descent_;
  run.EmSize = emSize_;
  if (text.isEmpty() || !raw_.isValid()) return run;

  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()),
                      static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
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

void GlyphShaper::DrawBlack(Surface& surface, const std::vector<PlacedGlyph>& glyphs) const {
  if (glyphs.empty() || surface.Empty() || !raw_.isValid()) return;
  QImage image(surface.Bits(), surface.Width(), surface.Height(), surface.BytesPerLine(),
               QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setPen(Qt::black);
  for (const PlacedGlyph& glyph : glyphs) {
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setGlyphIndexes({glyph.Index});
    run.setPositions({QPointF(0, 0)});
    painter.resetTransform();
    painter.translate(static_cast<qreal>(glyph.X) / 64, static_cast<qreal>(glyph.Y) / 64);
    if (glyph.Turned) painter.rotate(90);
    if (glyph.ScaleX != 1.0) painter.scale(glyph.ScaleX, 1.0);
    painter.drawGlyphRun(QPointF(0, 0), run);
  }
}

// The rasteriser's vertical text goes through one shaper, kept for the last font asked for.
const GlyphShaper& QtTextRasterizer::Shaper(const FontSpec& font) {
  const FontSpec key{font.Name, font.Size, font.Style, 0};
  if (!shaper_ || !(shaperFont_ == key)) {
    shaper_ = std::make_shared<const GlyphShaper>(ToQFont(key));
    shaperFont_ = key;
  }
  return *shaper_;
}

ShapedRun QtTextRasterizer::ShapeRun(const FontSpec& font, const std::string& text, bool vertical) {
  return Shaper(font).Shape(FromCp932(text), vertical);
}

void QtTextRasterizer::DrawGlyphsBlack(Surface& surface, const FontSpec& font,
                                       const std::vector<PlacedGlyph>& glyphs) {
  Shaper(font).DrawBlack(surface, glyphs);
}
