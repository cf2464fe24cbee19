#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "render/Filters.h"
#include "render/blur/BlurKernels.h"
#include "render/tests/ReferenceKernels.h"
#include "render/tests/TestRasterizers.h"

namespace {

// White with dark strokes and a grey edge: the kind of surface the shadow mask is.
Surface TextLikeMask(int width, int height, uint32_t seed) {
  Surface mask = SolidSurface(width, height, kWhitePixel);
  std::mt19937 random(seed);
  for (int stroke = 0; stroke < (width * height) / 40 + 1; ++stroke) {
    const int x = static_cast<int>(random() % width), y = static_cast<int>(random() % height);
    const bool across = random() % 2 == 0;
    const int length = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) {
      const int cx = across ? x + i : x, cy = across ? y : y + i;
      if (cx >= width || cy >= height) break;
      mask.ScanLine(cy)[cx] = Grey(i == 0 || i == length - 1 ? 128 : 0);
    }
  }
  return mask;
}

std::vector<uint8_t> Row(const Surface& surface, int row) {
  std::vector<uint8_t> blues;
  for (int c = 0; c < surface.Width(); ++c) blues.push_back(surface.ScanLine(row)[c] & 0xFF);
  return blues;
}

// ---- ClipBlendRect ----

struct ClipCase {
  const char* name;
  int sx, sy, w, h, dx, dy;  // in
  bool drawn;
  int esx = 0, esy = 0, ew = 0, eh = 0, edx = 0, edy = 0;  // out, when drawn
};

TEST(ClipBlendRectTest, ClipsEachEdgeWithoutMovingTheSampling) {
  // Destination 10 x 8.
  const ClipCase cases[] = {
      {"inside", 1, 2, 4, 3, 2, 1, true, 1, 2, 4, 3, 2, 1},
      {"left edge", 0, 0, 5, 3, -2, 1, true, 2, 0, 3, 3, 0, 1},
      {"top edge", 0, 0, 5, 3, 1, -1, true, 0, 1, 5, 2, 1, 0},
      {"right edge", 0, 0, 5, 3, 8, 1, true, 0, 0, 2, 3, 8, 1},
      {"bottom edge", 0, 0, 5, 3, 1, 6, true, 0, 0, 5, 2, 1, 6},
      {"all four edges", 3, 4, 20, 30, -5, -7, true, 8, 11, 10, 8, 0, 0},
      {"left of and wider than", 0, 0, 15, 2, -3, 0, true, 3, 0, 10, 2, 0, 0},
      {"wholly right", 0, 0, 5, 3, 10, 0, false},
      {"wholly below", 0, 0, 5, 3, 0, 8, false},
      {"ends at the left edge", 0, 0, 5, 3, -5, 0, false},
      {"ends at the top edge", 0, 0, 5, 3, 0, -3, false},
      {"zero width", 0, 0, 0, 3, 0, 0, false},
      {"negative height", 0, 0, 3, -1, 0, 0, false},
      {"far right, no wrap", 0, 0, INT_MAX, 3, INT_MAX - 1, 0, false},
      {"far left, huge size, no wrap", 0, 0, INT_MAX, 3, INT_MIN, 0, false},
      {"far left reaching in", 0, 0, INT_MAX, 3, -(INT_MAX - 4), 0, true, INT_MAX - 4, 0, 4, 3, 0,
       0},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    int sx = c.sx, sy = c.sy, w = c.w, h = c.h, dx = c.dx, dy = c.dy;
    ASSERT_EQ(ClipBlendRect(sx, sy, w, h, dx, dy, 10, 8), c.drawn);
    if (!c.drawn) continue;
    EXPECT_EQ(sx, c.esx);
    EXPECT_EQ(sy, c.esy);
    EXPECT_EQ(w, c.ew);
    EXPECT_EQ(h, c.eh);
    EXPECT_EQ(dx, c.edx);
    EXPECT_EQ(dy, c.edy);
  }
}

// ---- AddBlend and MultiplyBlend ----

struct BlendByteCase {
  const char* name;
  uint8_t source, dest, expected;
};

