#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/GlyphShaper.h"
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
  void DrawBlackPart(Surface& surface, const FontSpec& font, const std::string& text, int left,
                     int top) override;
  // A Japanese proportional gothic that is installed (IPAPGothic preferred), 9 points, black.
  FontSpec DefaultFont() override;
  // Vertical text: HarfBuzz shapes in the font file Qt picks, Qt draws (platform/GlyphShaper).
  ShapedRun ShapeRun(const FontSpec& font, const std::string& text, bool vertical) override;
  void DrawGlyphsBlack(Surface& surface, const FontSpec& font,
                       const std::vector<PlacedGlyph>& glyphs) override;

  // Glyphs from just above the toolkit's own glyph cache limit up to this pixel size are
  // drawn from this rasteriser's glyph cache; smaller ones are fastest through the toolkit's
  // cache, and larger ones (and lines with control characters, underline or strike-out) are
  // painted by Qt as a whole line, clipped to the surface.
  static constexpr int kMaxCachedGlyphPixels = 512;
  static constexpr int kToolkitCachedGlyphPixels = 64;
  // The glyph cache drops every glyph when it holds more than this.
  static constexpr size_t kGlyphCacheBudget = size_t{32} << 20;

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

  // One glyph's coverage (0 none .. 255 full) at one of four quarter-pixel horizontal phases,
  // with its top-left relative to the pen position on the baseline.
  struct GlyphImage {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Coverage;
  };
  // Draws the line from cached glyphs; false when the line needs Qt's own painting.
  bool DrawGlyphs(Surface& surface, const CachedFont& cached, const QString& text, int left,
                  int top);
  // Blends one cached glyph in black: pen at x (pixels, before the origin's shift) on the
  // baseline row of the surface.
  void BlitGlyph(Surface& surface, const class QRawFont& raw, uint32_t fontId, uint32_t index,
                 double x, int originX, int baseline);
  // Whether a horizontal line is laid out glyph by glyph: with tracking, or proportional
  // metrics in a font that has them.
  bool LaysOutGlyphs(const FontSpec& font);
  // A line with proportional metrics or tracking, laid out by HarfBuzz (GlyphShaper).
  const GlyphShaper::Line& ShapedLine(const FontSpec& font, const std::string& text);
  void DrawShapedLine(Surface& surface, const CachedFont& cached, const FontSpec& font,
                      const std::string& text, int left, int top);
  const GlyphImage& Glyph(const class QRawFont& raw, uint32_t fontId, uint32_t index, int phase);
  // A small number per font, size and style that the glyphs' keys hold.
  uint32_t FontId(const class QRawFont& raw);

  // Qt's own glyph cache stops at 64 pixels: above it every glyph of every line is filled as
  // a path, twelve times slower at twice the size. Text is drawn at twice its point size, so
  // this cache keeps the coverage of each glyph per font, size and phase.
  QHash<quint64, GlyphImage> glyphs_;
  QHash<QString, uint32_t> fontIds_;
  size_t glyphBytes_ = 0;

  // A layer draws its lines with one font many times over: keep the last one.
  std::optional<CachedFont> cached_;
  const GlyphShaper& Shaper(const FontSpec& font);
  std::shared_ptr<const GlyphShaper> shaper_;  // for shaperFont_
  FontSpec shaperFont_;
  // Measuring and then drawing a line shapes it once.
  struct ShapedLineKey {
    FontSpec Font;
    std::string Text;
    bool operator==(const ShapedLineKey&) const = default;
  };
  std::optional<std::pair<ShapedLineKey, GlyphShaper::Line>> shapedLine_;

  // Every new layer asks for it; the installed families do not change while the program runs.
  std::optional<FontSpec> defaultFont_;
};
