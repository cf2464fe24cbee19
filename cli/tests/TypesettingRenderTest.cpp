// Typesetting through hakubeta-render with Noto Sans CJK JP: what each setting of a Style
// line does to the picture, and how the renderer treats Style lines it has to clamp or cannot
// read.
#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "cli/tests/RenderProgram.h"
#include "entries/EntryLine.h"
#include "platform/Cp932.h"
#include "platform/PictureFiles.h"
#include "render/Surface.h"

namespace {

// An entry in black on the default white picture, no shadow, no outline copies.
std::string EntryLine(const QString& text, int size, int x = 20, int y = 10) {
  EntryRecord rec;
  rec.Text = ToCp932(text);
  rec.FontColor = "clBlack";
  rec.FontSize = std::to_string(size);
  rec.FontName = ToCp932(QStringLiteral("Noto Sans CJK JP"));
  rec.LineSpacing = "0";
  rec.Vertical = "0";
  rec.ShadowVisible = "0";
  rec.ShadowColor = "clBlack";
  rec.ShadowOffsetX = "0";
  rec.ShadowOffsetY = "0";
  rec.BlurLevel = "0";
  rec.BlendStyle = "0";
  rec.PosX = std::to_string(x);
  rec.PosY = std::to_string(y);
  for (FrameStrings& frame : rec.Frames) frame = {"clBlack", "0", "0", "0"};
  return ToLine(rec);
}

// The bounding box of the pixels that are not white (inclusive), and the ink: the sum of
// what the pixels took off white.
struct Ink {
  int Left = INT_MAX, Top = INT_MAX, Right = -1, Bottom = -1;
  int64_t Amount = 0;
  int Width() const { return Right - Left + 1; }
  int Height() const { return Bottom - Top + 1; }
  double CentreX() const { return (Left + Right) / 2.0; }
};

Ink InkOf(const Surface& picture, int top = 0, int bottom = INT_MAX) {
  Ink ink;
  for (int y = top; y < std::min(bottom, picture.Height()); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const Pixel p = picture.ScanLine(y)[x] & 0x00FFFFFF;
      if (p == 0x00FFFFFF) continue;
      ink.Left = std::min(ink.Left, x);
      ink.Right = std::max(ink.Right, x);
      ink.Top = std::min(ink.Top, y);
      ink.Bottom = std::max(ink.Bottom, y);
      ink.Amount += 3 * 255 - (p & 0xFF) - ((p >> 8) & 0xFF) - ((p >> 16) & 0xFF);
    }
  }
  return ink;
}

class TypesettingRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK JP"))) {
      GTEST_SKIP() << "Noto Sans CJK JP is not installed (fonts-noto-cjk)";
    }
  }

  // Renders a project of one entry line with the given Style line ("" for none) to a BMP;
  // the program's messages go to *err.
  QByteArray RenderBytes(const std::string& line, const QByteArray& style, QString* err = nullptr,
                         int* status = nullptr) {
    const QString project = folder_.filePath(QStringLiteral("p%1.hbproj").arg(++count_));
    QFile file(project);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray bytes = "HakubetaProject\t1\nBase\t\nEntry\t" + FromCp932(line).toUtf8() + "\n";
    if (!style.isEmpty()) bytes += "Style\t" + style + "\n";
    file.write(bytes);
    file.close();
    const QString output = folder_.filePath(QStringLiteral("out%1.bmp").arg(count_));
    const ProgramRun run = RunRenderProgram({project, QStringLiteral("-o"), output});
    if (err != nullptr) *err = run.Err;
    if (status != nullptr) *status = run.Status;
    QFile written(output);
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
  }

  Surface Render(const std::string& line, const QByteArray& style) {
    QString err;
    int status = -1;
    const QByteArray bytes = RenderBytes(line, style, &err, &status);
    EXPECT_EQ(status, 0) << err.toStdString();
    Surface picture;
    if (!bytes.isEmpty()) {
      DecodeBitmap(reinterpret_cast<const uint8_t*>(bytes.constData()),
                   static_cast<size_t>(bytes.size()), picture);
    }
    return picture;
  }

  QTemporaryDir folder_;
  int count_ = 0;
};