TEST(AddBlendTest, OpacityFullByteCases) {
  const BlendByteCase cases[] = {
      {"255 onto 100 saturates", 255, 100, 255},
      {"255 adds 254", 255, 0, 254},
      {"1 adds nothing", 1, 0, 0},
      {"0 adds nothing", 0, 77, 77},
      {"2 adds 1", 2, 0, 1},
      {"128 onto 127", 128, 127, 254},
  };
  for (const BlendByteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Surface source = SolidSurface(5, 1, Grey(c.source, c.source));
    Surface dest = SolidSurface(5, 1, Grey(c.dest, c.dest));
    AddBlend(source, dest, 0, 0, 0, 0, 5, 1, 255);
    for (int p = 0; p < 5; ++p) EXPECT_EQ(dest.ScanLine(0)[p], Grey(c.expected, c.expected));
  }
}

TEST(MultiplyBlendTest, ThresholdByteCases) {
  const BlendByteCase cases[] = {
      {"249 darkens", 249, 255, 248},    {"250 leaves alone", 250, 255, 255},
      {"255 leaves alone", 255, 10, 10}, {"128 over 200", 128, 200, 100},
      {"0 gives black", 0, 255, 0},      {"1 over 255", 1, 255, 0},
  };
  for (const BlendByteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Surface source = SolidSurface(5, 1, Grey(c.source, c.source));
    Surface dest = SolidSurface(5, 1, Grey(c.dest, c.dest));
    MultiplyBlend(source, dest, 0, 0, 0, 0, 5, 1, 255);
    for (int p = 0; p < 5; ++p) EXPECT_EQ(dest.ScanLine(0)[p], Grey(c.expected, c.expected));
  }
}

TEST(MultiplyBlendTest, ThresholdIsPerByte) {
  // Blue 249, green 250, red 100, fourth 255 over all 200.
  const Surface source = SolidSurface(6, 1, 0xFF64FAF9);
  Surface dest = SolidSurface(6, 1, 0xC8C8C8C8);
  MultiplyBlend(source, dest, 0, 0, 0, 0, 6, 1, 0);
  for (int p = 0; p < 6; ++p) EXPECT_EQ(dest.ScanLine(0)[p], 0xC84EC8C2u);  // 194, 200, 78, 200
}

struct FormulaCase {
  const char* name;
  void (*blend)(const Surface&, Surface&, int, int, int, int, int, int, int);
  int opacity;
  int (*formula)(int s, int d, int opacity);
};

const FormulaCase kFormulaCases[] = {
    {"add, opacity 255", AddBlend, 255,
     [](int s, int d, int o) { return std::min(255, d + ((s * o) >> 8)); }},
    {"add, opacity 128", AddBlend, 128,
     [](int s, int d, int o) { return std::min(255, d + ((s * o) >> 8)); }},
    {"add, opacity 1", AddBlend, 1,
     [](int s, int d, int o) { return std::min(255, d + ((s * o) >> 8)); }},
    {"add, opacity 0", AddBlend, 0, [](int, int d, int) { return d; }},
    {"add, opacity 300 counts as 255", AddBlend, 300,
     [](int s, int d, int) { return std::min(255, d + ((s * 255) >> 8)); }},
    {"multiply", MultiplyBlend, 255, [](int s, int d, int) { return s < 250 ? (s * d) >> 8 : d; }},
    {"multiply ignores opacity", MultiplyBlend, 0,
     [](int s, int d, int) { return s < 250 ? (s * d) >> 8 : d; }},
};

// Every pair of source and destination bytes, each in all four byte positions (the fourth
// byte is offset so that the four lanes of a pixel hold different pairs).
TEST(BlendFormulaTest, AllBytePairsMatchTheFormula) {
  for (const FormulaCase& c : kFormulaCases) {
    SCOPED_TRACE(c.name);
    Surface source(256, 256), dest(256, 256);
    auto lanes = [](int a, int b) {
      return static_cast<Pixel>(a | (b << 8) | (a << 16) | (((a + 77) & 0xFF) << 24));
    };
    for (int s = 0; s < 256; ++s) {
      for (int d = 0; d < 256; ++d) {
        source.ScanLine(s)[d] = lanes(s, 255 - s);
        dest.ScanLine(s)[d] = lanes(d, d ^ 0x5A);
      }
    }
    c.blend(source, dest, 0, 0, 0, 0, 256, 256, c.opacity);
    for (int s = 0; s < 256; ++s) {
      for (int d = 0; d < 256; ++d) {
        const Pixel expected =
            (lanes(c.formula(s, d, c.opacity), c.formula(255 - s, d ^ 0x5A, c.opacity)) &
             0x00FFFFFFu) |
            static_cast<Pixel>(c.formula((s + 77) & 0xFF, (d + 77) & 0xFF, c.opacity)) << 24;
        ASSERT_EQ(dest.ScanLine(s)[d], expected) << "s " << s << " d " << d;
      }
    }
  }
}

