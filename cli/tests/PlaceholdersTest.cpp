/*
 * Placeholder texts are parsed on construction, bound to column names and then filled from one
 * row's values, and the results are compared with expected strings. Bind turns names into column
 * positions and returns those it can't match. Fill is given only values, so it relies on an
 * earlier Bind, and an unmatched placeholder comes out again with its braces. The remaining tests
 * cover the helpers that turn values into file name parts, pad row numbers and convert line
 * breaks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/Placeholders.h"

namespace {

// Names and values pair up by index, so both lists must keep the same length and order. "row" is
// an ordinary column here, because the fill test passes Bind no special names.
const std::vector<std::string> kColumns = {"title", "sub", "見出し", "row"};
const std::vector<std::string> kFields = {"Hello", "a/b", "新しい", "R"};

struct FillCase {
  // Becomes part of the test's name, so it must be unique in its table and hold only letters,
  // digits or underscores.
  const char* Name;
  const char* Text;
  const char* Filled;                // with kFields
  std::vector<const char*> Missing;  // names that are no column
};

class PlaceholderFillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(PlaceholderFillTest, FillsBoundPlaceholdersAndLeavesOtherBraces) {
  const FillCase& c = GetParam();
  PlaceholderText text(QString::fromUtf8(c.Text));
  QStringList missing = text.Bind(kColumns);
  QStringList expected;
  for (const char* name : c.Missing) expected << QString::fromUtf8(name);
  EXPECT_EQ(missing, expected);
  EXPECT_EQ(text.Fill(kFields).toStdString(), c.Filled);
}

// Braces that form no name, as in "{}", are plain text and not reported; "{Title}" is a name
// without a column, so it is reported and still printed. In "{{title}}" the second brace restarts
// the name, leaving the outer pair as text around "Hello".
const FillCase kFillCases[] = {
    {"NoPlaceholder", "plain text", "plain text", {}},
    {"One", "{title}!", "Hello!", {}},
    {"SeveralAndRepeated", "{title} {sub} {title}", "Hello a/b Hello", {}},
    {"JapaneseName", "【{見出し}】", "【新しい】", {}},
    {"ColumnNamedRow", "{row}", "R", {}},
    {"EmptyBracesAreText", "{} {title}", "{} Hello", {}},
    {"UnclosedIsText", "{title", "{title", {}},
    {"InnerBraceStartsAgain", "{{title}}", "{Hello}", {}},
    {"LineBreakEndsName", "{tit\r\nle}", "{tit\r\nle}", {}},
    {"CaseMatters", "{Title}", "{Title}", {"Title"}},
    {"BlanksArePartOfTheName", "{ title }", "{ title }", {" title "}},
    {"MissingNamedOnce", "{nope}{nope}{title}", "{nope}{nope}Hello", {"nope"}},
};

INSTANTIATE_TEST_SUITE_P(Texts, PlaceholderFillTest, ::testing::ValuesIn(kFillCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PlaceholderTextTest, SpecialNamesStayUnboundForTheCaller) {
  PlaceholderText pattern(QStringLiteral("out/{row}-{title}.jpg"));
  // "row" is no column here, but listing it as special keeps it out of the missing names; the
  // callback supplies its value in Fill.
  EXPECT_TRUE(pattern.Bind({"title"}, {QStringLiteral("row")}).isEmpty());
  // The slash in "out/" survives because it belongs to the pattern, while the one in the value
  // "A/B" becomes "_".
  const QString name =
      pattern.Fill({"A/B"}, SafeFileNamePart, [](const QString&) { return QStringLiteral("007"); });
  EXPECT_EQ(name, QStringLiteral("out/007-A_B.jpg"));
}

TEST(PlaceholderTextTest, LiteralKeepsBraces) {
  EXPECT_EQ(PlaceholderText::Literal(QStringLiteral("{title} x")).Fill({}),
            QStringLiteral("{title} x"));
  EXPECT_FALSE(PlaceholderText::Literal(QStringLiteral("{title}")).HasPlaceholders());
  EXPECT_TRUE(PlaceholderText(QStringLiteral("{title}")).HasPlaceholders());
}

struct SafeCase {
  const char* Name;
  // A QString rather than a C string, so that a value can contain a zero character.
  QString Value;
  const char* Safe;
};

class SafeFileNameTest : public ::testing::TestWithParam<SafeCase> {};

TEST_P(SafeFileNameTest, NoSlashNoControlNoLeadingDot) {
  EXPECT_EQ(SafeFileNamePart(GetParam().Value).toStdString(), GetParam().Safe);
}

// Each bad character gets its own "_", so "\r\n" gives two. Only a leading dot is replaced, which
// is enough to turn ".." into "_.".
const SafeCase kSafeCases[] = {
    {"Plain", QStringLiteral("記事 1"), "記事 1"},
    {"Slashes", QStringLiteral("a/b/../c"), "a_b_.._c"},
    {"Nul", QString::fromUtf16(u"a\0b", 3), "a_b"},
    {"LineBreakAndTab", QStringLiteral("a\r\nb\tc"), "a__b_c"},
    // The last control character, DEL, and the first character that is none.
    {"UnitSeparatorDeleteAndSpace",
     QStringLiteral("a\x1F"
                    "b\x7F"
                    "c d"),
     "a_b_c d"},
    {"LeadingDot", QStringLiteral(".hidden"), "_hidden"},
    {"DotDot", QStringLiteral(".."), "_."},
    {"InnerDotsKept", QStringLiteral("v1.2"), "v1.2"},
    {"Empty", QString(), "_"},
    {"BackslashKept", QStringLiteral("a\\b"), "a\\b"},
};

INSTANTIATE_TEST_SUITE_P(Values, SafeFileNameTest, ::testing::ValuesIn(kSafeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PlaceholderTextTest, RowNumbersArePaddedToTheLastRow) {
  EXPECT_EQ(PaddedRowNumber(1, 9), QStringLiteral("1"));
  EXPECT_EQ(PaddedRowNumber(1, 10), QStringLiteral("01"));
  // The width is the digit count of the last row: 200 has three, so 7 gains two zeros.
  EXPECT_EQ(PaddedRowNumber(7, 200), QStringLiteral("007"));
  EXPECT_EQ(PaddedRowNumber(200, 200), QStringLiteral("200"));
  EXPECT_EQ(PaddedRowNumber(42, 1000000), QStringLiteral("0000042"));
}

TEST(PlaceholderTextTest, LineBreaks) {
  EXPECT_EQ(ExpandLineBreaks(QStringLiteral("a\\nb\\n")), QStringLiteral("a\r\nb\r\n"));
  EXPECT_EQ(ExpandLineBreaks(QStringLiteral("a\\tb")), QStringLiteral("a\\tb"));
  // An existing "\r\n" must count as one break, not be doubled.
  EXPECT_EQ(NormalizeLineBreaks(QStringLiteral("a\nb\r\nc\rd")),
            QStringLiteral("a\r\nb\r\nc\r\nd"));
}

}  // namespace