TEST_F(TypesettingRenderTest, ProportionalMetricsMakeKanaNarrower) {
  const std::string line = EntryLine(QStringLiteral("「カタカナ、テスト。」"), 36);
  const Ink solid = InkOf(Render(line, ""));
  const Ink proportional = InkOf(Render(line, "palt=1"));
  ASSERT_GT(solid.Width(), 0);
  EXPECT_LT(proportional.Width(), solid.Width() * 9 / 10);
}

TEST_F(TypesettingRenderTest, TrackingMakesTheLineWider) {
  const std::string line = EntryLine(QStringLiteral("「カタカナ、テスト。」"), 36);
  const Ink plain = InkOf(Render(line, ""));
  const Ink tracked = InkOf(Render(line, "tracking=200"));
  // 48 pixels an em: 9.6 pixels after each of the ten characters before the last.
  EXPECT_NEAR(tracked.Width() - plain.Width(), 10 * 9.6, 3);
}

TEST_F(TypesettingRenderTest, StrokeGrowsTheInkTwentyPixelsEachWayWithRoundCorners) {
  const std::string line = EntryLine(QStringLiteral("■"), 36, 30, 20);
  const Ink plain = InkOf(Render(line, ""));
  const Surface stroked = Render(line, "stroke1=10,$000000FF");
  const Ink ink = InkOf(stroked);
  EXPECT_EQ(ink.Width() - plain.Width(), 20);
  EXPECT_EQ(ink.Height() - plain.Height(), 20);
  // The square's corner is rounded off: the box's own corner (14 pixels from the square's)
  // stays white, while the middle of its left edge is red.
  EXPECT_EQ(stroked.ScanLine(ink.Top + 1)[ink.Left + 1] & 0x00FFFFFF, 0x00FFFFFFu);
  EXPECT_EQ(stroked.ScanLine((ink.Top + ink.Bottom) / 2)[ink.Left + 2] & 0x00FFFFFF, 0x00FF0000u);
}

TEST_F(TypesettingRenderTest, CentredShorterLineStandsUnderTheMiddleOfTheLonger) {
  const std::string line = EntryLine(QStringLiteral("長い一行目の見出し\r\n短い"), 30);
  // Lines are 30 points: 40 pixels, the second line starting 58 pixels down.
  const Surface left = Render(line, "");
  const Surface centred = Render(line, "align=center");
  const int between = 10 + 58;
  const Ink first = InkOf(centred, 0, between);
  const Ink second = InkOf(centred, between);
  ASSERT_GT(second.Width(), 0);
  EXPECT_NEAR(second.CentreX(), first.CentreX(), 3);
  EXPECT_EQ(InkOf(left, 0, between).Left, first.Left);  // the longest line stays
  EXPECT_NEAR(InkOf(left, between).Left, first.Left, 3);
}

TEST_F(TypesettingRenderTest, Weight900DrawsHeavierInkThan400) {
  const std::string line = EntryLine(QStringLiteral("太字の見出し"), 36);
  const Ink regular = InkOf(Render(line, "weight=400"));
  const Ink black = InkOf(Render(line, "weight=900"));
  EXPECT_GT(black.Amount, regular.Amount * 12 / 10);
}

TEST_F(TypesettingRenderTest, AStyleLineThatSetsNothingKnownGivesTodaysBytes) {
  const std::string line = EntryLine(QStringLiteral("今日の見出し"), 28);
  const QByteArray today = RenderBytes(line, "");
  ASSERT_FALSE(today.isEmpty());
  EXPECT_TRUE(RenderBytes(line, "palt=0\ttracking=0\talign=left\tglow=3") == today);
}

TEST_F(TypesettingRenderTest, ClampedNumbersAreNoticedAndUnreadableLinesRefused) {
  const std::string line = EntryLine(QStringLiteral("見出し"), 28);
  QString err;
  int status = -1;
  const QByteArray clamped = RenderBytes(line, "tracking=5000", &err, &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(err.startsWith(QStringLiteral(
      "hakubeta-render: 警告: 4 行目: tracking=5000 は範囲外のため 1000 にしました")))
      << err.toStdString();
  EXPECT_TRUE(clamped == RenderBytes(line, "tracking=1000"));

  EXPECT_TRUE(RenderBytes(line, "align=middle", &err, &status).isEmpty());
  EXPECT_EQ(status, 2);
  EXPECT_NE(err.indexOf(QStringLiteral("4 行目の書式設定が読めません")), -1) << err.toStdString();
}

}  // namespace