struct RectCase {
  const char* name;
  int destX, destY, sourceX, sourceY, width, height;
};

// Packed rows against the per-byte formulas on random data: odd widths (packed body and
// tail), offsets into the source, and rectangles clipped on every side.
TEST(BlendFormulaTest, RandomSurfacesMatchPerByteReference) {
  const RectCase rects[] = {
      {"whole", 0, 0, 0, 0, 23, 17},
      {"one pixel", 4, 5, 3, 2, 1, 1},
      {"odd width inside", 2, 3, 1, 1, 7, 5},
      {"left and top clipped", -3, -4, 0, 0, 13, 9},
      {"right and bottom clipped", 15, 12, 2, 3, 19, 14},
      {"wider than destination", -2, 1, 0, 0, 23, 3},
      {"off the surface", 30, 0, 0, 0, 5, 5},
  };
  const struct {
    const char* name;
    void (*blend)(const Surface&, Surface&, int, int, int, int, int, int, int);
    int (*formula)(int s, int d);
  } kernels[] = {{"add", AddBlend, AddFormula255}, {"multiply", MultiplyBlend, MultiplyFormula}};
  uint32_t seed = 1;
  for (const auto& kernel : kernels) {
    for (const RectCase& c : rects) {
      SCOPED_TRACE(std::string(kernel.name) + ", " + c.name);
      const Surface source = RandomSurface(23, 17, seed++);
      // Bytes near the multiply threshold and the add saturation turn up often.
      Surface source2 = source;
      for (int r = 0; r < 17; ++r) {
        for (int p = 0; p < 23; p += 3) source2.ScanLine(r)[p] |= 0xF8F8F8F8u;
      }
      Surface dest = RandomSurface(21, 15, seed++);
      Surface expected = dest;
      kernel.blend(source2, dest, c.destX, c.destY, c.sourceX, c.sourceY, c.width, c.height, 255);
      ReferenceBytewise(source2, expected, c.destX, c.destY, c.sourceX, c.sourceY,
                        std::min(c.width, 23 - c.sourceX), std::min(c.height, 17 - c.sourceY),
                        kernel.formula);
      EXPECT_EQ(dest, expected);
    }
  }
}

TEST(BlendFormulaTest, SourceRectangleReachingPastTheSourceIsNotReadOutside) {
  const Surface source = SolidSurface(4, 4, Grey(0));
  Surface dest = SolidSurface(10, 10, Grey(200));
  Surface expected = dest;
  MultiplyBlend(source, dest, 1, 1, 2, 2, 8, 8, 255);
  for (int r = 1; r < 3; ++r) {
    for (int c = 1; c < 3; ++c) expected.ScanLine(r)[c] = Grey(0);
  }
  EXPECT_EQ(dest, expected);
}

TEST(MultiplyBlendTest, SourceWithoutColumnsDrawsNothing) {
  const Surface source;
  Surface dest = RandomSurface(5, 5, 3);
  const Surface before = dest;
  MultiplyBlend(source, dest, 0, 0, 0, 0, 5, 5, 255);
  AddBlend(source, dest, 0, 0, 0, 0, 5, 5, 255);
  EXPECT_EQ(dest, before);
}

// ---- NegateRect ----

TEST(NegateRectTest, InvertsColourBytesAndKeepsTheFourth) {
  Surface surface = SolidSurface(3, 2, 0x80102030);
  NegateRect(surface, 0, 0, 3, 2);
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(surface.ScanLine(r)[c], 0x80EFDFCFu);
  }
}

