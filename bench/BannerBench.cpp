// A whole banner as hakubeta-render makes one per row: decode the JPEG base, render the
// entries, compose them on the base, encode at quality 100; beside it the codec alone.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "cli/Batch.h"
#include "cli/RowComposer.h"
#include "entries/EntryLine.h"
#include "platform/Cp932.h"
#include "platform/JpegCodec.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 400;

// A 1920 x 400 base with gradients and fine texture, as a photograph has, encoded the way
// the program saves.
const std::vector<uint8_t>& BaseJpeg() {
  static const std::vector<uint8_t> jpeg = [] {
    Surface picture(kWidth, kHeight);
    uint32_t noise = 12345;
    for (int y = 0; y < kHeight; ++y) {
      Pixel* row = picture.ScanLine(y);
      for (int x = 0; x < kWidth; ++x) {
        noise = noise * 1103515245u + 12345u;
        const uint32_t grain = (noise >> 16) & 15;
        const uint32_t b = (x * 255 / kWidth + grain) & 0xFF;
        const uint32_t g = (y * 255 / kHeight + grain) & 0xFF;
        const uint32_t r = ((x + y) * 255 / (kWidth + kHeight) + grain) & 0xFF;
        row[x] = (r << 16) | (g << 8) | b;
      }
    }
    return EncodeJpeg(picture);
  }();
  return jpeg;
}

// The five entries: two lines at 36 points, all eight outline copies 2 pixels out, a
// multiply shadow at blur level 4 offset by (2, 2).
std::vector<std::string> BannerLines() {
  std::vector<std::string> lines;
  const int offsets[8][2] = {{-2, -2}, {0, -2}, {2, -2}, {-2, 0}, {2, 0}, {-2, 2}, {0, 2}, {2, 2}};
  for (int i = 0; i < 5; ++i) {
    EntryRecord rec;
    rec.Text =
        ToCp932(QStringLiteral("見出し %1 ヘッダー画像\r\nHakubeta 7号 サンプル").arg(i + 1));
    rec.FontColor = "clWhite";
    rec.FontSize = "36";
    rec.FontName = "IPAPGothic";
    rec.LineSpacing = "4";
    rec.Vertical = "0";
    rec.ShadowVisible = "1";
    rec.ShadowColor = "clBlack";
    rec.ShadowOffsetX = "2";
    rec.ShadowOffsetY = "2";
    rec.BlurLevel = "4";
    rec.BlendStyle = "0";
    rec.PosX = std::to_string(40 + (i % 3) * 620);
    rec.PosY = std::to_string(30 + (i / 3) * 190);
    for (int k = 0; k < 8; ++k) {
      rec.Frames[k] = {"clBlack", std::to_string(offsets[k][0]), std::to_string(offsets[k][1]),
                       "1"};
    }
    lines.push_back(ToLine(rec));
  }
  return lines;
}

// One banner from scratch, as hakubeta-render makes a single picture: the base decoded, the
// five entries made from their lines (each renders its mask once), composed, encoded.
void BM_Banner(benchmark::State& state) {
  const std::vector<uint8_t>& jpeg = BaseJpeg();
  const std::vector<std::string> lines = BannerLines();
  size_t bytes = 0;
  for (auto _ : state) {
    Surface base;
    DecodeJpeg(jpeg.data(), jpeg.size(), base);
    RowComposer composer(base, lines);
    const std::vector<uint8_t> out = EncodeJpeg(composer.Compose({}));
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Banner)->Unit(benchmark::kMillisecond);

void BM_BannerCodecOnly(benchmark::State& state) {
  const std::vector<uint8_t>& jpeg = BaseJpeg();
  for (auto _ : state) {
    Surface base;
    DecodeJpeg(jpeg.data(), jpeg.size(), base);
    const std::vector<uint8_t> out = EncodeJpeg(base);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_BannerCodecOnly)->Unit(benchmark::kMillisecond);

// A worker's pictures in the batch below, as the renderer makes them.
class BannerMaker final : public PictureMaker {
 public:
  BannerMaker(const Surface& base, const std::vector<std::string>& lines)
      : composer_(base, lines) {}
  const Surface& Make(const std::vector<std::string>& entryTexts) override {
    return composer_.Compose(entryTexts);
  }

 private:
  RowComposer composer_;
};

// N rows of a table through the batch runner on one worker, as hakubeta-render -j 1 runs
// them: the banner's first two entries filled from the row (a title and a subtitle above a
// fixed second line), every picture encoded as JPEG and written to a new folder of a
// temporary folder. The folder is emptied between iterations, untimed.
void BM_BatchRows(benchmark::State& state) {
  const int64_t rows = state.range(0);
  const std::vector<uint8_t>& jpeg = BaseJpeg();
  Surface base;
  DecodeJpeg(jpeg.data(), jpeg.size(), base);
  const std::vector<std::string> lines = BannerLines();

  BatchPlan plan;
  plan.FromTable = true;
  const std::vector<std::string> columns = {"title", "sub"};
  for (size_t i = 0; i < lines.size(); ++i) {
    EntryRecord rec;
    FromLine(rec, lines[i]);
    QString text = FromCp932(rec.Text);
    if (i == 0) text = QStringLiteral("{title}\r\nヘッダー画像");
    if (i == 1) text = QStringLiteral("{sub}\r\nHakubeta 7号");
    plan.Texts.emplace_back(text);
    plan.Texts.back().Bind(columns);
  }
  plan.ColumnCount = columns.size();
  plan.LastTableRow = rows;

  QTemporaryDir dir;
  std::FILE* log = std::tmpfile();
  int run = 0;
  for (auto _ : state) {
    const QString folder = dir.filePath(QString::number(++run));
    plan.Output = PlaceholderText(folder + QStringLiteral("/{row}.jpg"));
    plan.Output.Bind(columns, {QStringLiteral("row")});
    Progress progress(rows, false, log);
    std::atomic<bool> stop{false};
    int64_t next = 0;
    const BatchResult result = RunBatch(
        plan, 1, [&] { return std::make_unique<BannerMaker>(base, lines); },
        [&](BatchRow& row) {
          if (next == rows) return false;
          ++next;
          row.Row = next;
          row.Fields = {QStringLiteral("記事 %1 の見出し").arg(next).toStdString(),
                        QStringLiteral("副題 %1, その%2").arg(next).arg(next % 7).toStdString()};
          return true;
        },
        progress, stop);
    if (result.Written != rows) state.SkipWithError("a row was not written");
    state.PauseTiming();
    QDir(folder).removeRecursively();
    state.ResumeTiming();
  }
  if (log != nullptr) std::fclose(log);
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_BatchRows)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
