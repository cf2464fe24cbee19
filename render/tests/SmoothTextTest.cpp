/*
 * Checks smooth text drawn by averaging a scratch twice the size: the arithmetic of a pixel, the
 * sampling grid, clipping, the extent returned and the resolving of system colours. The drawing
 * tests install a rasteriser, mostly one whose measure and greys they set themselves, and then
 * compare pixels or extents. The blend tests need no rasteriser: they fill a TextRaster by hand
 * and run FindInkRows once its ink is complete. Expected pixels are either worked out in the test
 * or drawn by the plain Reference functions on a copy of the same picture. Random input comes from
 * fixed seeds, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "render/SmoothText.h"
#include "render/tests/ReferenceKernels.h"
#include "render/tests/TestRasterizers.h"

namespace {

// Tests set pattern_.Size and pattern_.Grey before they draw; both keep their values until set
// again, so a loop has to replace whatever its cases vary.
class DrawSmoothTextTest : public ::testing::Test {
 protected:
  PatternRasterizer pattern_;
  // Declared after pattern_ because it is built from it: members are destroyed in reverse order,
  // so the installation ends before the rasteriser it refers to is gone.
  ScopedRasterizer installed_{pattern_};
};

// One uniform destination and one scratch pattern, so a single value, after, describes every
// changed pixel. Where inked is false everywhere, after is not looked at and is left 0.
struct InkCase {
  const char* name;
  std::function<uint8_t(int, int)> grey;  // the scratch at twice the size, 9 x 7 here
  Pixel before;
  ColorValue color;
  std::function<bool(int i, int j)> inked;  // which of the 4 x 3 pixels change
  Pixel after;                              // their value
};

// Measured 8 x 6 at twice the size: w = 4, h = 3, scratch 9 x 7.
TEST_F(DrawSmoothTextTest, InkArithmetic) {
  auto all = [](int, int) { return true; };
  // A pixel (i, j) takes scratch columns 2i and 2i + 1 of rows 2j + 1 and 2j + 2, and its weight
  // is their average plus one. Black samples give a = 1, so 255 over 0 becomes (0 * 1 + 255 * 255)
  // >> 8 = 254; white ones give a = 256, which returns the old byte exactly. An even column on an
  // odd row is the upper left sample: (0 + 3 * 255) >> 2 = 191, so a = 192.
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
    // The 4 x 3 text drawn at (1, 1) leaves a border one pixel wide on each side, where a write
    // outside the box would show.
    Surface dest = SolidSurface(6, 5, c.before);
    const TextExtent extent = DrawSmoothText(dest, 1, 1, FontSpec{"X", 10, 0, c.color}, "abc");
    EXPECT_EQ(extent, (TextExtent{5, 4}));
    for (int r = 0; r < 5; ++r) {
      for (int col = 0; col < 6; ++col) {
        const int i = col - 1, j = r - 1;
        // The bounds come first, so that a case's inked is asked about pixels of the text box and
        // the border is expected unchanged.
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
  // Wide enough for the 9 x 7 text of the cases near the surface to land whole on the larger one:
  // their x runs from -9 to 4, which puts the text within columns 11 to 32 of 47.
  constexpr int kMargin = 20;
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FontSpec font{"X", 10, 0, 0x00204080};
    Surface dest = SolidSurface(7, 6, Grey(200, 9));
    const TextExtent extent = DrawSmoothText(dest, c.x, c.y, font, "t");
    EXPECT_EQ(extent, (TextExtent{10, 8}));  // the same wherever the text lands

    Surface whole = SolidSurface(7 + 2 * kMargin, 6 + 2 * kMargin, Grey(200, 9));
    // The far cases are not drawn on the larger surface: INT_MAX + kMargin would overflow an int.
    // It then stays plain background, which is just what the clipped surface must still show.
    const bool near = c.x > -kMargin && c.y > -kMargin && c.x < kMargin && c.y < kMargin;
    if (near) DrawSmoothText(whole, c.x + kMargin, c.y + kMargin, font, "t");
    for (int r = 0; r < 6; ++r) {
      for (int col = 0; col < 7; ++col) {
        // The small surface is a window into the large one, shifted by the margin. A mismatch ends
        // the test at once instead of reporting each pixel.
        ASSERT_EQ(dest.ScanLine(r)[col], whole.ScanLine(r + kMargin)[col + kMargin])
            << "column " << col << " row " << r;
      }
    }
  }
}

TEST_F(DrawSmoothTextTest, AsksForTwiceThePointSizeWithNameAndStyleOnly) {
  // Doubling saturates at the ends of int: INT_MAX stays INT_MAX and INT_MIN stays INT_MIN, while
  // -5 becomes -10 with its sign kept.
  const struct {
    int size, doubled;
  } cases[] = {{10, 20}, {30, 60}, {-5, -10}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}};
  pattern_.Size = {4, 4};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    Surface dest(4, 4);
    DrawSmoothText(dest, 0, 0, FontSpec{"IPAPGothic", c.size, fsBold | fsItalic, 0x123456}, "x");
    // The colour handed to the rasteriser is 0, not 0x123456: the scratch is drawn in black and
    // the font's colour comes in at the blend.
    EXPECT_EQ(pattern_.LastFont, (FontSpec{"IPAPGothic", c.doubled, fsBold | fsItalic, 0}));
  }
}

TEST_F(DrawSmoothTextTest, ExtentHalvesTheMeasureTruncatedPlusOne) {
  // 9 x 7 gives 9 / 2 + 1 = 5 and 7 / 2 + 1 = 4, the same as 8 x 6. Negative measures count as 0
  // before halving; otherwise -4 would give -1 instead of 1.
  const struct {
    TextExtent measured, extent;
  } cases[] = {
      {{8, 6}, {5, 4}},   {{9, 7}, {5, 4}},   {{1, 1}, {1, 1}},
      {{0, 0}, {1, 1}},   {{0, 30}, {1, 16}},  // an empty line of a 30-pixel-high font
      {{-4, -4}, {1, 1}},                      // a nonsense measure draws nothing
  };
  pattern_.Grey = [](int, int) { return 0; };
  for (const auto& c : cases) {
    Surface dest = SolidSurface(8, 8, kWhitePixel);
    pattern_.Size = c.measured;
    EXPECT_EQ(DrawSmoothText(dest, 0, 0, FontSpec{"X", 10, 0, 0}, ""), c.extent);
  }
}

TEST(DrawSmoothTextBlockTest, EmptyTextDrawsNothingAndTakesTheLineHeight) {
  BlockRasterizer block;
  ScopedRasterizer installed(block);
  Surface dest = RandomSurface(30, 30, 4);
  // Kept from before the drawing: on a random picture, unlike a plain one, a stray write can
  // hardly match what was there.
  const Surface before = dest;
  // Size 10 doubles to 20; the block font's line is 30 high, so h = 15.
  EXPECT_EQ(DrawSmoothText(dest, 2, 2, FontSpec{"B", 10, 0, 0}, ""), (TextExtent{1, 16}));
  EXPECT_EQ(dest, before);
}

// Uses no fixture, since DrawSmoothTextTest would install a rasteriser. It relies on none being
// left installed by a test that ran earlier in the process. The extent is that of an empty
// measure, 0 / 2 + 1 each way.
TEST(DrawSmoothTextNullTest, WithoutARasteriserNothingIsDrawn) {
  Surface dest = RandomSurface(5, 5, 8);
  const Surface before = dest;
  EXPECT_EQ(DrawSmoothText(dest, 0, 0, FontSpec{"X", 10, 0, 0}, "abc"), (TextExtent{1, 1}));
  EXPECT_EQ(dest, before);
}

// The fast drawing against the plain definition on scratches with a different grey in every
// pixel: rasters 1 to 4 and far more pixels wide, odd sizes, clipped on every edge.
TEST_F(DrawSmoothTextTest, MatchesThePlainDefinitionOnRandomScratches) {
  const struct {
    const char* name;
    TextExtent measured;
    int x, y;
  } cases[] = {
      {"one pixel", {2, 2}, 3, 3},
      {"three wide", {7, 5}, 2, 1},
      {"odd sizes", {75, 23}, 4, 6},
      {"wider than the picture", {130, 19}, -20, 2},
      {"clipped left and top", {61, 33}, -9, -5},
      {"clipped right and bottom", {61, 33}, 30, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeded from the measure, so a case gets the same greys whatever cases stand before it.
    std::mt19937 random(static_cast<uint32_t>(c.measured.cx * 131 + c.measured.cy));
    // One column and row more than the measure covers the scratch of (2w + 1) x (2h + 1) for even
    // and odd sizes: 8 would need 9 columns and gets 9, while 7 needs 2 * 3 + 1 = 7 and gets 8.
    std::vector<uint8_t> greys(static_cast<size_t>(c.measured.cx + 1) * (c.measured.cy + 1));
    for (uint8_t& g : greys) {
      const uint32_t pick = random() % 4;  // white, black and greys between, as glyph edges
      g = pick == 0 ? 255 : pick == 1 ? 0 : static_cast<uint8_t>(random());
    }
    pattern_.Size = c.measured;
    // Refers to this round's greys and case, so it may be called only until the round ends; the
    // next round sets its own before drawing. The row stride is the vector's width, cx + 1, which
    // for odd measures is not the scratch's.
    pattern_.Grey = [&](int col, int row) {
      return greys[static_cast<size_t>(row) * (c.measured.cx + 1) + col];
    };
    const FontSpec font{"X", 10, 0, 0x00C08040};
    const Surface picture = RandomSurface(50, 40, 3);
    Surface drawn = picture;
    Surface expected = picture;
    // Each call draws on its own copy of the picture, so the order in which the two arguments are
    // evaluated does not matter.
    EXPECT_EQ(DrawSmoothText(drawn, c.x, c.y, font, "t"),
              ReferenceDrawSmoothText(expected, c.x, c.y, font, "t"));
    EXPECT_EQ(drawn, expected);
  }
}

// ---- BlendTextRaster ----

// Every weight against every destination byte and every colour byte, in all four bytes of a
// pixel: the packed arithmetic must not lose a bit anywhere in the range.
TEST(BlendTextRasterTest, AllWeightsBytesAndColoursMatchTheFormula) {
  TextRaster raster;
  raster.Width = 256;  // ink = column, so a = 256 - column: 256 (none) down to 1
  raster.Height = 256;
  raster.Ink.resize(256 * 256);
  for (int j = 0; j < 256; ++j) {
    for (int i = 0; i < 256; ++i) raster.Ink[j * 256 + i] = static_cast<uint8_t>(i);
  }
  // Column 0 has no ink, so each row's span is 1 to 256 and column 0 lies outside it. The expected
  // value there, (d * 256 + c * 0) >> 8 = d, requires the skipped pixel to be unchanged.
  FindInkRows(raster);
  // Row j holds the destination byte j in blue and other bytes in the other three.
  auto before = [](int i, int j) {
    // Over the 256 rows, blue, green and red each pass through every byte value, since j, j ^ 0xA5
    // and 255 - j are all one-to-one. The fourth byte varies with the column too, to show that the
    // blend leaves it alone.
    return static_cast<Pixel>(j | ((j ^ 0xA5) << 8) | ((255 - j) << 16) | ((i ^ j) << 24));
  };
  // The two weights add up to 256, so the sum is at most 255 * 256 and the result fits a byte
  // without clamping.
  auto formula = [](int d, int a, int c) { return (d * a + c * (256 - a)) >> 8; };
  for (int v = 0; v < 256; ++v) {
    // Three different colour bytes a round, so that swapped channels show; over the rounds each
    // channel gets all 256 values. Round 0 has blue 0, green 255 and red 60.
    const int cB = v, cG = 255 - v, cR = v ^ 0x3C;
    Surface dest(256, 256);
    for (int j = 0; j < 256; ++j) {
      for (int i = 0; i < 256; ++i) dest.ScanLine(j)[i] = before(i, j);
    }
    // A ColorValue has red in its low byte and blue in its third, the reverse of a Pixel, which is
    // why the shifts here differ from those of the expected pixel below.
    BlendTextRaster(dest, 0, 0, raster, static_cast<ColorValue>(cR | (cG << 8) | (cB << 16)));
    for (int j = 0; j < 256; ++j) {
      for (int i = 0; i < 256; ++i) {
        const Pixel d = before(i, j);
        const int a = 256 - i;
        const Pixel expected = (d & 0xFF000000u) | static_cast<Pixel>(formula(d & 0xFF, a, cB)) |
                               static_cast<Pixel>(formula((d >> 8) & 0xFF, a, cG)) << 8 |
                               static_cast<Pixel>(formula((d >> 16) & 0xFF, a, cR)) << 16;
        // Stops at the first mismatch: the loops compare 256 * 256 * 256 pixels, and a broken
        // formula would otherwise flood the output.
        ASSERT_EQ(dest.ScanLine(j)[i], expected)
            << "colour byte " << v << " a " << a << " row " << j;
      }
    }
  }
}

enum class InkKind { Random, Sparse, Full, None, EdgesOnly };

// Rasters as text makes them and the extremes: ink in every pixel, long runs without ink
// between islands of full and partial ink, a = 1 and a = 256 everywhere, ink only in the
// first and last column.
TextRaster MakeRaster(int width, int height, InkKind kind, uint32_t seed) {
  TextRaster raster;
  raster.Width = width;
  raster.Height = height;
  // All blank to begin with; None leaves it so, and EdgesOnly relies on it for the columns
  // between.
  raster.Ink.assign(static_cast<size_t>(width) * height, 0);
  std::mt19937 random(seed);
  for (int j = 0; j < height; ++j) {
    uint8_t* row = raster.Ink.data() + static_cast<size_t>(j) * width;
    switch (kind) {
      case InkKind::Random:
        for (int i = 0; i < width; ++i) row[i] = static_cast<uint8_t>(random());
        break;
      case InkKind::Sparse:
        // The header has no step: the inner loop advances i. A run is at least 1 long, so each
        // turn makes progress, and the last run is cut at the row's end.
        for (int i = 0; i < width;) {
          const int run = 1 + static_cast<int>(random() % 40);
          const uint32_t what = random() % 3;  // blank, full ink, partial ink
          for (int k = 0; k < run && i < width; ++k, ++i) {
            // Partial ink is 1 to 254, drawn anew for each pixel, so it cannot turn into blank or
            // full ink by chance.
            row[i] = what == 0 ? 0 : what == 1 ? 255 : static_cast<uint8_t>(1 + random() % 254);
          }
        }
        break;
      case InkKind::Full:
        std::fill(row, row + width, 255);
        break;
      case InkKind::None:
        break;
      case InkKind::EdgesOnly:
        // Needs a width of at least 1. The span then covers the whole row though its middle is
        // blank, so the blank pixels have to be handled inside the span. At width 1 both writes
        // hit the same pixel and 255 stays.
        row[0] = 200;
        row[width - 1] = 255;
        break;
    }
  }
  // Must come after the last write to the ink, or the spans would describe other pixels than those
  // the blend reads.
  FindInkRows(raster);
  return raster;
}

// The position is 64 bits wide because one case lies at 2^33, where cutting it to 32 bits would
// give 0 and bring the raster onto the picture.
struct RasterBlendCase {
  const char* name;
  int width, height;
  int64_t x, y;
};

// The fast blend against the pixel-by-pixel one on a 40 x 30 picture, with and without the
// rows' ink spans, for every kind of ink and colours from black to white.
TEST(BlendTextRasterTest, RandomRastersMatchThePerPixelReference) {
  // The cases sit on both sides of each limit: 9 columns at x = -8 end at column 0 and leave one
  // visible, at x = -9 they end at -1 and leave none. The 61 x 45 raster at (-9, -6) spans columns
  // -9 to 51 and rows -6 to 38, past all four edges.
  const RasterBlendCase cases[] = {
      {"one pixel", 1, 1, 5, 5},
      {"three wide", 3, 4, 2, 2},
      {"packed steps and a tail of three", 15, 5, 1, 1},
      {"packed steps and a tail of one", 17, 5, 20, 3},
      {"odd width inside", 33, 9, 3, 10},
      {"clipped left", 37, 11, -7, 4},
      {"clipped top", 21, 13, 6, -5},
      {"clipped right", 35, 12, 19, 6},
      {"clipped bottom", 19, 17, 4, 22},
      {"clipped on all four edges", 61, 45, -9, -6},
      {"starts at the last column", 9, 3, 39, 2},
      {"ends at the first column", 9, 3, -8, 2},
      {"wholly left", 9, 3, -9, 2},
      {"wholly right", 9, 3, 40, 2},
      {"wholly above", 9, 3, 3, -3},
      {"wholly below", 9, 3, 3, 30},
      {"far off", 9, 3, int64_t{1} << 33, -(int64_t{1} << 33)},
  };
  const struct {
    const char* name;
    InkKind kind;
  } kinds[] = {{"random ink", InkKind::Random},
               {"sparse ink", InkKind::Sparse},
               {"full ink, a = 1", InkKind::Full},
               {"no ink, a = 256", InkKind::None},
               {"ink at both ends", InkKind::EdgesOnly}};
  // The last one is a system colour, which the blend has to resolve before it takes the colour
  // bytes apart.
  const ColorValue colors[] = {0x00000000, 0x00FFFFFF, 0x002080C0, 0xFF00000D /* clHighlight */};
  // Goes up twice a combination, once for the raster and once for the picture, so no two share
  // their data. A case added in the middle changes the data of all those after it.
  uint32_t seed = 11;
  for (const RasterBlendCase& c : cases) {
    for (const auto& kind : kinds) {
      for (const ColorValue color : colors) {
        SCOPED_TRACE(std::string(c.name) + ", " + kind.name + ", colour " + std::to_string(color));
        const TextRaster raster = MakeRaster(c.width, c.height, kind.kind, seed++);
        TextRaster wholeRows = raster;
        // Without spans the blend has to go over the full width of each row and arrive at the same
        // picture; spans may save work but not change a pixel.
        wholeRows.InkRows.clear();
        const Surface picture = RandomSurface(40, 30, seed++);
        Surface expected = picture;
        ReferenceBlendTextRaster(expected, c.x, c.y, raster, color);
        Surface drawn = picture;
        BlendTextRaster(drawn, c.x, c.y, raster, color);
        EXPECT_EQ(drawn, expected);
        Surface drawnWholeRows = picture;
        BlendTextRaster(drawnWholeRows, c.x, c.y, wholeRows, color);
        EXPECT_EQ(drawnWholeRows, expected);
      }
    }
  }
}