TEST(NegateRectTest, TwiceRestoresAndRectanglesClip) {
  const RectCase rects[] = {
      {"whole", 0, 0, 0, 0, 9, 7},
      {"part", 2, 3, 0, 0, 4, 2},
      {"packed steps and a tail, starting inside", 1, 1, 0, 0, 7, 3},
      {"past right and bottom", 5, 4, 0, 0, 100, 100},
      {"negative position", -3, -2, 0, 0, 6, 5},
      {"huge", INT_MIN, INT_MIN, 0, 0, INT_MAX, INT_MAX},
  };
  for (const RectCase& c : rects) {
    SCOPED_TRACE(c.name);
    const Surface original = RandomSurface(9, 7, 21);
    Surface surface = original;
    NegateRect(surface, c.destX, c.destY, c.width, c.height);
    for (int r = 0; r < 7; ++r) {
      for (int col = 0; col < 9; ++col) {
        const bool inside = col >= c.destX && r >= c.destY && col < int64_t{c.destX} + c.width &&
                            r < int64_t{c.destY} + c.height;
        const Pixel o = original.ScanLine(r)[col];
        ASSERT_EQ(surface.ScanLine(r)[col], inside ? o ^ 0x00FFFFFFu : o);
      }
    }
    NegateRect(surface, c.destX, c.destY, c.width, c.height);
    EXPECT_EQ(surface, original);
  }
}

// ---- BoxBlur ----

const char* KernelName(blur::Kernel kernel) {
  switch (kernel) {
    case blur::Kernel::kWide:
      return "64-bit sums";
    case blur::Kernel::kNarrow:
      return "32-bit sums";
    case blur::Kernel::kPair:
      return "two rows";
    case blur::Kernel::kQuad:
      return "four rows";
  }
  return "?";
}

