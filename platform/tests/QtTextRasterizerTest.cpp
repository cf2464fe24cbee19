/*
 * Measures and draws CP932 text with the Qt rasteriser and reads the pixels back to check size,
 * position and colour. The fixture installs its own rasteriser for the length of each test, so
 * that drawing code which is not handed one, such as DrawSmoothText, runs on it too. Most tests
 * call Measure first and size the surface from the result, so a wrong measure also shows up as
 * misplaced ink. Expected widths and heights come from Qt's metrics for the same font and not from
 * fixed numbers, because they depend on the installed fonts.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <climits>
#include <string>

#include "platform/Cp932.h"
#include "platform/QtTextRasterizer.h"
#include "render/SmoothText.h"
#include "render/TextLayer.h"
#include "support/AppError.h"

namespace {

class QtTextRasterizerTest : public ::testing::Test {
 protected:
  // Installing returns the rasteriser that was active before, which is kept so that the destructor
  // can put it back. The destructor body runs before the members are destroyed, so the installed
  // pointer never outlives rasterizer_.
  QtTextRasterizerTest() : previous_(InstallTextRasterizer(&rasterizer_)) {}
  ~QtTextRasterizerTest() override { InstallTextRasterizer(previous_); }

  static std::string Sjis(const QString& text) { return ToCp932(text); }
  FontSpec Gothic(int points) const { return FontSpec{"IPAPGothic", points, 0, 0}; }

  // Pixels whose blue byte is below 255, and whether every one of them is grey.
  static int InkedPixels(const Surface& surface, bool* allGrey = nullptr) {
    int inked = 0;
    if (allGrey) *allGrey = true;
    for (int r = 0; r < surface.Height(); ++r) {
      for (int c = 0; c < surface.Width(); ++c) {
        const Pixel p = surface.ScanLine(r)[c];
        // Blue at 255 counts as untouched paper. With black text on white, antialiased edges lower
        // all three colour bytes equally: 0x808080 is inked and grey, while 0x808180 would clear
        // allGrey.
        if ((p & 0xFF) == 0xFF) continue;
        ++inked;
        if (allGrey && ((p & 0xFF) != ((p >> 8) & 0xFF) || (p & 0xFF) != ((p >> 16) & 0xFF))) {
          *allGrey = false;
        }
      }
    }
    return inked;
  }

  // Must stay declared before previous_: members are initialised in this order, and the
  // initialiser of previous_ passes on this object's address.
  QtTextRasterizer rasterizer_;
  ITextRasterizer* previous_;
};

TEST_F(QtTextRasterizerTest, PointsBecomePixelsAt96PerInch) {
  // The size is points * 96 / 72 rounded to the nearest pixel: 10 points give 13.33, so 13, and 11
  // give 14.67, so 15. Zero and negative sizes are raised to 1 and huge ones capped; the INT_MIN
  // and INT_MAX rows also catch a multiplication done in plain int, which would overflow.
  const struct {
    int points, pixels;
  } cases[] = {
      {30, 40}, {60, 80}, {9, 12}, {10, 13},     {11, 15},
      {1, 1},   {0, 1},   {-7, 1}, {INT_MIN, 1}, {INT_MAX, QtTextRasterizer::kMaxPixelSize},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.points);
    EXPECT_EQ(QtTextRasterizer::PixelSize(c.points), c.pixels);
  }
}

TEST_F(QtTextRasterizerTest, FontCarriesNameSizeAndStyle) {
  // The colour 0xFF has no counterpart in a QFont, so only name, size and style are compared.
  const QFont bold = QtTextRasterizer::ToQFont(
      FontSpec{Sjis(QStringLiteral("IPA Pゴシック")), 30, fsBold | fsUnderline, 0xFF});
  EXPECT_EQ(bold.family(), QStringLiteral("IPA Pゴシック"));
  EXPECT_EQ(bold.pixelSize(), 40);
  EXPECT_TRUE(bold.bold());
  EXPECT_FALSE(bold.italic());
  EXPECT_TRUE(bold.underline());
  EXPECT_FALSE(bold.strikeOut());
  const QFont italic =
      QtTextRasterizer::ToQFont(FontSpec{"IPAPGothic", 9, fsItalic | fsStrikeOut, 0});
  EXPECT_TRUE(italic.italic());
  EXPECT_TRUE(italic.strikeOut());
  EXPECT_FALSE(italic.bold());
}

TEST_F(QtTextRasterizerTest, MeasuresWidthAndFullLineHeight) {
  const FontSpec font = Gothic(30);
  const QFontMetrics metrics(QtTextRasterizer::ToQFont(font));
  // Ascent plus descent is the height of one line; the leading between lines is not part of it.
  const int lineHeight = metrics.ascent() + metrics.descent();
  const struct {
    const char* name;
    QString text;
  } cases[] = {
      {"latin", QStringLiteral("Hakubeta")},
      {"japanese", QStringLiteral("サンプル文字列")},
      {"mixed", QStringLiteral("ヘッダー画像 7号")},
      {"a single space", QStringLiteral(" ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TextExtent size = rasterizer_.Measure(font, Sjis(c.text));
    EXPECT_EQ(size.cy, lineHeight);
    // The advance includes blank space, so a single space has a width although it leaves no ink.
    EXPECT_EQ(size.cx, metrics.horizontalAdvance(c.text));
    EXPECT_GT(size.cx, 0);
  }
  // Empty text has no width but keeps the full line height, so a caller that stacks lines still
  // gets room for an empty one.
  EXPECT_EQ(rasterizer_.Measure(font, ""), (TextExtent{0, lineHeight}));
  EXPECT_GT(lineHeight, 40);  // a 40-pixel character height plus the internal leading
}

TEST_F(QtTextRasterizerTest, DrawsBlackGlyphsOnlyFromTheTopLeft) {
  const FontSpec font = Gothic(30);
  const struct {
    const char* name;
    QString text;
    bool ink;
  } cases[] = {
      {"japanese", QStringLiteral("サンプル文字列"), true},
      {"latin", QStringLiteral("Ag"), true},
      {"spaces only", QStringLiteral("   "), false},
      {"empty", QString(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = Sjis(c.text);
    const TextExtent size = rasterizer_.Measure(font, text);
    // Room to the right and below, to see that nothing lands outside the measured box.
    Surface surface(size.cx + 20, size.cy + 20);
    rasterizer_.DrawBlack(surface, font, text);
    bool allGrey = false;
    const int inked = InkedPixels(surface, &allGrey);
    EXPECT_EQ(inked > 0, c.ink);
    EXPECT_TRUE(allGrey);
    int fullInk = 0;
    for (int r = 0; r < surface.Height(); ++r) {
      for (int col = 0; col < surface.Width(); ++col) {
        const Pixel p = surface.ScanLine(r)[col];
        if ((p & 0xFF) == 0) ++fullInk;
        if ((p & 0xFF) != 0xFF) {
          // Strokes and their smoothed edges may overhang the advance width slightly, so two extra
          // columns are allowed; downwards there is no such allowance.
          EXPECT_LT(col, size.cx + 2) << "row " << r;
          EXPECT_LT(r, size.cy) << "column " << col;
        }
      }
    }
    EXPECT_EQ(fullInk > 0, c.ink);  // solid strokes are black, not grey
  }
}

// A part of a line is the same pixels as that part of the whole line's drawing, from the
// glyph cache and from Qt's own painting (underlined lines) alike.
TEST_F(QtTextRasterizerTest, PartOfALineIsThatPartOfTheWholeLine) {
  const struct {
    const char* name;
    FontSpec font;
    int left, top;
  } cases[] = {
      {"glyphs, inside", Gothic(30), 37, 11},
      {"glyphs, from the corner", Gothic(30), 0, 0},
      {"glyphs, odd origin", Gothic(13), 5, 3},
      {"underlined", FontSpec{"IPAPGothic", 30, fsUnderline, 0}, 22, 8},
  };
  const std::string text = Sjis(QStringLiteral("サンプル Ag 文字列"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TextExtent size = rasterizer_.Measure(c.font, text);
    Surface whole(size.cx + 4, size.cy + 4);
    rasterizer_.DrawBlack(whole, c.font, text);
    // The part is half the measured size, and each case's left and top must keep it inside the
    // whole drawing, or the copy loop below would read outside that surface.
    Surface part(size.cx / 2, size.cy / 2);
    rasterizer_.DrawBlackPart(part, c.font, text, c.left, c.top);
    Surface expected(part.Width(), part.Height());
    for (int r = 0; r < part.Height(); ++r) {
      for (int col = 0; col < part.Width(); ++col) {
        expected.ScanLine(r)[col] = whole.ScanLine(r + c.top)[col + c.left];
      }
    }
    EXPECT_TRUE(part == expected);
  }
}

TEST_F(QtTextRasterizerTest, DefaultFontIsAnInstalledJapaneseGothicAt9Points) {
  const FontSpec font = rasterizer_.DefaultFont();
  EXPECT_EQ(font.Size, 9);
  EXPECT_EQ(font.Style, 0);
  EXPECT_EQ(font.Color, 0u);
  const QString family = FromCp932(font.Name);
  EXPECT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString();
  // The exact name is expected only where that font is installed; elsewhere the check above still
  // requires a family that exists.
  if (QFontDatabase::hasFamily(QStringLiteral("IPAPGothic"))) {
    EXPECT_EQ(font.Name, "IPAPGothic");
  }
  // It draws Japanese.
  Surface surface(200, 40);
  rasterizer_.DrawBlack(surface, FontSpec{font.Name, 20, 0, 0}, Sjis(QStringLiteral("文字")));
  EXPECT_GT(InkedPixels(surface), 0);
}

TEST_F(QtTextRasterizerTest, SmoothTextThroughQtTakesHalfTheDoubledMeasure) {
  const FontSpec font{"IPAPGothic", 30, 0, 0x00FFFFFF};
  const std::string text = Sjis(QStringLiteral("サンプル文字列"));
  // 60 points is twice the 30 of the font under test, 80 pixels against 40, so this is the measure
  // that the smooth text halves.
  const TextExtent doubled = rasterizer_.Measure(FontSpec{"IPAPGothic", 60, 0, 0}, text);
  Surface surface(400, 80);
  // The text is white, so it needs a black ground: any pixel that is not 0 afterwards was touched
  // by the drawing.
  surface.Fill(0);
  const TextExtent extent = DrawSmoothText(surface, 5, 5, font, text);
  // The halves are whole-number divisions with 1 added, so a doubled width of 281 gives 281 / 2 +
  // 1 = 141.
  EXPECT_EQ(extent, (TextExtent{doubled.cx / 2 + 1, doubled.cy / 2 + 1}));
  int lit = 0;
  for (int r = 0; r < surface.Height(); ++r) {
    for (int c = 0; c < surface.Width(); ++c) {
      if (surface.ScanLine(r)[c] != 0) {
        ++lit;
        EXPECT_GE(c, 5);
        EXPECT_GE(r, 5);
      }
    }
  }
  EXPECT_GT(lit, 100);
}

// Text reaches the rasteriser from entries and editors: odd bytes, line feeds inside a line
// and unknown font names draw something sensible and never fail.
TEST_F(QtTextRasterizerTest, OddInputDrawsWithoutFailing) {
  const struct {
    const char* name;
    FontSpec font;
    std::string text;
  } cases[] = {
      {"lead byte at the end", Gothic(20), std::string("abc\x82")},
      {"unassigned pair", Gothic(20), std::string("\x85\x40x")},
      {"line feeds inside the line", Gothic(20), std::string("A\nB\n")},
      {"control bytes", Gothic(20), std::string("\t\x01\x1F")},
      {"unknown font name falls back", FontSpec{"NoSuchFontFamily", 20, 0, 0},
       Sjis(QStringLiteral("文字"))},
      {"empty font name", FontSpec{"", 20, 0, 0}, "Hakubeta"},
      {"zero size", Gothic(0), "size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TextExtent size = rasterizer_.Measure(c.font, c.text);
    EXPECT_GE(size.cx, 0);
    EXPECT_GT(size.cy, 0);
    // The extra pixel keeps the surface from being empty when the text measures zero wide, which
    // the check above permits.
    Surface surface(size.cx + 1, size.cy + 1);
    // Nothing is compared afterwards: the case passes if the drawing returns without throwing.
    rasterizer_.DrawBlack(surface, c.font, c.text);
  }
}

// The largest font the toolkit draws: the caption is far larger than its picture, and the
// layer holds and blurs only the part of its mask around what lands on the picture.
TEST_F(QtTextRasterizerTest, HugeFontHoldsOnlyWhatLandsOnThePicture) {
  TextLayer layer(Surface(100, 100));
  // PixelSize caps this at kMaxPixelSize, as the size table above shows, so the font is as large
  // as the rasteriser makes one.
  layer.Font = FontSpec{"IPAPGothic", INT_MAX, 0, 0};
  layer.BlurLevel = 7;
  layer.ShadowVisible = true;
  ASSERT_NO_THROW(layer.SetText(Sjis(QStringLiteral("サンプル文字列"))));
  // MaskWidth and MaskHeight describe the full caption, over 2^26 (67,108,864) pixels, while the
  // Mask surface really held stays under 2^20 (1,048,576), at least 64 times smaller. The int64_t
  // casts keep the products from overflowing int.
  EXPECT_GT(int64_t{layer.MaskWidth} * layer.MaskHeight, int64_t{1} << 26);
  EXPECT_LT(int64_t{layer.Mask.Width()} * layer.Mask.Height(), int64_t{1} << 20);
  Surface picture(100, 100);
  layer.DrawTo(picture, -50, -50);
}

}  // namespace
