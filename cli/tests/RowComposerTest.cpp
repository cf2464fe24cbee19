#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cli/RowComposer.h"
#include "entries/EntryLine.h"
#include "entries/EntryList.h"
#include "platform/Cp932.h"
#include "platform/QtTextRasterizer.h"
#include "render/TextRasterizer.h"

namespace {

std::string Line(const QString& text, int x, int y, int blend, int blur) {
  EntryRecord rec;
  rec.Text = ToCp932(text);
  rec.FontColor = "clYellow";
  rec.FontSize = "20";
  rec.FontName = "IPAPGothic";
  rec.LineSpacing = "1";
  rec.Vertical = "0";
  rec.ShadowVisible = "1";
  rec.ShadowColor = "$00303030";
  rec.ShadowOffsetX = "2";
  rec.ShadowOffsetY = "3";
  rec.BlurLevel = std::to_string(blur);
  rec.BlendStyle = std::to_string(blend);
  rec.PosX = std::to_string(x);
  rec.PosY = std::to_string(y);
  for (size_t k = 0; k < rec.Frames.size(); ++k) {
    rec.Frames[k] = {"clBlue", std::to_string(static_cast<int>(k % 3) - 1),
                     std::to_string(static_cast<int>(k / 3) - 1), "1"};
  }
  return ToLine(rec);
}

// The window's way: entries registered one by one into a fresh list, then drawn.
Surface FreshComposite(const Surface& base, const std::vector<std::string>& lines) {
  EntryList list(nullptr);
  list.SetBase(base);
  for (const std::string& line : lines) {
    auto layer = std::make_unique<TextLayer>(base);
    LineToLayer(layer->EntryRec, line, *layer);
    list.Add(std::move(layer));
  }
  list.Draw(nullptr);
  return list.Composite;
}

// The lines with the texts replaced the way the window stores them.
std::vector<std::string> WithTexts(std::vector<std::string> lines,
                                   const std::vector<std::string>& texts) {
  for (size_t i = 0; i < lines.size(); ++i) {
    EntryRecord rec;
    FromLine(rec, lines[i]);
    rec.Text = texts[i];
    lines[i] = ToLine(rec);
  }
  return lines;
}

bool SamePixels(const Surface& a, const Surface& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if ((a.ScanLine(y)[x] & 0xFFFFFF) != (b.ScanLine(y)[x] & 0xFFFFFF)) return false;
    }
  }
  return true;
}

// Row after row, whatever the texts before, each picture is the one a fresh list of the
// same entries composes: no mask, raster or scratch surface of an earlier row shows.
TEST(RowComposerTest, EveryRowEqualsAFreshComposition) {
  QtTextRasterizer rasterizer;
  ITextRasterizer* previous = InstallTextRasterizer(&rasterizer);
  Surface base(300, 90);
  for (int y = 0; y < base.Height(); ++y) {
    for (int x = 0; x < base.Width(); ++x)
      base.ScanLine(y)[x] = static_cast<Pixel>(x * 0x010203 + y * 0x030100);
  }
  const std::vector<std::string> lines = {Line(QStringLiteral("固定"), 4, 2, 0, 2),
                                          Line(QStringLiteral("{title}"), 20, 30, 1, 5),
                                          Line(QStringLiteral("x"), 200, 60, 0, 0)};
  RowComposer composer(base, lines);
  const std::vector<std::vector<std::string>> rows = {
      {ToCp932(QStringLiteral("固定")), ToCp932(QStringLiteral("長い見出しの一行目\r\n二行目")),
       "x"},
      {ToCp932(QStringLiteral("固定")), "A", "y"},
      // Line breaks at either end are dropped and escapes resolved, as in an entry line.
      {ToCp932(QStringLiteral("固定")), "\r\nB##CRLF##C\tD\r\n", ""},
      {ToCp932(QStringLiteral("固定")), ToCp932(QStringLiteral("長い見出しの一行目\r\n二行目")),
       "x"},
  };
  for (size_t r = 0; r < rows.size(); ++r) {
    const Surface& made = composer.Compose(rows[r]);
    EXPECT_TRUE(SamePixels(made, FreshComposite(base, WithTexts(lines, rows[r])))) << "row " << r;
  }
  InstallTextRasterizer(previous);
}

// Workers draw at once, each with a rasteriser of its own installed for its thread, and
// make exactly the pictures one thread makes: nothing of the drawing is shared between them.
TEST(RowComposerTest, ThreadsWithTheirOwnRasterisersMakeTheSamePictures) {
  Surface base(240, 80);
  const std::vector<std::string> lines = {Line(QStringLiteral("{a}"), 4, 2, 0, 3),
                                          Line(QStringLiteral("{b}"), 30, 30, 1, 6)};
  auto rowTexts = [](int row) {
    return std::vector<std::string>{
        ToCp932(QStringLiteral("行 %1 の見出し").arg(row)),
        ToCp932(QStringLiteral("副題 %1\r\nBold %2").arg(row * 7).arg(row % 3))};
  };
  constexpr int kThreads = 4;
  constexpr int kRows = 12;
  std::vector<Surface> alone(kRows);
  {
    QtTextRasterizer rasterizer;
    ITextRasterizer* previous = InstallTextRasterizer(&rasterizer);
    RowComposer composer(base, lines);
    for (int r = 0; r < kRows; ++r) alone[r] = composer.Compose(rowTexts(r));
    InstallTextRasterizer(previous);
  }
  std::vector<std::vector<Surface>> together(kThreads, std::vector<Surface>(kRows));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      QtTextRasterizer rasterizer;
      InstallThreadTextRasterizer(&rasterizer);
      RowComposer composer(base, lines);
      for (int i = 0; i < kRows; ++i) {
        const int r = (i + t * 5) % kRows;  // each thread in another order
        together[t][r] = composer.Compose(rowTexts(r));
      }
      InstallThreadTextRasterizer(nullptr);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (int r = 0; r < kRows; ++r) {
      EXPECT_TRUE(SamePixels(together[t][r], alone[r])) << "thread " << t << " row " << r;
    }
  }
}

}  // namespace
