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

struct TypedRatios {
  const char* Name;
  std::string Typed;  // as the user typed it (code page 932)
  std::vector<std::string> Kept;
  std::vector<std::string> Rejected;
};

// What a Japanese keyboard types in its full-width mode reads as the ASCII form, and one bad
// item on a line never costs the good ones beside it.
const TypedRatios kTyped[] = {
    {"full_width_ratio", "３：２", {"3:2"}, {}},
    {"full_width_list", "１６：９，２：１、９：１６", {"16:9", "2:1", "9:16"}, {}},
    {"full_width_space_and_stop", "２．３５：１　４：５", {"2.35:1", "4:5"}, {}},
    {"mixed_widths", "3：2 ４:5", {"3:2", "4:5"}, {}},
    {"a_bad_item_among_good_ones", "3:2 wide ３：２ 0:1", {"3:2", "3:2"}, {"wide", "0:1"}},
    {"full_width_letter_stays", "Ａ：２ 1:1", {"1:1"}, {"Ａ:2"}},
    {"kanji_is_no_digit", "三：二", {}, {"三:二"}},
};

class TypedRatiosTest : public ::testing::TestWithParam<TypedRatios> {};

TEST_P(TypedRatiosTest, NormalisesFullWidthAndRefusesOnlyTheBadItems) {
  const TypedRatios& c = GetParam();
  std::vector<std::string> rejected;
  std::vector<std::string> kept;
  for (const CropRatio& r : ParseCropRatios(c.Typed, &rejected)) kept.push_back(r.Name);
  EXPECT_EQ(kept, c.Kept);
  EXPECT_EQ(rejected, c.Rejected);
}

INSTANTIATE_TEST_SUITE_P(Lines, TypedRatiosTest, ::testing::ValuesIn(kTyped),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ParseCropRatios, FullWidthFiguresAreTheSameRatio) {
  const std::vector<CropRatio> ratios = ParseCropRatios("１．９１：１");
  ASSERT_EQ(ratios.size(), 1u);
  EXPECT_EQ(ratios[0], (CropRatio{"1.91:1", 1.91, 1}));
  // Only whole characters turn: "モ" is 0x83 0x82, so "モO" holds the bytes of "０" (0x82
  // 0x4F) across two characters, and stays as it is.
  EXPECT_EQ(NormaliseRatioText("モO"), "モO");
  EXPECT_EQ(NormaliseRatioText("モ５"), "モ5");
  EXPECT_EQ(NormaliseRatioText("\x82"), "\x82");  // a lone lead byte at the end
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
