/*
 * Pins down the exact pixels and extents that DrawSmoothText yields when the glyph samples are
 * known in advance. Most drawing tests install a rasterizer whose measure and grey values are
 * fields set by the test before the call, so an expected byte can be worked out by hand; one uses
 * a block font and another has no rasterizer. Results are compared with tabulated values, with a
 * second drawing on a larger surface, or with the surface as it was before. ColorToRGB is checked
 * first on its own, then through a drawing.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "render/ABitmapEtcs.h"
#include "render/tests/TestRasterizers.h"

namespace {

class DrawSmoothTextTest : public ::testing::Test {
 protected:
  // Must stay declared before installed_: members are built in this order and destroyed in
  // reverse, so the rasterizer outlives the object that holds a reference to it.
  TPatternRasterizer pattern_;
  TScopedRasterizer installed_{pattern_};
};

struct InkCase {
  const char* name;
  // 255 means no ink and 0 full ink.
  std::function<uint8_t(int, int)> grey;  // the scratch at twice the size, 9 x 7 here
  TPixel before;
  TColor color;
  std::function<bool(int i, int j)> inked;  // which of the 4 x 3 pixels change
  // Not read where inked returns false, so cases that expect no change leave it 0.
  TPixel after;                             // their value
};

// Measured 8 x 6 at twice the size: w = 4, h = 3, scratch 9 x 7.
TEST_F(DrawSmoothTextTest, InkArithmetic) {
  auto all = [](int, int) { return true; };
  // Pixel (i, j) takes scratch columns 2i and 2i + 1 from rows 2j + 1 and 2j + 2. With g = the
  // four samples' sum >> 2 and a = g + 1, a colour byte is expected to become ((old * a) >> 8) +
  // ((colour * (256 - a)) >> 8). Blank paper gives a = 256, which keeps the old byte exactly; full
  // ink gives a = 1, so 255 over 0 ends at 254. The pixel's top byte is kept throughout.
  const InkCase cases[] = {
      {"no ink keeps every byte", [](int, int) { return 255; }, 0x5A123456, 0x00FFFFFF,
       [](int, int) { return false; }, 0},
      {"full ink, colour 255 over 0 gives 254", [](int, int) { return 0; }, 0x5A000000, 0x00FFFFFF,
       all, 0x5AFEFEFE},
      {"full ink, colour 0 over 255 gives 0", [](int, int) { return 0; }, 0x00FFFFFF, 0x000000, all,
       0x00000000},
      {"colour bytes go to red, green, blue", [](int, int) { return 0; }, 0x00000000, 0x00336699,
       all, 0x00986532},  // red 0x99, green 0x66, blue 0x33, each (255 * c) >> 8 = c - 1
      {"one sample of four: a = 192",
       [](int c, int r) { return c % 2 == 0 && r % 2 == 1 ? 0 : 255; }, Grey(100), 0x000000FF, all,
       0x008A4B4B},  // blue, green (100 * 192) >> 8 = 75; red 75 + (255 * 64) >> 8 = 138
      {"grey samples are averaged then truncated",
       [](int c, int r) { return r == 0       ? 255
                                 : c % 2 == 0 ? 10
                                              : 11; }, Grey(255), 0x000000, all,
       Grey(10)},  // (10 + 11 + 10 + 11) >> 2 = 10: a = 11, (255 * 11) >> 8 = 10
      {"scratch row 0 is never read", [](int, int r) { return r == 0 ? 0 : 255; }, Grey(255),
       0x000000, [](int, int) { return false; }, 0},
      {"the last scratch column is never read", [](int c, int) { return c == 8 ? 0 : 255; },
       Grey(255), 0x000000, [](int, int) { return false; }, 0},
      {"the last scratch row is the lower sample of the last row",
       [](int, int r) { return r == 6 ? 0 : 255; }, Grey(255), 0x000000,
       [](int, int j) { return j == 2; }, Grey(127)},  // a = 128
      {"scratch row 1 is the upper sample of row 0", [](int, int r) { return r == 1 ? 0 : 255; },
       Grey(255), 0x000000, [](int, int j) { return j == 0; }, Grey(127)},
  };
  pattern_.Size = {8, 6};
  for (const InkCase& c : cases) {
    SCOPED_TRACE(c.name);
    pattern_.Grey = c.grey;
    // The 4 x 3 text drawn at (1, 1) leaves a border one pixel wide on all sides, which shows any
    // write outside it.
    TABitmap dest = SolidSurface(6, 5, c.before);
    const TSize extent = DrawSmoothText(dest, 1, 1, TFont{"X", 10, 0, c.color}, "abc");
    EXPECT_EQ(extent, (TSize{5, 4}));
    for (int r = 0; r < 5; ++r) {
      for (int col = 0; col < 6; ++col) {
        const int i = col - 1, j = r - 1;
        // The range checks come first because some predicates return true for any i and j, and
        // border pixels must still count as untouched.
        const bool inked = i >= 0 && j >= 0 && i < 4 && j < 3 && c.inked(i, j);
        EXPECT_EQ(dest.ScanLine(r)[col], inked ? c.after : c.before)
            << "column " << col << " row " << r;
      }
    }
  }
}

struct ClipCase {
  const char* name;
  int x, y;
};

// A clipped drawing writes exactly the pixels of an unclipped one that fall on the surface:
// the samples of a pixel never move with the edge.
TEST_F(DrawSmoothTextTest, ClipsOnAllFourEdgesWithoutMovingTheSamples) {
  const ClipCase cases[] = {
      {"inside", 1, 1},
      {"left edge", -3, 1},
      {"top edge", 1, -2},
      {"right edge", 4, 1},
      {"bottom edge", 1, 3},
      {"all four edges", -2, -3},
      {"wholly left", -9, 0},
      {"wholly below", 0, 5},
      {"far right", INT_MAX, 0},
      {"far left and up", INT_MIN, INT_MIN},
      {"far down", 0, INT_MAX - 1},
  };
  // Every scratch pixel a different grey, so any shift of the sampling shows.
  pattern_.Size = {18, 14};  // w = 9, h = 7
  pattern_.Grey = [](int c, int r) { return static_cast<uint8_t>((c * 23 + r * 41) % 251); };
  // Wide enough that the shifted drawing lies wholly on the larger surface for each near case: x +
  // 20 runs from 11 to 24, and 24 + 9 columns stay below 47.
  constexpr int kMargin = 20;
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TFont font{"X", 10, 0, 0x00204080};
    TABitmap dest = SolidSurface(7, 6, Grey(200, 9));
    const TSize extent = DrawSmoothText(dest, c.x, c.y, font, "t");
    EXPECT_EQ(extent, (TSize{10, 8}));  // the same wherever the text lands

    TABitmap whole = SolidSurface(7 + 2 * kMargin, 6 + 2 * kMargin, Grey(200, 9));
    // The far positions are not drawn on the larger surface, since INT_MAX + kMargin would
    // overflow. It then stays plain, so the comparison demands that dest is untouched.
    const bool near = c.x > -kMargin && c.y > -kMargin && c.x < kMargin && c.y < kMargin;
    if (near) DrawSmoothText(whole, c.x + kMargin, c.y + kMargin, font, "t");
    for (int r = 0; r < 6; ++r) {
      for (int col = 0; col < 7; ++col) {
        // ASSERT ends the whole test at the first mismatch, so later cases do not run after a
        // failure.
        ASSERT_EQ(dest.ScanLine(r)[col], whole.ScanLine(r + kMargin)[col + kMargin])
            << "column " << col << " row " << r;
      }
    }
  }
}

TEST_F(DrawSmoothTextTest, AsksForTwiceThePointSizeWithNameAndStyleOnly) {
  const struct {
    // Doubling saturates: INT_MAX and INT_MIN stay as they are instead of wrapping. Negative sizes
    // keep their sign.
    int size, doubled;
  } cases[] = {{10, 20}, {30, 60}, {-5, -10}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}};
  pattern_.Size = {4, 4};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    TABitmap dest(4, 4);
    DrawSmoothText(dest, 0, 0, TFont{"IPAPGothic", c.size, fsBold | fsItalic, 0x123456}, "x");
    // The requested colour is 0 although the caller's is 0x123456, because colour is applied when
    // blending and not by the rasterizer.
    EXPECT_EQ(pattern_.LastFont, (TFont{"IPAPGothic", c.doubled, fsBold | fsItalic, 0}));
  }
}

TEST_F(DrawSmoothTextTest, ExtentHalvesTheMeasureTruncatedPlusOne) {
  const struct {
    // Each side is max(0, measured / 2) + 1: 9 gives 4 + 1 = 5, and -4 gives 1, not -1.
    TSize measured, extent;
  } cases[] = {
      {{8, 6}, {5, 4}},   {{9, 7}, {5, 4}},   {{1, 1}, {1, 1}},
      {{0, 0}, {1, 1}},   {{0, 30}, {1, 16}},  // an empty line of a 30-pixel-high font
      {{-4, -4}, {1, 1}},                      // a nonsense measure draws nothing
  };
  pattern_.Grey = [](int, int) { return 0; };
  for (const auto& c : cases) {
    TABitmap dest = SolidSurface(8, 8, kWhitePixel);
    pattern_.Size = c.measured;
    EXPECT_EQ(DrawSmoothText(dest, 0, 0, TFont{"X", 10, 0, 0}, ""), c.extent);
  }
}

TEST(DrawSmoothTextBlockTest, EmptyTextDrawsNothingAndTakesTheLineHeight) {
  TBlockRasterizer block;
  TScopedRasterizer installed(block);
  TABitmap dest = RandomSurface(30, 30, 4);
  const TABitmap before = dest;
  // Size 10 doubles to 20; the block font's line is 30 high, so h = 15.
  EXPECT_EQ(DrawSmoothText(dest, 2, 2, TFont{"B", 10, 0, 0}, ""), (TSize{1, 16}));
  EXPECT_EQ(dest, before);
}

// A plain TEST without the fixture, which would install a rasterizer. The extent is the same as
// for a measure of zero.
TEST(DrawSmoothTextNullTest, WithoutARasteriserNothingIsDrawn) {
  TABitmap dest = RandomSurface(5, 5, 8);
  const TABitmap before = dest;
  EXPECT_EQ(DrawSmoothText(dest, 0, 0, TFont{"X", 10, 0, 0}, "abc"), (TSize{1, 1}));
  EXPECT_EQ(dest, before);
}

TEST(ColorToRGBTest, ResolvesSystemColoursAndPassesPlainOnes) {
  const struct {
    const char* name;
    // The table is consulted only when the upper three bytes are 0xFF0000; the low byte is then
    // the index, and one beyond 0x1E gives black. Other values just lose their top byte, so
    // 0xFF00FF05 becomes 0x0000FF05.
    TColor color, rgb;
  } cases[] = {
      {"plain red", 0x000000FF, 0x000000FF},
      {"plain mixed", 0x00123456, 0x00123456},
      {"clBtnFace", 0xFF00000F, 0x00F0F0F0},
      {"clWindowText", 0xFF000008, 0x00000000},
      {"clWindow", 0xFF000005, 0x00FFFFFF},
      {"clHighlight", 0xFF00000D, 0x00FF9933},
      {"clInfoBk", 0xFF000018, 0x00E1FFFF},
      {"clMenuBar, the last index", 0xFF00001E, 0x00F0F0F0},
      {"index past the table", 0xFF00001F, 0x00000000},
      {"index 255", 0xFF0000FF, 0x00000000},
      {"other high byte 0x01", 0x01ABCDEF, 0x00ABCDEF},
      {"high byte 0xFF with middle bytes", 0xFF00FF05, 0x0000FF05},
      {"high byte 0x80", 0x80000005, 0x00000005},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ColorToRGB(c.color), c.rgb);
  }
}

TEST(ColorToRGBDrawTest, SystemColourDrawsItsDefault) {
  TPatternRasterizer pattern;
  TScopedRasterizer installed(pattern);
  // Halves to a single pixel, which fills the 1 x 1 surface.
  pattern.Size = {2, 2};
  pattern.Grey = [](int, int) { return 0; };
  TABitmap dest = SolidSurface(1, 1, 0);
  DrawSmoothText(dest, 0, 0, TFont{"X", 10, 0, 0xFF00000F}, "x");  // clBtnFace F0F0F0
  // (240 * 255) >> 8 = 239 in all three colour bytes. Unresolved, the low byte 0x0F would colour
  // red alone, with 14.
  EXPECT_EQ(dest.ScanLine(0)[0], Grey((0xF0 * 255) >> 8));
}

}  // namespace