// Spans are half open: {1, 5} covers columns 1 to 4, and a row without ink has {0, 0}.
TEST(FindInkRowsTest, SpansRunFromTheFirstToPastTheLastInkedColumn) {
  const struct {
    const char* name;
    std::vector<uint8_t> row;
    InkSpan span;
  } cases[] = {
      {"no ink", {0, 0, 0, 0, 0}, {0, 0}},
      {"all ink", {1, 2, 3, 4, 5}, {0, 5}},
      {"first column only", {255, 0, 0, 0, 0}, {0, 1}},
      {"last column only", {0, 0, 0, 0, 1}, {4, 5}},
      {"gaps inside count", {0, 7, 0, 0, 9}, {1, 5}},
      {"one pixel in the middle", {0, 0, 1, 0, 0}, {2, 3}},
  };
  TextRaster raster;
  raster.Width = 5;
  raster.Height = static_cast<int>(std::size(cases));
  // Each case becomes one row of a single raster, so a span that carried over from the row before
  // would show. Every row must have exactly Width bytes, or those after it would shift.
  for (const auto& c : cases) raster.Ink.insert(raster.Ink.end(), c.row.begin(), c.row.end());
  FindInkRows(raster);
  // Ends the test on a wrong count, since the loop below indexes InkRows by case.
  ASSERT_EQ(raster.InkRows.size(), std::size(cases));
  for (size_t j = 0; j < std::size(cases); ++j) {
    SCOPED_TRACE(cases[j].name);
    EXPECT_EQ(raster.InkRows[j], cases[j].span);
  }
}

