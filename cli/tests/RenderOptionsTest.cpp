/*
 * Checks how the words of a command line become RenderOptions, calling the parser in the test's
 * own process rather than starting the program. Accepted command lines are compared with the
 * fields they must fill, and refused ones must throw an InputError whose message names the
 * mistake. Two tables hold the shorter cases, and each of their rows runs as a test with its own
 * name. The number passed beside the words is the job count that holds when -j is not given.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/InputError.h"
#include "cli/RenderOptions.h"

namespace {

// The program's name goes first, as in the argument list of a real run, so the words under test
// start at index 1.
QStringList Args(std::initializer_list<const char*> words) {
  QStringList list{QStringLiteral("hakubeta-render")};
  for (const char* w : words) list << QString::fromUtf8(w);
  return list;
}

// Texts keep the order of the command line, 2 before 1 here, and are not sorted by entry number.
TEST(RenderOptionsTest, SinglePictureWithTexts) {
  const RenderOptions o = ParseRenderOptions(
      Args({"p.hbproj", "--text", "2=新しい\\n見出し", "-o", "out.png", "--text", "1=a=b"}), 4);
  EXPECT_EQ(o.ProjectPath, QStringLiteral("p.hbproj"));
  EXPECT_EQ(o.Output, QStringLiteral("out.png"));
  ASSERT_EQ(o.Texts.size(), 2u);
  EXPECT_EQ(o.Texts[0].Entry, 2);
  // The backslash and n typed in the value are two characters, and they come out as one CR LF line
  // break.
  EXPECT_EQ(o.Texts[0].Text, QStringLiteral("新しい\r\n見出し"));
  EXPECT_EQ(o.Texts[1].Entry, 1);
  // Only the first "=" separates number from text, so "1=a=b" is entry 1 with the text "a=b".
  EXPECT_EQ(o.Texts[1].Text, QStringLiteral("a=b"));
  EXPECT_EQ(o.Jobs, 4);
  EXPECT_FALSE(o.HasRows);
  EXPECT_FALSE(o.Overwrite);
  EXPECT_FALSE(o.Quiet);
}

// Options may stand before the project, and a long option takes its value either as the next word
// or after "=".
TEST(RenderOptionsTest, BatchWithEveryOption) {
  const RenderOptions o =
      ParseRenderOptions(Args({"--data", "t.csv", "p.hbproj", "--output=out/{row}.jpg", "-j", "3",
                               "--rows", "5-12", "--overwrite", "--quiet", "--text=1="}),
                         2);
  EXPECT_EQ(o.DataPath, QStringLiteral("t.csv"));
  EXPECT_EQ(o.Output, QStringLiteral("out/{row}.jpg"));
  // The 3 from -j wins over the 2 passed as the default.
  EXPECT_EQ(o.Jobs, 3);
  EXPECT_TRUE(o.HasRows);
  EXPECT_EQ(o.FirstRow, 5);
  EXPECT_EQ(o.LastRow, 12);
  EXPECT_TRUE(o.Overwrite);
  EXPECT_TRUE(o.Quiet);
  // "--text=1=" still counts as a replacement, one with an empty text, so the list must hold an
  // element for it.
  ASSERT_EQ(o.Texts.size(), 1u);
  EXPECT_EQ(o.Texts[0].Text, QString());
}

TEST(RenderOptionsTest, RowRangeForms) {
  // A range without an end runs to the largest row number, so LastRow needs no separate flag for
  // "open".
  RenderOptions o = ParseRenderOptions(Args({"p", "-o", "x", "--data", "t", "--rows", "7-"}), 1);
  EXPECT_EQ(o.FirstRow, 7);
  EXPECT_EQ(o.LastRow, INT64_MAX);
  // A single number is both ends of the range, which makes LastRow inclusive: "7" means row 7
  // alone.
  o = ParseRenderOptions(Args({"p", "-o", "x", "--data", "t", "--rows", "7"}), 1);
  EXPECT_EQ(o.FirstRow, 7);
  EXPECT_EQ(o.LastRow, 7);
}

TEST(RenderOptionsTest, HelpSaysEverything) {
  // Help is accepted without a project or an output, which are otherwise required.
  EXPECT_TRUE(ParseRenderOptions(Args({"--help"}), 2).Help);
  EXPECT_TRUE(ParseRenderOptions(Args({"-h"}), 2).Help);
  const std::string help = RenderHelpText(2).toStdString();
  // The status digits are searched with the spaces around them, so that a 0, 1 or 2 elsewhere in
  // the text does not satisfy the check.
  for (const char* part :
       {"--text N=TEXT", "--data FILE.csv", "-j, --jobs N",   "--rows A-B",
        "--overwrite",   "--quiet",         "{row}",          "{列名}",
        "\\n",           ".jpg .jpeg",      ".png",           "BMP",
        "UTF-8",         "RFC 4180",        "終了ステータス", "  0  ",
        "  1  ",         "  2  ",           "「?」",          "フォルダーがなければ作ります",
        "進み具合"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  // A stepped job array and the formats --lossless does not suit.
  EXPECT_NE(help.find("SLURM_ARRAY_TASK_STEP"), std::string::npos);
  EXPECT_NE(help.find("JPEG と AVIF には使えません"), std::string::npos);
}

// What the command line may say and what it then means.
struct AcceptedCase {
  // Becomes the last part of the test's name, so it must be unique in its table and hold only
  // letters, digits or underscores.
  const char* Name;
  std::vector<const char*> Words;
  bool Lossless;
  // The expected scale, 1.0 where --scale is not given.
  double Scale;
};

// Together with the refusals in kUsageCases these rows fix the range of --scale: above 0, up to
// and including 1.
const AcceptedCase kAcceptedCases[] = {
    {"LosslessWebp", {"p", "-o", "x.webp", "--lossless"}, true, 1.0},
    {"LosslessPng", {"p", "-o", "x.png", "--lossless"}, true, 1.0},
    {"LosslessBmp", {"p", "-o", "x.bmp", "--lossless"}, true, 1.0},
    // The extension comes from the row: checked there.
    {"LosslessNameFromTheRow", {"p", "--data", "t", "-o", "out/{file}", "--lossless"}, true, 1.0},
    {"ScaleOne", {"p", "-o", "x.png", "--scale", "1"}, false, 1.0},
    {"ScaleHalf", {"p", "-o", "x.png", "--scale", "0.5"}, false, 0.5},
    {"ScaleTiny", {"p", "-o", "x.png", "--scale", "0.001"}, false, 0.001},
};

class RenderAcceptedTest : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(RenderAcceptedTest, AcceptedAsWritten) {
  QStringList args{QStringLiteral("hakubeta-render")};
  for (const char* w : GetParam().Words) args << QString::fromUtf8(w);
  // A refusal is caught here so that the failure shows the parser's message.
  try {
    const RenderOptions o = ParseRenderOptions(args, 2);
    EXPECT_EQ(o.Lossless, GetParam().Lossless);
    // Compared exactly: "0.001" has to parse to the same double as the literal 0.001.
    EXPECT_EQ(o.Scale, GetParam().Scale);
  } catch (const InputError& error) {
    ADD_FAILURE() << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(CommandLines, RenderAcceptedTest, ::testing::ValuesIn(kAcceptedCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct UsageCase {
  const char* Name;
  std::vector<const char*> Words;
  const char* Message;
};

class RenderUsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(RenderUsageTest, UsageErrorSaysWhatIsWrong) {
  QStringList args{QStringLiteral("hakubeta-render")};
  for (const char* w : GetParam().Words) args << QString::fromUtf8(w);
  try {
    ParseRenderOptions(args, 2);
    // Reached only if nothing was thrown; FAIL also returns from the test.
    FAIL() << "accepted";
  } catch (const InputError& error) {
    // A part of the message is enough, so a row need not repeat the whole wording.
    EXPECT_NE(std::string(error.what()).find(GetParam().Message), std::string::npos)
        << error.what();
    // Whatever the mistake, the message must also point the user to --help.
    EXPECT_NE(std::string(error.what()).find("--help"), std::string::npos);
  }
}

// The JPEG pattern row shows that a literal extension is checked even when the name has a
// placeholder, and without regard to case. The "nan" row matters because NaN compares false with
// both bounds, so a test for "too small or too large" alone would let it through.
const UsageCase kUsageCases[] = {
    {"NoProject", {"-o", "x.jpg"}, "プロジェクトファイル (.hbproj) を指定してください"},
    {"TwoProjects", {"a", "b", "-o", "x.jpg"}, "余分な引数: b"},
    {"NoOutput", {"p.hbproj"}, "出力ファイルを -o で指定してください"},
    {"OutputWithoutValue", {"p.hbproj", "-o"}, "オプション -o の値がありません"},
    {"UnknownOption", {"p.hbproj", "-o", "x", "--colour"}, "知らないオプションです: --colour"},
    {"TextWithoutNumber", {"p", "-o", "x", "--text", "abc"}, "--text は「N=文字列」と書きます"},
    {"TextNumberZero", {"p", "-o", "x", "--text", "0=a"}, "--text は「N=文字列」と書きます"},
    {"JobsZero", {"p", "-o", "x", "-j", "0"}, "-j の値が正しくありません: 0"},
    {"JobsWord", {"p", "-o", "x", "-j", "many"}, "-j の値が正しくありません: many"},
    {"RowsWithoutData", {"p", "-o", "x", "--rows", "1-2"}, "--rows は --data と一緒に使います"},
    {"RowsBackwards", {"p", "-o", "x", "--data", "t", "--rows", "5-2"}, "--rows の範囲が逆です"},
    {"RowsZero",
     {"p", "-o", "x", "--data", "t", "--rows", "0-2"},
     "--rows の行番号が正しくありません"},
    {"RowsWord",
     {"p", "-o", "x", "--data", "t", "--rows", "a-b"},
     "--rows の行番号が正しくありません"},
    {"OutputTwice", {"p", "-o", "x", "-o", "y"}, "オプション --output は一度だけ指定できます"},
    {"EmptyProject", {"", "-o", "x.jpg"}, "プロジェクトファイルの名前が空です"},
    {"LosslessJpeg", {"p", "-o", "x.jpg", "--lossless"}, "--lossless は JPEG には使えません"},
    {"LosslessJpegPattern",
     {"p", "--data", "t", "-o", "out/{row}.JPG", "--lossless"},
     "--lossless は JPEG には使えません"},
    {"LosslessAvif", {"p", "-o", "x.avif", "--lossless"}, "--lossless は AVIF には使えません"},
    {"ScalePastOne", {"p", "-o", "x.png", "--scale", "1.01"}, "--scale の値が正しくありません"},
    {"ScaleZero", {"p", "-o", "x.png", "--scale", "0"}, "--scale の値が正しくありません"},
    {"ScaleNegative", {"p", "-o", "x.png", "--scale", "-0.5"}, "--scale の値が正しくありません"},
    {"ScaleNotANumber", {"p", "-o", "x.png", "--scale", "nan"}, "--scale の値が正しくありません"},
};

INSTANTIATE_TEST_SUITE_P(CommandLines, RenderUsageTest, ::testing::ValuesIn(kUsageCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
