#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

#include "render/TextRasterizer.h"
#include "render/tests/TestRasterizers.h"

namespace {

// A thread's own rasteriser is what TextRasterizer() gives on that thread only; the other
// threads keep the process-wide one, and removing it brings the process-wide one back.
TEST(TextRasterizerTest, ThreadRasteriserStaysOnItsThread) {
  PatternRasterizer processWide;
  PatternRasterizer ownOfThread;
  ScopedRasterizer installed(processWide);

  ITextRasterizer* seenInside = nullptr;
  ITextRasterizer* seenAfterRemoval = nullptr;
  std::thread worker([&] {
    EXPECT_EQ(InstallThreadTextRasterizer(&ownOfThread), nullptr);
    seenInside = &TextRasterizer();
    EXPECT_EQ(InstallThreadTextRasterizer(nullptr), &ownOfThread);
    seenAfterRemoval = &TextRasterizer();
  });
  worker.join();

  EXPECT_EQ(seenInside, &ownOfThread);
  EXPECT_EQ(seenAfterRemoval, &processWide);
  EXPECT_EQ(&TextRasterizer(), &processWide);
}

// Tracking in 1/64 pixels: thousandths of the em, to the nearest, a half away from zero on
// both sides (a tighter caption is the mirror of a wider one).
struct TrackingRoundCase {
  const char* Name;
  int Tracking;
  int64_t EmSize;  // 1/64 pixels
  int64_t Expected;
};

class TrackingRoundTest : public ::testing::TestWithParam<TrackingRoundCase> {};

TEST_P(TrackingRoundTest, RoundsToTheNearestHalfAwayFromZero) {
  const TrackingRoundCase& c = GetParam();
  EXPECT_EQ(TrackingSixtyFourths(c.Tracking, c.EmSize), c.Expected);
}

const TrackingRoundCase kTrackingRoundCases[] = {
    {"Exact", 200, 2560, 512},
    {"ExactTighter", -200, 2560, -512},
    {"None", 0, 5120, 0},
    {"WholeEm", 1000, 5120, 5120},
    {"JustBelowAHalf", 1, 499, 0},
    {"JustBelowAHalfTighter", -1, 499, 0},
    {"AHalf", 1, 500, 1},
    {"AHalfTighter", -1, 500, -1},
    {"JustAboveAHalf", 1, 501, 1},
    {"JustAboveAHalfTighter", -1, 501, -1},
    {"OneAndAHalf", 3, 500, 2},
    {"OneAndAHalfTighter", -3, 500, -2},
    {"TwoAndAHalf", 5, 500, 3},
    {"TwoAndAHalfTighter", -5, 500, -3},
    {"JustBelowOneAndAHalfTighter", -1, 1499, -1},
};

INSTANTIATE_TEST_SUITE_P(Amounts, TrackingRoundTest, ::testing::ValuesIn(kTrackingRoundCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