TEST_F(DrawSmoothTextTest, MadeRastersCarryTheirInkRows) {
  pattern_.Size = {20, 8};  // w = 10, h = 4
  // Ink in row 1 at columns 3 and 6 (scratch columns 6, 12), none in the other rows.
  pattern_.Grey = [](int c, int r) { return (r == 3 && (c == 6 || c == 12)) ? 0 : 255; };
  const TextRaster raster = MakeTextRaster(FontSpec{"X", 10, 0, 0}, "t");
  const std::vector<InkSpan> expected = {{0, 0}, {3, 7}, {0, 0}, {0, 0}};
  EXPECT_EQ(raster.InkRows, expected);
}

TEST(ColorToRGBTest, ResolvesSystemColoursAndPassesPlainOnes) {
  // A value is looked up by its low byte when the high byte is 0xFF and the two middle bytes are
  // 0; an index past 0x1E gives black. Anything else just loses its high byte, so 0xFF00FF05 is
  // plain 0x0000FF05 and not clWindow.
  const struct {
    const char* name;
    ColorValue color, rgb;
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
  PatternRasterizer pattern;
  ScopedRasterizer installed(pattern);
  pattern.Size = {2, 2};
  pattern.Grey = [](int, int) { return 0; };
  Surface dest = SolidSurface(1, 1, 0);
  DrawSmoothText(dest, 0, 0, FontSpec{"X", 10, 0, 0xFF00000F}, "x");  // clBtnFace F0F0F0
  // Over a black pixel with a = 1, each byte is (0xF0 * 255) >> 8 = 239. Had the colour not been
  // resolved, its low byte 0x0F would have given a dark red of 14 instead of a grey.
  EXPECT_EQ(dest.ScanLine(0)[0], Grey((0xF0 * 255) >> 8));
}

}  // namespace
