/*
 * Checks Downscale against two independently written references. Seeded random pictures are halved
 * and compared with an integer 2 x 2 box filter, which must match exactly. Other size ratios are
 * compared channel by channel with a floating-point area mean, which allows only for rounding.
 * Small hand-worked pictures then pin down thin lines, the fourth byte and refused sizes, and a
 * table of cases covers ScaledSide.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "render/Downscale.h"

namespace {

Pixel Rgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }
uint32_t Channel(Pixel p, int shift) { return (p >> shift) & 0xFF; }

Surface Noise(int width, int height, uint32_t seed) {
  Surface picture(width, height);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture.ScanLine(y)[x] = random() & 0x00FFFFFFu;
  }
  return picture;
}

// The plain 2 x 2 box filter: each new pixel the rounded mean of its four old ones.
Surface HalfByBoxFilter(const Surface& picture) {
  // Integer division would drop an odd last row or column, so this reference holds only for even
  // sides.
  Surface half(picture.Width() / 2, picture.Height() / 2);
  for (int y = 0; y < half.Height(); ++y) {
    for (int x = 0; x < half.Width(); ++x) {
      const Pixel a = picture.ScanLine(2 * y)[2 * x], b = picture.ScanLine(2 * y)[2 * x + 1];
      const Pixel c = picture.ScanLine(2 * y + 1)[2 * x],
                  d = picture.ScanLine(2 * y + 1)[2 * x + 1];
      Pixel out = 0;
      for (int shift : {0, 8, 16}) {
        // The added 2 makes the division by 4 round halves up: a sum of 510 becomes 512 / 4 = 128.
        // The quotient never exceeds 255, so it cannot spill into the next channel.
        const uint32_t sum =
            Channel(a, shift) + Channel(b, shift) + Channel(c, shift) + Channel(d, shift) + 2;
        out |= (sum / 4) << shift;
      }
      half.ScanLine(y)[x] = out;
    }
  }
  return half;
}

// The mean over each new pixel's exact footprint, in floating point.
double AreaMean(const Surface& picture, int width, int height, int x, int y, int shift) {
  const double sx = double(picture.Width()) / width, sy = double(picture.Height()) / height;
  const double left = x * sx, right = (x + 1) * sx, top = y * sy, bottom = (y + 1) * sy;
  double sum = 0;
  // The height and width bounds also stop a far edge that floating point rounds slightly upwards
  // from causing a read past the last row or column.
  for (int j = int(top); j < picture.Height() && j < bottom; ++j) {
    const double h = std::min(bottom, j + 1.0) - std::max(top, double(j));
    for (int i = int(left); i < picture.Width() && i < right; ++i) {
      // The weight is the overlap of old column i with the footprint. Going from 7 columns to 4,
      // new column 1 spans 1.75 to 3.5, so old columns 1, 2 and 3 weigh 0.25, 1 and 0.5.
      const double w = std::min(right, i + 1.0) - std::max(left, double(i));
      sum += w * h * Channel(picture.ScanLine(j)[i], shift);
    }
  }
  return sum / (sx * sy);
}

TEST(DownscaleTest, HalfSizeIsThePlainBoxFilterByteForByte) {
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{2, 2}, Case{8, 6}, Case{64, 2}, Case{1920, 1080}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const Surface picture = Noise(c.width, c.height, 7u + uint32_t(c.width));
    EXPECT_EQ(Downscale(picture, c.width / 2, c.height / 2), HalfByBoxFilter(picture));
  }
}

TEST(DownscaleTest, OtherSizesAreTheMeanOfEachFootprint) {
  struct Case {
    int width, height, toWidth, toHeight;
  };
  // Odd sides at half size (the last new pixel covers half an old one), thirds, a single
  // row and column, and no change at all.
  for (const Case c : {Case{7, 5, 4, 3}, Case{9, 9, 3, 3}, Case{10, 1, 3, 1}, Case{1, 10, 1, 4},
                       Case{13, 11, 10, 7}, Case{5, 4, 5, 4}}) {
    SCOPED_TRACE(testing::Message()
                 << c.width << " x " << c.height << " -> " << c.toWidth << " x " << c.toHeight);
    const Surface picture = Noise(c.width, c.height, 99u);
    const Surface smaller = Downscale(picture, c.toWidth, c.toHeight);
    // Fatal checks, because the loops below index the result by the requested size.
    ASSERT_EQ(smaller.Width(), c.toWidth);
    ASSERT_EQ(smaller.Height(), c.toHeight);
    for (int y = 0; y < c.toHeight; ++y) {
      for (int x = 0; x < c.toWidth; ++x) {
        for (int shift : {0, 8, 16}) {
          const double mean = AreaMean(picture, c.toWidth, c.toHeight, x, y, shift);
          // Rounding to the nearest integer moves a value by at most 0.5; the tiny extra absorbs
          // floating-point error at exact ties.
          EXPECT_NEAR(double(Channel(smaller.ScanLine(y)[x], shift)), mean, 0.5 + 1e-9)
              << "at " << x << ", " << y;
        }
      }
    }
  }
}

TEST(DownscaleTest, AThinLineBlendsInsteadOfVanishing) {
  // A one-pixel black line on white in every odd column: picking pixels would keep either
  // all of it or none; averaging gives the grey of half ink.
  Surface picture(8, 4);
  picture.Fill(Rgb(255, 255, 255));
  for (int y = 0; y < 4; ++y) picture.ScanLine(y)[3] = 0;
  const Surface half = Downscale(picture, 4, 2);
  EXPECT_EQ(half.ScanLine(0)[1], Rgb(128, 128, 128));
  EXPECT_EQ(half.ScanLine(1)[1], Rgb(128, 128, 128));
  EXPECT_EQ(half.ScanLine(0)[0], Rgb(255, 255, 255));
}

TEST(DownscaleTest, TheFourthByteIsDroppedAndBadSizesGiveACopy) {
  Surface picture(4, 4);
  picture.Fill(0x7F102030u);
  EXPECT_EQ(Downscale(picture, 2, 2).ScanLine(1)[1], 0x00102030u);
  // One side larger than the picture's is enough for a copy, which still carries the 0x7F byte.
  EXPECT_EQ(Downscale(picture, 5, 2), picture);
  EXPECT_EQ(Downscale(picture, 0, 2), picture);
  EXPECT_TRUE(Downscale(Surface(), 1, 1).Empty());
}

TEST(DownscaleTest, ScaledSideRoundsHalfUpAndKeepsOnePixel) {
  struct Case {
    int side;
    double scale;
    int expected;
  };
  // These scales are exact in binary, so 851 x 0.5 is a true tie at 425.5 and goes to 426.
  for (const Case c : {Case{850, 0.5, 425}, Case{851, 0.5, 426}, Case{1, 0.5, 1}, Case{3, 0.5, 2},
                       Case{1920, 0.25, 480}, Case{7, 1.0, 7}}) {
    EXPECT_EQ(ScaledSide(c.side, c.scale), c.expected) << c.side << " x " << c.scale;
  }
}

}  // namespace
