#include <gtest/gtest.h>

#include <algorithm>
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
  // The offset of every glyph shaped horizontally, in 1/64 pixels (as a mark or a kerned
  // glyph has one).
  int32_t LatinOffsetX = 0;
  int32_t LatinOffsetY = 0;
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
        run.Glyphs.push_back({code, LatinOffsetX, LatinOffsetY,
                              wide ? em : static_cast<int32_t>(em * LatinAdvance), 0});
      }
    }
    return run;
  }

  // The most pixels of one surface the glyphs were drawn on.
  int64_t LargestDrawing = 0;

  void DrawGlyphsBlack(Surface& surface, const FontSpec& font,
                       const std::vector<PlacedGlyph>& glyphs) override {
    LargestDrawing = std::max(LargestDrawing, int64_t{surface.Width()} * surface.Height());
    const int s = font.Size;
    for (const PlacedGlyph& g : glyphs) {
      // Whole pixels, rounded down: a glyph moved by whole pixels paints the same box moved.
      const int64_t x = g.X >= 0 ? g.X / 64 : -((-g.X + 63) / 64);
      const int64_t y = g.Y >= 0 ? g.Y / 64 : -((-g.Y + 63) / 64);
      const int across = static_cast<int>(s / 4 * g.ScaleX);
      if (g.Turned) {
        Paint(surface, x, y, s / 2, s / 4);
      } else {
        Paint(surface, x, y - s / 2, across, s / 2);
      }
    }
  }

 private:
  static void Paint(Surface& surface, int64_t left, int64_t top, int64_t width, int64_t height) {
    const int64_t r1 = std::min<int64_t>(top + height, surface.Height());
    const int64_t c1 = std::min<int64_t>(left + width, surface.Width());
    for (int64_t r = std::max<int64_t>(top, 0); r < r1; ++r) {
      for (int64_t c = std::max<int64_t>(left, 0); c < c1; ++c) {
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
      {"four digits turn", "2026年", {{"2026", R::Turned}, {"年", R::Upright}}},
      {"three digits turn",
       "第100回",
       {{"第", R::Upright}, {"100", R::Turned}, {"回", R::Upright}}},
      // "~" is the last character that turns; DEL and the control bytes stand.
      {"a tilde turns with its run", "1~2", {{"1~2", R::Turned}}},
      {"a tilde alone turns", "あ~", {{"あ", R::Upright}, {"~", R::Turned}}},
      {"DEL and control bytes stand",
       "A\x7F\x1F"
       "B",
       {{"A", R::Turned}, {"\x7F\x1F", R::Upright}, {"B", R::Turned}}},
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
    int32_t offsetX = 0;  // of the horizontally shaped glyphs
    int32_t offsetY = 0;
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
      // Turned, the glyph's offset turns with it: down the line (y) is left across the
      // column, along the line (x) is down the column.
      {"turned glyphs keep their offsets, turned",
       "AB",
       0.5,
       {{'A', 640 - 96, 0 + 32, true, 1.0}, {'B', 640 - 96, 640 + 32, true, 1.0}},
       1280,
       32,
       96},
      // Side by side, the offsets stay as shaped.
      {"digits in one cell keep their offsets",
       "12",
       0.5,
       {{'1', 320 + 32, 960 + 96, false, 1.0}, {'2', 960 + 32, 960 + 96, false, 1.0}},
       1280,
       32,
       96},
      {"empty line: no glyphs, no length", "", 0.5, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shaping_.LatinAdvance = c.latinAdvance;
    shaping_.LatinOffsetX = c.offsetX;
    shaping_.LatinOffsetY = c.offsetY;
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

// Columns up to this many raster pixels are rasterised whole; the tests below draw them both
// ways: whole columns, and every column by the part that lands on its surface.
constexpr int64_t kEveryColumnByParts = 0;

class WholeColumnLimit {
 public:
  explicit WholeColumnLimit(int64_t pixels) : previous_(TextLayer::WholeLinePixels) {
    TextLayer::WholeLinePixels = pixels;
  }
  ~WholeColumnLimit() { TextLayer::WholeLinePixels = previous_; }
  WholeColumnLimit(const WholeColumnLimit&) = delete;
  WholeColumnLimit& operator=(const WholeColumnLimit&) = delete;

 private:
  int64_t previous_;
};

// A column drawn by parts gives the bytes of the whole column: in the mask (cut at the base
// picture's edges, blurred) and on the picture, with every outline copy, wherever it lands.
TEST_F(VerticalLayerTest, ColumnsByPartsDrawTheBytesOfWholeColumns) {
  const struct {
    const char* name;
    int baseWidth, baseHeight;
    std::string text;
    int blur, spacing;
    int x, y;
  } cases[] = {
      {"inside", 120, 90, "あいA\r\n第12回ー\r\nうえ", 2, 3, 10, 5},
      {"off the left and top", 120, 90, "あいA\r\n第12回ー\r\nうえ", 1, 0, -9, -13},
      {"off the right and bottom", 60, 40, "あいうえお\r\nHi!\r\n7", 3, -2, 30, 25},
      {"base smaller than the text", 20, 15, "あいうえ\r\nかき", 2, 4, 2, 2},
      {"wholly off the picture", 60, 40, "あい", 0, 0, 200, -300},
  };
  for (const auto& c : cases) {
    const auto make = [&](int64_t limit) {
      const WholeColumnLimit whole(limit);
      TextLayer layer = MakeLayer(Surface(c.baseWidth, c.baseHeight));
      layer.Font.Color = 0x0080FFFF;
      layer.ShadowVisible = true;
      layer.ShadowColor = 0x00402010;
      layer.ShadowOffsetX = 2;
      layer.ShadowOffsetY = -1;
      layer.BlurLevel = c.blur;
      layer.LineSpacing = c.spacing;
      const int offsets[8][2] = {{-1, -1}, {0, -2}, {1, -1}, {-2, 0},
                                 {2, 0},   {-1, 1}, {0, 2},  {1, 1}};
      for (int k = 0; k < 8; ++k) {
        layer.Frames[k] = {static_cast<ColorValue>(0x00101010 * (k + 1)), offsets[k][0],
                           offsets[k][1], true};
      }
      layer.SetText(c.text);
      return layer;
    };
    SCOPED_TRACE(c.name);
    TextLayer whole = make(INT64_MAX);
    TextLayer parts = make(kEveryColumnByParts);
    EXPECT_EQ(parts.MaskWidth, whole.MaskWidth);
    EXPECT_EQ(parts.MaskHeight, whole.MaskHeight);
    EXPECT_EQ(parts.Mask, whole.Mask);
    const Surface picture = RandomSurface(c.baseWidth, c.baseHeight, 23);
    Surface expected = picture;
    Surface drawn = picture;
    {
      const WholeColumnLimit limit(INT64_MAX);
      whole.DrawTo(expected, c.x, c.y);
    }
    {
      const WholeColumnLimit limit(kEveryColumnByParts);
      parts.DrawTo(drawn, c.x, c.y);
    }
    EXPECT_EQ(drawn, expected);
  }
}

// A part of a column is those pixels of the whole column's raster, its ink in the last row
// included.
TEST_F(ColumnTest, PartOfAColumnIsThatPartOfTheWholeColumn) {
  const FontSpec font{"Shaping", 10, 0, 0};
  const std::string line = "あAB12ーい";
  const TextRaster whole = MakeColumnRaster(font, line);
  ASSERT_EQ(whole.Extent(), (TextExtent{16, 51}));  // 15 x 50 pixels
  const struct {
    const char* name;
    int64_t x0, y0, x1, y1;
  } cases[] = {
      {"all of it", 0, 0, 15, 50},     {"the middle", 3, 7, 11, 30},
      {"the last row", 0, 49, 15, 50}, {"past every edge", -5, -9, 40, 90},
      {"one pixel", 6, 8, 7, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TextRaster part = MakeColumnRasterPart(font, line, c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(part.Extent(), whole.Extent());
    const int64_t x0 = std::max<int64_t>(c.x0, 0), y0 = std::max<int64_t>(c.y0, 0);
    ASSERT_EQ(part.Left, x0);
    ASSERT_EQ(part.Top, y0);
    ASSERT_EQ(part.Width, std::min<int64_t>(c.x1, 15) - x0);
    ASSERT_EQ(part.Height, std::min<int64_t>(c.y1, 50) - y0);
    for (int j = 0; j < part.Height; ++j) {
      for (int i = 0; i < part.Width; ++i) {
        ASSERT_EQ(part.Ink[static_cast<size_t>(j) * part.Width + i],
                  whole.Ink[static_cast<size_t>(j + part.Top) * whole.Width + i + part.Left])
            << "at " << i << ", " << j;
      }
    }
  }
  // The whole column's last row carries ink, so a part that lost it would show.
  const auto last = whole.Ink.end() - whole.Width;
  EXPECT_NE(std::count(last, whole.Ink.end(), 0), whole.Width);
  // Past the column: no pixels, the size kept.
  const TextRaster outside = MakeColumnRasterPart(font, line, 20, 0, 30, 10);
  EXPECT_EQ(outside.Width, 0);
  EXPECT_EQ(outside.Extent(), whole.Extent());
}

// A vertical caption at a size far beyond its picture rasterises only what lands on the
// picture: the mask and every drawing ask for surfaces of about the picture's size.
TEST_F(VerticalLayerTest, HugeColumnsDrawOnlyWhatLandsOnThePicture) {
  TextLayer layer = MakeLayer(Surface(100, 80));
  layer.Font.Size = 5000;  // drawn at 10000: a column 15000 wide, 10000 an em
  layer.ShadowVisible = true;
  layer.BlurLevel = 3;
  layer.Frames[RightBottom] = {0x00FF0000, 2, 2, true};
  shaping_.LargestDrawing = 0;
  ASSERT_NO_THROW(layer.SetText("縦書きの見出し\r\nABC"));
  EXPECT_EQ(layer.MaskWidth, 2 * 7501 + 9);
  EXPECT_EQ(layer.MaskHeight, 35001 + 6);
  Surface picture = SolidSurface(100, 80, Grey(255));
  layer.DrawTo(picture, -2450, -20);  // the turned "A" lies 2500 to 5000 across
  EXPECT_LE(shaping_.LargestDrawing, int64_t{201} * 161);
  EXPECT_NE(picture, SolidSurface(100, 80, Grey(255)));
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
