// Strokes around captions and aligned lines: the distance transform against a brute-force
// reference, and what a layer with strokes or aligned lines draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "render/StrokeMask.h"
#include "render/TextLayer.h"
#include "render/tests/TestRasterizers.h"
#include "support/DoubleByte.h"

namespace {

// ---- StrokeCoverage ----

TextRaster InkRaster(int width, int height, const std::vector<uint8_t>& ink) {
  TextRaster raster;
  raster.Width = width;
  raster.Height = height;
  raster.Ink = ink;
  FindInkRows(raster);
  return raster;
}

// The stroke of full-ink pixels by its definition: every pixel's distance to the nearest
// inked pixel, found by trying them all.
std::vector<uint8_t> ReferenceStroke(const TextRaster& ink, int width) {
  std::vector<uint8_t> out(ink.Ink.size(), 0);
  for (int y = 0; y < ink.Height; ++y) {
    for (int x = 0; x < ink.Width; ++x) {
      int64_t best = -1;
      for (int sy = 0; sy < ink.Height; ++sy) {
        for (int sx = 0; sx < ink.Width; ++sx) {
          if (ink.Ink[sy * ink.Width + sx] == 0) continue;
          const int64_t d = int64_t{sx - x} * (sx - x) + int64_t{sy - y} * (sy - y);
          if (best < 0 || d < best) best = d;
        }
      }
      if (best < 0) continue;
      const double covered =
          std::clamp(width + 1.0 - std::sqrt(static_cast<double>(best)), 0.0, 1.0);
      out[y * ink.Width + x] = static_cast<uint8_t>(std::lround(covered * 255));
    }
  }
  return out;
}

struct StrokeReferenceCase {
  const char* name;
  int width, height;
  double inkChance;
  int strokeWidth;
  uint32_t seed;
};

class StrokeReferenceTest : public ::testing::TestWithParam<StrokeReferenceCase> {};

TEST_P(StrokeReferenceTest, MatchesTheDistanceToTheNearestInk) {
  const StrokeReferenceCase& c = GetParam();
  std::mt19937 random(c.seed);
  std::bernoulli_distribution inked(c.inkChance);
  std::vector<uint8_t> ink(static_cast<size_t>(c.width) * c.height);
  for (uint8_t& k : ink) k = inked(random) ? 255 : 0;
  const TextRaster raster = InkRaster(c.width, c.height, ink);
  const std::vector<TextRaster> strokes = StrokeCoverage(raster, {c.strokeWidth});
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].Width, c.width);
  EXPECT_EQ(strokes[0].Height, c.height);
  EXPECT_EQ(strokes[0].Ink, ReferenceStroke(raster, c.strokeWidth));
  // The ink rows are found, so that the blend skips the blank parts.
  EXPECT_EQ(strokes[0].InkRows.size(), static_cast<size_t>(c.height));
}

const StrokeReferenceCase kStrokeReferenceCases[] = {
    {"sparse dots, wide stroke", 40, 30, 0.01, 6, 1},
    {"dense noise, thin stroke", 33, 17, 0.3, 1, 2},
    {"one column of ink", 1, 25, 0.1, 3, 3},
    {"one row of ink", 25, 1, 0.1, 3, 4},
    {"stroke wider than the raster", 12, 9, 0.05, 60, 5},
    {"no ink at all", 10, 10, 0.0, 5, 6},
    {"all ink", 8, 8, 1.0, 2, 7},
};

INSTANTIATE_TEST_SUITE_P(Rasters, StrokeReferenceTest, ::testing::ValuesIn(kStrokeReferenceCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           std::replace_if(
                               name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); },
                               '_');
                           return name;
                         });

TEST(StrokeCoverageTest, PartialInkMovesTheEdgeAndInkedPixelsAreCovered) {
  // One pixel of half ink in the middle: the letter's edge lies inside it by half a pixel.
  std::vector<uint8_t> ink(21 * 21, 0);
  ink[10 * 21 + 10] = 128;
  const std::vector<TextRaster> strokes = StrokeCoverage(InkRaster(21, 21, ink), {4, 8});
  ASSERT_EQ(strokes.size(), 2u);
  const auto at = [&](int k, int x, int y) { return strokes[k].Ink[y * 21 + x]; };
  EXPECT_EQ(at(0, 10, 10), 255);
  EXPECT_EQ(at(0, 14, 10), 128);  // 4 + 128/255 - 4
  EXPECT_EQ(at(0, 15, 10), 0);
  EXPECT_EQ(at(1, 18, 10), 128);
  EXPECT_EQ(at(1, 10, 2), 128);
  // Round: off the diagonal, 7.07 and 8.49 pixels away.
  EXPECT_EQ(at(1, 15, 15), 255);
  EXPECT_EQ(at(1, 16, 16), 4);  // 8 + 128/255 - 8.485, of 255
}

