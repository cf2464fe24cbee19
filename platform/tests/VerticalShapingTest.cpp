#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <array>
#include <functional>
#include <string>

#include "platform/Cp932.h"
#include "platform/QtTextRasterizer.h"
#include "render/SmoothText.h"
#include "render/TextLayer.h"
#include "render/VerticalText.h"

namespace {

// The ink of a raster as a box and a centre of weight, in pixels of the raster.
struct InkShape {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;  // right and bottom exclusive
  double CentreX = 0, CentreY = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

InkShape ShapeOf(const TextRaster& raster) {
  InkShape shape{raster.Width, raster.Height, 0, 0};
  double sum = 0, sx = 0, sy = 0;
  for (int j = 0; j < raster.Height; ++j) {
    for (int i = 0; i < raster.Width; ++i) {
      const int ink = raster.Ink[static_cast<size_t>(j) * raster.Width + i];
      if (ink == 0) continue;
      shape.Left = std::min(shape.Left, i);
      shape.Top = std::min(shape.Top, j);
      shape.Right = std::max(shape.Right, i + 1);
      shape.Bottom = std::max(shape.Bottom, j + 1);
      sum += ink;
      sx += ink * (i + 0.5);
      sy += ink * (j + 0.5);
    }
  }
  if (sum > 0) {
    shape.CentreX = sx / sum;
    shape.CentreY = sy / sum;
  }
  return shape;
}

class VerticalShapingTest : public ::testing::Test {
 protected:
  VerticalShapingTest() : previous_(InstallTextRasterizer(&rasterizer_)) {}
  ~VerticalShapingTest() override { InstallTextRasterizer(previous_); }

  static std::string Sjis(const QString& text) { return ToCp932(text); }

