#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Batch.h"
#include "platform/PictureFiles.h"

namespace {

// Paints a picture that depends on every byte of every text, so a text that reached the
// wrong row shows in the file.
class TextPainter final : public PictureMaker {
 public:
  const Surface& Make(const std::vector<std::string>& texts) override {
    // One line more than there are texts, so the picture has a height even for an empty list; that
    // last line stays 0.
    picture_ = Surface(16, static_cast<int>(texts.size()) + 1);
    picture_.Fill(0);
    for (size_t i = 0; i < texts.size(); ++i) {
      // Line i is filled from a running hash of text i, so a change of one byte or of the order of
      // bytes changes the pixels.
      uint32_t hash = 2166136261u;
      for (unsigned char c : texts[i]) hash = (hash ^ c) * 16777619u;
      for (int x = 0; x < 16; ++x) picture_.ScanLine(static_cast<int>(i))[x] = hash >> (x % 24);
    }
    // A text with "boom" in it stands for a row whose drawing fails; the exception's text is what
    // the log should show for that row.
    if (!texts.empty() && texts[0].find("boom") != std::string::npos)
      throw std::runtime_error("描けません");
    return picture_;
  }

 private:
  // Make returns a reference to this member, so a result holds until the next call on the same
  // painter. The factory given to RunBatch makes a new painter at each call.
  Surface picture_;
};

struct BatchRun {
  BatchResult Result;
  std::vector<std::string> Messages;
};

class BatchTest : public ::testing::Test {
 protected:
  // Runs the rows with one entry "{t}" and the output pattern.
  BatchRun RunRows(const std::vector<std::vector<std::string>>& rows, const QString& pattern,
                   int jobs, bool overwrite = false) {
    BatchPlan plan;
    plan.FromTable = true;
    // The angle brackets are drawn too: the value "a" reaches the painter as "<a>", which shows
    // that the placeholder was filled in and the text around it kept.
    plan.Texts.emplace_back(QStringLiteral("<{t}>"));
    plan.Texts.back().Bind({"t", "name"});
    plan.Output = PlaceholderText(folder_.filePath(pattern));
    // Besides the two columns, the file name may use {row}, which the entry text is not bound to.
    plan.Output.Bind({"t", "name"}, {QStringLiteral("row")});
    plan.ColumnCount = 2;
    plan.LastTableRow = static_cast<int64_t>(rows.size());
    plan.Overwrite = overwrite;
    for (size_t i = 0; i < rows.size(); ++i) {
      // The caller's survey finds the rows whose name an earlier row has.
      if (rows[i].size() != 2) continue;
      BatchRow row{static_cast<int64_t>(i + 1), rows[i]};
      for (size_t j = 0; j < i; ++j) {
        if (rows[j].size() != 2) continue;
        BatchRow earlier{static_cast<int64_t>(j + 1), rows[j]};
        // The search starts at the first row and stops at the first match, so for the names x, y,
        // x row 3 is noted as a repeat of row 1. Rows without exactly two values are left out on
        // both sides, so they neither claim a name nor lose one.
        if (plan.OutputPath(earlier) == plan.OutputPath(row)) {
          plan.SameNameAs[row.Row] = earlier.Row;
          break;
        }
      }
    }

    std::FILE* log = std::tmpfile();
    Progress progress(static_cast<int64_t>(rows.size()), false, log);
    size_t nextRow = 0;
    std::atomic<bool> stop{false};
    BatchRun run;
    run.Result = RunBatch(
        plan, jobs, [] { return std::make_unique<TextPainter>(); },
        [&](BatchRow& row) {
          // nextRow is a plain counter, so this relies on RunBatch not asking for rows from two
          // threads at once. Row numbers start at 1, one above the index.
          if (nextRow == rows.size()) return false;
          row = BatchRow{static_cast<int64_t>(nextRow + 1), rows[nextRow]};
          ++nextRow;
          return true;
        },
        progress, stop);
    std::rewind(log);
    // fgets keeps the line end, so expected messages end in "\n". A message of more than 1023
    // bytes would come back as two.
    char line[1024];
    while (std::fgets(line, sizeof line, log)) run.Messages.emplace_back(line);
    std::fclose(log);
    // Workers finish in no fixed order, so the messages are sorted to compare them. The order is
    // by bytes: "行 10" would come before "行 2".
    std::sort(run.Messages.begin(), run.Messages.end());
    return run;
  }