// A pixel as far from two inked pixels takes the ink of one of them for its coverage: in a
// column the one above, in a row the one on the left. Their inks differ here, so the pixel
// between them shows which one it took.
struct TieCase {
  const char* name;
  int width, height;
  uint8_t firstInk, lastInk;  // at the first and the last pixel of the raster
  uint8_t expected;           // the stroke of width 2 at the middle pixel, 2 from both
};

class StrokeTieTest : public ::testing::TestWithParam<TieCase> {};

TEST_P(StrokeTieTest, TheFirstOfTwoNearestInksCounts) {
  const TieCase& c = GetParam();
  std::vector<uint8_t> ink(static_cast<size_t>(c.width) * c.height, 0);
  ink.front() = c.firstInk;
  ink.back() = c.lastInk;
  const std::vector<TextRaster> strokes = StrokeCoverage(InkRaster(c.width, c.height, ink), {2});
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].Ink[ink.size() / 2], c.expected);  // 2 + ink / 255 - 2
}

const TieCase kTieCases[] = {
    {"column, full ink above", 1, 5, 255, 51, 255},
    {"column, faint ink above", 1, 5, 51, 255, 51},
    {"row, full ink on the left", 5, 1, 255, 51, 255},
    {"row, faint ink on the left", 5, 1, 51, 255, 51},
};

INSTANTIATE_TEST_SUITE_P(Ties, StrokeTieTest, ::testing::ValuesIn(kTieCases), [](const auto& info) {
  std::string name = info.param.name;
  std::replace_if(
      name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
  return name;
});

// ---- Layers with strokes and aligned lines ----

// Paints full black rectangles: every byte but a space is a block of (size - size / 4)
// doubled pixels across, the line's middle half down; the ink of the raster is then 255
// inside and 0 outside, so edges and corners are exact.
class SolidBlockRasterizer final : public ITextRasterizer {
 public:
  TextExtent Measure(const FontSpec& font, const std::string& text) override {
    return {static_cast<int>(text.size()) * font.Size, font.Size * 2};
  }
  void DrawBlack(Surface& surface, const FontSpec& font, const std::string& text) override {
    const int s = font.Size;
    for (size_t k = 0; k < text.size(); ++k) {
      if (text[k] == ' ') continue;
      // Even columns and rows from an odd row on: whole raster pixels.
      for (int r = s / 2 + 1; r < s + s / 2 + 1 && r < surface.Height(); ++r) {
        for (int c = 0; c < s - s / 4; ++c) {
          const int x = static_cast<int>(k) * s + c;
          if (x < surface.Width()) surface.ScanLine(r)[x] = 0;
        }
      }
    }
  }
  FontSpec DefaultFont() override { return FontSpec{"Solid", 9, 0, 0}; }
};

// The bounding box of the pixels that are not the background.
struct Box {
  int Left = 0, Top = 0, Right = -1, Bottom = -1;  // inclusive
  int Width() const { return Right - Left + 1; }
  int Height() const { return Bottom - Top + 1; }
};

Box InkBox(const Surface& picture, Pixel background, Pixel only = 0xFFFFFFFF) {
  Box box{picture.Width(), picture.Height(), -1, -1};
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const Pixel p = picture.ScanLine(y)[x] & 0x00FFFFFF;
      if (p == background || (only != 0xFFFFFFFF && p != only)) continue;
      box.Left = std::min(box.Left, x);
      box.Top = std::min(box.Top, y);
      box.Right = std::max(box.Right, x);
      box.Bottom = std::max(box.Bottom, y);
    }
  }
  return box;
}

constexpr Pixel kWhite = 0x00FFFFFF;
constexpr ColorValue kRed = 0x000000FF;   // 0x00BBGGRR
constexpr ColorValue kNavy = 0x00800000;  // 0x00BBGGRR
constexpr Pixel kRedPixel = 0x00FF0000;   // in memory: red in the third byte
constexpr Pixel kNavyPixel = 0x00000080;

