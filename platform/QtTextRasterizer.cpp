#include "platform/QtTextRasterizer.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <algorithm>

#include "platform/Cp932.h"
#include "platform/JapaneseFontSubstitutes.h"

namespace {

// Metrics are taken on the same kind of device the text is painted on, so measure and
// drawing agree on hinting and resolution.
const QImage& MetricsDevice() {
  static const QImage device(1, 1, QImage::Format_RGB32);
  return device;
}

FontSpec KeyOf(const FontSpec& font) { return FontSpec{font.Name, font.Size, font.Style, 0}; }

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
  qfont.setBold((font.Style & fsBold) != 0);
  qfont.setItalic((font.Style & fsItalic) != 0);
  qfont.setUnderline((font.Style & fsUnderline) != 0);
  qfont.setStrikeOut((font.Style & fsStrikeOut) != 0);
  // Only the blue byte of the raster is sampled: coloured subpixel fringes would shift the
  // ink between channels, so glyphs are smoothed in grey.
  qfont.setStyleStrategy(QFont::NoSubpixelAntialias);
  return qfont;
}

const QtTextRasterizer::CachedFont& QtTextRasterizer::Lookup(const FontSpec& font) {
  const FontSpec key = KeyOf(font);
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
  const int width = text.empty() ? 0 : cached.Metrics.horizontalAdvance(FromCp932(text));
  return TextExtent{std::max(width, 0),
                    std::max(cached.Metrics.ascent() + cached.Metrics.descent(), 0)};
}

void QtTextRasterizer::DrawBlack(Surface& surface, const FontSpec& font, const std::string& text) {
  if (text.empty() || surface.Empty()) return;
  const CachedFont& cached = Lookup(font);
  // Paints straight into the surface's memory; only the glyphs are painted.
  QImage image(surface.Bits(), surface.Width(), surface.Height(), surface.BytesPerLine(),
               QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setFont(cached.Font);
  painter.setPen(Qt::black);
  painter.drawText(QPoint(0, cached.Metrics.ascent()), FromCp932(text));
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
