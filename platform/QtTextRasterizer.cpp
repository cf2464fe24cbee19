#include "platform/QtTextRasterizer.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/Cp932.h"
#include "platform/JapaneseFontSubstitutes.h"

namespace {

// Metrics are taken on the same kind of device the text is painted on, so measure and
// drawing agree on hinting and resolution.
const QImage& MetricsDevice() {
  static const QImage device(1, 1, QImage::Format_RGB32);
  return device;
}

FontSpec KeyOf(const FontSpec& font) { return font.WithoutColor(); }

// What the toolkit's font depends on: proportional metrics and tracking are the layout's.
FontSpec QFontKeyOf(const FontSpec& font) {
  FontSpec key = font.WithoutColor();
  key.Proportional = false;
  key.Tracking = 0;
  return key;
}

}  // namespace

QtTextRasterizer::QtTextRasterizer() { InstallJapaneseFontSubstitutes(); }

int QtTextRasterizer::PixelSize(int points) {
  // round(points * 96 / 72) = round(points * 4 / 3); the fraction is never one half.
  const int64_t pixels = (int64_t{points} * 4 + 1) / 3;
  return static_cast<int>(std::clamp<int64_t>(pixels, 1, kMaxPixelSize));
}

QFont QtTextRasterizer::ToQFont(const FontSpec& font) {
  QFont qfont(FromCp932(font.Name));
  qfont.setPixelSize(PixelSize(font.Size));
  if (font.Weight > 0) {
    // The font's nearest weight is drawn when it lacks this one.
    qfont.setWeight(static_cast<QFont::Weight>(std::clamp(font.Weight, 1, 1000)));
  } else {
    qfont.setBold((font.Style & fsBold) != 0);
  }
  qfont.setItalic((font.Style & fsItalic) != 0);
  qfont.setUnderline((font.Style & fsUnderline) != 0);
  qfont.setStrikeOut((font.Style & fsStrikeOut) != 0);
  // Only the blue byte of the raster is sampled: coloured subpixel fringes would shift the
  // ink between channels, so glyphs are smoothed in grey.
  qfont.setStyleStrategy(QFont::NoSubpixelAntialias);
  return qfont;
}

const QtTextRasterizer::CachedFont& QtTextRasterizer::Lookup(const FontSpec& font) {
  const FontSpec key = QFontKeyOf(font);
  if (!cached_ || !(cached_->Key == key)) {
    const QFont qfont = ToQFont(key);
    cached_.emplace(CachedFont{key, qfont, QFontMetrics(qfont, &MetricsDevice())});
  }
  return *cached_;
}

TextExtent QtTextRasterizer::Measure(const FontSpec& font, const std::string& text) {
  const CachedFont& cached = Lookup(font);
  // The height is the font's full line height for every text, the empty one included, so a
  // blank line of a caption advances like a line.
  int width = 0;
  if (!text.empty() && LaysOutGlyphs(font)) {
    const int64_t advance = ShapedLine(font, text).Advance;
    width = static_cast<int>(std::clamp<int64_t>((advance + 63) / 64, 0, INT_MAX));
  } else if (!text.empty()) {
    width = cached.Metrics.horizontalAdvance(FromCp932(text));
  }
  return TextExtent{std::max(width, 0),
                    std::max(cached.Metrics.ascent() + cached.Metrics.descent(), 0)};
}

void QtTextRasterizer::DrawBlack(Surface& surface, const FontSpec& font, const std::string& text) {
  DrawBlackPart(surface, font, text, 0, 0);
}

