#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "composition/Snapping.h"
#include "render/TextLayer.h"
#include "render/tests/TestRasterizers.h"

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

// A font whose letters sit low in a tall line box, as a font with a tall ascent draws them:
// a line is twice the size high and its letters fill the lower half only. Vertically, the
// letters fill the right half of the column.
class TallAscentRasterizer final : public ITextRasterizer {
 public:
  TextExtent Measure(const FontSpec& font, const std::string& text) override {
    if (text.empty()) return {};
    return {font.Size * static_cast<int>(text.size()), 2 * font.Size};
  }
  void DrawBlack(Surface& surface, const FontSpec& font, const std::string& text) override {
    for (int y = font.Size; y < std::min(surface.Height(), 2 * font.Size); ++y) {
      for (int x = 0; x < std::min(surface.Width(), font.Size * static_cast<int>(text.size()));
           ++x) {
        if (text[static_cast<size_t>(x / font.Size)] != ' ') surface.ScanLine(y)[x] = 0;
      }
    }
  }
  ShapedRun ShapeRun(const FontSpec& font, const std::string& text, bool vertical) override {
    const int32_t em = font.Size * 64;
    ShapedRun run{{}, em, em, em};
    for (const char byte : text) {
      run.Glyphs.push_back(vertical ? ShapedGlyph{static_cast<uint8_t>(byte), -em / 2, em, 0, em}
                                    : ShapedGlyph{static_cast<uint8_t>(byte), 0, 0, em, 0});
    }
    return run;
  }
  void DrawGlyphsBlack(Surface& surface, const FontSpec&,
                       const std::vector<PlacedGlyph>& glyphs) override {
    if (glyphs.empty()) return;
    for (int y = 0; y < surface.Height(); ++y) {
      for (int x = surface.Width() / 2; x < surface.Width(); ++x) surface.ScanLine(y)[x] = 0;
    }
  }
  FontSpec DefaultFont() override { return FontSpec{"Tall", 10, 0, 0}; }
};

// The box of the pixels that drawing the layer's text (no shadow, every colour black) on a
// white picture changes: what the eye sees of it.
PixelBox DrawnInk(const TextLayer& style, int width, int height) {
  TextLayer layer = style;
  layer.ShadowVisible = false;
  layer.Font.Color = 0;
  for (TextStroke& stroke : layer.Strokes) stroke.Color = 0;
  for (FrameCopy& frame : layer.Frames) frame.Color = 0;
  Surface picture(width, height);
  picture.Fill(0xFFFFFF);
  layer.DrawTo(picture, layer.PosX, layer.PosY);
  PixelBox ink;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if ((picture.ScanLine(y)[x] & 0xFFFFFF) != 0xFFFFFF) ink = ink.United({x, y, 1, 1});
    }
  }
  return ink;
}

struct InkCase {
  const char* Name = "";
  std::string Text{};
  bool Vertical = false;
  LineAlign Align = LineAlign::Left;
  int InnerStroke = 0;
  int OuterStroke = 0;
  std::vector<std::pair<FrameIndex, std::pair<int, int>>> Copies{};  // enabled, with offsets
  bool Shadow = false;
};

const InkCase kInkCases[] = {
    {.Name = "OneLine", .Text = "AB"},
    {.Name = "TwoLinesCentred", .Text = "A\r\nABC", .Align = LineAlign::Center},
    {.Name = "TwoStrokes", .Text = "AB", .InnerStroke = 3, .OuterStroke = 2},
    {.Name = "OutlineCopies", .Text = "AB", .Copies = {{LeftUp, {-3, -2}}, {Right, {4, 0}}}},
    {.Name = "ShadowLeftOut", .Text = "AB", .Shadow = true},
    {.Name = "Vertical", .Text = "AB\r\nA", .Vertical = true},
};

class InkBoxTest : public ::testing::TestWithParam<InkCase> {
 protected:
  TallAscentRasterizer rasterizer_;
  ScopedRasterizer scope_{rasterizer_};
};

// The ink box is where the drawing puts ink, away from the line box; centring it puts the
// drawn ink on the picture's centre lines.
TEST_P(InkBoxTest, FollowsTheDrawnInkAndCentresIt) {
  const InkCase& c = GetParam();
  constexpr int kPictureWidth = 400;
  constexpr int kPictureHeight = 301;
  TextLayer layer(SolidSurface(kPictureWidth, kPictureHeight, 0xFFFFFF));
  layer.Font.Size = 15;
  layer.Vertical = c.Vertical;
  layer.Align = c.Align;
  layer.Strokes[0].Width = c.InnerStroke;
  layer.Strokes[1].Width = c.OuterStroke;
  for (const auto& [index, offset] : c.Copies) {
    layer.Frames[index].Enabled = true;
    layer.Frames[index].OffsetX = offset.first;
    layer.Frames[index].OffsetY = offset.second;
  }
  layer.ShadowVisible = c.Shadow;
  layer.ShadowOffsetX = 30;
  layer.ShadowOffsetY = 30;
  layer.BlurLevel = 3;
  layer.PosX = 40;
  layer.PosY = 50;
  layer.SetText(c.Text);

  const PixelBox ink = InkBox(layer);
  EXPECT_EQ(ink, DrawnInk(layer, kPictureWidth, kPictureHeight));
  EXPECT_NE(ink, TextBox(layer)) << "the case must hold room beside its ink";

  layer.PosX = CentredPosition(kPictureWidth, ink.Left, ink.Width, layer.PosX);
  layer.PosY = CentredPosition(kPictureHeight, ink.Top, ink.Height, layer.PosY);
  const PixelBox centred = DrawnInk(layer, kPictureWidth, kPictureHeight);
  EXPECT_LE(std::abs(2 * centred.Left + centred.Width - kPictureWidth), 1) << centred.Left;
  EXPECT_LE(std::abs(2 * centred.Top + centred.Height - kPictureHeight), 1) << centred.Top;
  EXPECT_EQ(InkBox(layer), centred);
}

INSTANTIATE_TEST_SUITE_P(Styles, InkBoxTest, ::testing::ValuesIn(kInkCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(InkBox, ABlankEntryKeepsItsTextBox) {
  TallAscentRasterizer rasterizer;
  ScopedRasterizer scope(rasterizer);
  TextLayer layer(SolidSurface(200, 100, 0xFFFFFF));
  layer.PosX = 7;
  layer.PosY = 9;
  layer.SetText("  ");
  EXPECT_EQ(InkBox(layer), TextBox(layer));
}

}  // namespace