class StrokedLayerTest : public ::testing::Test {
 protected:
  SolidBlockRasterizer solid_;
  ScopedRasterizer installed_{solid_};

  // At point size 20 the doubled size is 40: a byte is 20 pixels across, 15 of them ink,
  // and ink rows 10 to 29 of a 40-pixel line.
  static TextLayer MakeLayer(const Surface& base, const std::string& text, int points = 20) {
    TextLayer layer(base);
    layer.Font = FontSpec{"Solid", points, 0, 0};
    layer.SetText(text);
    return layer;
  }
};

struct ReachCase {
  const char* name;
  int inner, outer;
  int reach;
};

TEST_F(StrokedLayerTest, StrokesGrowTheBoxByTheirReach) {
  const ReachCase cases[] = {
      {"no strokes", 0, 0, 0},
      {"inner alone", 10, 0, 10},
      {"outer alone", 0, 7, 7},
      {"both: the outer lies outside the inner", 10, 5, 15},
      {"wider than 60 draws 60", 75, 0, 60},
      {"negative draws none", -3, 0, 0},
  };
  const Surface base(400, 200);
  TextLayer plain = MakeLayer(base, "AB\r\nC");
  for (const ReachCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextLayer layer = MakeLayer(base, "AB\r\nC");
    layer.Strokes[0].Width = c.inner;
    layer.Strokes[1].Width = c.outer;
    layer.RenderMask();
    EXPECT_EQ(layer.StrokeReaches().Outer, c.reach);
    EXPECT_EQ(layer.MaskWidth, plain.MaskWidth + 2 * c.reach);
    EXPECT_EQ(layer.MaskHeight, plain.MaskHeight + 2 * c.reach);
  }
}

TEST_F(StrokedLayerTest, StrokeGrowsTheInkEachWayWithRoundCornersUnderTheText) {
  Surface plainPicture(300, 150);
  plainPicture.Fill(kWhite);
  Surface strokedPicture = plainPicture;
  TextLayer plain = MakeLayer(plainPicture, "A");
  plain.DrawTo(plainPicture, 40, 40);
  TextLayer stroked = MakeLayer(strokedPicture, "A");
  stroked.Strokes[0] = TextStroke{10, kRed};
  stroked.RenderMask();
  stroked.DrawTo(strokedPicture, 30, 30);  // the text moves in by the reach

  const Box text = InkBox(plainPicture, kWhite);
  ASSERT_EQ(text.Width(), 15);
  ASSERT_EQ(text.Height(), 20);
  const Box ink = InkBox(strokedPicture, kWhite);
  EXPECT_EQ(ink.Left, text.Left - 10);
  EXPECT_EQ(ink.Right, text.Right + 10);
  EXPECT_EQ(ink.Top, text.Top - 10);
  EXPECT_EQ(ink.Bottom, text.Bottom + 10);
  // The text itself is drawn over the stroke, unchanged.
  EXPECT_EQ(InkBox(strokedPicture, kWhite, 0).Left, text.Left);
  EXPECT_EQ(InkBox(strokedPicture, kWhite, 0).Bottom, text.Bottom);
  // Straight out of an edge the stroke is full; off a corner it is round: 8 pixels out on
  // both axes is 11.3 pixels away, beyond the 10-pixel stroke.
  EXPECT_EQ(strokedPicture.ScanLine(text.Top + 5)[text.Left - 10] & 0x00FFFFFF, kRedPixel);
  EXPECT_EQ(strokedPicture.ScanLine(text.Top - 10)[text.Left + 5] & 0x00FFFFFF, kRedPixel);
  EXPECT_EQ(strokedPicture.ScanLine(text.Top - 8)[text.Left - 8] & 0x00FFFFFF, kWhite);
  EXPECT_EQ(strokedPicture.ScanLine(text.Top - 6)[text.Left - 6] & 0x00FFFFFF, kRedPixel);
}

