#pragma once

#include <QFont>
#include <QFontMetrics>
#include <optional>
#include <string>

#include "render/TextRasterizer.h"

// The text rasteriser of the program: Qt measures a line and paints it in black on the
// scratch surface of smooth text drawing, with Qt's own glyph rendering, antialiasing and
// font fallback for characters the font lacks. Install it once a QGuiApplication exists:
//   QtTextRasterizer rasterizer;
//   InstallTextRasterizer(&rasterizer);
class QtTextRasterizer final : public ITextRasterizer {
 public:
  // Fonts are asked for at most this pixel size. Qt's font metrics wrap round once the
  // ascent passes 16383 pixels, and the doubled drawing of even three characters of a
  // larger font needs a scratch surface over the pixel surface's limit anyway.
  static constexpr int kMaxPixelSize = 8192;

  // Installs the Japanese font substitutes (JapaneseFontSubstitutes.h), so that a caption
  // named after a Windows font draws with its installed stand-in wherever it is rendered.
  QtTextRasterizer();

  TextExtent Measure(const FontSpec& font, const std::string& text) override;
  void DrawBlack(Surface& surface, const FontSpec& font, const std::string& text) override;
  // A Japanese proportional gothic that is installed (IPAPGothic preferred), 9 points, black.
  FontSpec DefaultFont() override;

  // Points to pixels at 96 pixels per inch, rounded: 30 points give 40 pixels. A size below
  // one pixel (0 or negative points) asks for 1 pixel.
  static int PixelSize(int points);
  // The QFont of a font: family from its code page 932 name, pixel size, style bits. Colour
  // is not part of it.
  static QFont ToQFont(const FontSpec& font);

 private:
  struct CachedFont {
    FontSpec Key;  // colour 0
    QFont Font;
    QFontMetrics Metrics;
  };
  const CachedFont& Lookup(const FontSpec& font);

  // A layer draws its lines with one font many times over: keep the last one.
  std::optional<CachedFont> cached_;
  // Every new layer asks for it; the installed families do not change while the program runs.
  std::optional<FontSpec> defaultFont_;
};
