#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

#include "render/SmoothText.h"
#include "render/TextLayer.h"
#include "render/VerticalText.h"
#include "render/tests/TestRasterizers.h"
#include "support/AppError.h"
#include "support/DoubleByte.h"

namespace {

// A stand-in font that shapes: at the size s every character is one glyph (its code page 932
// code; "ー" takes a glyph of its own when vertical, as a vertical form), an em of s pixels
// down when vertical, and across half an em for a single byte (LatinAdvance of an em) or a
// whole em for a double-byte character. Ascent s and descent s / 2, so a column is 1.5 s
// wide. Every glyph paints a solid black box s / 4 wide and s / 2 high standing on its
// origin, narrowed by its scale and turned with it.
class ShapingRasterizer final : public ITextRasterizer {
 public:
  double LatinAdvance = 0.5;
  static constexpr uint32_t kVerticalForm = 0x10000;

  TextExtent Measure(const FontSpec& font, const std::string& text) override {
    return {static_cast<int>(text.size()) * font.Size, font.Size + font.Size / 2};
  }
  void DrawBlack(Surface&, const FontSpec&, const std::string&) override {}
  FontSpec DefaultFont() override { return FontSpec{"Shaping", 9, 0, 0}; }

  ShapedRun ShapeRun(const FontSpec& font, const std::string& text, bool vertical) override {
    const int32_t em = font.Size * 64;
    ShapedRun run;
    run.Ascent = em;
    run.Descent = em / 2;
    run.EmSize = em;
    for (size_t i = 0; i < text.size();) {
      const bool wide = IsLeadByte(text[i]) && i + 1 < text.size();
      uint32_t code = static_cast<uint8_t>(text[i]);
      if (wide) code = (code << 8) | static_cast<uint8_t>(text[i + 1]);
      i += wide ? 2 : 1;
      if (vertical) {
        if (code == 0x815B) code |= kVerticalForm;  // "ー"
        run.Glyphs.push_back({code, -em / 2, em, 0, em});
      } else {
        run.Glyphs.push_back({code, 0, 0, wide ? em : static_cast<int32_t>(em * LatinAdvance), 0});
      }
    }
    return run;
  }

  void DrawGlyphsBlack(Surface& surface, const FontSpec& font,
                       const std::vector<PlacedGlyph>& glyphs) override {
    const int s = font.Size;
    for (const PlacedGlyph& g : glyphs) {
      const int x = static_cast<int>(g.X / 64);
      const int y = static_cast<int>(g.Y / 64);
      const int across = static_cast<int>(s / 4 * g.ScaleX);
      if (g.Turned) {
        Paint(surface, x, y, s / 2, s / 4);
      } else {
        Paint(surface, x, y - s / 2, across, s / 2);
      }
    }
  }