TEST_F(StrokedLayerTest, InnerStrokeLiesOverTheOuterOneAndTheShadowFollowsTheOuter) {
  Surface picture(300, 150);
  picture.Fill(kWhite);
  TextLayer layer = MakeLayer(picture, "A");
  layer.Strokes[0] = TextStroke{4, kRed};
  layer.Strokes[1] = TextStroke{6, kNavy};
  layer.ShadowVisible = true;
  layer.ShadowColor = 0;  // black
  layer.ShadowOffsetX = 30;
  layer.RenderMask();
  layer.DrawTo(picture, 20, 20);
  // The letter's box is at (20 + 10, 20 + 10 + 10) .. 15 x 20.
  const int left = 30;
  const int top = 40;
  const Pixel* row = picture.ScanLine(top + 10);
  // A full blend over the navy leaves 254 of the red's 255.
  EXPECT_EQ(row[left - 2] & 0x00FFFFFF, 0x00FE0000u);  // inside the inner stroke
  EXPECT_EQ(row[left - 7] & 0x00FFFFFF, kNavyPixel);   // between the inner and the outer reach
  EXPECT_EQ(row[left - 11] & 0x00FFFFFF, kWhite);      // beyond both
  // The shadow is the outer stroke's shape, moved by the offset: right of the caption, black
  // where the outer stroke would reach, white past it.
  EXPECT_EQ(row[left + 14 + 30 + 9] & 0x00FFFFFF, 0u);
  EXPECT_EQ(row[left + 14 + 30 + 12] & 0x00FFFFFF, kWhite);
}

struct AlignCase {
  const char* name;
  LineAlign align;
  const char* text;
  int points;           // a byte is this many pixels across, a line twice that + 1 high
  int secondLineShift;  // where the shorter second line starts, from the first one
  int maskWidth;        // the widest line's extent
};

TEST_F(StrokedLayerTest, ShorterLinesAlignWithinTheWidestLine) {
  // "AAAA" is 4 x 20 + 1 wide, "AA" 2 x 20 + 1: 40 pixels of room. At 21 points "AAAA" is
  // 4 x 21 + 1 wide and "AAA" 3 x 21 + 1: 21 pixels, an odd room, whose odd pixel goes to the
  // right of a centred line.
  const AlignCase cases[] = {
      {"left", LineAlign::Left, "AAAA\r\nAA", 20, 0, 81},
      {"center", LineAlign::Center, "AAAA\r\nAA", 20, 20, 81},
      {"right", LineAlign::Right, "AAAA\r\nAA", 20, 40, 81},
      {"center, odd room", LineAlign::Center, "AAAA\r\nAAA", 21, 10, 85},
      {"right, odd room", LineAlign::Right, "AAAA\r\nAAA", 21, 21, 85},
  };
  for (const AlignCase& c : cases) {
    SCOPED_TRACE(c.name);
    Surface picture(300, 150);
    picture.Fill(kWhite);
    TextLayer layer = MakeLayer(picture, c.text, c.points);
    layer.Align = c.align;
    layer.RenderMask();
    layer.DrawTo(picture, 10, 10);
    const Box first = InkBox(picture, kWhite);
    // The second line's ink lies below the first line's box.
    Box second{300, 150, -1, -1};
    for (int y = 10 + 2 * c.points + 1; y < 150; ++y) {
      for (int x = 0; x < 300; ++x) {
        if ((picture.ScanLine(y)[x] & 0x00FFFFFF) == kWhite) continue;
        second.Left = std::min(second.Left, x);
        second.Right = std::max(second.Right, x);
      }
    }
    EXPECT_EQ(first.Left, 10);
    EXPECT_EQ(second.Left - first.Left, c.secondLineShift);
    EXPECT_EQ(layer.MaskWidth, c.maskWidth);
  }
}

TEST_F(StrokedLayerTest, LeftAlignedLayerWithoutStrokesDrawsAsBefore) {
  // Alignment of a one-line caption changes nothing, through either drawing path.
  Surface picture(200, 100);
  picture.Fill(kWhite);
  Surface centred = picture;
  TextLayer left = MakeLayer(picture, "AB");
  left.DrawTo(picture, 5, 5);
  TextLayer centre = MakeLayer(centred, "AB");
  centre.Align = LineAlign::Center;
  centre.RenderMask();
  centre.DrawTo(centred, 5, 5);
  EXPECT_TRUE(
      std::equal(picture.ScanLine(0), picture.ScanLine(0) + 200 * 100, centred.ScanLine(0)));
}