// BoxBlur and every kernel that runs here for the level give the bytes of the pixel-by-pixel
// definition on `before`.
::testing::AssertionResult EveryKernelMatchesTheDefinition(const Surface& before, int level) {
  Surface expected = before;
  ReferenceBoxBlur(expected, level);
  Surface chosen = before;
  BoxBlur(chosen, level);
  if (chosen != expected) return ::testing::AssertionFailure() << "BoxBlur differs";
  const int radius = blur::RadiusFor(before, level);
  if (radius == 0) return ::testing::AssertionSuccess();
  for (const blur::Kernel kernel : blur::kKernels) {
    if (!blur::Runs(kernel, radius)) continue;
    Surface surface = before;
    blur::BoxBlurWith(kernel, surface, level);
    if (surface != expected) {
      return ::testing::AssertionFailure() << "the " << KernelName(kernel) << " kernel differs";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(BoxBlurTest, WorkedExamples) {
  struct Case {
    const char* name;
    int width, height;
    std::vector<uint8_t> before;
    std::vector<std::vector<uint8_t>> rows;
  };
  const Case cases[] = {
      {"single row, in place", 3, 1, {0, 255, 255}, {{127, 212, 233}}},
      {"3 x 3, black centre",
       3,
       3,
       {255, 255, 255, 255, 0, 255, 255, 255, 255},
       {{191, 201, 177}, {192, 197, 223}, {224, 224, 224}}},
      {"1 x 1 unchanged", 1, 1, {42}, {{42}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface surface(c.width, c.height);
    for (int i = 0; i < c.width * c.height; ++i) {
      surface.ScanLine(i / c.width)[i % c.width] = Grey(c.before[i]);
    }
    BoxBlur(surface, 1);
    for (int r = 0; r < c.height; ++r) {
      EXPECT_EQ(Row(surface, r), c.rows[r]) << "row " << r;
      for (int col = 0; col < c.width; ++col) {  // all colour bytes alike
        const Pixel p = surface.ScanLine(r)[col];
        EXPECT_EQ(p, Grey(p & 0xFF));
      }
    }
  }
}

struct BlurShape {
  const char* name;
  int width, height;
};

const BlurShape kBlurShapes[] = {
    {"1 x 1", 1, 1},
    {"1 x 17", 1, 17},
    {"19 x 1", 19, 1},
    {"2 x 2", 2, 2},
    {"5 x 3 (under the window)", 5, 3},
    {"16 x 15", 16, 15},
    {"41 x 29", 41, 29},
    {"15 x 64", 15, 64},
};

// The running-sum blur must give the bytes of the pixel-by-pixel definition.
TEST(BoxBlurTest, FastMatchesReferenceOnRandomAndTextLikeSurfaces) {
  uint32_t seed = 100;
  for (const BlurShape& shape : kBlurShapes) {
    for (int level = 0; level <= 7; ++level) {
      for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(std::string(shape.name) + (kind ? ", text-like" : ", random") + ", level " +
                     std::to_string(level));
        Surface surface = kind ? TextLikeMask(shape.width, shape.height, seed++)
                               : RandomSurface(shape.width, shape.height, seed++);
        ASSERT_TRUE(EveryKernelMatchesTheDefinition(surface, level));
      }
    }
  }
}

// Sizes around the window: no interior column or row at all, exactly one, two, and the
// interior starting after the edges; data where a sum one off or a rounding instead of a
// truncation shows (bytes 254 and 255 only, every byte 255, random bytes).
TEST(BoxBlurTest, EdgesAndTruncationMatchTheDefinition) {
  const struct {
    const char* name;
    std::function<Pixel(std::mt19937&)> pixel;
  } kinds[] = {
      {"random", [](std::mt19937& random) { return static_cast<Pixel>(random()); }},
      {"254 and 255",
       [](std::mt19937& random) {
         Pixel p = 0;
         for (int k = 0; k < 4; ++k) p |= static_cast<Pixel>(254 + random() % 2) << (8 * k);
         return p;
       }},
      {"all 255", [](std::mt19937&) { return Pixel{0xFFFFFFFF}; }},
  };
  std::mt19937 random(7);
  for (const int level : {1, 2, 3, 7}) {
    const int window = 2 * level + 1;
    for (const int width : {1, level, window - 1, window, window + 1, window + 2, 3 * window}) {
      for (const int height : {1, window - 1, window, window + 2}) {
        for (const auto& kind : kinds) {
          SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(width) + " x " +
                       std::to_string(height) + ", level " + std::to_string(level));
          Surface surface(width, height);
          for (int r = 0; r < height; ++r) {
            for (int c = 0; c < width; ++c) surface.ScanLine(r)[c] = kind.pixel(random);
          }
          ASSERT_TRUE(EveryKernelMatchesTheDefinition(surface, level));
        }
      }
    }
  }
}

// Two rows are blurred together, the second some columns behind the first: widths around
// where both rows first have full windows at once, and heights that leave a last row alone.
TEST(BoxBlurTest, RowPairsMatchTheDefinition) {
  uint32_t seed = 500;
  for (int level = 1; level <= 7; ++level) {
    for (const int width : {3 * level + 3, 3 * level + 4, 3 * level + 5, 4 * level + 7}) {
      for (const int height : {2, 3, 2 * level + 2, 2 * level + 3}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", level " +
                     std::to_string(level));
        Surface surface = RandomSurface(width, height, seed++);
        ASSERT_TRUE(EveryKernelMatchesTheDefinition(surface, level));
      }
    }
  }
}

// Four rows are blurred together, each some columns behind the one above: heights that leave
// one, two or three rows of a last group, and widths where every row first and last has a
// full window at once (4 level + 15 and around it), or never does.
TEST(BoxBlurTest, RowGroupsMatchTheDefinition) {
  uint32_t seed = 900;
  for (int level = 1; level <= 7; ++level) {
    const int full = 4 * level + 15;
    for (const int width : {1, 2, 5, full - 1, full, full + 1, 2 * full + 3}) {
      for (const int height : {1, 2, 3, 4, 5, 7, 8, 9, 2 * level + 6}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", level " +
                     std::to_string(level));
        ASSERT_TRUE(EveryKernelMatchesTheDefinition(RandomSurface(width, height, seed++), level));
      }
    }
  }
}

// One byte of 254 in a field of 255: the first window that holds it sums to 255 n - 1, the
// largest sum with the largest remainder, where an inexact reciprocal would round up to 255.
// From there on, windows of every size near the edges and corners meet sums just below a
// multiple of their size.
TEST(BoxBlurTest, SumsJustBelowAMultipleTruncate) {
  for (int level = 1; level <= 7; ++level) {
    const int size = 2 * level + 17;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0},
                                                               {level, level},
                                                               {size - 1, 0},
                                                               {0, size - 1},
                                                               {size / 2, size / 2},
                                                               {size - 1, size - 1},
                                                               {level - 1, size - level}}) {
      SCOPED_TRACE("level " + std::to_string(level) + ", 254 at " + std::to_string(x) + ", " +
                   std::to_string(y));
      Surface surface = SolidSurface(size, size, 0xFFFFFFFF);
      surface.ScanLine(y)[x] = 0xFEFEFEFE;
      ASSERT_TRUE(EveryKernelMatchesTheDefinition(surface, level));
    }
  }
}