void QtTextRasterizer::DrawBlackPart(Surface& surface, const FontSpec& font,
                                     const std::string& text, int left, int top) {
  if (text.empty() || surface.Empty()) return;
  if (LaysOutGlyphs(font)) {
    const CachedFont& cached = Lookup(font);
    DrawShapedLine(surface, cached, font, text, left, top);
    return;
  }
  const CachedFont& cached = Lookup(font);
  const QString line = FromCp932(text);
  if (DrawGlyphs(surface, cached, line, left, top)) return;
  // Paints straight into the surface's memory; only the glyphs are painted, and only where
  // the surface is.
  QImage image(surface.Bits(), surface.Width(), surface.Height(), surface.BytesPerLine(),
               QImage::Format_RGB32);
  QPainter painter(&image);
  painter.translate(-left, -top);
  painter.setFont(cached.Font);
  painter.setPen(Qt::black);
  painter.drawText(QPoint(0, cached.Metrics.ascent()), line);
}

bool QtTextRasterizer::DrawGlyphs(Surface& surface, const CachedFont& cached, const QString& text,
                                  int originX, int originY) {
  if (cached.Font.pixelSize() <= kToolkitCachedGlyphPixels ||
      cached.Font.pixelSize() > kMaxCachedGlyphPixels || cached.Font.underline() ||
      cached.Font.strikeOut()) {
    return false;
  }
  for (const QChar ch : text) {
    if (ch.unicode() < 0x20 || ch.unicode() == 0x7F) return false;  // tabs, line breaks
  }
  // The line laid out as QPainter::drawText lays it out: one line, the font's fallbacks.
  QTextLayout layout(text, cached.Font, const_cast<QImage*>(&MetricsDevice()));
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine textLine = layout.createLine();
  if (!textLine.isValid()) {
    layout.endLayout();
    return false;
  }
  textLine.setNumColumns(static_cast<int>(text.size()));
  layout.endLayout();

  const int baseline = cached.Metrics.ascent() - originY;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    const QRawFont raw = run.rawFont();
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    const uint32_t fontId = FontId(raw);
    for (qsizetype g = 0; g < indexes.size(); ++g) {
      BlitGlyph(surface, raw, fontId, indexes[g], positions[g].x(), originX, baseline);
    }
  }
  return true;
}

void QtTextRasterizer::BlitGlyph(Surface& surface, const QRawFont& raw, uint32_t fontId,
                                 uint32_t index, double x, int originX, int baseline) {
  // Quarter-pixel phases, as Qt's own glyph cache positions glyphs.
  const double quarters = std::floor(x * 4 + 0.5);
  const int pen = static_cast<int>(std::floor(quarters / 4));
  const int phase = static_cast<int>(quarters - pen * 4.0);
  const int penX = pen - originX;
  const GlyphImage& glyph = Glyph(raw, fontId, index, phase);
  const int left = penX + glyph.Left;
  const int top = baseline + glyph.Top;
  const int c0 = std::max(0, -left);
  const int r0 = std::max(0, -top);
  const int c1 = std::min(glyph.Width, surface.Width() - left);
  const int r1 = std::min(glyph.Height, surface.Height() - top);
  for (int r = r0; r < r1; ++r) {
    const uint8_t* coverage = glyph.Coverage.data() + static_cast<size_t>(r) * glyph.Width;
    Pixel* row = surface.ScanLine(top + r) + left;
    for (int c = c0; c < c1; ++c) {
      const unsigned a = coverage[c];
      if (a == 0) continue;
      // Black over the pixel with the glyph's coverage: d (255 - a) / 255, rounded.
      const Pixel d = row[c];
      const unsigned keep = 255 - a;
      const unsigned b = ((d & 0xFF) * keep + 127) / 255;
      const unsigned gr = (((d >> 8) & 0xFF) * keep + 127) / 255;
      const unsigned rd = (((d >> 16) & 0xFF) * keep + 127) / 255;
      row[c] = (d & 0xFF000000u) | (rd << 16) | (gr << 8) | b;
    }
  }
}

bool QtTextRasterizer::LaysOutGlyphs(const FontSpec& font) {
  // Without tracking, and in a font without proportional metrics, the line is what it was.
  return font.Tracking != 0 || (font.Proportional && Shaper(font).HasProportionalMetrics());
}