 private:
  static void Paint(Surface& surface, int left, int top, int width, int height) {
    for (int r = std::max(top, 0); r < std::min(top + height, surface.Height()); ++r) {
      for (int c = std::max(left, 0); c < std::min(left + width, surface.Width()); ++c) {
        surface.ScanLine(r)[c] &= 0xFF000000u;
      }
    }
  }
};

// ---- Runs ----

TEST(VerticalRunsTest, SplitsALineIntoUprightAndTurnedRuns) {
  using R = RunSetting;
  const struct {
    const char* name;
    std::string line;
    std::vector<VerticalRun> runs;
  } cases[] = {
      {"Japanese stands upright", "縦書き。", {{"縦書き。", R::Upright}}},
      {"a Latin word turns", "Hakubeta", {{"Hakubeta", R::Turned}}},
      {"spaces and signs turn with it", "Web 2.0!", {{"Web 2.0!", R::Turned}}},
      {"two digits stand side by side",
       "第12回",
       {{"第", R::Upright}, {"12", R::SideBySide}, {"回", R::Upright}}},
      {"one digit stands too", "7号", {{"7", R::SideBySide}, {"号", R::Upright}}},
      {"three digits turn", "2026年", {{"2026", R::Turned}, {"年", R::Upright}}},
      {"digits with a space turn", "12 月", {{"12 ", R::Turned}, {"月", R::Upright}}},
      {"full-width letters stand upright", "ＡＢ", {{"ＡＢ", R::Upright}}},
      {"a second byte that looks like a letter stays",
       "アA",
       {{"ア", R::Upright}, {"A", R::Turned}}},
      {"a second byte that looks like a digit stays",
       "ソ1",
       {{"ソ", R::Upright}, {"1", R::SideBySide}}},
      {"half-width katakana stand upright", "\xB1\xB2", {{"\xB1\xB2", R::Upright}}},
      {"a lone lead byte at the end", "A\x82", {{"A", R::Turned}, {"\x82", R::Upright}}},
      {"empty line", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitVerticalRuns(c.line), c.runs);
  }
}

// ---- One column ----

class ColumnTest : public ::testing::Test {
 protected:
  ShapingRasterizer shaping_;
  ScopedRasterizer installed_{shaping_};
  const FontSpec font_{"Shaping", 20, 0, 0};  // em 1280, column 1920 wide, middle 960
};

TEST_F(ColumnTest, PlacesEachRunItsWay) {
  const struct {
    const char* name;
    std::string line;
    double latinAdvance;
    std::vector<PlacedGlyph> glyphs;
    int64_t length;
  } cases[] = {
      {"upright glyphs one em apart, centred",
       "あい",
       0.5,
       {{0x82A0, 320, 1280, false, 1.0}, {0x82A2, 320, 2560, false, 1.0}},
       2560},
      {"vertical form of the prolonged sound mark",
       "ー",
       0.5,
       {{0x815B | ShapingRasterizer::kVerticalForm, 320, 1280, false, 1.0}},
       1280},
      // The turned baseline keeps the ascent (1280) right of it and the descent (640) left.
      {"Latin turned: along the column by its advances",
       "あAB",
       0.5,
       {{0x82A0, 320, 1280, false, 1.0}, {'A', 640, 1280, true, 1.0}, {'B', 640, 1920, true, 1.0}},
       2560},
      {"two digits share one cell, centred",
       "12",
       0.5,
       {{'1', 320, 960, false, 1.0}, {'2', 960, 960, false, 1.0}},
       1280},
      {"wide digits are narrowed to the column",
       "12",
       1.0,
       {{'1', 0, 960, false, 0.75}, {'2', 960, 960, false, 0.75}},
       1280},
      {"four digits turn",
       "1234",
       0.5,
       {{'1', 640, 0, true, 1.0},
        {'2', 640, 640, true, 1.0},
        {'3', 640, 1280, true, 1.0},
        {'4', 640, 1920, true, 1.0}},
       2560},
      {"empty line: no glyphs, no length", "", 0.5, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shaping_.LatinAdvance = c.latinAdvance;
    const ColumnGlyphs column = LayOutColumn(font_, c.line);
    EXPECT_EQ(column.Glyphs, c.glyphs);
    EXPECT_EQ(column.Width, 1920);
    EXPECT_EQ(column.Length, c.length);
  }
}

// The bounding box of a raster's ink: {left, top, right, bottom}, right and bottom exclusive.
std::array<int, 4> InkBox(const TextRaster& raster) {
  std::array<int, 4> box{raster.Width, raster.Height, 0, 0};
  for (int j = 0; j < raster.Height; ++j) {
    for (int i = 0; i < raster.Width; ++i) {
      if (raster.Ink[static_cast<size_t>(j) * raster.Width + i] == 0) continue;
      box = {std::min(box[0], i), std::min(box[1], j), std::max(box[2], i + 1),
             std::max(box[3], j + 1)};
    }
  }
  return box;
}

TEST_F(ColumnTest, ColumnRasterTurnsTheLatinRun) {
  // Size 10 is drawn at 20: the column is 15 pixels wide, each em 10 pixels long.
  const FontSpec font{"Shaping", 10, 0, 0};
  const TextRaster upright = MakeColumnRaster(font, "あ");
  const TextRaster turned = MakeColumnRaster(font, "A");
  EXPECT_EQ(upright.Extent(), (TextExtent{16, 11}));
  EXPECT_EQ(turned.Extent(), (TextExtent{16, 6}));
  const auto [ul, ut, ur, ub] = InkBox(upright);
  const auto [tl, tt, tr, tb] = InkBox(turned);
  EXPECT_GT(ub - ut, ur - ul);  // the glyph box stands: taller than wide
  EXPECT_GT(tr - tl, tb - tt);  // turned it lies: wider than tall
  EXPECT_EQ(turned.InkRows.size(), static_cast<size_t>(turned.Height));
}

// ---- Layers ----

class VerticalLayerTest : public ::testing::Test {
 protected:
  ShapingRasterizer shaping_;
  ScopedRasterizer installed_{shaping_};

  // Size 10: every column is 16 wide in the layout; an em adds 10 to its length, a turned
  // Latin letter 5; a column's extent is (16, length + 1).
  static TextLayer MakeLayer(const Surface& base) {
    TextLayer layer(base);
    layer.Font = FontSpec{"Shaping", 10, 0, 0x00FFFFFF};
    layer.Vertical = true;
    return layer;
  }
};

// A vertical caption much larger than its picture holds its mask short, as a horizontal one
// does; wherever it lands, the bytes are those of the whole mask.
TEST_F(VerticalLayerTest, ShortenedMaskDrawsTheBytesOfTheWholeMask) {
  std::string column;
  for (int i = 0; i < 30; ++i) column += "あ";
  const std::string text = column + "\r\n" + column + "\r\nい\r\n" + column;
  for (const int level : {1, 7}) {
    for (const uint8_t blend : {Multiply, Negative}) {
      const auto make = [&](int64_t wholeMask) {
        const int64_t previous = TextLayer::WholeMaskPixels;
        TextLayer::WholeMaskPixels = wholeMask;
        TextLayer layer = MakeLayer(Surface(60, 40));
        layer.ShadowVisible = true;
        layer.ShadowColor = 0x00336699;
        layer.BlendStyle = blend;
        layer.BlurLevel = level;
        layer.LineSpacing = 60;
        layer.SetText(text);
        TextLayer::WholeMaskPixels = previous;
        return layer;
      };
      TextLayer whole = make(INT64_MAX);
      TextLayer held = make(0);
      ASSERT_EQ(held.MaskWidth, whole.MaskWidth);
      ASSERT_EQ(held.MaskHeight, whole.MaskHeight);
      ASSERT_LT(int64_t{held.Mask.Width()} * held.Mask.Height(),
                int64_t{whole.Mask.Width()} * whole.Mask.Height());
      const int w = whole.MaskWidth;
      const int h = whole.MaskHeight;
      for (const int x : {5, -100, 40 - w}) {
        for (const int y : {4, -150, 30 - h}) {
          SCOPED_TRACE("level " + std::to_string(level) + ", blend " + std::to_string(blend) +
                       ", at " + std::to_string(x) + ", " + std::to_string(y));
          const Surface picture = RandomSurface(70, 50, 37);
          Surface expected = picture;
          Surface drawn = picture;
          whole.DrawTo(expected, x, y);
          held.DrawTo(drawn, x, y);
          ASSERT_EQ(drawn, expected);
        }
      }
    }
  }
}

TEST_F(VerticalLayerTest, MaskSizes) {
  const struct {
    const char* name;
    std::string text;
    int blur, spacing;
    int maskWidth, maskHeight;
  } cases[] = {
      {"one column, no blur", "あい", 0, 0, 16, 21},
      {"one column, blur 2: 3 x 2 across, 2 x 2 down", "あい", 2, 0, 22, 25},
      {"two columns with spacing", "あい\r\nう", 0, 3, 35, 21},
      {"two columns with negative spacing", "あい\r\nう", 0, -5, 27, 21},
      {"two columns, spacing and blur", "あい\r\nう", 1, 2, 37, 23},
      {"three columns", "あ\r\nい\r\nうえお", 0, 4, 56, 31},
      {"blank column advances like a column", "あ\r\n\r\nい", 0, 0, 48, 11},
      {"turned Latin", "ABC", 0, 0, 16, 16},
      {"two digits in one cell", "第12回", 0, 0, 16, 31},
      {"empty text, no blur", "", 0, 0, 0, 0},
      {"empty text, blur 3", "", 3, 0, 9, 6},
      {"empty text, blur 3, spacing 4", "", 3, 4, 5, 6},
      {"overlapping columns make it negative", "あ\r\nい", 0, -100, -68, 11},
      {"blur 9 renders as 7", "あい", 9, 0, 37, 35},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextLayer layer = MakeLayer(Surface(200, 100));
    layer.BlurLevel = c.blur;
    layer.LineSpacing = c.spacing;
    layer.SetText(c.text);
    EXPECT_EQ(layer.MaskWidth, c.maskWidth);
    EXPECT_EQ(layer.MaskHeight, c.maskHeight);
    EXPECT_EQ(layer.Mask.Width(), std::max(c.maskWidth, 0));
    EXPECT_EQ(layer.Mask.Height(), std::max(c.maskHeight, 0));
  }
}

TEST(ColumnPlacementTest, FirstColumnAtTheRightWithTheLevelAsMargin) {
  const std::vector<TextExtent> extents = {{16, 1}, {10, 31}, {5, 1}};
  const ColumnPlacement placement = PlaceColumns(extents, 2, 3);
  EXPECT_EQ(placement.Lefts, (std::vector<int64_t>{3 + 5 + 2 + 10 + 2, 3 + 5 + 2, 3}));
  EXPECT_EQ(placement.MaskWidth, 3 + 5 + 2 + 10 + 2 + 16 + 6);
  EXPECT_EQ(placement.MaskHeight, 31 + 6);
}

// With no blur, the mask is the text in the shadow colour exactly where DrawTo puts the main
// text, whatever the columns and the spacing.
TEST_F(VerticalLayerTest, MaskHoldsTheTextWhereItIsDrawn) {
  for (const std::string text : {"あい", "あ\r\nいAB\r\n12", "縦\r\n\r\nHi"}) {
    SCOPED_TRACE(text);
    TextLayer layer = MakeLayer(Surface(200, 100));
    layer.LineSpacing = 3;
    layer.ShadowColor = 0;
    layer.Font.Color = 0;
    layer.SetText(text);
    Surface drawn(layer.MaskWidth + 20, layer.MaskHeight + 20);
    layer.DrawTo(drawn, 7, 9);
    Surface cut(layer.MaskWidth, layer.MaskHeight);
    for (int r = 0; r < layer.MaskHeight; ++r) {
      for (int c = 0; c < layer.MaskWidth; ++c) cut.ScanLine(r)[c] = drawn.ScanLine(r + 9)[c + 7];
    }
    EXPECT_EQ(cut, layer.Mask);
  }
}

// Columns stack right to left, the line spacing between them; each column draws its outline
// copies and then its main text, as a one-column layer does.
TEST_F(VerticalLayerTest, ColumnsStackRightToLeftWithTheirCopies) {
  auto style = [](TextLayer& layer) {
    layer.LineSpacing = 6;
    layer.Font.Color = 0x0080FFFF;
    const int offsets[8][2] = {{-1, -1}, {0, -2}, {1, -1}, {-2, 0},
                               {2, 0},   {-1, 1}, {0, 2},  {1, 1}};
    for (int k = 0; k < 8; ++k) {
      layer.Frames[k] = {static_cast<ColorValue>(0x00101010 * (k + 1)), offsets[k][0],
                         offsets[k][1], true};
    }
  };
  TextLayer both = MakeLayer(Surface(90, 60));
  style(both);
  both.SetText("あいA\r\n12");
  TextLayer first = MakeLayer(Surface(90, 60));
  style(first);
  first.SetText("あいA");
  TextLayer second = MakeLayer(Surface(90, 60));
  style(second);
  second.SetText("12");

  const Surface picture = RandomSurface(90, 60, 3);
  Surface drawn = picture;
  both.DrawTo(drawn, 5, 4);
  Surface expected = picture;
  first.DrawTo(expected, 5 + second.MaskWidth + 6, 4);
  second.DrawTo(expected, 5, 4);
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(both.MaskWidth, first.MaskWidth + 6 + second.MaskWidth);
}

// The ink's centre of weight on a white picture, from the blue bytes.
std::pair<double, double> InkCentre(const Surface& surface) {
  double sum = 0, sx = 0, sy = 0;
  for (int r = 0; r < surface.Height(); ++r) {
    for (int c = 0; c < surface.Width(); ++c) {
      const double ink = 255 - (surface.ScanLine(r)[c] & 0xFF);
      sum += ink;
      sx += ink * c;
      sy += ink * r;
    }
  }
  return {sx / sum, sy / sum};
}

TEST_F(VerticalLayerTest, ShadowSitsByItsOffsetPlusTheBlurLevel) {
  TextLayer layer = MakeLayer(Surface(200, 100));
  layer.BlurLevel = 2;
  layer.ShadowOffsetX = 1;
  layer.ShadowOffsetY = 1;
  layer.ShadowColor = 0;
  layer.SetText("あA\r\nい");

  layer.Font.Color = 0;
  Surface text(100, 80);
  layer.DrawTo(text, 20, 10);
  layer.Font.Color = 0x00FFFFFF;  // white on white: only the shadow shows
  layer.ShadowVisible = true;
  Surface shadow(100, 80);
  layer.DrawTo(shadow, 20, 10);

  const auto [tx, ty] = InkCentre(text);
  const auto [sx, sy] = InkCentre(shadow);
  EXPECT_NEAR(sx - tx, 3, 0.5);
  EXPECT_NEAR(sy - ty, 3, 0.5);
}

TEST_F(VerticalLayerTest, HitRectangleIsTheTallMask) {
  TextLayer layer = MakeLayer(Surface(200, 100));
  layer.SetText("あいう");  // 16 x 31
  Surface picture(1, 1);
  layer.DrawTo(picture, 40, 30);
  const struct {
    const char* name;
    int dx, dy;
    bool hit;
  } cases[] = {
      {"the corner itself", 0, 0, false},
      {"one in", 1, 1, true},
      {"last column", 15, 1, true},
      {"past the last column", 16, 1, false},
      {"last row", 1, 30, true},
      {"past the last row", 1, 31, false},
      {"where a line would be", 25, 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(layer.HitTest(40 + c.dx, 30 + c.dy), c.hit);
    if (c.hit) {
      EXPECT_EQ(layer.HitX, c.dx);
      EXPECT_EQ(layer.HitY, c.dy);
    }
  }
}

// Vertical is a public field like the others: switching it without SetText draws the new
// layout, never the rasters of the old one, and switching back gives the old bytes.
TEST_F(VerticalLayerTest, SwitchingTheFieldRedrawsTheOtherLayout) {
  TextLayer layer = MakeLayer(Surface(90, 60));
  layer.Vertical = false;
  layer.SetText("あいA\r\nB");
  const Surface picture = RandomSurface(90, 60, 11);
  Surface horizontal = picture;
  layer.DrawTo(horizontal, 3, 3);

  layer.Vertical = true;
  Surface switched = picture;
  layer.DrawTo(switched, 3, 3);
  TextLayer fresh = MakeLayer(Surface(90, 60));
  fresh.SetText("あいA\r\nB");
  Surface vertical = picture;
  fresh.DrawTo(vertical, 3, 3);
  EXPECT_EQ(switched, vertical);
  EXPECT_NE(switched, horizontal);

  layer.Vertical = false;
  Surface back = picture;
  layer.DrawTo(back, 3, 3);
  EXPECT_EQ(back, horizontal);
}

TEST(VerticalLayerWithoutShapingTest, ARasteriserThatCannotShapeDrawsNothing) {
  BlockRasterizer block;  // measures and draws lines, shapes nothing
  ScopedRasterizer installed(block);
  TextLayer layer(Surface(90, 60));
  layer.Vertical = true;
  layer.ShadowVisible = true;
  for (FrameCopy& frame : layer.Frames) frame = {0, 1, 1, true};
  layer.SetText("あい\r\nAB");
  EXPECT_EQ(layer.MaskWidth, 2);
  EXPECT_EQ(layer.MaskHeight, 1);
  const Surface picture = SolidSurface(90, 60, Grey(120));
  Surface drawn = picture;
  layer.DrawTo(drawn, 10, 10);
  EXPECT_EQ(drawn, picture);
}

TEST_F(VerticalLayerTest, HugeMaskIsRefusedAndTheOldMaskKept) {
  TextLayer layer = MakeLayer(Surface(200, 100));
  layer.SetText("あい");
  const Surface mask = layer.Mask;
  layer.LineSpacing = INT_MAX;
  EXPECT_THROW(layer.SetText("あ\r\nい\r\nう"), EAppError);
  EXPECT_EQ(layer.Mask, mask);
  EXPECT_EQ(layer.MaskWidth, 16);
  EXPECT_EQ(layer.MaskHeight, 21);
}

}  // namespace
