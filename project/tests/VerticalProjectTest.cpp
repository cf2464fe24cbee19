#include <gtest/gtest.h>

#include <QRect>
#include <QTemporaryDir>

#include "entries/EntryLine.h"
#include "platform/QtTextRasterizer.h"
#include "project/CaptionProject.h"
#include "project/ProjectPicture.h"
#include "project/tests/ProjectTestLines.h"
#include "render/TextRasterizer.h"

namespace {

// The sample entry with its Vertical field set.
std::string EntryLineWithVertical(const QString& text, const char* vertical) {
  EntryRecord rec;
  FromLine(rec, MakeEntryLine(SampleEntry{text}));
  rec.Vertical = vertical;
  return ToLine(rec);
}

// The box of the pixels that differ between two pictures of one size.
QRect ChangedBox(const Surface& a, const Surface& b) {
  QRect box;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (a.ScanLine(y)[x] != b.ScanLine(y)[x]) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

class VerticalProjectTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = InstallTextRasterizer(&rasterizer_); }
  void TearDown() override { InstallTextRasterizer(previous_); }

  QtTextRasterizer rasterizer_;
  ITextRasterizer* previous_ = nullptr;
  QTemporaryDir dir_;
};

// An entry line with Vertical "1" keeps its bytes through a project file, and the picture
// composed from the project sets the entry in a column.
TEST_F(VerticalProjectTest, VerticalEntryRoundTripsAndComposesAsAColumn) {
  const std::string vertical = EntryLineWithVertical(QStringLiteral("縦書き見出し"), "1");
  const std::string horizontal = EntryLineWithVertical(QStringLiteral("縦書き見出し"), "0");
  ASSERT_NE(vertical, horizontal);

  CaptionProject project;
  project.Entries = {vertical, horizontal};
  project.Editing = vertical;
  const QString path = dir_.filePath(QStringLiteral("縦書き.hbproj"));
  WriteProjectFile(project, path);
  const CaptionProject read = ReadProjectFile(path);
  EXPECT_EQ(read, project);
  EntryRecord rec;
  FromLine(rec, read.Entries[0]);
  EXPECT_EQ(rec.Vertical, "1");

  const Surface base(400, 400);  // white, and tall enough for the whole column
  const QRect column = ChangedBox(base, ComposePicture(base, {read.Entries[0]}));
  const QRect line = ChangedBox(base, ComposePicture(base, {read.Entries[1]}));
  // Six characters of 32 pixels: a column about 200 long and 40 wide, and the line turned.
  EXPECT_GT(column.height(), 3 * column.width());
  EXPECT_GT(line.width(), 3 * line.height());
  EXPECT_NEAR(column.height(), line.width(), 12);
  // Both start at the entry's place, (10, 10), give or take the glyphs' side bearings.
  for (const QRect& box : {column, line}) {
    EXPECT_NEAR(box.left(), 10, 8);
    EXPECT_NEAR(box.top(), 10, 8);
  }
}

}  // namespace
