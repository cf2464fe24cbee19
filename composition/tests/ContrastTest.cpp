#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "composition/Contrast.h"
#include "entries/tests/FakeRasterizer.h"
#include "render/TextLayer.h"

namespace {

constexpr Pixel kBlackPixel = 0x000000;
constexpr Pixel kWhite = 0xFFFFFF;

Surface Filled(int width, int height, Pixel pixel) {
  Surface s(width, height);
  s.Fill(pixel);
  return s;
}

void FillBox(Surface& s, const PixelBox& box, Pixel pixel) {
  for (int y = box.Top; y < box.Bottom(); ++y) {
    for (int x = box.Left; x < box.Right(); ++x) s.ScanLine(y)[x] = pixel;
  }
}

// A solid glyph filling the box.
GlyphInk Block(const PixelBox& box) {
  GlyphInk ink;
  ink.Box = box;
  ink.Weights.assign(static_cast<size_t>(box.Width) * box.Height, 255);
  return ink;
}

// Published figures of the WCAG contrast: black on white 21:1; #777777 on white 4.48:1
// (just too little), #767676 on white 4.54:1 (just enough).
TEST(ContrastRatio, GivesTheKnownFigures) {
  EXPECT_DOUBLE_EQ(RelativeLuminance(0x000000u), 0.0);
  EXPECT_DOUBLE_EQ(RelativeLuminance(0xFFFFFFu), 1.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(1.0, 0.0), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(0.0, 1.0), 21.0);
  EXPECT_NEAR(ContrastRatio(1.0, RelativeLuminance(0x777777u)), 4.48, 0.005);
  EXPECT_NEAR(ContrastRatio(1.0, RelativeLuminance(0x767676u)), 4.54, 0.005);
  EXPECT_DOUBLE_EQ(ContrastRatio(0.3, 0.3), 1.0);
  // Pure red (0x000000FF, red in the low byte) is 0.2126.
  EXPECT_NEAR(RelativeLuminance(0x0000FFu), 0.2126, 1e-12);
  // A system colour is resolved first: clBtnText is black on the classic desktop.
  EXPECT_DOUBLE_EQ(RelativeLuminance(0xFF000012u), 0.0);
}

// A 3 x 3 glyph at (4, 4) of an 11 x 11 picture: the edge is every pixel up to two pixels
// out, 16 at distance one and 24 at distance two.
const PixelBox kGlyph{4, 4, 3, 3};
const PixelBox kRing1{3, 3, 5, 5};
const PixelBox kRing2{2, 2, 7, 7};

TEST(EdgeContrast, WhiteOnBlackIs21) {
  Surface picture = Filled(11, 11, kBlackPixel);
  FillBox(picture, kGlyph, kWhite);
  EXPECT_DOUBLE_EQ(*EdgeContrast(picture, Block(kGlyph), 0xFFFFFF), 21.0);
}

TEST(EdgeContrast, AMidGreyOutlineIsWhatTheTextStandsOn) {
  // White text on white, which alone would be 1:1, with a two-pixel #777777 outline.
  Surface picture = Filled(11, 11, kWhite);
  FillBox(picture, kRing2, 0x777777);
  FillBox(picture, kGlyph, kWhite);
  EXPECT_NEAR(*EdgeContrast(picture, Block(kGlyph), 0xFFFFFF), 4.48, 0.005);
}

TEST(EdgeContrast, AGlowCountsAtItsWeakestTenPercent) {
  // Black text on a dark picture (#202020: 1.29:1), with a glow fading from white next to the
  // glyph to #808080 one pixel further: the worst tenth of the 40 edge pixels is the grey.
  Surface picture = Filled(11, 11, 0x202020);
  FillBox(picture, kRing2, 0x808080);
  FillBox(picture, kRing1, kWhite);
  FillBox(picture, kGlyph, kBlackPixel);
  const double grey = ContrastRatio(0.0, RelativeLuminance(0x808080u));
  EXPECT_NEAR(grey, 5.32, 0.005);
  EXPECT_DOUBLE_EQ(*EdgeContrast(picture, Block(kGlyph), 0x000000), grey);

  Surface bare = Filled(11, 11, 0x202020);
  FillBox(bare, kGlyph, kBlackPixel);
  EXPECT_NEAR(*EdgeContrast(bare, Block(kGlyph), 0x000000), 1.29, 0.005);
}

struct WorstCase {
  const char* Name;
  int BadPixels;  // of the 40 edge pixels, these are white under white text
  double Expected;
};

// Rank ceil(40 / 10) = 4: three bad pixels are outvoted, the fourth decides.
const WorstCase kWorst[] = {
    {"none", 0, 21.0}, {"three", 3, 21.0}, {"four", 4, 1.0}, {"all", 40, 1.0}};

class WorstTenthTest : public ::testing::TestWithParam<WorstCase> {};

TEST_P(WorstTenthTest, TakesTheEdgeAtRankOneTenth) {
  Surface picture = Filled(11, 11, kBlackPixel);
  FillBox(picture, kGlyph, kWhite);
  int left = GetParam().BadPixels;
  for (int y = kRing2.Top; y < kRing2.Bottom() && left > 0; ++y) {
    for (int x = kRing2.Left; x < kRing2.Right() && left > 0; ++x) {
      if (x >= kGlyph.Left && x < kGlyph.Right() && y >= kGlyph.Top && y < kGlyph.Bottom()) {
        continue;
      }
      picture.ScanLine(y)[x] = kWhite;
      --left;
    }
  }
  EXPECT_DOUBLE_EQ(*EdgeContrast(picture, Block(kGlyph), 0xFFFFFF), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Edges, WorstTenthTest, ::testing::ValuesIn(kWorst),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(EdgeContrast, TheGlyphsOwnSmoothedEdgeIsNoSample) {
  // A half-inked column right of the glyph is grey on the picture; it belongs to the text.
  GlyphInk ink;
  ink.Box = {4, 4, 4, 3};
  ink.Weights = {255, 255, 255, 100, 255, 255, 255, 100, 255, 255, 255, 100};
  Surface picture = Filled(12, 11, kBlackPixel);
  FillBox(picture, {4, 4, 3, 3}, kWhite);
  FillBox(picture, {7, 4, 1, 3}, 0x646464);
  EXPECT_DOUBLE_EQ(*EdgeContrast(picture, ink, 0xFFFFFF), 21.0);
}

TEST(EdgeContrast, NoneWithoutAnEdgeOnThePicture) {
  const Surface picture = Filled(11, 11, kBlackPixel);
  EXPECT_FALSE(EdgeContrast(picture, Block({40, 40, 3, 3}), 0xFFFFFF).has_value());
  EXPECT_FALSE(EdgeContrast(picture, GlyphInk{}, 0xFFFFFF).has_value());
  // Only the part of the edge on the picture counts.
  Surface corner = Filled(11, 11, kBlackPixel);
  EXPECT_DOUBLE_EQ(*EdgeContrast(corner, Block({-2, -2, 3, 3}), 0xFFFFFF), 21.0);
}

struct SizeCase {
  int Points;
  double Required;
};

// 24 pixels is 18 points; 17 points are 22.67 -> 23 pixels.
const SizeCase kSizes[] = {{10, 4.5}, {17, 4.5}, {18, 3.0}, {30, 3.0}, {0, 4.5}};

class RequiredContrastTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(RequiredContrastTest, LargeTextNeedsLess) {
  EXPECT_EQ(RequiredContrast(GetParam().Points), GetParam().Required);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RequiredContrastTest, ::testing::ValuesIn(kSizes));

// A layer drawn as the entry list draws it: the block rasteriser makes "AB" at 3 points a
// solid 6 x 3 glyph, so the outline copies make an exact one-pixel ring.
class EntryContrastTest : public ::testing::Test {
 protected:
  BlockRasterizerScope blocks_;

  TextLayer Layer(const Surface& base) {
    TextLayer layer(base);
    layer.Font.Size = 3;
    layer.Font.Color = 0xFFFFFF;
    layer.SetText("AB");
    return layer;
  }
};

TEST_F(EntryContrastTest, WhiteTextOnBlack) {
  Surface picture = Filled(30, 20, kBlackPixel);
  TextLayer layer = Layer(picture);
  layer.DrawTo(picture, 10, 8);
  EXPECT_DOUBLE_EQ(*EntryContrast(layer, picture), 21.0);
}

TEST_F(EntryContrastTest, AOnePixelGreyOutlineCounts) {
  // 22 edge pixels at distance one are the outline, 30 further out stay black: rank
  // ceil(52 / 10) = 6 is the outline. Fully inked, the blend gives (0x77 * 255) >> 8 = 0x76.
  Surface picture = Filled(30, 20, kBlackPixel);
  TextLayer layer = Layer(picture);
  const int offsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  for (int k = 0; k < 8; ++k) layer.Frames[k] = {0x777777, offsets[k][0], offsets[k][1], true};
  layer.DrawTo(picture, 10, 8);
  EXPECT_NEAR(*EntryContrast(layer, picture), 4.54, 0.005);
}

TEST_F(EntryContrastTest, ANegativeBlackShadowGlowsAroundBlackTextOnADarkPicture) {
  Surface dark = Filled(60, 40, 0x202020);
  TextLayer layer = Layer(dark);
  layer.Font.Color = 0x000000;
  layer.Font.Size = 10;  // a 20 x 10 glyph
  layer.SetText("AB");
  Surface bare = dark;
  layer.DrawTo(bare, 15, 12);
  const double bareContrast = *EntryContrast(layer, bare);
  EXPECT_NEAR(bareContrast, 1.29, 0.005);

  // The glow of the built-in preset: blur 4, offset -4, so it lies centred on the glyphs.
  layer.ShadowVisible = true;
  layer.ShadowColor = 0x000000;
  layer.BlendStyle = Negative;
  layer.BlurLevel = 4;
  layer.ShadowOffsetX = -4;
  layer.ShadowOffsetY = -4;
  layer.SetText("AB");
  Surface glowing = dark;
  layer.DrawTo(glowing, 15, 12);
  const double glowContrast = *EntryContrast(layer, glowing);
  // Its weakest tenth lies at the glyph's corners, where the blur has faded most; still it
  // lifts the text well clear of the picture it could not be read on.
  EXPECT_GT(glowContrast, 2.0);
}

struct StrokeContrastCase {
  const char* name;
  ColorValue text, inner, outer;  // outer 1 (no colour there): no second stroke
  Pixel picture;
  double contrast;
};

class StrokeContrastTest : public EntryContrastTest,
                           public ::testing::WithParamInterface<StrokeContrastCase> {};

// White text on a white picture cannot be read, unless a stroke holds it: the text is read
// against its inner stroke, and the outermost stroke against the picture.
TEST_P(StrokeContrastTest, TextAgainstItsInnerStrokeAndTheOuterStrokeAgainstThePicture) {
  const StrokeContrastCase& c = GetParam();
  Surface picture = Filled(80, 60, c.picture);
  TextLayer layer = Layer(picture);
  layer.Font.Size = 10;
  layer.Font.Color = c.text;
  layer.Strokes[0] = TextStroke{5, c.inner};
  if (c.outer != 1) layer.Strokes[1] = TextStroke{5, c.outer};
  layer.SetText("AB");
  layer.DrawTo(picture, 10, 10);
  // A full blend over another colour leaves 254 of 255: within 0.01 of the colours' own ratio.
  EXPECT_NEAR(*EntryContrast(layer, picture), c.contrast, 0.01);
}

const StrokeContrastCase kStrokeContrast[] = {
    {"black stroke holds white text on white", 0xFFFFFF, 0x000000, 1, kWhite, 21.0},
    {"a white outer stroke on white is the weak part", 0xFFFFFF, 0x000000, 0xFFFFFF, kWhite, 1.0},
    {"a white inner stroke hides white text", 0xFFFFFF, 0xFFFFFF, 0x800000, kBlackPixel, 1.0},
    {"white text, black inner, white outer, on black", 0xFFFFFF, 0x000000, 0xFFFFFF, kBlackPixel,
     21.0},
};

INSTANTIATE_TEST_SUITE_P(Strokes, StrokeContrastTest, ::testing::ValuesIn(kStrokeContrast),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// An outline of eight copies one pixel out, all in one colour.
void EightCopies(TextLayer& layer, ColorValue color) {
  const int offsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  for (int k = 0; k < 8; ++k) layer.Frames[k] = {color, offsets[k][0], offsets[k][1], true};
}

constexpr ColorValue kNavy = 0x800000;  // 0x00BBGGRR
constexpr ColorValue kWhiteColor = 0xFFFFFF;
constexpr Pixel kLight = 0xEEEEEE;  // #EEEEEE: white text on it alone is 1.16:1

struct OutlineCase {
  const char* Name;
  ColorValue Text;
  std::optional<ColorValue> Outline;  // eight copies one pixel out; none: a single copy
  bool SingleCopy;                    // one navy copy at (+1, +1) instead
  Pixel Picture;
  double Expected;
};

// The 6 x 3 block "AB" at 3 points (4 pixels: 4.5 needed). A fully inked copy blends to its
// colour here (navy stays #000080; white on #EEEEEE gives #FEFEFE).
//   white against navy #000080:   (1 + .05) / (.01559 + .05)   = 16.01
//   white against #EEEEEE:        (1 + .05) / (.8550 + .05)    = 1.16
//   navy #000080 on #EEEEEE:      (.8550 + .05) / (.01559 + .05) = 13.80 (the silhouette)
const OutlineCase kOutlines[] = {
    // The newcomer's caption: white text, navy outline, a light picture. The text reads
    // against its outline, whatever lies beyond it.
    {"navy_outline_on_a_light_picture", kWhiteColor, kNavy, false, kLight, 16.01},
    // An outline as light as the text and the picture: nothing stands out.
    {"white_outline_on_a_light_picture", kWhiteColor, kWhiteColor, false, kLight, 1.16},
    // The text drowns in its outline, but the silhouette reads against the dark picture.
    {"white_outline_on_black", kWhiteColor, kWhiteColor, false, kBlackPixel, 21.0},
    // A white halo round navy text: the text reads against its halo on any picture.
    {"navy_text_white_halo_on_white", kNavy, kWhiteColor, false, kWhite, 16.01},
    // One copy to the lower right leaves the text's upper and left edges on the picture.
    {"a_single_copy_leaves_edges_bare", kWhiteColor, std::nullopt, true, kLight, 1.16},
};

class OutlinedContrastTest : public ::testing::TestWithParam<OutlineCase> {
 protected:
  BlockRasterizerScope blocks_;
};

TEST_P(OutlinedContrastTest, TheTextAgainstItsOutlineAndTheOutlineAgainstThePicture) {
  const OutlineCase& c = GetParam();
  Surface picture = Filled(30, 20, c.Picture);
  TextLayer layer(picture);
  layer.Font.Size = 3;
  layer.Font.Color = c.Text;
  if (c.SingleCopy) {
    layer.Frames[RightBottom] = {kNavy, 1, 1, true};
  } else {
    EightCopies(layer, *c.Outline);
  }
  layer.SetText("AB");
  layer.DrawTo(picture, 10, 8);
  const std::optional<double> contrast = EntryContrast(layer, picture);
  ASSERT_TRUE(contrast.has_value());
  EXPECT_NEAR(*contrast, c.Expected, 0.005);
}

INSTANTIATE_TEST_SUITE_P(Captions, OutlinedContrastTest, ::testing::ValuesIn(kOutlines),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EntryContrastTest, ABlurredShadowDarkensWhatLiesAroundTheOutline) {
  // White text in a white outline on a light picture cannot be read; a black shadow centred
  // under it (blur 4, offset -4, as the glow preset lies) darkens the picture around the
  // outline, and the silhouette stands out from what it darkened.
  Surface light = Filled(60, 40, kLight);
  TextLayer layer = Layer(light);
  layer.Font.Size = 10;  // a 20 x 10 glyph
  EightCopies(layer, kWhiteColor);
  layer.SetText("AB");
  Surface bare = light;
  layer.DrawTo(bare, 15, 12);
  const double bareContrast = *EntryContrast(layer, bare);
  EXPECT_NEAR(bareContrast, 1.16, 0.005);

  layer.ShadowVisible = true;
  layer.ShadowColor = 0x000000;
  layer.BlendStyle = Multiply;
  layer.BlurLevel = 4;
  layer.ShadowOffsetX = -4;
  layer.ShadowOffsetY = -4;
  layer.SetText("AB");
  Surface shadowed = light;
  layer.DrawTo(shadowed, 15, 12);
  // Its weakest tenth lies at the corners, where the blur has faded most.
  EXPECT_GT(*EntryContrast(layer, shadowed), 1.5);
}

TEST(OutlinedContrast, NoneWithoutAnEdgeOnThePicture) {
  const Surface picture = Filled(11, 11, kBlackPixel);
  const std::vector<FrameCopy> outline{{0xFFFFFF, 1, 1, true}};
  EXPECT_FALSE(OutlinedContrast(picture, Block({40, 40, 3, 3}), 0xFFFFFF, outline, 4.5));
  EXPECT_FALSE(OutlinedContrast(picture, GlyphInk{}, 0xFFFFFF, outline, 4.5));
}

}  // namespace