  QtTextRasterizer rasterizer_;
  ITextRasterizer* previous_;
};

// The font's vertical forms: another glyph, and a shape or a place of its own in the column.
TEST_F(VerticalShapingTest, PunctuationTakesItsVerticalForms) {
  const struct {
    const char* font;
    QString text;
    const char* what;
    std::function<bool(const InkShape&s, const TextRaster&r)> vertical, horizontal;
  } cases[] = {
      {"IPAPGothic", QStringLiteral("ー"), "a long bar down, not across",
       [](const InkShape& s, const TextRaster&) { return s.Height() > 3 * s.Width(); },
       [](const InkShape& s, const TextRaster&) { return s.Width() > 3 * s.Height(); }},
      {"IPAGothic", QStringLiteral("ー"), "a long bar down, not across",
       [](const InkShape& s, const TextRaster&) { return s.Height() > 3 * s.Width(); },
       [](const InkShape& s, const TextRaster&) { return s.Width() > 3 * s.Height(); }},
      {"IPAPGothic", QStringLiteral("。"), "top right of its cell, not bottom left",
       [](const InkShape& s, const TextRaster& r) {
         return s.CentreX > r.Width / 2.0 && s.CentreY < r.Height / 2.0;
       },
       [](const InkShape& s, const TextRaster& r) {
         return s.CentreX < r.Width / 2.0 && s.CentreY > r.Height / 2.0;
       }},
      {"IPAMincho", QStringLiteral("。"), "top right of its cell, not bottom left",
       [](const InkShape& s, const TextRaster& r) {
         return s.CentreX > r.Width / 2.0 && s.CentreY < r.Height / 2.0;
       },
       [](const InkShape& s, const TextRaster& r) {
         return s.CentreX < r.Width / 2.0 && s.CentreY > r.Height / 2.0;
       }},
      {"IPAPGothic", QStringLiteral("、"), "top right of its cell, not bottom left",
       [](const InkShape& s, const TextRaster& r) {
         return s.CentreX > r.Width / 2.0 && s.CentreY < r.Height / 2.0;
       },
       [](const InkShape& s, const TextRaster& r) {
         return s.CentreX < r.Width / 2.0 && s.CentreY > r.Height / 2.0;
       }},
      {"IPAPGothic", QStringLiteral("（"), "an arc lying across, not standing",
       [](const InkShape& s, const TextRaster&) { return s.Width() > 2 * s.Height(); },
       [](const InkShape& s, const TextRaster&) { return s.Height() > 2 * s.Width(); }},
      {"IPAPGothic", QStringLiteral("「"), "its corner at the top right, not the top left",
       [](const InkShape& s, const TextRaster& r) { return s.CentreX > r.Width / 2.0; },
       [](const InkShape& s, const TextRaster& r) { return s.CentreX < r.Width / 2.0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " " + c.text.toStdString() + ": " + c.what);
    const FontSpec font{c.font, 30, 0, 0};
    const std::string text = Sjis(c.text);
    const ShapedRun vertical = rasterizer_.ShapeRun(font, text, true);
    const ShapedRun horizontal = rasterizer_.ShapeRun(font, text, false);
    ASSERT_EQ(vertical.Glyphs.size(), 1u);
    ASSERT_EQ(horizontal.Glyphs.size(), 1u);
    EXPECT_NE(vertical.Glyphs[0].Index, horizontal.Glyphs[0].Index);

    const TextRaster column = MakeColumnRaster(font, text);
    const TextRaster line = MakeTextRaster(font, text);
    EXPECT_TRUE(c.vertical(ShapeOf(column), column));
    EXPECT_TRUE(c.horizontal(ShapeOf(line), line));
  }
}

// Kanji have no other form: the same glyph, standing upright in the column. (The
// proportional fonts have vertical forms even for some kana, such as "き".)
TEST_F(VerticalShapingTest, KanjiStandUprightInTheirOwnForm) {
  const FontSpec font{"IPAPGothic", 30, 0, 0};
  const std::string text = Sjis(QStringLiteral("縦書見"));
  const ShapedRun vertical = rasterizer_.ShapeRun(font, text, true);
  const ShapedRun horizontal = rasterizer_.ShapeRun(font, text, false);
  ASSERT_EQ(vertical.Glyphs.size(), 3u);
  ASSERT_EQ(horizontal.Glyphs.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(vertical.Glyphs[i].Index, horizontal.Glyphs[i].Index);
    EXPECT_GT(vertical.Glyphs[i].AdvanceY, 0);  // down the column
    EXPECT_EQ(vertical.Glyphs[i].AdvanceX, 0);
  }
  // Three characters one under the other: the column is about three ems long.
  const TextRaster column = MakeColumnRaster(font, text);
  EXPECT_NEAR(column.Height, 3 * 40, 12);
  EXPECT_NEAR(column.Width, 40, 6);
}

TEST_F(VerticalShapingTest, LatinRunTurnsClockwise) {
  const FontSpec font{"IPAPGothic", 30, 0, 0};
  // "l" stands tall and thin; turned, it lies across the column.
  const InkShape column = ShapeOf(MakeColumnRaster(font, "l"));
  const InkShape line = ShapeOf(MakeTextRaster(font, "l"));
  EXPECT_GT(line.Height(), 3 * line.Width());
  EXPECT_GT(column.Width(), 3 * column.Height());
  EXPECT_NEAR(column.Width(), line.Height(), 2);
  EXPECT_NEAR(column.Height(), line.Width(), 2);

  // A word runs down the column as long as it runs across a line.
  const InkShape word = ShapeOf(MakeColumnRaster(font, "Hakubeta"));
  const InkShape wordLine = ShapeOf(MakeTextRaster(font, "Hakubeta"));
  EXPECT_NEAR(word.Height(), wordLine.Width(), 2);
  EXPECT_NEAR(word.Width(), wordLine.Height(), 2);

  // Clockwise: the tops of the letters face right, so "b" has its bowl, which sits low in
  // the line, at the left of the column and its stem reaching right.
  const InkShape bowl = ShapeOf(MakeColumnRaster(font, "b"));
  EXPECT_LT(bowl.CentreX, (bowl.Left + bowl.Right) / 2.0);
}

TEST_F(VerticalShapingTest, TwoDigitsShareOneUprightCell) {
  const FontSpec font{"IPAPGothic", 30, 0, 0};
  const TextRaster two = MakeColumnRaster(font, "12");
  EXPECT_EQ(two.Height, 40);  // one em of 40 pixels
  // The digits stand as in a line, narrowed into the column.
  const InkShape upright = ShapeOf(two);
  const InkShape line = ShapeOf(MakeTextRaster(font, "12"));
  EXPECT_NEAR(upright.Height(), line.Height(), 2);
  EXPECT_LT(upright.Width(), line.Width());
  EXPECT_LE(upright.Right, two.Width);

  // Three digits turn like a word.
  const InkShape turned = ShapeOf(MakeColumnRaster(font, "123"));
  const InkShape threeLine = ShapeOf(MakeTextRaster(font, "123"));
  EXPECT_NEAR(turned.Width(), threeLine.Height(), 2);
  EXPECT_NEAR(turned.Height(), threeLine.Width(), 2);
}

// Only the blue byte is sampled: glyphs must come out grey, never with coloured fringes.
TEST_F(VerticalShapingTest, GlyphsAreDrawnInGrey) {
  const FontSpec font{"IPAPGothic", 48, 0, 0};
  const ColumnGlyphs column = LayOutColumn(font, Sjis(QStringLiteral("縦書きAB12、。")));
  Surface surface(static_cast<int>(column.Width / 64) + 2,
                  static_cast<int>(column.Length / 64) + 2);
  rasterizer_.DrawGlyphsBlack(surface, font, column.Glyphs);
  int inked = 0;
  for (int r = 0; r < surface.Height(); ++r) {
    for (int c = 0; c < surface.Width(); ++c) {
      const Pixel p = surface.ScanLine(r)[c];
      if ((p & 0xFF) == 0xFF) continue;
      ++inked;
      ASSERT_EQ(p & 0xFF, (p >> 8) & 0xFF);
      ASSERT_EQ(p & 0xFF, (p >> 16) & 0xFF);
    }
  }
  EXPECT_GT(inked, 500);
}

TEST_F(VerticalShapingTest, UnknownFontShapesInTheFontQtSubstitutes) {
  const FontSpec font{"No Such Font Family", 30, 0, 0};
  const ShapedRun run = rasterizer_.ShapeRun(font, Sjis(QStringLiteral("縦")), true);
  ASSERT_EQ(run.Glyphs.size(), 1u);
  EXPECT_GT(run.Ascent + run.Descent, 0);
  EXPECT_GT(ShapeOf(MakeColumnRaster(font, Sjis(QStringLiteral("縦")))).Width(), 0);
}

// A vertical caption with an outline and a shadow, written as a picture to look at.
TEST_F(VerticalShapingTest, WritesAVerticalCaptionPicture) {
  TextLayer layer(Surface(420, 520));
  layer.Font = FontSpec{"IPAPGothic", 30, 0, 0x00FFFFFF};
  layer.Vertical = true;
  layer.LineSpacing = 10;
  layer.ShadowVisible = true;
  layer.ShadowColor = 0x00000000;
  layer.ShadowOffsetX = 4;
  layer.ShadowOffsetY = 4;
  layer.BlurLevel = 4;
  const int offsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  for (int k = 0; k < 8; ++k) layer.Frames[k] = {0x00802000, offsets[k][0], offsets[k][1], true};
  layer.SetText(Sjis(QStringLiteral("縦書きの見出し「ー」。\r\nHakubeta 7号、12月（冬）")));
  EXPECT_EQ(layer.MaskHeight > layer.MaskWidth, true);

  Surface picture(420, 520);
  for (int r = 0; r < picture.Height(); ++r) {
    for (int c = 0; c < picture.Width(); ++c) {
      picture.ScanLine(r)[c] = 0x00000000u | ((180 + r / 8) << 16) | ((200 - c / 6) << 8) | 230;
    }
  }
  const Surface before = picture;
  layer.DrawTo(picture, 300 - layer.MaskWidth / 2, 20);
  EXPECT_NE(picture, before);

  const QImage image(picture.Bits(), picture.Width(), picture.Height(), picture.BytesPerLine(),
                     QImage::Format_RGB32);
  EXPECT_TRUE(image.save(QStringLiteral("vertical_caption.png")));
}

}  // namespace
