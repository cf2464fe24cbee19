/*
 * Pins down the pixel storage that drawing code relies on: byte order, row order, the white start,
 * and what a change of size keeps or refuses. Surfaces filled from a fixed seed serve as content,
 * so a misplaced row or column shows up as a differing pixel. Refused sizes must throw EAppError
 * from both SetSize32 and the constructor.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "render/Surface.h"
#include "render/tests/TestRasterizers.h"
#include "support/AppError.h"

namespace {

TEST(SurfaceTest, NewSurfaceIsWhiteWithFourthByteZero) {
  const Surface surface(3, 2);
  ASSERT_EQ(surface.Width(), 3);
  ASSERT_EQ(surface.Height(), 2);
  EXPECT_EQ(surface.BytesPerLine(), 12);
  // A line is 3 * 4 = 12 bytes with no padding, so one flat index runs through both rows.
  for (int i = 0; i < 3 * 2 * 4; ++i) EXPECT_EQ(surface.Bits()[i], i % 4 == 3 ? 0 : 255) << i;
}

TEST(SurfaceTest, PixelBytesAreBlueGreenRedFourth) {
  Surface surface(2, 2);
  // The lowest byte of the value comes first in memory, so 0x11 lands in byte 0 and 0x44 in byte
  // 3.
  surface.ScanLine(1)[0] = 0x44332211;  // row 1 is the second row from the top
  const uint8_t* row1 = surface.Bits() + surface.BytesPerLine();
  EXPECT_EQ(row1[0], 0x11);  // blue
  EXPECT_EQ(row1[1], 0x22);  // green
  EXPECT_EQ(row1[2], 0x33);  // red
  EXPECT_EQ(row1[3], 0x44);  // fourth
}

struct ResizeCase {
  const char* name;
  int width, height;
};

// Every resize keeps the old pixels at the top-left, crops the rest and adds white.
TEST(SurfaceTest, ResizeKeepsTopLeftAndAddsWhite) {
  const ResizeCase cases[] = {
      {"wider and taller", 7, 6}, {"narrower", 2, 4},       {"shorter", 5, 1},
      {"narrower, taller", 3, 9}, {"wider, shorter", 8, 2}, {"same", 5, 4},
      {"to nothing", 0, 0},       {"zero rows", 5, 0},
  };
  const Surface original = RandomSurface(5, 4, 7);
  for (const ResizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Surface surface = original;
    surface.SetSize32(c.width, c.height);
    ASSERT_EQ(surface.Width(), c.width);
    ASSERT_EQ(surface.Height(), c.height);
    for (int r = 0; r < c.height; ++r) {
      for (int col = 0; col < c.width; ++col) {
        const Pixel expected = r < original.Height() && col < original.Width()
                                   ? original.ScanLine(r)[col]
                                   : kWhitePixel;
        ASSERT_EQ(surface.ScanLine(r)[col], expected) << "row " << r << " column " << col;
      }
    }
  }
}

TEST(SurfaceTest, AssignCopiesEveryPixel) {
  const Surface source = RandomSurface(4, 3, 11);
  // Starts larger than the 4 x 3 source, so Assign has to replace a size as well as pixels.
  Surface copy(9, 9);
  copy.Assign(source);
  EXPECT_EQ(copy, source);
}

struct BadSizeCase {
  const char* name;
  int width, height;
  const char* message;
};

// Sizes come from picture files and stored entries: nonsense and huge sizes are refused with
// a message, and the surface stays as it was.
TEST(SurfaceTest, RefusesNegativeAndHugeSizes) {
  // INT_MAX * INT_MAX cut to 32 bits is 1, which would pass as a tiny picture. INT_MAX x 0 has no
  // pixels at all, so a check of the pixel count alone would accept it.
  const BadSizeCase cases[] = {
      {"negative width", -1, 10, "画像の大きさが不正です (-1 x 10)"},
      {"negative height", 10, -5, "画像の大きさが不正です (10 x -5)"},
      {"one pixel over the limit", (1 << 14) + 1, 1 << 14, "画像が大きすぎます (16385 x 16384)"},
      {"product beyond 32 bits", INT_MAX, INT_MAX, "画像が大きすぎます (2147483647 x 2147483647)"},
      {"no pixels but a huge row", INT_MAX, 0, "画像が大きすぎます (2147483647 x 0)"},
  };
  for (const BadSizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Surface surface = RandomSurface(3, 2, 5);
    const Surface before = surface;
    try {
      surface.SetSize32(c.width, c.height);
      // Reached only when nothing was thrown; the failure is not fatal, so the checks below still
      // run.
      ADD_FAILURE() << "no error";
    } catch (const EAppError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
    EXPECT_EQ(surface, before);
    EXPECT_THROW(Surface(c.width, c.height), EAppError);
  }
}

}  // namespace
