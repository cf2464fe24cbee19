#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "composition/CropSafety.h"

void PrintTo(const PixelBox& b, std::ostream* os) {
  *os << "(" << b.Left << ", " << b.Top << ", " << b.Width << " x " << b.Height << ")";
}

namespace {

struct CropCase {
  const char* Name;
  int Width, Height;
  CropRatio Ratio;
  PixelBox Expected;
};

// Worked by hand: a wider picture keeps its height, a taller one its width; sides round to the
// nearest pixel and the odd pixel left over goes right or down.
const CropCase kCrops[] = {
    {"banner_16x9", 850, 150, {"16:9", 16, 9}, {291, 0, 267, 150}},  // 266.67 -> 267
    {"banner_4x3", 850, 150, {"4:3", 4, 3}, {325, 0, 200, 150}},
    {"banner_1x1", 850, 150, {"1:1", 1, 1}, {350, 0, 150, 150}},
    {"wide_191", 900, 200, {"1.91:1", 1.91, 1}, {259, 0, 382, 200}},
    {"hd_16x9_is_whole", 1920, 1080, {"16:9", 16, 9}, {0, 0, 1920, 1080}},
    {"hd_1x1", 1920, 1080, {"1:1", 1, 1}, {420, 0, 1080, 1080}},
    {"hd_191_cuts_height", 1920, 1080, {"1.91:1", 1.91, 1}, {0, 37, 1920, 1005}},  // 1005.2
    {"portrait_16x9", 600, 1000, {"16:9", 16, 9}, {0, 331, 600, 338}},             // 337.5 -> 338
    {"portrait_4x3", 600, 1000, {"4:3", 4, 3}, {0, 275, 600, 450}},
    {"square_1x1_is_whole", 500, 500, {"1:1", 1, 1}, {0, 0, 500, 500}},
    {"square_user_9x16", 500, 500, {"9:16", 9, 16}, {109, 0, 281, 500}},  // 281.25
    {"one_pixel_high", 100, 1, {"1:1", 1, 1}, {49, 0, 1, 1}},
    {"thin_never_zero", 1, 100, {"16:9", 16, 9}, {0, 49, 1, 1}},  // 0.56 -> at least 1
    {"empty_picture", 0, 150, {"16:9", 16, 9}, {0, 0, 0, 0}},
};

class CentreCropTest : public ::testing::TestWithParam<CropCase> {};

TEST_P(CentreCropTest, CutsTheCentreToTheRatio) {
  const CropCase& c = GetParam();
  EXPECT_EQ(CentreCrop(c.Width, c.Height, c.Ratio), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Pictures, CentreCropTest, ::testing::ValuesIn(kCrops),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(CommonCropRatios, AreTheFourOfPhonesAndCards) {
  std::vector<std::string> names;
  for (const CropRatio& r : CommonCropRatios()) names.push_back(r.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"16:9", "4:3", "1:1", "1.91:1"}));
}

TEST(ParseCropRatios, ReadsTheUsersRatiosAndNamesTheBadOnes) {
  std::vector<std::string> rejected;
  const std::vector<CropRatio> ratios =
      ParseCropRatios(" 2:1, 9:16\t2.35:1  0:1 3: x:2 5 -1:2 4:3x", &rejected);
  ASSERT_EQ(ratios.size(), 3u);
  EXPECT_EQ(ratios[0], (CropRatio{"2:1", 2, 1}));
  EXPECT_EQ(ratios[1], (CropRatio{"9:16", 9, 16}));
  EXPECT_EQ(ratios[2], (CropRatio{"2.35:1", 2.35, 1}));
  EXPECT_EQ(rejected, (std::vector<std::string>{"0:1", "3:", "x:2", "5", "-1:2", "4:3x"}));
  EXPECT_TRUE(ParseCropRatios("").empty());
}

struct ShadeCase {
  const char* Name;
  PixelBox Ink;
  bool Expected;
};

// On an 850 x 150 banner, the 1:1 crop keeps x 350 .. 499.
const ShadeCase kShades[] = {
    {"inside", {360, 10, 100, 40}, false},
    {"exactly_the_crop", {350, 0, 150, 150}, false},
    {"one_pixel_left", {349, 10, 100, 40}, true},
    {"one_pixel_right", {401, 10, 100, 40}, true},
    {"wholly_in_the_shade", {10, 10, 100, 40}, true},
    {"off_the_picture_only", {-200, 10, 100, 40}, false},
    {"off_the_top_but_inside_across", {360, -30, 100, 40}, false},
    {"empty_ink", {10, 10, 0, 0}, false},
};

class ReachesIntoShadeTest : public ::testing::TestWithParam<ShadeCase> {};

TEST_P(ReachesIntoShadeTest, MarksInkThatTheCropCuts) {
  const ShadeCase& c = GetParam();
  const PixelBox crop = CentreCrop(850, 150, {"1:1", 1, 1});
  EXPECT_EQ(ReachesIntoShade(c.Ink, 850, 150, crop), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Boxes, ReachesIntoShadeTest, ::testing::ValuesIn(kShades),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
