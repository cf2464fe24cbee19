// The Style line of a project file: an entry's typesetting on the line after its Entry (or
// Editing) line, read into the entry line the program carries, written back the same way.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

#include "entries/EntryStyle.h"
#include "project/CaptionProject.h"
#include "project/tests/ProjectTestLines.h"

namespace {

// These constants and the case tables further down are built from one another during static
// initialization, which runs top to bottom within a file, so their order must be kept.
const std::string kLine = MakeEntryLine({QStringLiteral("見出し")});
// The program holds entry lines in code page 932 but a project file is UTF-8, hence the conversion
// before the line is put into file bytes.
const QByteArray kLineBytes = FromCp932(kLine).toUtf8();
const QByteArray kHead = "HakubetaProject\t1\nBase\t\n";

// Parses from memory: the folder and file names are plain arguments, and the second one reappears
// in brackets at the end of notices and errors.
CaptionProject Parse(const QByteArray& bytes) {
  return ParseProject(bytes, QStringLiteral("/work"), QStringLiteral("/work/a.hbproj"));
}

// Gives an empty string when parsing succeeds. An exception of another type is not caught and
// fails the test.
QString ParseMessage(const QByteArray& bytes) {
  try {
    Parse(bytes);
  } catch (const EProjectError& error) {
    return QString::fromUtf8(error.what());
  }
  return QString();
}

TEST(StyleLineTest, EntryAndEditingCarryTheirStylesAndWriteThemBack) {
  // Covers an entry with a style, one without, and the Editing line with its own. The middle entry
  // shows that a style does not carry over to the next one. Values are already in the form the
  // writer uses, which is why the output can be compared byte for byte.
  const QByteArray bytes = kHead + "Entry\t" + kLineBytes +
                           "\nStyle\tpalt=1\tstroke1=10,$00FFFFFF\n" + "Entry\t" + kLineBytes +
                           "\n" +  // no style
                           "Editing\t" + kLineBytes + "\nStyle\talign=center\tglow=1\n";
  const CaptionProject project = Parse(bytes);
  ASSERT_EQ(project.Entries.size(), 2u);
  EXPECT_EQ(project.Entries[0], JoinStyledLine(kLine, "palt=1\tstroke1=10,$00FFFFFF"));
  EXPECT_EQ(project.Entries[1], kLine);
  EXPECT_EQ(project.Editing, JoinStyledLine(kLine, "align=center\tglow=1"));
  EXPECT_TRUE(project.Notices.empty());
  // Written back as read: the Entry line is exactly the entry line, the unknown key stays.
  EXPECT_EQ(FormatProject(project, QStringLiteral("/work")), bytes);
}

TEST(StyleLineTest, OutOfRangeNumbersAreClampedWithANoticeNamingTheLine) {
  // The blank line is counted, making the Style line number 5, yet it does not separate the style
  // from its entry.
  const QByteArray bytes =
      kHead + "Entry\t" + kLineBytes + "\n\nStyle\ttracking=3000\tstroke2=0,clRed\tweight=950\n";
  const CaptionProject project = Parse(bytes);
  ASSERT_EQ(project.Entries.size(), 1u);
  // Besides the clamping, clRed comes back as $000000FF, with red in the lowest byte. That
  // rewriting gives no notice, so three notices are expected for the three numbers, in the order
  // of the pairs.
  EXPECT_EQ(SplitStyledLine(project.Entries[0]).Style,
            "tracking=1000\tstroke2=1,$000000FF\tweight=900");
  const std::vector<QString> expected = {
      QStringLiteral("5 行目: tracking=3000 は範囲外のため 1000 にしました [/work/a.hbproj]"),
      QStringLiteral("5 行目: stroke2=0 は範囲外のため 1 にしました [/work/a.hbproj]"),
      QStringLiteral("5 行目: weight=950 は範囲外のため 900 にしました [/work/a.hbproj]"),
  };
  EXPECT_EQ(project.Notices, expected);
  // The clamped numbers are what is saved.
  EXPECT_TRUE(FormatProject(project, QStringLiteral("/work"))
                  .contains("\nStyle\ttracking=1000\tstroke2=1,$000000FF\tweight=900\n"));
}

// Numbers past what 32 bits hold are out of range like any other: clamped to the range's
// end with a notice, never wrapped round into the range.
struct HugeNumberCase {
  const char* Name;
  QByteArray Pair;
  std::string Stored;
  // Holds the middle of the notice; the test adds the line number in front and the path behind.
  QString Notice;
};

// 2^32 is 4294967296, so cut to 32 bits these numbers would become 5, 100 and 1, and could pass as
// ordinary values. The negative one has twenty digits and does not fit 64 bits either, so a wider
// integer alone would not be enough to read it.
const HugeNumberCase kHugeNumbers[] = {
    {"TrackingPast32Bits", "tracking=4294967301", "tracking=1000",
     QStringLiteral("tracking=4294967301 は範囲外のため 1000 にしました")},
    {"TrackingFarBelow", "tracking=-99999999999999999999", "tracking=-200",
     QStringLiteral("tracking=-99999999999999999999 は範囲外のため -200 にしました")},
    {"WeightThatWrapsIntoRange", "weight=4294967396", "weight=900",
     QStringLiteral("weight=4294967396 は範囲外のため 900 にしました")},
    {"StrokeWidthThatWrapsToOne", "stroke1=4294967297,$00FFFFFF",
     "stroke1=" + std::to_string(kMaxStrokeWidth) + ",$00FFFFFF",
     QStringLiteral("stroke1=4294967297 は範囲外のため %1 にしました").arg(kMaxStrokeWidth)},
};

class HugeNumberTest : public ::testing::TestWithParam<HugeNumberCase> {};

TEST_P(HugeNumberTest, IsClampedWithANotice) {
  const HugeNumberCase& c = GetParam();
  const CaptionProject project =
      Parse(kHead + "Entry\t" + kLineBytes + "\nStyle\t" + c.Pair + "\n");
  ASSERT_EQ(project.Entries.size(), 1u);
  EXPECT_EQ(SplitStyledLine(project.Entries[0]).Style, c.Stored);
  EXPECT_EQ(project.Notices, std::vector<QString>{QStringLiteral("4 行目: ") + c.Notice +
                                                  QStringLiteral(" [/work/a.hbproj]")});
}

INSTANTIATE_TEST_SUITE_P(Numbers, HugeNumberTest, ::testing::ValuesIn(kHugeNumbers),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(StyleLineTest, TextAfterAnEntryLinesFieldsIsNoStyle) {
  // Only a Style line gives a style: an Entry value that carries one after its 46 fields is
  // read as the entry line alone.
  const CaptionProject project = Parse(kHead + "Entry\t" + kLineBytes + "\tStyle\talign=middle\n");
  // The value align=middle is unreadable as a style, as the first bad case below shows, so taking
  // the trailing text for one would make Parse throw rather than return this entry.
  ASSERT_EQ(project.Entries.size(), 1u);
  EXPECT_EQ(project.Entries[0], kLine);
}

struct BadStyleCase {
  const char* Name;
  QByteArray Bytes;
  // Only the start of the message, since the path that follows is the same for each case and is
  // checked once in the test body.
  QString Message;
};

const BadStyleCase kBadStyles[] = {
    {"UnreadablePair", kHead + "Entry\t" + kLineBytes + "\nStyle\tpalt=1\talign=middle\n",
     QStringLiteral("4 行目の書式設定が読めません: 'align=middle' は書式設定として読めません")},
    {"BadStrokeColour", kHead + "Entry\t" + kLineBytes + "\nStyle\tstroke1=4,blue\n",
     QStringLiteral("4 行目の書式設定が読めません: 'blue' は整数ではありません")},
    {"StyleFirst", kHead + "Style\tpalt=1\n",
     QStringLiteral("3 行目: Style の行は Entry か Editing の行のすぐ後に置きます")},
    {"TwoStyles", kHead + "Entry\t" + kLineBytes + "\nStyle\tpalt=1\nStyle\ttracking=5\n",
     QStringLiteral("5 行目: Style の行は Entry か Editing の行のすぐ後に置きます")},
    {"AfterBase", "HakubetaProject\t1\nBase\t\nStyle\tpalt=1\n",
     QStringLiteral("3 行目: Style の行は Entry か Editing の行のすぐ後に置きます")},
    {"AfterAnUnknownKey", kHead + "Entry\t" + kLineBytes + "\nGlow\t1\nStyle\tpalt=1\n",
     QStringLiteral("5 行目: Style の行は Entry か Editing の行のすぐ後に置きます")},
    {"CrInside", kHead + "Entry\t" + kLineBytes + "\nStyle\tpalt=1\r\talign=left\n",
     QStringLiteral("4 行目の途中に改行文字 (CR) があります")},
    {"NotUtf8", kHead + "Entry\t" + kLineBytes + "\nStyle\tglow=\x95\xB6\n",
     QStringLiteral("4 行目に UTF-8 ではないバイトがあります")},
};

class BadStyleLineTest : public ::testing::TestWithParam<BadStyleCase> {};

TEST_P(BadStyleLineTest, IsABadProjectFileWithTheLineNumber) {
  // If the bytes were accepted, the message would be empty and the prefix check would fail, so no
  // separate check for a throw is needed.
  const QString message = ParseMessage(GetParam().Bytes);
  EXPECT_TRUE(message.startsWith(GetParam().Message)) << message.toStdString();
  EXPECT_TRUE(message.endsWith(QStringLiteral("\r\n\r\n[/work/a.hbproj]")))
      << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, BadStyleLineTest, ::testing::ValuesIn(kBadStyles),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
