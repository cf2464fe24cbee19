/*
 * Checks how a text layer splits its text, renders a blurred shadow mask, draws itself onto a
 * picture and answers hit tests. The layer cases run over the block font, whose rasters can be
 * worked out by hand, and compare masks and drawings byte for byte with slow reference versions or
 * with a second layer rendered another way. Fields that shape the mask are set before SetText,
 * because that call renders it; DrawTo then reads the remaining fields and records the position
 * that HitTest uses. Limits shared by all layers are changed only through scoped objects that put
 * the old value back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "render/Filters.h"
#include "render/MaskMargin.h"
#include "render/SmoothText.h"
#include "render/TextLayer.h"
#include "render/tests/ReferenceKernels.h"
#include "render/tests/TestRasterizers.h"
#include "support/AppError.h"

namespace {

// ---- NextLine ----

TEST(NextLineTest, SplitsTextIntoLines) {
  // Only a CR ends a line. What follows it is dropped up to and including the next LF, so
  // "A\rxy\nB" loses "xy", and an LF with no CR before it stays in the line as an ordinary byte.
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"two lines", "A\r\nB", {"A", "B"}},
      {"final CR LF adds no line", "A\r\nB\r\n", {"A", "B"}},
      {"blank line between", "A\r\n\r\nB", {"A", "", "B"}},
      {"only CR LF", "\r\n", {""}},
      {"empty text has no lines", "", {}},
      {"LF-only line ends are one line", "A\nB\n", {"A\nB\n"}},
      {"lone CR drops up to the next LF", "A\rxy\nB", {"A", "B"}},
      {"lone CR without LF drops the rest", "A\rxyz", {"A"}},
      {"leading LF after CR LF stays", "A\r\n\nB", {"A", "\nB"}},
      {"double-byte characters stay whole", "表示\r\n能", {"表示", "能"}},
      {"CR after a lone lead byte ends the line", "A\x81\r\nB", {"A\x81", "B"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string rest = c.text;
    // Old content that must not leak into a result, above all for "\r\n", where the line has to
    // come back empty.
    std::string line = "junk";
    std::vector<std::string> lines;
    // NextLine takes the line it returns off the front of rest, so the loop ends once the text is
    // used up. That is why a final CR LF adds no empty line, and why empty text gives none.
    while (!rest.empty()) {
      NextLine(rest, line);
      lines.push_back(line);
    }
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(NextLineTest, SetsLineEvenForTheLastPiece) {
  std::string text = "only";
  std::string line = "old";
  NextLine(text, line);
  EXPECT_EQ(line, "only");
  EXPECT_EQ(text, "");
}

// ---- Layers over the block font ----
// At point size 10 the doubled font is 20: a byte is 20 wide, a line 30 high, so each line's
// extent is (10 n + 1, 16) for n bytes and (1, 16) for the empty line.

// Lines up to this many raster pixels are rasterised whole; the tests run the drawing both
// ways: whole lines, and every line by the part that lands on its surface.
constexpr int64_t kEveryLineByParts = 0;

// Changes the limit for one scope. Restoring it in the destructor matters because the value is
// static: a fatal assertion returns from the test early, and the changed limit would otherwise
// carry over into later tests.
class WholeLineLimit {
 public:
  // The initialiser list saves the old limit before the body overwrites it.
  explicit WholeLineLimit(int64_t pixels) : previous_(TextLayer::WholeLinePixels) {
    TextLayer::WholeLinePixels = pixels;
  }
  ~WholeLineLimit() { TextLayer::WholeLinePixels = previous_; }
  WholeLineLimit(const WholeLineLimit&) = delete;
  WholeLineLimit& operator=(const WholeLineLimit&) = delete;

 private:
  int64_t previous_;
};

// Installs the block font before each test body runs, so that layers created there measure and
// draw with it. Every test gets a fresh fixture, so a change to block_, such as Descenders, does
// not reach the next test.
class LayerTest : public ::testing::Test {
 protected:
  // Must be declared before installed_, which holds it installed by address. Members are destroyed
  // in reverse order, so the previous rasteriser is back in place before block_ goes away.
  BlockRasterizer block_;
  ScopedRasterizer installed_{block_};

  // Assigning Font does not render anything: the layer still has the mask of the empty text until
  // the test calls SetText.
  static TextLayer MakeLayer(const Surface& base) {
    TextLayer layer(base);
    layer.Font = FontSpec{"Block", 10, 0, 0x00FFFFFF};
    return layer;
  }
};

TEST_F(LayerTest, NewLayerDefaults) {
  const TextLayer layer;
  // The default comes from the installed rasteriser, here size 9 of "Block", and not from a
  // constant in the layer.
  EXPECT_EQ(layer.Font, block_.DefaultFont());
  EXPECT_EQ(layer.Text, "");
  EXPECT_EQ(layer.BaseWidth, 0);
  EXPECT_EQ(layer.MaskWidth, 0);
  EXPECT_EQ(layer.MaskHeight, 0);
  EXPECT_EQ(layer.BlurLevel, 0);
  EXPECT_EQ(layer.BlendStyle, Multiply);
  EXPECT_FALSE(layer.ShadowVisible);
  EXPECT_FALSE(layer.Vertical);
  for (const FrameCopy& frame : layer.Frames) EXPECT_EQ(frame, (FrameCopy{0, 0, 0, false}));

  const TextLayer based(Surface(850, 150));
  EXPECT_EQ(based.BaseWidth, 850);
  EXPECT_EQ(based.BaseHeight, 150);
  EXPECT_TRUE(based.Mask.Empty());  // rendered at once, for the empty text
}

struct MaskCase {
  const char* name;
  std::string text;
  int blur, spacing;
  int maskWidth, maskHeight;
};

TEST_F(LayerTest, MaskSizes) {
  // For n lines and a blur level L held to 0..7, the width is the widest line + 2 L and the height
  // is 16 n + (n - 1) * spacing + 3 L. "AB" at level 2 gives 21 + 4 = 25 by 16 + 6 = 22. Empty
  // text has n = 0, so the spacing is subtracted: level 3 with spacing 4 gives 9 - 4 = 5.
  const MaskCase cases[] = {
      {"one line, no blur", "AB", 0, 0, 21, 16},
      {"one line, blur 2: margins 2 and 2, 2 and 4", "AB", 2, 0, 25, 22},
      {"two lines with spacing", "A\r\nBCD", 0, 3, 31, 35},
      {"two lines with negative spacing", "A\r\nBCD", 0, -5, 31, 27},
      {"blank line advances like a line", "A\r\n\r\nB", 0, 0, 11, 48},
      {"LF-only text is one line", "A\nB", 0, 0, 31, 16},
      {"empty text, no blur", "", 0, 0, 0, 0},
      {"empty text, blur 3", "", 3, 0, 6, 9},
      {"empty text, blur 3, spacing 4", "", 3, 4, 6, 5},
      {"empty text, spacing makes it negative", "", 0, 5, 0, -5},
      {"empty text, spacing below -2^28: no pixels, no error", "", 0, -268435457, 0, 268435457},
      {"overlapping lines make it negative", "A\r\nB", 0, -100, 11, -68},
      {"blur 9 renders as 7", "AB", 9, 0, 35, 37},
      {"negative blur renders as 0", "AB", -4, 0, 21, 16},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextLayer layer = MakeLayer(Surface(200, 100));
    layer.BlurLevel = c.blur;
    layer.LineSpacing = c.spacing;
    layer.SetText(c.text);
    EXPECT_EQ(layer.MaskWidth, c.maskWidth);
    EXPECT_EQ(layer.MaskHeight, c.maskHeight);
    // MaskHeight keeps a negative result, such as 2 * 16 - 100 = -68, while the surface itself
    // stops at zero rows.
    EXPECT_EQ(layer.Mask.Width(), std::max(c.maskWidth, 0));
    EXPECT_EQ(layer.Mask.Height(), std::max(c.maskHeight, 0));
    EXPECT_EQ(layer.BlurLevel, c.blur);  // kept as given, so a stored entry round-trips
  }
}

struct MaskContentCase {
  const char* name;
  int baseWidth, baseHeight;
  std::string text;
  int blur, spacing;
};

// The shadow colour on white, blurred, and cut at the base picture's edges.
TEST_F(LayerTest, MaskContentMatchesTheDefinition) {
  // With spacing -20 each line advances by 16 - 20 = -4, so the three lines start at rows 0, -4
  // and -8 of a mask 3 * 16 - 40 = 8 rows high. The small bases make the cut fall inside the ink,
  // both across and down.
  const MaskContentCase cases[] = {
      {"base larger", 200, 100, "AB\r\nxyz", 0, 2},
      {"base larger, blurred", 200, 100, "AB\r\nxyz", 3, 2},
      {"base narrower than the text", 15, 100, "ABC", 2, 0},
      {"base shorter than the text", 200, 10, "AB\r\nC", 1, 0},
      {"no base at all", 0, 0, "AB", 2, 0},
      {"lines start above the mask", 200, 100, "AB\r\nCD\r\nEF", 0, -20},
      {"blur 12 renders as 7", 200, 100, "Q", 12, 0},
      {"text past the right and bottom of the base", 25, 18, "ABCDE\r\nFGH\r\nIJ", 3, 2},
      {"ink in every line's last raster row", 200, 100, "gjpq\r\nAy\r\npq", 0, 1},
      {"ink in the last row, blurred and cut", 40, 28, "jpgq\r\nyy", 2, -3},
  };
  // At the doubled size 20 an ordinary block covers raster rows 5 to 24, but a descender runs on
  // to row 29, the last of the 30. An odd count or a line cut one row short would then lose
  // visible ink.
  block_.Descenders = true;
  // The list is built once, before any guard exists, so its first entry is the program's own
  // limit. The second pass sends the same cases through the drawing by parts, which must give the
  // same mask.
  for (const int64_t limit : {TextLayer::WholeLinePixels, kEveryLineByParts})
    for (const MaskContentCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (limit == kEveryLineByParts ? ", by parts" : ""));
      const WholeLineLimit whole(limit);
      TextLayer layer = MakeLayer(Surface(c.baseWidth, c.baseHeight));
      layer.ShadowColor = 0x00336699;
      layer.BlurLevel = c.blur;
      layer.LineSpacing = c.spacing;
      layer.SetText(c.text);
      EXPECT_EQ(layer.Mask, ReferenceMask(layer));
    }
}

// Same scheme as WholeLineLimit, for the size up to which a mask is held whole: INT64_MAX keeps it
// whole, and 0 lets it be held short wherever that saves pixels.
class WholeMaskLimit {
 public:
  explicit WholeMaskLimit(int64_t pixels) : previous_(TextLayer::WholeMaskPixels) {
    TextLayer::WholeMaskPixels = pixels;
  }
  ~WholeMaskLimit() { TextLayer::WholeMaskPixels = previous_; }
  WholeMaskLimit(const WholeMaskLimit&) = delete;
  WholeMaskLimit& operator=(const WholeMaskLimit&) = delete;

 private:
  int64_t previous_;
};

// A mask much larger than its picture is held short, its settled far field stretched when
// drawn; wherever it lands, the bytes are those of the whole mask: its ink at the top-left,
// the stretched middle, and its right and bottom edges with the blur's own edge values.
TEST_F(LayerTest, ShortenedMaskDrawsTheBytesOfTheWholeMask) {
  const std::string line(40, 'M');
  const std::string text = line + "\r\n" + line + "\r\nAB\r\n" + line;
  for (const int level : {0, 1, 3, 7}) {
    for (const uint8_t blend : {Multiply, Negative}) {
      for (const ColorValue shadow : {ColorValue{0x00336699}, ColorValue{0}}) {
        const auto make = [&](int64_t wholeMask) {
          // The limit counts only while SetText renders. It is restored when the lambda returns,
          // so both layers are drawn under the same settings and differ only in how their masks
          // are held.
          const WholeMaskLimit limit(wholeMask);
          TextLayer layer = MakeLayer(Surface(60, 40));
          layer.ShadowVisible = true;
          layer.ShadowColor = shadow;
          layer.ShadowOffsetX = 2;
          layer.ShadowOffsetY = 3;
          layer.BlendStyle = blend;
          layer.BlurLevel = level;
          layer.LineSpacing = 60;
          layer.SetText(text);
          return layer;
        };
        TextLayer whole = make(INT64_MAX);
        TextLayer held = make(0);
        ASSERT_EQ(held.MaskWidth, whole.MaskWidth);
        ASSERT_EQ(held.MaskHeight, whole.MaskHeight);
        // MaskWidth and MaskHeight report the full size for both layers. Only the surface shows
        // that the second mask really was shortened; without this check the comparison could pass
        // by drawing two whole masks.
        ASSERT_LT(int64_t{held.Mask.Width()} * held.Mask.Height(),
                  int64_t{whole.Mask.Width()} * whole.Mask.Height());
        const int w = whole.MaskWidth;
        const int h = whole.MaskHeight;
        // These place the layer's w x h area so that the picture sees its start, its middle and
        // its end: at 40 - w the area ends at column 40. At -w - 1 it ends just left of the
        // picture, where only the shadow offset could still bring mask pixels in.
        for (const int x : {5, -150, 40 - w, -w - 1}) {
          for (const int y : {4, -100, 30 - h, -h - 2}) {
            SCOPED_TRACE("level " + std::to_string(level) + ", blend " + std::to_string(blend) +
                         ", shadow " + std::to_string(shadow) + ", at " + std::to_string(x) + ", " +
                         std::to_string(y));
            const Surface picture = RandomSurface(70, 50, 31);
            Surface expected = picture;
            Surface drawn = picture;
            whole.DrawTo(expected, x, y);
            held.DrawTo(drawn, x, y);
            ASSERT_EQ(drawn, expected);
          }
        }
      }
    }
  }
}

// Where the blur has not settled at the first margin past the ink, the held mask takes a
// wider margin, until it has: the bytes stay those of the whole mask. (Here the first margin
// is one pixel; the program's 64 has sufficed for every ink tried.)
TEST_F(LayerTest, ShortenedMaskWidensItsMarginUntilTheBlurHasSettled) {
  const std::string line(40, 'M');
  // Ink far from the picture's bottom edge, and ink cut by it.
  const std::pair<std::string, int> texts[] = {
      {line + "\r\nAB\r\n" + line, 60},
      {line + "\r\n" + line + "\r\n" + line + "\r\n" + line + "\r\n" + line, 0},
      // Narrow: held short down the way only.
      {"AB\r\nAB\r\nAB\r\nAB\r\nAB\r\nAB\r\nAB\r\nAB\r\nAB\r\nAB", 0}};
  struct FirstMarginOfOne {
    // The member initialiser reads the old margin before the constructor body sets it to 1. The
    // object lives until the end of the test, and its destructor restores the margin even when an
    // ASSERT returns early.
    int Previous = FirstStretchMargin;
    FirstMarginOfOne() { FirstStretchMargin = 1; }
    ~FirstMarginOfOne() { FirstStretchMargin = Previous; }
  } firstMargin;
  for (const auto& texted : texts)
    for (const int level : {1, 2, 4, 7}) {
      const std::string& text = texted.first;
      const int spacing = texted.second;
      const auto make = [&](int64_t wholeMask) {
        const WholeMaskLimit limit(wholeMask);
        TextLayer layer = MakeLayer(Surface(40, 30));
        layer.ShadowVisible = true;
        layer.ShadowColor = 0;
        layer.BlurLevel = level;
        layer.LineSpacing = spacing;
        layer.SetText(text);
        return layer;
      };
      TextLayer whole = make(INT64_MAX);
      TextLayer held = make(0);
      ASSERT_EQ(held.MaskWidth, whole.MaskWidth);
      ASSERT_EQ(held.MaskHeight, whole.MaskHeight);
      ASSERT_LT(int64_t{held.Mask.Width()} * held.Mask.Height(),
                int64_t{whole.Mask.Width()} * whole.Mask.Height());
      // With a margin of one, the ink (within the 40 x 30 picture) and 2 + 2 level + 1 more
      // would be held on each side that is held short.
      const auto heldWithMarginOne = [&](int full, int picture) {
        const int shortened = std::min(full, picture) + 2 + 2 * level + 1;
        return full > shortened ? shortened : full;
      };
      // More pixels than a margin of one would hold proves that the margin was widened. The byte
      // comparison below could not tell, since it would also pass if the first margin had happened
      // to suffice.
      EXPECT_GT(
          int64_t{held.Mask.Width()} * held.Mask.Height(),
          int64_t{heldWithMarginOne(whole.MaskWidth, 40)} * heldWithMarginOne(whole.MaskHeight, 30))
          << "level " << level;
      const int w = whole.MaskWidth;
      const int h = whole.MaskHeight;
      for (const int x : {3, -60, 40 - w}) {
        for (const int y : {2, -70, 30 - h}) {
          SCOPED_TRACE("level " + std::to_string(level) + ", at " + std::to_string(x) + ", " +
                       std::to_string(y));
          const Surface picture = RandomSurface(50, 40, 5);
          Surface expected = picture;
          Surface drawn = picture;
          whole.DrawTo(expected, x, y);
          held.DrawTo(drawn, x, y);
          ASSERT_EQ(drawn, expected);
        }
      }
    }
}

TEST_F(LayerTest, SetBaseRerendersForTheNewSize) {
  TextLayer layer = MakeLayer(Surface(200, 100));
  layer.SetText("ABC");
  // The new base is smaller than the 31 x 16 mask, so the cut moves into the text. The mask has to
  // follow without another SetText.
  layer.SetBase(Surface(12, 8));
  EXPECT_EQ(layer.BaseWidth, 12);
  EXPECT_EQ(layer.BaseHeight, 8);
  EXPECT_EQ(layer.Mask, ReferenceMask(layer));
}

// One drawing: the text at x, y, its shadow moved by shadowX, shadowY, and either all eight frame
// copies or only RightBottom. The positions may be negative or run past the 90 x 60 picture, so
// that clipping is covered too.
struct DrawCase {
  const char* name;
  std::string text;
  int x, y;
  int spacing;
  bool shadow;
  uint8_t blend;
  int blur;
  int shadowX, shadowY;
  bool allFrames;
};

// One rasterisation a line, blended for every copy, gives the bytes of nine separate smooth
// drawings a line.
TEST_F(LayerTest, DrawToMatchesNineDrawingsALine) {
  const DrawCase cases[] = {
      {"plain text", "AB", 10, 10, 0, false, Multiply, 0, 0, 0, false},
      {"all copies, multiply shadow", "Ab\r\ncD", 10, 8, 2, true, Multiply, 2, 3, 3, true},
      {"all copies, negative shadow", "Ab\r\ncD", 10, 8, 2, true, Negative, 3, -2, 4, true},
      {"blend style 2 as multiply", "Ab", 5, 5, 0, true, 2, 1, 1, 1, true},
      {"off the left and top", "ABCD\r\nEF", -15, -9, 0, true, Multiply, 2, -3, -3, true},
      {"off the right and bottom", "ABCD\r\nEF", 60, 40, 0, true, Negative, 2, 5, 5, true},
      {"overlapping lines", "AB\r\nCD\r\nEF", 4, 20, -10, true, Multiply, 1, 2, 2, true},
      {"blank line", "AB\r\n\r\nCD", 4, 4, 1, false, Multiply, 0, 0, 0, true},
      {"larger than the picture, past every edge",
       "ABCDEFGHIJKL\r\nMNOPQRSTUVWX\r\nYZABCDEFGHIJ\r\nKLMNOPQRSTUV", -25, -12, 10, true, Negative,
       2, 2, 2, true},
      // The descenders' ink reaches every line's last raster row, here by parts too: a
      // copy one pixel up ends on the picture's last row, another below it.
      {"ink in the last raster row", "gjpq\r\ny", 3, 44, 0, true, Multiply, 1, 1, 1, true},
      {"ink in the last raster row, cut at the bottom", "Ag\r\nqy", 20, 31, -2, false, Multiply, 0,
       0, 0, true},
  };
  block_.Descenders = true;
  for (const int64_t limit : {TextLayer::WholeLinePixels, kEveryLineByParts})
    for (const DrawCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (limit == kEveryLineByParts ? ", by parts" : ""));
      const WholeLineLimit whole(limit);
      TextLayer layer = MakeLayer(Surface(90, 60));
      layer.Font.Color = 0x0080FFFF;
      layer.LineSpacing = c.spacing;
      layer.ShadowVisible = c.shadow;
      layer.ShadowColor = 0x00402010;
      layer.ShadowOffsetX = c.shadowX;
      layer.ShadowOffsetY = c.shadowY;
      layer.BlendStyle = c.blend;
      layer.BlurLevel = c.blur;
      const int offsets[8][2] = {{-1, -1}, {0, -2}, {1, -1}, {-2, 0},
                                 {2, 0},   {-1, 1}, {0, 2},  {1, 1}};
      for (int k = 0; k < 8; ++k) {
        // Each copy gets its own grey, from 0x101010 up to 0x808080, and its own offset. A copy
        // that is skipped, misplaced or blended in the wrong order therefore changes the result,
        // where eight equal colours could hide it.
        layer.Frames[k] = {static_cast<ColorValue>(0x00101010 * (k + 1)), offsets[k][0],
                           offsets[k][1], c.allFrames || k == RightBottom};
      }
      layer.SetText(c.text);

      const Surface picture = RandomSurface(90, 60, 17);
      Surface drawn = picture;
      Surface expected = picture;
      layer.DrawTo(drawn, c.x, c.y);
      ReferenceDrawTo(layer, expected, c.x, c.y);
      EXPECT_EQ(drawn, expected);
      // DrawTo records where the layer was put, even when part of it falls outside the picture;
      // HitTest measures from this position.
      EXPECT_EQ(layer.PosX, c.x);
      EXPECT_EQ(layer.PosY, c.y);
    }
}

// Fields are public and change without SetText: what is drawn always follows them, never a
// raster left from an earlier text, font or rasteriser.
TEST_F(LayerTest, DrawsWhatTheFieldsSayAfterDirectChanges) {
  PatternRasterizer pattern;
  pattern.Size = {30, 20};
  pattern.Grey = [](int c, int r) { return static_cast<uint8_t>((c * 7 + r * 3) % 256); };
  const struct {
    const char* name;
    std::function<void(TextLayer&)> change;
    bool patternRasterizer;
  } cases[] = {
      {"nothing changed", [](TextLayer&) {}, false},
      {"text set directly", [](TextLayer& l) { l.Text = "XYZW\r\nQ"; }, false},
      {"font size", [](TextLayer& l) { l.Font.Size = 14; }, false},
      {"font colour only", [](TextLayer& l) { l.Font.Color = 0x000000FF; }, false},
      {"another rasteriser", [](TextLayer&) {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextLayer layer = MakeLayer(Surface(90, 60));
    for (FrameCopy& frame : layer.Frames) frame = {0x00102030, 1, 1, true};
    layer.SetText("AB\r\nC");
    Surface first(90, 60);
    // Draws once before the change, so that any raster the layer might keep for reuse has been
    // made from the old text, font and rasteriser.
    layer.DrawTo(first, 3, 3);

    // The shadow is not visible in these cases, so the mask, still rendered for the old text, has
    // no part in the comparison; only the text and its copies must follow the fields.
    c.change(layer);
    // Installed only after the first drawing and removed at the end of the iteration, so the next
    // case starts with the block font again. The pattern is declared outside the loop and outlives
    // it.
    std::optional<ScopedRasterizer> swapped;
    if (c.patternRasterizer) swapped.emplace(pattern);
    const Surface picture = RandomSurface(90, 60, 23);
    Surface drawn = picture;
    Surface expected = picture;
    layer.DrawTo(drawn, 3, 3);
    ReferenceDrawTo(layer, expected, 3, 3);
    EXPECT_EQ(drawn, expected);
  }
}

TEST_F(LayerTest, ShadowStylesOnThePicture) {
  // Multiply scales the picture by the mask, so a white mask leaves it alone. Negative adds the
  // inverted mask, and inverted white is zero, so that leaves it alone as well.
  const struct {
    const char* name;
    uint8_t blend;
    ColorValue shadow;
    bool changesPicture;
  } cases[] = {
      {"white multiply shadow changes nothing", Multiply, 0x00FFFFFF, false},
      {"white negative shadow changes nothing", Negative, 0x00FFFFFF, false},
      {"black negative shadow lightens", Negative, 0x00000000, true},
      {"black multiply shadow darkens", Multiply, 0x00000000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextLayer layer = MakeLayer(Surface(90, 60));
    layer.BlurLevel = 2;
    layer.ShadowOffsetX = 3;
    layer.ShadowOffsetY = 3;
    layer.ShadowColor = c.shadow;
    layer.BlendStyle = c.blend;
    layer.SetText("AB");
    // A middle grey leaves room in both directions: on white nothing could get lighter, and on
    // black nothing darker.
    const Surface picture = SolidSurface(90, 60, Grey(120));
    Surface without = picture;
    layer.DrawTo(without, 5, 5);
    // The mask was already rendered by SetText while the shadow was hidden, so switching the flag
    // is enough and the two drawings differ in nothing but the shadow.
    layer.ShadowVisible = true;
    Surface with = picture;
    layer.DrawTo(with, 5, 5);
    EXPECT_EQ(with != without, c.changesPicture);
    if (c.changesPicture) {
      // Negative only ever adds, multiply only ever takes away.
      for (int i = 0; i < 90 * 60 * 4; ++i) {
        if (c.blend == Negative) {
          ASSERT_GE(with.Bits()[i], without.Bits()[i]);
        } else {
          ASSERT_LE(with.Bits()[i], without.Bits()[i]);
        }
      }
    }
  }
}

TEST_F(LayerTest, NegativeShadowLeavesTheMaskAndUsesTheWorkSurface) {
  TextLayer layer = MakeLayer(Surface(90, 60));
  layer.BlurLevel = 1;
  layer.ShadowVisible = true;
  layer.BlendStyle = Negative;
  layer.SetText("AB");
  const Surface mask = layer.Mask;
  Surface picture(90, 60);
  layer.DrawTo(picture, 0, 0);
  // The second drawing shows that the inversion starts from the mask again. Inverting the work
  // surface once more would turn it back into the plain mask, and the last check would fail.
  layer.DrawTo(picture, 0, 0);
  EXPECT_EQ(layer.Mask, mask);
  Surface negated = mask;
  NegateRect(negated, 0, 0, negated.Width(), negated.Height());
  EXPECT_EQ(layer.WorkSurface, negated);
}

// ---- HitTest ----

TEST_F(LayerTest, HitTestEdgesAreStrict) {
  TextLayer layer = MakeLayer(Surface(200, 100));
  layer.SetText("AB");  // mask 21 x 16
  // The picture need not be large enough to show the layer: drawing at 40, 30 on a single pixel
  // paints nothing but still sets the position.
  Surface picture(1, 1);
  layer.DrawTo(picture, 40, 30);
  // A hit needs 0 < dx < 21 and 0 < dy < 16. Column 0 and row 0 miss although they belong to the
  // mask, while column 20 and row 15, its last ones, hit.
  const struct {
    const char* name;
    int dx, dy;
    bool hit;
  } cases[] = {
      {"the corner itself", 0, 0, false},  {"one in", 1, 1, true},
      {"left column", 0, 5, false},        {"top row", 5, 0, false},
      {"last column", 20, 1, true},        {"past the last column", 21, 1, false},
      {"last row", 1, 15, true},           {"past the last row", 1, 16, false},
      {"far corner inside", 20, 15, true}, {"left of the layer", -3, 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Marker values that no hit here can produce. A miss must leave both alone, and a hit must
    // store the point relative to the layer.
    layer.HitX = -7;
    layer.HitY = -8;
    EXPECT_EQ(layer.HitTest(40 + c.dx, 30 + c.dy), c.hit);
    EXPECT_EQ(layer.HitX, c.hit ? c.dx : -7);
    EXPECT_EQ(layer.HitY, c.hit ? c.dy : -8);
  }
}

TEST_F(LayerTest, HitTestMissesEmptyAndNegativeMasksAndFarPoints) {
  const struct {
    const char* name;
    std::string text;
    int spacing;
    int posX, posY, x, y;
  } cases[] = {
      {"empty mask", "", 0, 0, 0, 1, 1},
      {"negative mask height", "A\r\nB", -100, 0, 0, 1, 1},
      {"point far left of a far-right layer", "AB", 0, INT_MAX, INT_MAX, INT_MIN, INT_MIN},
      {"point far right of a far-left layer", "AB", 0, INT_MIN, INT_MIN, INT_MAX, INT_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextLayer layer = MakeLayer(Surface(200, 100));
    layer.LineSpacing = c.spacing;
    layer.SetText(c.text);
    layer.PosX = c.posX;
    layer.PosY = c.posY;
    EXPECT_FALSE(layer.HitTest(c.x, c.y));
  }
}

// ---- Bad input ----

TEST_F(LayerTest, FarPositionsAndOffsetsDrawNothingAndDoNotWrap) {
  const struct {
    const char* name;
    int x, y, offset, shadowOffset;
  } cases[] = {
      {"far right", INT_MAX, 0, 0, 0},
      {"far left", INT_MIN, 0, 0, 0},
      {"far down", 0, INT_MAX, 0, 0},
      {"far up", 0, INT_MIN, 0, 0},
      {"far right, offsets wrap past the end", INT_MAX - 5, INT_MAX - 5, INT_MAX, INT_MAX},
      {"far left, offsets wrap past the start", INT_MIN + 5, INT_MIN + 5, INT_MIN, INT_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextLayer layer = MakeLayer(Surface(90, 60));
    layer.ShadowVisible = true;
    layer.ShadowColor = 0;
    layer.ShadowOffsetX = c.shadowOffset;
    layer.ShadowOffsetY = c.shadowOffset;
    for (FrameCopy& frame : layer.Frames) frame = {0, c.offset, c.offset, true};
    layer.SetText("AB\r\nCD");
    const Surface picture = RandomSurface(90, 60, 5);
    Surface drawn = picture;
    layer.DrawTo(drawn, c.x, c.y);
    EXPECT_EQ(drawn, picture);
  }
}

// A stored entry can hold a line spacing or a font so large that the mask would be huge: the
// layer refuses with an error and keeps the mask it had.
TEST_F(LayerTest, HugeMaskIsRefusedAndTheOldMaskKept) {
  TextLayer layer = MakeLayer(Surface(200, 100));
  layer.SetText("AB");
  const Surface mask = layer.Mask;
  // Three lines need 48 + 2 * INT_MAX = 4294967342 rows. In 32 bits that wraps to 46, a
  // harmless-looking height, so the sum must be checked before it is narrowed.
  layer.LineSpacing = INT_MAX;
  EXPECT_THROW(layer.SetText("AB\r\nCD\r\nEF"), EAppError);
  // SetText has to put the old text back when rendering fails, so that text, mask and mask size
  // still belong together.
  EXPECT_EQ(layer.Text, "AB") << "the text of a failed change is not kept";
  EXPECT_EQ(layer.Mask, mask);
  EXPECT_EQ(layer.MaskWidth, 21);
  EXPECT_EQ(layer.MaskHeight, 16);
}

TEST(LayerHugeFontTest, RasterTooLargeIsRefused) {
  PatternRasterizer huge;
  huge.Size = {INT_MAX, INT_MAX};
  ScopedRasterizer installed(huge);
  // Creating the layer succeeds even with this rasteriser, since empty text has no line to
  // measure. The error comes only with the first real line.
  TextLayer layer(Surface(100, 100));
  layer.Font.Size = INT_MAX;
  EXPECT_THROW(layer.SetText("A"), EAppError);
  Surface picture(10, 10);
  // The refusal must also hold when smooth text is drawn directly, with no layer and no mask
  // involved.
  EXPECT_THROW(DrawSmoothText(picture, 0, 0, layer.Font, "A"), EAppError);
}

}  // namespace