const GlyphShaper::Line& QtTextRasterizer::ShapedLine(const FontSpec& font,
                                                      const std::string& text) {
  ShapedLineKey key{KeyOf(font), text};
  if (!shapedLine_ || !(shapedLine_->first == key)) {
    const GlyphShaper& shaper = Shaper(font);
    const int64_t tracking = TrackingSixtyFourths(font.Tracking, shaper.EmSize());
    GlyphShaper::Line line = shaper.ShapeLine(FromCp932(text), font.Proportional, tracking);
    shapedLine_.emplace(std::move(key), std::move(line));
  }
  return shapedLine_->second;
}

void QtTextRasterizer::DrawShapedLine(Surface& surface, const CachedFont& cached,
                                      const FontSpec& font, const std::string& text, int left,
                                      int top) {
  const GlyphShaper::Line line = ShapedLine(font, text);  // a copy: drawing a fallback reshapes
  const QRawFont& raw = Shaper(font).RawFont();
  const int baseline = cached.Metrics.ascent() - top;
  if (!line.Glyphs.empty()) {
    if (raw.pixelSize() <= kMaxCachedGlyphPixels) {
      const uint32_t fontId = FontId(raw);
      for (const PlacedGlyph& g : line.Glyphs) {
        BlitGlyph(surface, raw, fontId, g.Index, static_cast<double>(g.X) / 64, left,
                  baseline + static_cast<int>(std::lround(static_cast<double>(g.Y) / 64)));
      }
    } else {
      QImage image(surface.Bits(), surface.Width(), surface.Height(), surface.BytesPerLine(),
                   QImage::Format_RGB32);
      QPainter painter(&image);
      painter.setPen(Qt::black);
      QGlyphRun run;
      run.setRawFont(raw);
      QList<quint32> indexes;
      QList<QPointF> positions;
      for (const PlacedGlyph& g : line.Glyphs) {
        indexes.push_back(g.Index);
        positions.push_back(QPointF(static_cast<double>(g.X) / 64 - left,
                                    baseline + static_cast<double>(g.Y) / 64));
      }
      run.setGlyphIndexes(indexes);
      run.setPositions(positions);
      painter.drawGlyphRun(QPointF(0, 0), run);
    }
  }
  // Characters the font lacks: the toolkit's own drawing with its fallback fonts.
  FontSpec plain = font;
  plain.Proportional = false;
  plain.Tracking = 0;
  for (const GlyphShaper::Fallback& fallback : line.Fallbacks) {
    const int64_t at =
        left - (fallback.X >= 0 ? (fallback.X + 32) / 64 : -((-fallback.X + 32) / 64));
    if (at < INT_MIN || at > INT_MAX) continue;
    DrawBlackPart(surface, plain, ToCp932(fallback.Text), static_cast<int>(at), top);
  }
}

uint32_t QtTextRasterizer::FontId(const QRawFont& raw) {
  const QString name = raw.familyName() + QLatin1Char('\t') + raw.styleName() + QLatin1Char('\t') +
                       QString::number(raw.pixelSize()) + QLatin1Char('\t') +
                       QString::number(raw.weight()) + QLatin1Char('\t') +
                       QString::number(static_cast<int>(raw.style()));
  const auto found = fontIds_.constFind(name);
  if (found != fontIds_.constEnd()) return *found;
  const auto id = static_cast<uint32_t>(fontIds_.size());
  fontIds_.insert(name, id);
  return id;
}

