#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/Progress.h"

namespace {

struct BarCase {
  int64_t Done;
  int64_t Total;
  double Seconds;
  const char* Text;
};

class ProgressBarTest : public ::testing::TestWithParam<BarCase> {};

TEST_P(ProgressBarTest, RowsRateAndTimeLeft) {
  const BarCase& c = GetParam();
  EXPECT_EQ(Progress::BarText(c.Done, c.Total, c.Seconds).toStdString(), c.Text);
}

const BarCase kBars[] = {
    {0, 200, 0.0, "[------------------------] 0/200 行"},
    {50, 200, 10.0, "[######------------------] 50/200 行  5.0 行/秒  残り 0:30"},
    {199, 200, 39.8, "[#######################-] 199/200 行  5.0 行/秒  残り 0:01"},
    {200, 200, 40.0, "[########################] 200/200 行  5.0 行/秒  残り 0:00"},
    {1, 100000, 2.0, "[------------------------] 1/100000 行  0.5 行/秒  残り 55:33:18"},
    {3, 7, 1.5, "[##########--------------] 3/7 行  2.0 行/秒  残り 0:02"},
};

INSTANTIATE_TEST_SUITE_P(Figures, ProgressBarTest, ::testing::ValuesIn(kBars));

std::string Written(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, file)) text += buffer;
  return text;
}

// Off a terminal only the messages are written, each on a line of its own; on one the bar
// is cleared before a message and drawn again after it, and cleared at the end.
TEST(ProgressTest, MessagesAlwaysBarOnlyWhenAsked) {
  std::FILE* plain = std::tmpfile();
  {
    Progress progress(2, false, plain);
    progress.RowDone();
    progress.Message(QStringLiteral("行 2: 失敗"));
    progress.RowDone();
    progress.Finish();
  }
  EXPECT_EQ(Written(plain), "行 2: 失敗\n");
  std::fclose(plain);

  std::FILE* terminal = std::tmpfile();
  {
    Progress progress(2, true, terminal);
    progress.RowDone();
    progress.Message(QStringLiteral("行 2: 失敗"));
    progress.Finish();
  }
  const std::string shown = Written(terminal);
  EXPECT_EQ(shown.rfind("\r\x1b[K", 0), std::string::npos);  // nothing to clear at first
  EXPECT_NE(shown.find("1/2 行"), std::string::npos);
  EXPECT_NE(shown.find("\r\x1b[K行 2: 失敗\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.substr(shown.size() - 4), "\r\x1b[K");
  std::fclose(terminal);
}

}  // namespace
