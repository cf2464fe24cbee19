#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "composition/Snapping.h"
#include "render/TextLayer.h"

void PrintTo(const SnapGuide& g, std::ostream* os) {
  *os << (g.Vertical ? "x=" : "y=") << g.Position << " kind " << static_cast<int>(g.Kind);
}

namespace {

constexpr int kWidth = 850;
constexpr int kHeight = 150;
const PixelBox kOther{600, 100, 80, 30};  // x 600..680 (centre 640), y 100..130 (centre 115)

struct SnapCase {
  const char* Name;
  PixelBox Moving;
  std::vector<PixelBox> Others;
  double Tolerance;
  int Left, Top;
  std::vector<SnapGuide> Guides;
};

// A 100 x 40 box dragged over an 850 x 150 banner; y 20 touches no target on its own.
const SnapCase kSnaps[] = {
    {"picture_left_edge", {4, 20, 100, 40}, {}, 6, 0, 20, {{true, 0, SnapKind::PictureEdge}}},
    {"picture_right_edge",
     {745, 20, 100, 40},
     {},
     6,
     750,
     20,
     {{true, 850, SnapKind::PictureEdge}}},
    {"picture_vertical_centre",
     {372, 20, 100, 40},
     {},
     6,
     375,
     20,
     {{true, 425, SnapKind::PictureCentre}}},
    {"picture_top_edge", {200, -5, 100, 40}, {}, 6, 200, 0, {{false, 0, SnapKind::PictureEdge}}},
    {"picture_bottom_edge",
     {200, 113, 100, 40},
     {},
     6,
     200,
     110,
     {{false, 150, SnapKind::PictureEdge}}},
    {"picture_horizontal_centre",
     {200, 51, 100, 40},
     {},
     6,
     200,
     55,
     {{false, 75, SnapKind::PictureCentre}}},
    {"entry_left_edge_by_right",
     {503, 20, 100, 40},
     {kOther},
     6,
     500,
     20,
     {{true, 600, SnapKind::EntryEdge}}},
    {"entry_right_edge_by_left",
     {684, 20, 100, 40},
     {kOther},
     6,
     680,
     20,
     {{true, 680, SnapKind::EntryEdge}}},
    {"entry_centre",
     {588, 20, 100, 40},
     {kOther},
     6,
     590,
     20,
     {{true, 640, SnapKind::EntryCentre}}},
    {"entry_top_edge",
     {200, 98, 100, 40},
     {kOther},
     6,
     200,
     100,
     {{false, 100, SnapKind::EntryEdge}}},
    {"entry_horizontal_centre",
     {200, 93, 100, 40},
     {kOther},
     6,
     200,
     95,
     {{false, 115, SnapKind::EntryCentre}}},
    {"both_axes_at_once",
     {3, 108, 100, 40},
     {},
     6,
     0,
     110,
     {{true, 0, SnapKind::PictureEdge}, {false, 150, SnapKind::PictureEdge}}},
    {"exactly_the_tolerance", {6, 20, 100, 40}, {}, 6, 0, 20, {{true, 0, SnapKind::PictureEdge}}},
    {"beyond_the_tolerance", {7, 20, 100, 40}, {}, 6, 7, 20, {}},
    // Six screen pixels are three picture pixels at 200 % and twelve at 50 %.
    {"zoomed_in_tolerance", {4, 20, 100, 40}, {}, 3, 4, 20, {}},
    {"zoomed_out_tolerance", {11, 20, 100, 40}, {}, 12, 0, 20, {{true, 0, SnapKind::PictureEdge}}},
    // The nearest target wins: the entry's edge 2 away over the picture's centre 4 away.
    {"nearest_wins", {421, 20, 177, 40}, {kOther}, 6, 423, 20, {{true, 600, SnapKind::EntryEdge}}},
    // Two targets at the same distance: the first in order wins, the picture before an
    // entry (left edge 3 from the picture's edge, right edge 3 from the entry's)...
    {"tie_picture_before_entry",
     {3, 20, 100, 40},
     {{106, 100, 40, 30}},
     6,
     0,
     20,
     {{true, 0, SnapKind::PictureEdge}}},
    // ...and an entry before a later one.
    {"tie_first_entry_wins",
     {303, 20, 100, 40},
     {{300, 100, 20, 30}, {406, 100, 20, 30}},
     6,
     300,
     20,
     {{true, 300, SnapKind::EntryEdge}}},
    // Every line the box then lies on shows: left on the edge, right on the centre line.
    {"two_guides_on_one_axis",
     {3, 20, 425, 40},
     {},
     6,
     0,
     20,
     {{true, 0, SnapKind::PictureEdge}, {true, 425, SnapKind::PictureCentre}}},
};

class SnapBoxTest : public ::testing::TestWithParam<SnapCase> {};

TEST_P(SnapBoxTest, SnapsToTheNearestTargetWithinTolerance) {
  const SnapCase& c = GetParam();
  const SnapResult result = SnapBox(c.Moving, kWidth, kHeight, c.Others, c.Tolerance);
  EXPECT_EQ(result.Left, c.Left);
  EXPECT_EQ(result.Top, c.Top);
  EXPECT_EQ(result.Guides, c.Guides);
}

INSTANTIATE_TEST_SUITE_P(Targets, SnapBoxTest, ::testing::ValuesIn(kSnaps),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(CentredStart, AgreesWithTheCentreThatSnappingUses) {
  for (int length : {1, 100, 101, 850, 900}) {
    const int start = CentredStart(850, length);
    EXPECT_EQ(CentreOf(start, length), CentreOf(0, 850)) << length;
    const SnapResult snapped = SnapBox({start, 0, length, 10}, 850, 150, {}, 6);
    EXPECT_EQ(snapped.Left, start) << length;
  }
}

TEST(TextBox, LeavesTheShadowsMarginsOutInBothOrientations) {
  TextLayer layer;
  layer.PosX = 10;
  layer.PosY = 20;
  layer.BlurLevel = 2;
  layer.MaskWidth = 104;  // 100 wide, 2 x 2 margin
  layer.MaskHeight = 46;  // 40 high, 3 x 2 margin
  EXPECT_EQ(TextBox(layer), (PixelBox{10, 20, 100, 40}));
  layer.Vertical = true;  // columns: 3 x 2 across, 2 x 2 down
  EXPECT_EQ(TextBox(layer), (PixelBox{10, 20, 98, 42}));
  layer.BlurLevel = 12;  // drawn as level 7
  layer.Vertical = false;
  EXPECT_EQ(TextBox(layer), (PixelBox{10, 20, 90, 25}));
}

}  // namespace
