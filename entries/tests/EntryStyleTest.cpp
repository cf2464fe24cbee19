// The entry's typesetting as text: reading, clamping, writing, and how it travels with the
// entry line through the layer conversions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entries/EntryLine.h"
#include "entries/EntryStyle.h"
#include "entries/tests/FakeRasterizer.h"
#include "support/AppError.h"

namespace {

// Checks how a style's tab-separated key=value pairs are parsed, clamped and written back, and how
// they travel between an entry line and a text layer. The parsing, error and splitting checks are
// driven by tables, so a new rule usually needs just a new row. Row names pass through NameOf
// because GoogleTest takes only ASCII letters, digits and underscores there, and two names in one
// table that differ only in punctuation would collide. The layer tests run on a fixture that swaps
// in a block rasteriser, so they need no real fonts.
std::string NameOf(std::string name) {
  for (char& ch : name) {
    // Plain range comparisons keep the result independent of the locale and well defined for
    // negative char values, which std::isalnum is not.
    if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))) {
      ch = '_';
    }
  }
  return name;
}

// Builds the expected style of a table row. The inner stroke goes first and answers to stroke1,
// the outer to stroke2. An empty TextStroke, a weight of 0, tracking 0 and left alignment stand
// for keys that were not given, and are written as nothing.
EntryStyle Styled(bool palt, int tracking, TextStroke inner, TextStroke outer, LineAlign align,
                  int weight, std::string other = {}) {
  EntryStyle style;
  style.Proportional = palt;
  style.Tracking = tracking;
  style.Strokes = {inner, outer};
  style.Align = align;
  style.Weight = weight;
  style.OtherKeys = std::move(other);
  return style;
}

// One row gives both directions: the text to read, and the text expected when the resulting style
// is written. Each clamp holds the key, the number as it stood in the text, and the value used
// instead.
struct ReadCase {
  const char* name;
  std::string pairs;
  EntryStyle style;
  std::vector<StyleClamp> clamps;
  std::string written;  // FormatEntryStyle of the style read
};

// Colours are held blue-green-red, so clNavy reads as 0x00800000 and comes back as $00800000. For
// strokes only the width is clamped and reported: stroke1=0,$000000FF gives width 1 with the clamp
// {"stroke1", "0", 1}, and the colour passes unchanged.
const ReadCase kReadCases[] = {
    {"empty", "", {}, {}, ""},
    {"every key",
     "palt=1\ttracking=200\tstroke1=10,$00FFFFFF\tstroke2=6,$00800000\talign=center\tweight=900",
     Styled(true, 200, {10, 0x00FFFFFF}, {6, 0x00800000}, LineAlign::Center, 900),
     {},
     "palt=1\ttracking=200\tstroke1=10,$00FFFFFF\tstroke2=6,$00800000\talign=center\tweight=900"},
    {"defaults written as nothing", "palt=0\ttracking=0\talign=left", {}, {}, ""},
    {"keys in any order, written in the program's",
     "weight=300\talign=right\tpalt=1",
     Styled(true, 0, {}, {}, LineAlign::Right, 300),
     {},
     "palt=1\talign=right\tweight=300"},
    {"unknown keys kept in their order, after the known ones",
     "glow=3\tpalt=1\tshear=a=b",
     Styled(true, 0, {}, {}, LineAlign::Left, 0, "glow=3\tshear=a=b"),
     {},
     "palt=1\tglow=3\tshear=a=b"},
    {"colour identifiers read, written as numbers",
     "stroke2=3,clNavy",
     Styled(false, 0, {}, {3, 0x00800000}, LineAlign::Left, 0),
     {},
     "stroke2=3,$00800000"},
    {"negative tracking",
     "tracking=-150",
     Styled(false, -150, {}, {}, LineAlign::Left, 0),
     {},
     "tracking=-150"},
    {"empty pairs skipped",
     "\tpalt=1\t\t",
     Styled(true, 0, {}, {}, LineAlign::Left, 0),
     {},
     "palt=1"},
    {"a later key wins",
     "tracking=10\ttracking=20",
     Styled(false, 20, {}, {}, LineAlign::Left, 0),
     {},
     "tracking=20"},
    {"tracking clamped at both ends",
     "tracking=5000",
     Styled(false, 1000, {}, {}, LineAlign::Left, 0),
     {{"tracking", "5000", 1000}},
     "tracking=1000"},
    {"tracking below the range",
     "tracking=-201",
     Styled(false, -200, {}, {}, LineAlign::Left, 0),
     {{"tracking", "-201", -200}},
     "tracking=-200"},
    {"huge numbers clamp too",
     "tracking=99999999999999999999",
     Styled(false, 1000, {}, {}, LineAlign::Left, 0),
     {{"tracking", "99999999999999999999", 1000}},
     "tracking=1000"},
    {"stroke widths clamped to 1..60",
     "stroke1=0,$000000FF\tstroke2=61,$00000000",
     Styled(false, 0, {1, 0x000000FF}, {60, 0}, LineAlign::Left, 0),
     {{"stroke1", "0", 1}, {"stroke2", "61", 60}},
     "stroke1=1,$000000FF\tstroke2=60,$00000000"},
    {"weights clamped to 100..900",
     "weight=50",
     Styled(false, 0, {}, {}, LineAlign::Left, 100),
     {{"weight", "50", 100}},
     "weight=100"},
    {"weight over the range",
     "weight=1000",
     Styled(false, 0, {}, {}, LineAlign::Left, 900),
     {{"weight", "1000", 900}},
     "weight=900"},
};

class ReadStyleTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadStyleTest, ReadsClampsAndWritesBack) {
  const ReadCase& c = GetParam();
  // Starts empty and is compared whole, so a clamp reported for a value within range fails the
  // row, as does one out of order.
  std::vector<StyleClamp> clamps;
  const EntryStyle style = ParseEntryStyle(c.pairs, &clamps);
  EXPECT_EQ(style, c.style);
  EXPECT_EQ(clamps, c.clamps);
  const std::string written = FormatEntryStyle(style);
  EXPECT_EQ(written, c.written);
  // Written text is already within range and in canonical order, so reading it again must give an
  // equal style. This catches a field the writer forgets, even where the row's own text does not
  // show it.
  EXPECT_EQ(ParseEntryStyle(written), style);
}

INSTANTIATE_TEST_SUITE_P(Pairs, ReadStyleTest, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return NameOf(info.param.name); });

struct UnreadableCase {
  const char* name;
  std::string pairs;
  std::string message;
};

// The messages are compared in full. Most quote the whole pair, but a bad colour is quoted alone:
// stroke1=10,navy complains about 'navy', because the colour text is converted separately from the
// width.
const UnreadableCase kUnreadableCases[] = {
    {"pair without equals", "palt", "'palt' は書式設定として読めません"},
    {"empty key", "=1", "'=1' は書式設定として読めません"},
    {"palt other than 0 or 1", "palt=yes", "'palt=yes' は書式設定として読めません"},
    {"tracking not a number", "tracking=1e3", "'tracking=1e3' は書式設定として読めません"},
    {"tracking empty", "tracking=", "'tracking=' は書式設定として読めません"},
    {"tracking with blanks", "tracking= 5", "'tracking= 5' は書式設定として読めません"},
    {"stroke without colour", "stroke1=10", "'stroke1=10' は書式設定として読めません"},
    {"stroke width not a number", "stroke2=w,$00000000",
     "'stroke2=w,$00000000' は書式設定として読めません"},
    {"stroke colour not a colour", "stroke1=10,navy", "'navy' は整数ではありません"},
    {"unknown alignment", "align=middle", "'align=middle' は書式設定として読めません"},
    {"weight not a number", "weight=bold", "'weight=bold' は書式設定として読めません"},
};

class UnreadableStyleTest : public testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableStyleTest, RaisesWithThePair) {
  try {
    // A valid pair goes first, so the message has to single out the offending pair instead of
    // quoting the entire text.
    ParseEntryStyle("palt=1\t" + GetParam().pairs);
    // Reached only when nothing was thrown. An exception of another type is not caught below, and
    // GoogleTest reports it as a failure.
    FAIL() << "no error";
  } catch (const EAppError& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(Pairs, UnreadableStyleTest, testing::ValuesIn(kUnreadableCases),
                         [](const auto& info) { return NameOf(info.param.name); });

// ---- The style with the entry line ----

struct SplitCase {
  const char* name;
  std::string line;
  std::string entryLine;
  std::string style;
};

// 45 tabs separate 46 fields, the first holding "text" and the rest empty. It must stay above
// kSplitCases, which copies it during start-up: within one source file such objects are
// initialised in order of definition.
const std::string kFortySix = "text" + std::string(45, '\t');  // 46 fields

// The marker counts only as the 47th field. Anywhere else the line comes back whole, with an empty
// style. A marker with nothing after it also gives an empty style, but is still removed from the
// entry line.
const SplitCase kSplitCases[] = {
    {"no style", kFortySix, kFortySix, ""},
    {"style after the 46th field", kFortySix + "\tStyle\tpalt=1\talign=right", kFortySix,
     "palt=1\talign=right"},
    {"empty style", kFortySix + "\tStyle", kFortySix, ""},
    {"other text after the 46th field is no style", kFortySix + "\textra\tStyle\tpalt=1",
     kFortySix + "\textra\tStyle\tpalt=1", ""},
    {"Style as an earlier field is no style", "a\tStyle\tpalt=1", "a\tStyle\tpalt=1", ""},
};

class SplitStyledLineTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitStyledLineTest, SplitsAtThe46thField) {
  const StyledLine split = SplitStyledLine(GetParam().line);
  EXPECT_EQ(split.EntryLine, GetParam().entryLine);
  EXPECT_EQ(split.Style, GetParam().style);
  // The record reader must find the same style as the splitter, so the two cannot drift apart on
  // where the marker is accepted.
  EntryRecord rec;
  FromLine(rec, GetParam().line);
  EXPECT_EQ(rec.Style, GetParam().style);
}

INSTANTIATE_TEST_SUITE_P(Lines, SplitStyledLineTest, testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return NameOf(info.param.name); });