  // A file that cannot be opened reads as empty, so a test that compares two files must first
  // check that one of them is not empty.
  QByteArray Read(const QString& name) {
    QFile file(folder_.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Hidden files are listed as well, so a leftover temporary file with a leading dot would upset
  // the expected list.
  QStringList Files(const QString& sub = QStringLiteral("out")) {
    return QDir(folder_.filePath(sub))
        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }

  // Each test gets a folder of its own, removed at its end; several runs within one test share it.
  QTemporaryDir folder_;
};

TEST_F(BatchTest, ParallelRowsGiveTheBytesOfOneAtATime) {
  std::vector<std::vector<std::string>> rows;
  for (int i = 1; i <= 40; ++i) rows.push_back({"見出し " + std::to_string(i), "n"});
  // The two runs write under different prefixes in one folder, so neither meets the other's files.
  const BatchRun one = RunRows(rows, QStringLiteral("out/j1-{row}.bmp"), 1);
  const BatchRun four = RunRows(rows, QStringLiteral("out/j4-{row}.bmp"), 4);
  EXPECT_EQ(one.Result.Written, 40);
  EXPECT_EQ(four.Result.Written, 40);
  EXPECT_TRUE(four.Messages.empty());
  for (int i = 1; i <= 40; ++i) {
    // The number is padded to the width of the last row's: with 40 rows, row 1 is "01".
    const QString n = PaddedRowNumber(i, 40);
    const QByteArray bytes = Read(QStringLiteral("out/j1-%1.bmp").arg(n));
    ASSERT_FALSE(bytes.isEmpty()) << i;
    EXPECT_EQ(bytes, Read(QStringLiteral("out/j4-%1.bmp").arg(n))) << i;
  }
  // Each row got its own text: the pictures of two rows differ.
  EXPECT_NE(Read(QStringLiteral("out/j1-01.bmp")), Read(QStringLiteral("out/j1-02.bmp")));
  EXPECT_EQ(Files().size(), 80);
}

TEST_F(BatchTest, FailedRowsAreNamedAndTheOthersWritten) {
  const std::vector<std::vector<std::string>> rows = {{"a", "x"}, {"b"},           {"boom", "y"},
                                                      {"c", "x"}, {"d", "e", "f"}, {"g", "z"}};
  const BatchRun run = RunRows(rows, QStringLiteral("out/{name}.png"), 3);
  // Rows 1 and 6 are written. Row 2 is short, row 3 throws, row 4 repeats the name of row 1 and
  // row 5 is long, so y.png must not exist.
  EXPECT_EQ(run.Result.Written, 2);
  EXPECT_EQ(run.Result.Failed, 4);
  const std::vector<std::string> expected = {
      "hakubeta-render: 行 2: 値が 1 個しかありません（列は 2 個）\n",
      "hakubeta-render: 行 3: 描けません\n",
      "hakubeta-render: 行 4: 出力ファイル \"" + folder_.filePath("out/x.png").toStdString() +
          "\" は行 1 と同じ名前です\n",
      "hakubeta-render: 行 5: 値が 3 個あります（列は 2 個だけです）\n",
  };
  EXPECT_EQ(run.Messages, expected);
  EXPECT_EQ(Files(), (QStringList{QStringLiteral("x.png"), QStringLiteral("z.png")}));
  // The first row with the name wrote it, whatever the order the workers finished in.
  TextPainter painter;
  EXPECT_EQ(Read(QStringLiteral("out/x.png")),
            EncodePicture(painter.Make({"<a>"}), PictureFormat::Png));
}

TEST_F(BatchTest, ExistingFilesAreKeptWithoutOverwrite) {
  const std::vector<std::vector<std::string>> rows = {{"a", "1"}, {"b", "2"}};
  ASSERT_EQ(RunRows(rows, QStringLiteral("out/{name}.jpg"), 2).Result.Written, 2);
  const QByteArray first = Read(QStringLiteral("out/1.jpg"));
  const BatchRun again =
      RunRows({{"changed", "1"}, {"b", "2"}}, QStringLiteral("out/{name}.jpg"), 2);
  // Row 2 has the same text as before and fails too: the existing name decides, not the content.
  EXPECT_EQ(again.Result.Written, 0);
  EXPECT_EQ(again.Result.Failed, 2);
  ASSERT_EQ(again.Messages.size(), 2u);
  EXPECT_NE(again.Messages[0].find("行 1: \""), std::string::npos) << again.Messages[0];
  EXPECT_NE(again.Messages[0].find("同じ名前のファイルがすでにあります"), std::string::npos);
  EXPECT_EQ(Read(QStringLiteral("out/1.jpg")), first);
  const BatchRun overwritten =
      RunRows({{"changed", "1"}, {"b", "2"}}, QStringLiteral("out/{name}.jpg"), 2, true);
  EXPECT_EQ(overwritten.Result.Written, 2);
  EXPECT_NE(Read(QStringLiteral("out/1.jpg")), first);
  EXPECT_EQ(Files(), (QStringList{QStringLiteral("1.jpg"), QStringLiteral("2.jpg")}));
}

TEST(BatchPlanTest, UnmappableCharactersAreDrawnAsQuestionMarksWithAWarning) {
  BatchPlan plan;
  plan.FromTable = true;
  plan.Texts.emplace_back(QStringLiteral("{t}"));
  plan.Texts.back().Bind({"t"});
  plan.Texts.emplace_back(QStringLiteral("固定"));
  QString warning;
  const std::vector<std::string> texts = plan.EntryTexts(BatchRow{3, {"a😀b\nc"}}, &warning);
  ASSERT_EQ(texts.size(), 2u);
  // The emoji takes two UTF-16 units but becomes a single "?", and the lone LF becomes CR LF. The
  // warning counts entries from 1; the second text, which has no placeholder, adds nothing to it.
  EXPECT_EQ(texts[0], "a?b\r\nc");
  EXPECT_EQ(warning, QStringLiteral("項目 1 に使えない文字があります（「?」で描かれます）: 😀"));
}

}  // namespace