const QtTextRasterizer::GlyphImage& QtTextRasterizer::Glyph(const QRawFont& raw, uint32_t fontId,
                                                            uint32_t index, int phase) {
  const quint64 key = (quint64{fontId} << 34) | (quint64{index} << 2) | static_cast<quint64>(phase);
  const auto found = glyphs_.constFind(key);
  if (found != glyphs_.constEnd()) return *found;

  // Painted alone, black on white, at its phase with room around its box; the coverage is
  // what the glyph took off the white.
  const QRectF box = raw.boundingRect(index);
  const double offset = phase / 4.0;
  GlyphImage glyph;
  glyph.Left = static_cast<int>(std::floor(box.left() + offset)) - 2;
  glyph.Top = static_cast<int>(std::floor(box.top())) - 2;
  glyph.Width = std::max(0, static_cast<int>(std::ceil(box.right() + offset)) + 2 - glyph.Left);
  glyph.Height = std::max(0, static_cast<int>(std::ceil(box.bottom())) + 2 - glyph.Top);
  if (glyph.Width > 0 && glyph.Height > 0) {
    QImage image(glyph.Width, glyph.Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      painter.setPen(Qt::black);
      QGlyphRun single;
      single.setRawFont(raw);
      single.setGlyphIndexes({index});
      single.setPositions({QPointF(offset - glyph.Left, -glyph.Top)});
      painter.drawGlyphRun(QPointF(0, 0), single);
    }
    glyph.Coverage.resize(static_cast<size_t>(glyph.Width) * glyph.Height);
    for (int r = 0; r < glyph.Height; ++r) {
      const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(r));
      for (int c = 0; c < glyph.Width; ++c) {
        glyph.Coverage[static_cast<size_t>(r) * glyph.Width + c] =
            static_cast<uint8_t>(255 - qBlue(row[c]));
      }
    }
  }
  const size_t bytes = glyph.Coverage.size() + sizeof(GlyphImage) + 64;
  if (glyphBytes_ + bytes > kGlyphCacheBudget) {
    glyphs_.clear();  // the font numbers stay: a line being drawn still holds one
    glyphBytes_ = 0;
  }
  glyphBytes_ += bytes;
  return *glyphs_.insert(key, std::move(glyph));
}

FontSpec QtTextRasterizer::DefaultFont() {
  if (defaultFont_) return *defaultFont_;
  // Captions are Japanese: a proportional gothic that holds Japanese, the one the program
  // was designed with first.
  static const char* const kPreferred[] = {
      "IPAPGothic",   "IPAPゴシック",     "IPA Pゴシック",      "VL PGothic",
      "TakaoPGothic", "Noto Sans CJK JP", "Source Han Sans JP", "IPAGothic",
      "IPAゴシック",  "VL Gothic",        "TakaoGothic",
  };
  QString family;
  for (const char* name : kPreferred) {
    if (QFontDatabase::hasFamily(QString::fromUtf8(name))) {
      family = QString::fromUtf8(name);
      break;
    }
  }
  if (family.isEmpty()) {
    for (const QString& candidate : QFontDatabase::families(QFontDatabase::Japanese)) {
      if (candidate.contains(QStringLiteral("Gothic"), Qt::CaseInsensitive) ||
          candidate.contains(QStringLiteral("ゴシック")) ||
          candidate.contains(QStringLiteral("Sans"), Qt::CaseInsensitive)) {
        family = candidate;
        break;
      }
    }
  }
  if (family.isEmpty()) family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  defaultFont_ = FontSpec{ToCp932(family), 9, 0, 0};
  return *defaultFont_;
}

// The rasteriser's shaped text goes through one shaper, kept for the last font asked for.
const GlyphShaper& QtTextRasterizer::Shaper(const FontSpec& font) {
  FontSpec key = font.WithoutColor();
  key.Proportional = false;  // features and tracking are the shaping's, not the font's
  key.Tracking = 0;
  if (!shaper_ || !(shaperFont_ == key)) {
    shaper_ = std::make_shared<const GlyphShaper>(ToQFont(key));
    shaperFont_ = key;
  }
  return *shaper_;
}

ShapedRun QtTextRasterizer::ShapeRun(const FontSpec& font, const std::string& text, bool vertical) {
  return Shaper(font).Shape(FromCp932(text), vertical, font.Proportional);
}

void QtTextRasterizer::DrawGlyphsBlack(Surface& surface, const FontSpec& font,
                                       const std::vector<PlacedGlyph>& glyphs) {
  Shaper(font).DrawBlack(surface, glyphs);
}