// Shapes every character as one glyph an em down the column (vertically), painting a solid
// box half an em square just above its origin; horizontally nothing is drawn.
class ColumnRasterizer final : public ITextRasterizer {
 public:
  TextExtent Measure(const FontSpec&, const std::string&) override { return {}; }
  void DrawBlack(Surface&, const FontSpec&, const std::string&) override {}
  FontSpec DefaultFont() override { return FontSpec{"Column", 9, 0, 0}; }
  ShapedRun ShapeRun(const FontSpec& font, const std::string& text, bool vertical) override {
    const int32_t em = font.Size * 64;
    ShapedRun run{{}, em, em / 2, em};
    if (!vertical) return run;
    for (size_t i = 0; i < text.size(); i += IsLeadByte(text[i]) ? 2 : 1) {
      run.Glyphs.push_back({1, -em / 4, em, 0, em});
    }
    return run;
  }
  void DrawGlyphsBlack(Surface& surface, const FontSpec& font,
                       const std::vector<PlacedGlyph>& glyphs) override {
    const int half = font.Size / 2;
    for (const PlacedGlyph& g : glyphs) {
      const int x0 = static_cast<int>(g.X / 64);
      const int y0 = static_cast<int>(g.Y / 64) - half;
      for (int y = std::max(y0, 0); y < std::min(y0 + half, surface.Height()); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x0 + half, surface.Width()); ++x) {
          surface.ScanLine(y)[x] = 0;
        }
      }
    }
  }
};

class VerticalTypesettingTest : public ::testing::Test {
 protected:
  ColumnRasterizer columns_;
  ScopedRasterizer installed_{columns_};

  // Size 10: an em is 10 pixels down a column 15 pixels wide (extent 16 x (10 n + 1)).
  static TextLayer MakeLayer(const Surface& base, const std::string& text) {
    TextLayer layer(base);
    layer.Font = FontSpec{"Column", 10, 0, 0};
    layer.Vertical = true;
    layer.SetText(text);
    return layer;
  }

  // The first inked row of the columns [left, right) of the picture.
  static int FirstInkedRow(const Surface& picture, int left, int right) {
    for (int y = 0; y < picture.Height(); ++y) {
      for (int x = left; x < right; ++x) {
        if ((picture.ScanLine(y)[x] & 0x00FFFFFF) != kWhite) return y;
      }
    }
    return -1;
  }
};

struct ColumnAlignCase {
  const char* name;
  LineAlign align;
  int secondLineShift;  // where the shorter second column starts, from the first one
};

TEST_F(VerticalTypesettingTest, ShorterColumnsAlignWithinTheLongest) {
  // The first column (at the right) is three ems long, the second one em: 20 pixels of room.
  const ColumnAlignCase cases[] = {
      {"top", LineAlign::Left, 0},
      {"middle", LineAlign::Center, 10},
      {"bottom", LineAlign::Right, 20},
  };
  for (const ColumnAlignCase& c : cases) {
    SCOPED_TRACE(c.name);
    Surface picture(100, 80);
    picture.Fill(kWhite);
    TextLayer layer = MakeLayer(picture, "あああ\r\nあ");
    layer.Align = c.align;
    layer.RenderMask();
    layer.DrawTo(picture, 10, 10);
    EXPECT_EQ(layer.MaskWidth, 32);
    EXPECT_EQ(layer.MaskHeight, 31);
    const int first = FirstInkedRow(picture, 10 + 16, 10 + 32);
    const int second = FirstInkedRow(picture, 10, 10 + 16);
    ASSERT_GE(first, 0);
    EXPECT_EQ(second - first, c.secondLineShift);
  }
}

TEST_F(VerticalTypesettingTest, StrokesAndTrackingFollowTheColumns) {
  const Surface base(200, 200);
  TextLayer plain = MakeLayer(base, "ああ\r\nあ");
  TextLayer stroked = MakeLayer(base, "ああ\r\nあ");
  stroked.Strokes[1] = TextStroke{6, kRed};
  stroked.RenderMask();
  EXPECT_EQ(stroked.MaskWidth, plain.MaskWidth + 12);
  EXPECT_EQ(stroked.MaskHeight, plain.MaskHeight + 12);
  // Half an em after each character lengthens the longer column by an em.
  TextLayer tracked = MakeLayer(base, "ああ\r\nあ");
  tracked.Font.Tracking = 500;
  tracked.RenderMask();
  EXPECT_EQ(tracked.MaskHeight, plain.MaskHeight + 10);
  EXPECT_EQ(tracked.MaskWidth, plain.MaskWidth);
}

}  // namespace