TEST(JoinStyledLineTest, PutsTheStyleAfterExactly46Fields) {
  // An empty style adds no marker, so unstyled entries keep their old form.
  EXPECT_EQ(JoinStyledLine(kFortySix, ""), kFortySix);
  EXPECT_EQ(JoinStyledLine(kFortySix, "palt=1"), kFortySix + "\tStyle\tpalt=1");
  // A short line gets its missing fields, empty, as the reader would give them.
  EXPECT_EQ(JoinStyledLine("a\tb", "palt=1"), "a\tb" + std::string(44, '\t') + "\tStyle\tpalt=1");
  // Text after the 46th field, which the reader drops, is dropped.
  EXPECT_EQ(JoinStyledLine(kFortySix + "\textra", "palt=1"), kFortySix + "\tStyle\tpalt=1");
  // Joining pads the two fields to 46, which puts the marker where the splitter looks for it.
  // Without the padding it would be the third field and read as ordinary text.
  EXPECT_EQ(SplitStyledLine(JoinStyledLine("a\tb", "tracking=5")).Style, "tracking=5");
}

// The tests' layers are locals, so they are gone before the fixture's members are destroyed and
// the previous rasteriser is put back.
class StyledLayerLineTest : public testing::Test {
 protected:
  BlockRasterizerScope rasterizer_;
  Surface base_{200, 100};
};

TEST_F(StyledLayerLineTest, StyleTravelsWithTheLineAndOnlyWhenSet) {
  TextLayer source(base_);
  source.Font.Color = 0x00FFFFFF;
  source.SetText("AB");
  EntryRecord rec;
  // Taken before any style is set, this is the baseline: the styled line below must equal it plus
  // a suffix, which shows that styling leaves the 46 fields untouched.
  const std::string plain = LayerToLine(rec, source);
  EXPECT_EQ(plain.find("Style"), std::string::npos);
  EXPECT_EQ(rec.Style, "");

  source.Font.Proportional = true;
  source.Font.Tracking = -100;
  source.Font.Weight = 700;
  source.Strokes = {TextStroke{10, 0x00FFFFFF}, TextStroke{4, 0x00800000}};
  source.Align = LineAlign::Right;
  source.OtherStyleKeys = "glow=2";
  const std::string styled = LayerToLine(rec, source);
  EXPECT_EQ(styled, plain +
                        "\tStyle\tpalt=1\ttracking=-100\tstroke1=10,$00FFFFFF\t"
                        "stroke2=4,$00800000\talign=right\tweight=700\tglow=2");

  TextLayer target(base_);
  // A fresh record, so whatever reaches the target comes from the line and not from the record
  // used for writing.
  EntryRecord readRec;
  LineToLayer(readRec, styled, target);
  EXPECT_EQ(target.Font, source.Font);
  EXPECT_EQ(target.Strokes, source.Strokes);
  EXPECT_EQ(target.Align, source.Align);
  EXPECT_EQ(target.OtherStyleKeys, "glow=2");
  EXPECT_EQ(LayerToLine(readRec, target), styled);

  // A line without a style gives the layer none: it is today's entry.
  LineToLayer(readRec, plain, target);
  // The target still carried the full style from the previous read, so this proves that a plain
  // line resets every style field and leaves no leftovers.
  EXPECT_EQ(EntryStyleOf(target), EntryStyle{});
  EXPECT_EQ(LayerToLine(readRec, target), plain);
}

TEST_F(StyledLayerLineTest, UnreadableStyleStopsBeforeTheText) {
  TextLayer layer(base_);
  layer.SetText("old");
  EntryRecord rec;
  const std::string line = LayerToLine(rec, layer);
  // The bad pair is appended by hand, since a layer can hold only alignments the writer knows. The
  // parser's error has to pass through LineToLayer to the caller.
  EXPECT_THROW(LineToLayer(rec, line + "\tStyle\talign=middle", layer), EAppError);
  EXPECT_EQ(layer.Text, "old");
  EXPECT_EQ(layer.Align, LineAlign::Left);
}

}  // namespace
