// hakubeta-render run as a program: exit statuses, messages and what it leaves on disk.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "cli/tests/RenderProgram.h"

namespace {

// Help that was asked for is a result, not an error: status 0, the text on standard output and
// nothing on standard error.
TEST(RenderProgramTest, HelpIsJapaneseAndComplete) {
  const ProgramRun run = RunRenderProgram({QStringLiteral("--help")});
  EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_TRUE(run.Out.startsWith(QStringLiteral("使い方:"))) << run.Out.toStdString();
  EXPECT_NE(run.Out.indexOf(QStringLiteral("終了ステータス")), -1);
  EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
}

struct UsageRun {
  const char* Name;
  // Without the program's name, which QProcess supplies itself.
  std::vector<const char*> Arguments;
  const char* Message;
};

class RenderProgramUsageTest : public ::testing::TestWithParam<UsageRun> {};

// Each run works in a fresh empty folder, so a relative output such as out/x.jpg would show up
// there.
TEST_P(RenderProgramUsageTest, StatusTwoMessageAndNothingWritten) {
  QTemporaryDir folder;
  QStringList arguments;
  for (const char* a : GetParam().Arguments) arguments << QString::fromUtf8(a);
  const ProgramRun run = RunRenderProgram(arguments, folder.path());
  EXPECT_EQ(run.Status, 2) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.startsWith(QStringLiteral("hakubeta-render: "))) << run.Err.toStdString();
  EXPECT_NE(run.Err.indexOf(QString::fromUtf8(GetParam().Message)), -1) << run.Err.toStdString();
  EXPECT_TRUE(run.Out.isEmpty());
  // Even an empty "out" folder would fail this: a refused run must not have created the output's
  // folder.
  EXPECT_EQ(EverythingUnder(folder.path()), QStringList());
}

// The last row is well formed as a command line; only its project file does not exist, and that
// too must end with status 2.
const UsageRun kUsageRuns[] = {
    {"NoArguments", {}, "プロジェクトファイル (.hbproj) を指定してください"},
    {"UnknownOption", {"p.hbproj", "-o", "out/x.jpg", "--fast"}, "知らないオプションです: --fast"},
    {"BadJobs", {"p.hbproj", "-o", "out/x.jpg", "-j", "0"}, "-j の値が正しくありません"},
    {"MissingProject", {"nothing.hbproj", "-o", "out/x.jpg"}, "nothing.hbproj"},
};

INSTANTIATE_TEST_SUITE_P(CommandLines, RenderProgramUsageTest, ::testing::ValuesIn(kUsageRuns),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
