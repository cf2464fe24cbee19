/*
 * Tests the entry line code: escaping of text, integers and colours as text, records against
 * 46-field lines, layers against lines, and list items filled from a line. Most groups are a table
 * of named cases run by one parameterized test. The layer tests share a fixture that fills a layer
 * with distinctive settings and can swap a single field of its line, so that one field is examined
 * while the rest stay valid. Double-byte literals are expected to be code page 932 bytes, and the
 * test that works on single bytes asserts this first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "entries/EntryLine.h"
#include "entries/tests/FakeRasterizer.h"
#include "support/AppError.h"
#include "support/LightStrings.h"

namespace {

// gtest accepts only ASCII letters, digits and underscores in a parameter's name, and the names
// within one suite must differ. Case names therefore have to stay distinct after the replacement:
// "a b" and "a-b" would both become "a_b".
std::string NameOf(std::string name) {
  for (char& ch : name) {
    if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))) {
      ch = '_';
    }
  }
  return name;
}

// Works for a case struct whose name member converts to std::string. It is handed to
// INSTANTIATE_TEST_SUITE_P as the name generator, so a failure shows the case's name instead of
// its index.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  return NameOf(info.param.name);
}

// --- Escapes ----------------------------------------------------------------------------

struct EscapeCase {
  const char* name;
  std::string text;
  // Both the expected result of escaping and the input for reading back. back therefore differs
  // from text where outer line breaks were dropped or where the text already held a marker.
  std::string escaped;
  std::string back;  // what the escaped text reads back as
};

// Only CR LF together counts as a line break. Breaks at either end are dropped, while tabs there
// are kept. An empty line inside the text gives two markers in a row, since each break is replaced
// on its own.
const EscapeCase kEscapeCases[] = {
    {"two lines", "A\r\nB", "A##CRLF##B", "A\r\nB"},
    {"outer line breaks dropped", "\r\na\r\n", "a", "a"},
    {"several outer line breaks dropped", "\r\n\r\na\r\n\r\n", "a", "a"},
    {"empty line inside", "a\r\n\r\nb", "a##CRLF####CRLF##b", "a\r\n\r\nb"},
    {"tab", "a\tb", "a##TAB##b", "a\tb"},
    {"leading and trailing tab kept", "\ta\t", "##TAB##a##TAB##", "\ta\t"},
    {"lone CR and LF stay", "a\rb\nc", "a\rb\nc", "a\rb\nc"},
    {"double-byte text", "文字\r\n列\t表", "文字##CRLF##列##TAB##表", "文字\r\n列\t表"},
    {"empty", "", "", ""},
    {"only line breaks", "\r\n\r\n", "", ""},
    // Marker texts that stand in the text are not protected: they come back decoded.
    {"literal CRLF marker", "x##CRLF##y", "x##CRLF##y", "x\r\ny"},
    {"literal TAB marker", "x##TAB##y", "x##TAB##y", "x\ty"},
    // Only the exact markers decode.
    {"lower-case markers", "x##crlf##y##tab##z", "x##crlf##y##tab##z", "x##crlf##y##tab##z"},
    {"marker at the start decodes to a dropped break", "##CRLF##a", "##CRLF##a", "a"},
};

class EscapeFieldTest : public testing::TestWithParam<EscapeCase> {};

// Each direction is compared with a fixed text instead of only with the other direction, so two
// errors that cancel out would still show.
TEST_P(EscapeFieldTest, EscapesAndReadsBack) {
  const EscapeCase& c = GetParam();
  EXPECT_EQ(EscapeField(c.text), c.escaped);
  EXPECT_EQ(UnescapeField(c.escaped), c.back);
}

INSTANTIATE_TEST_SUITE_P(Table, EscapeFieldTest, testing::ValuesIn(kEscapeCases),
                         CaseName<EscapeCase>);

struct TemplateCase {
  const char* name;
  // An empty template selects the default marker. The TAB marker is not given here, so it stays
  // the default in each case and changes only with the number.
  std::string crlfTemplate;
  int number;
  std::string escaped;  // of "a" CR LF "b" TAB "c"
};

// The default marker carries the number before its closing signs: 2 gives ##CRLF2##, and 0 adds
// nothing. In an own template the number replaces the placeholder, so "<br{$Cnt}>" with 3 gives
// "<br3>", and with 0 the placeholder vanishes.
const TemplateCase kTemplateCases[] = {
    {"default", "", 0, "a##CRLF##b##TAB##c"},
    {"default with number", "", 2, "a##CRLF2##b##TAB2##c"},
    {"own template", "<br{$Cnt}>", 3, "a<br3>b##TAB3##c"},
    {"placeholder in any case", "[{$CNT}|{$cnt}]", 7, "a[7|7]b##TAB7##c"},
    {"placeholder removed for 0", "<{$Cnt}>", 0, "a<>b##TAB##c"},
    {"double-byte characters around the placeholder", "改{$Cnt}行", 4, "a改4行b##TAB4##c"},
    // "ボ" is 0x83 0x7B: its second byte is no "{" of a placeholder.
    {"brace as a second byte opens no placeholder", "ボ$Cnt}", 5, "aボ$Cnt}b##TAB5##c"},
};

class EscapeTemplateTest : public testing::TestWithParam<TemplateCase> {};

TEST_P(EscapeTemplateTest, MarkersComeFromTheTemplates) {
  const TemplateCase& c = GetParam();
  EXPECT_EQ(EscapeField("a\r\nb\tc", c.crlfTemplate, c.number), c.escaped);
  // The escaped text does not say which marker was used, so reading needs the same template and
  // number as writing. The sample has no line break at its ends, hence the exact round trip.
  EXPECT_EQ(UnescapeField(c.escaped, c.crlfTemplate, c.number), "a\r\nb\tc");
}

INSTANTIATE_TEST_SUITE_P(Table, EscapeTemplateTest, testing::ValuesIn(kTemplateCases),
                         CaseName<TemplateCase>);

// A marker with double-byte characters matches whole characters of the text only: its bytes
// standing across two characters, or as the first half of a character, are text.
TEST(EscapeTemplateTest, DoubleByteMarkerMatchesWholeCharactersOnly) {
  // The cases below are about single bytes and mean nothing if the compiler stored the literals in
  // another character set, so the test stops here in that case.
  ASSERT_EQ(std::string("ボ改"), "\x83\x7B\x89\xFC");
  // Some literals are split in the middle because a hex escape takes in every hex digit that
  // follows: "\x4B" directly followed by "b" would be read as one longer escape.
  const struct {
    const char* name;
    std::string marker;
    std::string text;
    // Decoded breaks at the ends are dropped as in the default form. That is why "改改" gives an
    // empty text, while three markers between "a" and "b" give three breaks.
    std::string back;
  } cases[] = {
      {"marker alone", "改", "a改b", "a\r\nb"},
      {"after a double-byte character", "改", "ボ改ボ", "ボ\r\nボ"},
      // 0x82 0x89 is "ｉ", then a character led by 0xFC.
      {"bytes across two characters", "改",
       "a\x82\x89\xFC\x4B"
       "b",
       "a\x82\x89\xFC\x4B"
       "b"},
      // 0x89 0x89 is one character: the 0x89 0xFC after its first byte starts on its second.
      {"marker starting on a second byte", "改", "\x89\x89\xFC", "\x89\x89\xFC"},
      {"two markers", "改", "改改", ""},
      {"three markers inside", "改", "a改改改b", "a\r\n\r\n\r\nb"},
      // A marker that ends in a lone lead byte: in the text that byte leads "改".
      {"marker ending inside a character", "#\x89", "a#改", "a#改"},
      {"marker ending on its lone lead byte", "#\x89", "a#\x89", "a"},
  };
  for (const auto& c : cases) {
    // All cases run inside one test, so the trace is what tells which one failed.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnescapeField(c.text, c.marker, 0), c.back);
  }
}

// --- Integers ---------------------------------------------------------------------------

struct IntCase {
  const char* name;
  std::string text;
  int expected;  // with default 77
};

// Differs from each number the valid texts in the table stand for, so a fallback cannot pass for a
// number that was read.
constexpr int kDef = 77;
constexpr int kMin = std::numeric_limits<int32_t>::min();
constexpr int kMax = std::numeric_limits<int32_t>::max();

// Hex is taken as a 32-bit pattern, so $FFFFFFFF is -1, while a decimal must fit the signed range,
// so 2147483648 falls back. Leading zeros do not count against the hex length: $000000010 has nine
// digits and reads as 16, but $100000000 needs 33 bits and falls back. Blanks are accepted in
// front only.
const IntCase kIntCases[] = {
    {"decimal", "12", 12},
    {"negative", "-12", -12},
    {"plus sign", "+12", 12},
    {"leading blanks", "   12", 12},
    {"zero", "0", 0},
    {"leading zeros", "007", 7},
    {"dollar hex", "$10", 16},
    {"x hex", "x1f", 31},
    {"X hex", "X1F", 31},
    {"0x hex", "0x10", 16},
    {"0X hex", "0X10", 16},
    {"negative hex", "-$10", -16},
    {"hex all bits", "$FFFFFFFF", -1},
    {"hex system colour", "$FF000010", static_cast<int>(0xFF000010u)},
    {"hex leading zeros", "$000000010", 16},
    {"largest", "2147483647", kMax},
    {"smallest", "-2147483648", kMin},
    {"empty", "", kDef},
    {"blanks only", "  ", kDef},
    {"sign only", "-", kDef},
    {"dollar only", "$", kDef},
    {"0x only", "0x", kDef},
    {"letters", "abc", kDef},
    {"trailing blank", "12 ", kDef},
    {"trailing letter", "12a", kDef},
    {"blank after sign", "- 1", kDef},
    {"decimal point", "1.5", kDef},
    {"exponent", "1e3", kDef},
    {"too large", "2147483648", kDef},
    {"too small", "-2147483649", kDef},
    {"hex too long", "$100000000", kDef},
    {"bad hex digit", "$1G", kDef},
    {"true", "true", kDef},
};

class StrToIntDefTest : public testing::TestWithParam<IntCase> {};

TEST_P(StrToIntDefTest, ReadsOrFallsBack) {
  EXPECT_EQ(StrToIntDef(GetParam().text, kDef), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, StrToIntDefTest, testing::ValuesIn(kIntCases), CaseName<IntCase>);

// --- Colours ----------------------------------------------------------------------------

struct ColorCase {
  const char* name;
  ColorValue value;
  // In the first table this is the exact text written for the value; in the second it is only an
  // input.
  std::string text;
};

// Written form and read back.
const ColorCase kColorCases[] = {
    {"orange has no identifier", 0x000080FF, "$000080FF"},
    {"white", 0x00FFFFFF, "clWhite"},
    {"black", 0x00000000, "clBlack"},
    {"red", 0x000000FF, "clRed"},
    {"cream", 0x00F0FBFF, "clCream"},
    {"system colour", 0xFF000010, "clBtnShadow"},
    {"system colour with digit", 0xFF000015, "cl3DDkShadow"},
    {"menu bar", 0xFF00001E, "clMenuBar"},
    {"default", 0x20000000, "clDefault"},
    {"none", 0x1FFFFFFF, "clNone"},
    {"unnamed system colour", 0xFF00001F, "$FF00001F"},
    {"plain colour", 0x00123456, "$00123456"},
    {"lower-case hex digits written upper", 0x00ABCDEF, "$00ABCDEF"},
};

class ColorTextTest : public testing::TestWithParam<ColorCase> {};

// A value with an identifier is written by name, any other as "$" and eight upper-case hex digits.
// The neighbours 0xFF00001E and 0xFF00001F show both forms: clMenuBar and $FF00001F.
TEST_P(ColorTextTest, WritesAndReadsBack) {
  const ColorCase& c = GetParam();
  EXPECT_EQ(ColorToString(c.value), c.text);
  EXPECT_EQ(StringToColor(c.text), c.value);
}

INSTANTIATE_TEST_SUITE_P(Table, ColorTextTest, testing::ValuesIn(kColorCases), CaseName<ColorCase>);

// Other texts that read as colours.
const ColorCase kColorReadCases[] = {
    {"identifier in capitals", 0x00FFFFFF, "CLWHITE"},
    {"identifier in lower case", 0x00FFFFFF, "clwhite"},
    {"identifier in mixed case", 0xFF000015, "CL3dDKsHaDoW"},
    {"lower-case hex", 0xFF000010, "$ff000010"},
    {"decimal", 0x000000FF, "255"},
    {"negative decimal", 0xFFFFFFFF, "-1"},
    {"blank before hex", 0x00000010, " $10"},
    {"0x hex", 0x0000FF00, "0x00FF00"},
};

class ColorReadTest : public testing::TestWithParam<ColorCase> {};

// Reading accepts more forms than writing produces, so these texts are not checked the other way:
// "255" reads as 0x000000FF, which is written as clRed. A negative decimal gives its 32-bit
// pattern, so "-1" is 0xFFFFFFFF.
TEST_P(ColorReadTest, Reads) { EXPECT_EQ(StringToColor(GetParam().text), GetParam().value); }

INSTANTIATE_TEST_SUITE_P(Table, ColorReadTest, testing::ValuesIn(kColorReadCases),
                         CaseName<ColorCase>);

struct BadColorCase {
  const char* name;
  std::string text;
};

// Decimals have to fit a signed 32-bit integer, so "4294967295" is refused although "-1" reads as
// the same 32 bits. Identifiers match as a whole: one extra letter after clWhite makes the text
// unreadable.
const BadColorCase kBadColorCases[] = {
    {"empty", ""},
    {"unknown name", "white"},
    {"identifier and more", "clWhitee"},
    {"dollar", "$"},
    {"trailing blank", "12 "},
    {"decimal past 32 bits", "4294967295"},
    {"hex too long", "$1FF000010"},
    {"double-byte", "白"},
};

class BadColorTest : public testing::TestWithParam<BadColorCase> {};

TEST_P(BadColorTest, RaisesTheConversionError) {
  const std::string& text = GetParam().text;
  try {
    StringToColor(text);
    // Reached only when nothing was thrown. An exception of another type passes the handler below
    // and fails the test as well.
    FAIL() << "no error for '" << text << "'";
  } catch (const EAppError& e) {
    // The message quotes the text exactly as given, even when it is empty or double-byte.
    EXPECT_EQ(std::string(e.what()), "'" + text + "' は整数ではありません");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BadColorTest, testing::ValuesIn(kBadColorCases),
                         CaseName<BadColorCase>);

// --- Lines and records ------------------------------------------------------------------

// A line of 46 fields: Text, then "f1" .. "f45".
std::string NumberedLine() {
  std::string line = "text";
  // Each value carries its own index, so a field read from the wrong place shows where it came
  // from.
  for (int i = 1; i < EntryRecord::kFieldCount; ++i) line += "\tf" + std::to_string(i);
  return line;
}

struct FromLineCase {
  const char* name;
  std::string line;
  // The position in the line, counted from 0; the text is field 0 and the last field is 45.
  int field;
  std::string expected;
};

// The last three cases hold the byte 0x81, which leads a double-byte character, directly before a
// TAB. A TAB cannot be a second byte in code page 932, so it still ends the field: in "A",
// "B\x81", "12", "3" field 1 keeps its odd byte and field 2 is "12".
const FromLineCase kFromLineCases[] = {
    {"first field unescaped", "A##CRLF##B\tclRed", 0, "A\r\nB"},
    {"second field", "A\tclRed", 1, "clRed"},
    {"missing field empty", "A\tclRed", 2, ""},
    {"missing last field empty", "A\tclRed", 45, ""},
    {"empty field between tabs", "A\t\t12", 1, ""},
    {"field after empty field", "A\t\t12", 2, "12"},
    {"empty line", "", 0, ""},
    {"46th field", NumberedLine(), 45, "f45"},
    {"extra fields dropped", NumberedLine() + "\textra\tmore", 45, "f45"},
    {"frame group 3 enabled", NumberedLine(), 29, "f29"},
    {"double-byte field", "A\t\t\tＭＳ ゴシック", 3, "ＭＳ ゴシック"},
    {"text ending in a lone lead byte keeps the TAB after it", "A\x81\tclRed\t12", 1, "clRed"},
    {"field ending in a lone lead byte keeps its byte", "A\tB\x81\t12\t3", 1, "B\x81"},
    {"field after a lone lead byte stays in place", "A\tB\x81\t12\t3", 2, "12"},
};

class FromLineTest : public testing::TestWithParam<FromLineCase> {};

TEST_P(FromLineTest, FillsTheField) {
  EntryRecord rec;
  // Planted so that a missing or empty field has to be cleared. Without it, the cases that expect
  // an empty text would pass even if FromLine never touched the field.
  rec.Field(GetParam().field) = "stale";
  FromLine(rec, GetParam().line);
  EXPECT_EQ(rec.Field(GetParam().field), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, FromLineTest, testing::ValuesIn(kFromLineCases),
                         CaseName<FromLineCase>);

TEST(ToLineTest, JoinsTheFieldsWithTabsAndEscapesOnlyTheText) {
  EntryRecord rec;
  FromLine(rec, NumberedLine());
  // Set on the record after FromLine, so ToLine meets raw breaks and a raw tab. The outer breaks
  // disappear and the inner ones become markers.
  rec.Text = "\r\nA\r\nB\tC\r\n";
  std::string expected = "A##CRLF##B##TAB##C";
  for (int i = 1; i < EntryRecord::kFieldCount; ++i) expected += "\tf" + std::to_string(i);
  EXPECT_EQ(ToLine(rec), expected);
}

// 46 empty fields need 45 separators; there is no TAB after the last field.
TEST(ToLineTest, EmptyRecordIs45Tabs) { EXPECT_EQ(ToLine(EntryRecord{}), std::string(45, '\t')); }

// --- Layers -----------------------------------------------------------------------------

class LayerLineTest : public testing::Test {
 protected:
  // As a fixture member it is constructed before a test body makes its first layer and destroyed
  // after the body's last layer is gone.
  BlockRasterizerScope rasterizer_;
  Surface base_{200, 100};

  // Every setting away from its default, so that a field lost on the way shows.
  static void Style(TextLayer& layer) {
    layer.Font.Name = "ＭＳ ゴシック";
    layer.Font.Size = 24;
    layer.Font.Color = 0x000080FF;
    layer.LineSpacing = -3;
    layer.Vertical = true;
    layer.ShadowVisible = true;
    layer.ShadowColor = 0xFF000010;
    layer.ShadowOffsetX = -2;
    layer.ShadowOffsetY = 5;
    layer.BlurLevel = 7;
    layer.BlendStyle = Negative;
    layer.PosX = -15;
    layer.PosY = 1234;
    for (int k = 0; k < 8; ++k) {
      // Each frame gets its own colour and offsets, so groups that change places would show. For k
      // = 3 this gives colour 0x0004080C, offsets -1 and 0, and enabled; even k = 7 stays within
      // 24 bits at 0x00081018.
      layer.Frames[k] = {static_cast<ColorValue>(0x00010203 * (k + 1)), k - 4, 3 - k, k % 3 == 0};
    }
    // White has an identifier, so one frame colour is written by name while the others are written
    // in hex.
    layer.Frames[RightBottom].Color = 0x00FFFFFF;
    // Contains both a line break and a tab, so both escapes take part in each line made from this
    // layer.
    layer.SetText("一行目\r\nsecond\tline");
  }

  // A valid line with field i replaced.
  std::string LineWith(int field, const std::string& value) {
    TextLayer layer(base_);
    Style(layer);
    EntryRecord rec;
    LayerToLine(rec, layer);
    // Replaced in the record after all valid texts are in place. Only field 0 is escaped when the
    // line is made, so a value for any other field must not contain a TAB, which would shift the
    // fields behind it.
    rec.Field(field) = value;
    return ToLine(rec);
  }
};

TEST_F(LayerLineTest, FullyStyledLayerRoundTrips) {
  TextLayer source(base_);
  Style(source);
  EntryRecord rec;
  const std::string line = LayerToLine(rec, source);

  TextLayer target(base_);
  EntryRecord readRec;
  LineToLayer(readRec, line, target);
  // The record filled while reading has to hold the same texts as the one filled while writing,
  // not just lead to an equal layer.
  EXPECT_EQ(readRec, rec);
  EXPECT_EQ(target.Text, source.Text);
  EXPECT_EQ(target.Font, source.Font);
  EXPECT_EQ(target.LineSpacing, source.LineSpacing);
  EXPECT_EQ(target.Vertical, source.Vertical);
  EXPECT_EQ(target.ShadowVisible, source.ShadowVisible);
  EXPECT_EQ(target.ShadowColor, source.ShadowColor);
  EXPECT_EQ(target.ShadowOffsetX, source.ShadowOffsetX);
  EXPECT_EQ(target.ShadowOffsetY, source.ShadowOffsetY);
  EXPECT_EQ(target.BlurLevel, source.BlurLevel);
  EXPECT_EQ(target.BlendStyle, source.BlendStyle);
  EXPECT_EQ(target.PosX, source.PosX);
  EXPECT_EQ(target.PosY, source.PosY);
  EXPECT_EQ(target.Frames, source.Frames);
  // The text is set last, so the mask is rendered with every setting above.
  EXPECT_EQ(target.Mask, source.Mask);

  EntryRecord again;
  // Writing the read layer again also covers settings that have no comparison of their own above.
  EXPECT_EQ(LayerToLine(again, target), line);
}

TEST_F(LayerLineTest, WrittenForms) {
  TextLayer layer(base_);
  Style(layer);
  EntryRecord rec;
  const std::string line = LayerToLine(rec, layer);
  EXPECT_EQ(rec.Text, "一行目\r\nsecond\tline");
  EXPECT_EQ(line.substr(0, line.find('\t')), "一行目##CRLF##second##TAB##line");
  // The 45 separators and no more: the tab inside the text must have been escaped, or the count
  // would be 46.
  EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 45);
  EXPECT_EQ(rec.FontColor, "$000080FF");
  EXPECT_EQ(rec.FontSize, "24");
  EXPECT_EQ(rec.FontName, "ＭＳ ゴシック");
  EXPECT_EQ(rec.LineSpacing, "-3");
  EXPECT_EQ(rec.Vertical, "1");
  EXPECT_EQ(rec.ShadowVisible, "1");
  EXPECT_EQ(rec.ShadowColor, "clBtnShadow");
  EXPECT_EQ(rec.BlendStyle, "1");
  EXPECT_EQ(rec.PosX, "-15");
  EXPECT_EQ(rec.Frames[RightBottom].Color, "clWhite");
  EXPECT_EQ(rec.Frames[LeftUp].Enabled, "1");
  EXPECT_EQ(rec.Frames[Up].Enabled, "0");
  // Up is the frame with k = 1 in Style: its offset is 1 - 4 = -3, and it is disabled because 1 is
  // not a multiple of 3.
  EXPECT_EQ(rec.Frames[Up].OffsetX, "-3");

  TextLayer plain(base_);
  // Uses the record the styled layer was written to, so the defaults below also show that the
  // older texts are replaced.
  LayerToLine(rec, plain);
  EXPECT_EQ(rec.Vertical, "0");
  EXPECT_EQ(rec.BlendStyle, "0");
  EXPECT_EQ(rec.ShadowColor, "clBlack");
}

struct ReadCase {
  const char* name;
  int field;
  std::string text;
  // Returns 64 bits so that one type holds both negative positions and unsigned colours:
  // 0xFF000010 would turn negative in a 32-bit int.
  std::function<int64_t(const TextLayer&)> read;
  int64_t expected;
};

int64_t FontSizeOf(const TextLayer& l) { return l.Font.Size; }
int64_t PosXOf(const TextLayer& l) { return l.PosX; }
int64_t VerticalOf(const TextLayer& l) { return l.Vertical; }
int64_t BlendOf(const TextLayer& l) { return l.BlendStyle; }
int64_t FontColorOf(const TextLayer& l) { return l.Font.Color; }

// The frames start at field 14 with four fields each: colour, OffsetX, OffsetY, Enabled. Group 3's
// Enabled is thus 17 + 4 * 3 = 29, and the eight groups end at field 45. Numbers that cannot be
// read give 0, except the font size, which gives 10. Flags are set by the exact text "1" alone, so
// "01" is off, while BlendStyle is read as a number, so "$1" still means Negative.
const ReadCase kReadCases[] = {
    {"FontSize letters", 2, "abc", FontSizeOf, 10},
    {"FontSize empty", 2, "", FontSizeOf, 10},
    {"FontSize blanks and sign", 2, " +30", FontSizeOf, 30},
    {"LineSpacing letters", 4, "x", [](const TextLayer& l) { return int64_t{l.LineSpacing}; }, 0},
    {"Vertical 1", 5, "1", VerticalOf, 1},
    {"Vertical true", 5, "true", VerticalOf, 0},
    {"Vertical 2", 5, "2", VerticalOf, 0},
    {"Vertical 01", 5, "01", VerticalOf, 0},
    {"ShadowVisible empty", 6, "", [](const TextLayer& l) { return int64_t{l.ShadowVisible}; }, 0},
    {"ShadowOffsetX letters", 8, "left",
     [](const TextLayer& l) { return int64_t{l.ShadowOffsetX}; }, 0},
    {"ShadowOffsetY hex", 9, "0x0A", [](const TextLayer& l) { return int64_t{l.ShadowOffsetY}; },
     10},
    {"BlurLevel empty", 10, "", [](const TextLayer& l) { return int64_t{l.BlurLevel}; }, 0},
    {"BlendStyle 1", 11, "1", BlendOf, Negative},
    {"BlendStyle 2", 11, "2", BlendOf, Multiply},
    {"BlendStyle hex 1", 11, "$1", BlendOf, Negative},
    {"BlendStyle letters", 11, "neg", BlendOf, Multiply},
    {"PosX letters", 12, "abc", PosXOf, 0},
    {"PosX dollar 10", 12, "$10", PosXOf, 16},
    {"PosX too large", 12, "99999999999", PosXOf, 0},
    {"PosY negative", 13, "-20", [](const TextLayer& l) { return int64_t{l.PosY}; }, -20},
    {"FontColor capitals", 1, "CLWHITE", FontColorOf, 0x00FFFFFF},
    {"FontColor system", 1, "$FF000010", FontColorOf, 0xFF000010},
    {"frame colour", 14 + 4 * Bottom, "clAqua",
     [](const TextLayer& l) { return int64_t{l.Frames[Bottom].Color}; }, 0x00FFFF00},
    {"frame OffsetX letters", 15 + 4 * Left, "q",
     [](const TextLayer& l) { return int64_t{l.Frames[Left].OffsetX}; }, 0},
    {"frame OffsetY", 16 + 4 * RightBottom, "-9",
     [](const TextLayer& l) { return int64_t{l.Frames[RightBottom].OffsetY}; }, -9},
    {"frame Enabled yes", 17 + 4 * Up, "yes",
     [](const TextLayer& l) { return int64_t{l.Frames[Up].Enabled}; }, 0},
    {"frame Enabled 1", 17 + 4 * Up, "1",
     [](const TextLayer& l) { return int64_t{l.Frames[Up].Enabled}; }, 1},
};

// Combines the fixture with a parameter, which gives the test body base_ and LineWith as well as
// GetParam.
class LineToLayerReadTest : public LayerLineTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(LineToLayerReadTest, ReadsTheFieldOrItsDefault) {
  const ReadCase& c = GetParam();
  TextLayer layer(base_);
  EntryRecord rec;
  LineToLayer(rec, LineWith(c.field, c.text), layer);
  EXPECT_EQ(c.read(layer), c.expected);
  EXPECT_EQ(rec.Field(c.field), c.text) << "the record keeps the text as it came";
}

INSTANTIATE_TEST_SUITE_P(Table, LineToLayerReadTest, testing::ValuesIn(kReadCases),
                         CaseName<ReadCase>);

// A colour field that is no colour stops the reading there.
struct StopCase {
  const char* name;
  // The table is built outside the fixture and cannot call LineWith, so an empty text asks the
  // test body to make the line.
  std::string line;  // empty: a full line with ShadowColor replaced by "blue"
  std::string message;
  bool fontSet;        // font name, colour and size came through
  bool shadowFlagSet;  // ShadowVisible (before ShadowColor) came through
};

class LineToLayerStopTest : public LayerLineTest, public testing::WithParamInterface<StopCase> {};

TEST_P(LineToLayerStopTest, StopsAtTheBadColourField) {
  const StopCase& c = GetParam();
  TextLayer layer(base_);
  // These starting values differ from those in the styled line (ShadowOffsetX 99 against -2, PosX
  // 42 against -15), so a field that was written shows up against one that was left alone.
  layer.Font.Name = "old";
  layer.Font.Size = 8;
  layer.ShadowOffsetX = 99;
  layer.PosX = 42;
  layer.SetText("old text");
  // A copy taken before the reading; a reference would compare the mask with itself.
  const Surface oldMask = layer.Mask;

  const std::string line = c.line.empty() ? LineWith(7, "blue") : c.line;
  EntryRecord rec;
  try {
    LineToLayer(rec, line, layer);
    FAIL() << "no error";
  } catch (const EAppError& e) {
    EXPECT_EQ(std::string(e.what()), c.message);
  }
  // The name is read before the colour. In the short line the name field is missing, so "old" is
  // already replaced by an empty name when the empty colour stops the reading.
  EXPECT_EQ(layer.Font.Name, c.fontSet ? "ＭＳ ゴシック" : "");
  if (c.fontSet) {
    EXPECT_EQ(layer.Font.Color, 0x000080FFu);
    EXPECT_EQ(layer.Font.Size, 24);
  }
  EXPECT_EQ(layer.ShadowVisible, c.shadowFlagSet);
  EXPECT_EQ(layer.ShadowOffsetX, 99) << "fields after the bad one stay";
  EXPECT_EQ(layer.PosX, 42);
  // The text is applied after all other fields, so an error in a colour leaves both the old text
  // and the old mask in place.
  EXPECT_EQ(layer.Text, "old text");
  EXPECT_EQ(layer.Mask, oldMask);
}

// "new text" is a line of one field, so the font colour in field 1 is missing and reads as an
// empty text, which the message quotes as ''.
const StopCase kStopCases[] = {
    {"bad shadow colour", "", "'blue' は整数ではありません", true, true},
    {"short line stops at the empty font colour", "new text", "'' は整数ではありません", false,
     false},
};

INSTANTIATE_TEST_SUITE_P(Table, LineToLayerStopTest, testing::ValuesIn(kStopCases),
                         CaseName<StopCase>);

TEST_F(LayerLineTest, BadFrameColourLeavesEarlierFramesSet) {
  TextLayer layer(base_);
  EntryRecord rec;
  // Right is group 4, so its colour is field 14 + 4 * 4 = 30.
  EXPECT_THROW(LineToLayer(rec, LineWith(14 + 4 * Right, "nope"), layer), EAppError);
  // Style gives group 3 the colour 0x00010203 * (3 + 1).
  EXPECT_EQ(layer.Frames[Left].Color, 0x00010203u * 4) << "group 3 came through";
  EXPECT_EQ(layer.Frames[Right], FrameCopy{}) << "group 4 stopped at its colour";
  // The position comes before the frames in the reading order and has already arrived; the text
  // comes after them and has not.
  EXPECT_EQ(layer.PosY, 1234);
  EXPECT_EQ(layer.Text, "");
}

TEST_F(LayerLineTest, TwoLineTextWorkedExample) {
  TextLayer layer(base_);
  layer.SetText("A\r\nB");
  EntryRecord rec;
  const std::string line = LayerToLine(rec, layer);
  EXPECT_EQ(line.substr(0, line.find('\t')), "A##CRLF##B");
  TextLayer back(base_);
  LineToLayer(rec, line, back);
  EXPECT_EQ(back.Text, "A\r\nB");
}

// --- List items -------------------------------------------------------------------------

TEST(FillListItemTest, ShowsNumberTextAndPosition) {
  LightStrings lines("=");
  EntryRecord rec;
  rec.Text = "A\r\nB";
  rec.PosX = "10";
  rec.PosY = "-4";
  lines.Add(ToLine(rec));
  // A line with one field still fills a row: its text is shown, and both position columns are
  // empty.
  lines.Add("short line");

  struct Case {
    int index;
    std::string caption;
    std::vector<std::string> subItems;
  };
  // The caption is the row number counted from 1, so index 0 shows "1". The text column holds the
  // unescaped text with its real line break.
  const Case cases[] = {
      {0, "1", {"A\r\nB", "10", "-4"}},
      {1, "2", {"short line", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    ListItem item;
    item.Index = c.index;
    // A leftover column that must be replaced; if the new columns were appended to it, the
    // comparison below would find four instead of three.
    item.SubItems = {"stale"};
    EntryRecord read;
    FillListItem(read, lines, item);
    EXPECT_EQ(item.Caption, c.caption);
    EXPECT_EQ(item.SubItems, c.subItems);
  }
}

TEST(FillListItemTest, IndexPastTheLinesRaisesTheListIndexError) {
  LightStrings lines("=");
  lines.Add("a");
  // With one line in the list, 1 is the first index past its end and -1 lies before its start;
  // both must raise the program's own error type.
  for (int index : {1, -1}) {
    SCOPED_TRACE(index);
    ListItem item;
    item.Index = index;
    EntryRecord rec;
    EXPECT_THROW(FillListItem(rec, lines, item), EAppError);
  }
}

}  // namespace