// The widest windows whose sums and divisors still fit 32 bits, and the first beyond: the
// divisor (2 level + 1)^2 at its largest, over bytes that make every truncation count.
TEST(BoxBlurTest, WidestWindowsMatchTheDefinition) {
  for (const int level : {30, 31, 32}) {
    for (const bool saturated : {true, false}) {
      SCOPED_TRACE(std::to_string(level) + (saturated ? ", all 255" : ", random"));
      Surface surface = saturated ? SolidSurface(70, 67, 0xFFFFFFFF) : RandomSurface(70, 67, 9);
      ASSERT_TRUE(EveryKernelMatchesTheDefinition(surface, level));
    }
  }
}

// Levels no control produces: none of them may wrap a sum or read outside the surface. Level
// 0 and below leave the surface alone; higher levels are the true wider window.
TEST(BoxBlurTest, LevelsOutsideTheControlsRange) {
  const struct {
    const char* name;
    int level;
    bool unchanged;
  } cases[] = {
      {"zero", 0, true},
      {"negative", -3, true},
      {"most negative", INT_MIN, true},
      {"eight", 8, false},
      {"wider than the surface", 50, false},
      {"largest", INT_MAX, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Surface original = SolidSurface(23, 11, 0xFFFFFFFF);
    Surface surface = original;
    for (int i = 0; i < 23; ++i) surface.ScanLine(5)[i] = 0;  // a black line through white
    Surface expected = surface;
    BoxBlur(surface, c.level);
    if (!c.unchanged) ReferenceBoxBlur(expected, std::min(c.level, 23));
    EXPECT_EQ(surface, expected);
  }
}

TEST(BoxBlurTest, WholeSurfaceWindowOfSaturatedBytesDoesNotWrap) {
  // 64 x 64 of 255 in every byte at a level covering everything: a 16-bit sum would wrap.
  Surface surface = SolidSurface(64, 64, 0xFFFFFFFF);
  BoxBlur(surface, 1000);
  EXPECT_EQ(surface, SolidSurface(64, 64, 0xFFFFFFFF));
}

// ---- The 16-bit kernels' divisors ----

// Every window the 16-bit kernels can meet, rows by columns (each 1 .. 2 kMaxRadius16 + 1,
// clipped at the edges), divides each of its sums 0 .. 255 n exactly as the kernels do:
// ((s >> pre) * multiplier) >> 16, then >> shift.
class Divisors16Test : public ::testing::TestWithParam<int> {};

TEST_P(Divisors16Test, DivideEverySumOfTheWindowExactly) {
  const uint32_t rows = static_cast<uint32_t>(GetParam());
  const std::vector<blur::Divisor16>& divisors = blur::Divisors16();
  for (uint32_t columns = 1; columns <= 2 * blur::kMaxRadius16 + 1; ++columns) {
    const uint32_t n = rows * columns;
    if (n < 2) continue;  // a one-pixel window is the pixel itself
    ASSERT_LT(n, divisors.size());
    const blur::Divisor16 d = divisors[n];
    ASSERT_NE(d.multiplier, 0) << rows << " x " << columns;
    for (uint32_t sum = 0; sum <= 255 * n; ++sum) {
      const uint32_t quotient = (((sum >> d.pre) * d.multiplier) >> 16) >> d.shift;
      if (quotient != sum / n) {
        FAIL() << rows << " x " << columns << ": " << sum << " / " << n << " gives " << quotient;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(WindowRows, Divisors16Test,
                         ::testing::Range(1, 2 * blur::kMaxRadius16 + 2),
                         [](const auto& info) { return std::to_string(info.param) + "_rows"; });

TEST(Divisors16Test, NumbersNoWindowHasAreLeftZero) {
  const std::vector<blur::Divisor16>& divisors = blur::Divisors16();
  constexpr uint32_t kSide = 2 * blur::kMaxRadius16 + 1;
  ASSERT_EQ(divisors.size(), size_t{kSide * kSide + 1});
  for (uint32_t n = 0; n < divisors.size(); ++n) {
    bool window = false;
    for (uint32_t rows = 1; rows <= kSide; ++rows)
      window = window || (n % rows == 0 && n / rows <= kSide);
    if (window && n >= 2) continue;
    EXPECT_EQ(divisors[n].multiplier, 0) << n;
  }
}

}  // namespace
