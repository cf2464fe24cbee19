// The interactive paths whose cost must not grow with the number of entries or the size of
// the text: one entry added to or changed in lists of 10, 50 and 200 entries, one line of
// text rasterised at two sizes, and captions far larger than the picture. The bench main
// installs the Qt rasteriser.

#include <benchmark/benchmark.h>

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchLayers.h"
#include "entries/EntryLine.h"
#include "entries/EntryList.h"
#include "platform/Cp932.h"
#include "render/SmoothText.h"

namespace {

constexpr int kBaseWidth = 1920;
constexpr int kBaseHeight = 1080;

const Surface& FullHdBase() {
  static const Surface base = [] {
    Surface picture(kBaseWidth, kBaseHeight);
    picture.Fill(0x00C08040);
    return picture;
  }();
  return base;
}

// The sample caption as a registered entry at its place in a grid of entries.
std::unique_ptr<TextLayer> MakeGridEntry(const Surface& base, int index) {
  auto layer = std::make_unique<TextLayer>(MakeSampleLayer(base));
  layer->PosX = 20 + (index % 4) * 470;
  layer->PosY = 10 + (index / 4 % 12) * 82;
  LayerToLine(layer->EntryRec, *layer);
  return layer;
}

// The entry lines of the first count entries of the grid.
std::vector<std::string> GridLines(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(ToLine(MakeGridEntry(FullHdBase(), i)->EntryRec));
  return lines;
}

void FillGrid(EntryList& list, int count) {
  list.SetBase(FullHdBase());
  list.SetLines(GridLines(count), FullHdBase());
}

// Registering one more entry as the register command does: the editing layer's line read
// into a new layer over the base picture, then appended to a list of N entries.
void BM_EntryListAdd(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  EntryList list(nullptr);
  FillGrid(list, count);
  TextLayer edit = MakeSampleLayer(FullHdBase());
  EntryRecord editRecord;
  const std::string line = LayerToLine(editRecord, edit);
  for (auto _ : state) {
    auto layer = std::make_unique<TextLayer>(FullHdBase());
    LineToLayer(layer->EntryRec, line, *layer);
    benchmark::DoNotOptimize(list.Add(std::move(layer)));
    state.PauseTiming();
    list.Delete(list.Count() - 1);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EntryListAdd)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// The change command on the middle entry of a list of N, alternating between two texts so
// that every change renders the entry anew.
void BM_EntryListChange(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  EntryList list(nullptr);
  FillGrid(list, count);
  TextLayer edit = MakeSampleLayer(FullHdBase());
  const std::string texts[2] = {edit.Text, edit.Text + "!"};
  int k = 0;
  for (auto _ : state) {
    edit.Text = texts[k ^= 1];
    list.Change(count / 2, edit, 0, 0);
  }
}
BENCHMARK(BM_EntryListChange)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// Deleting the middle entry of a list of N (put back untimed).
void BM_EntryListDelete(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  EntryList list(nullptr);
  FillGrid(list, count);
  const std::vector<std::string> lines = GridLines(count);
  for (auto _ : state) {
    list.Delete(count / 2);
    state.PauseTiming();
    // The kept entries keep their layers; only the deleted one is read again.
    list.SetLines(lines, FullHdBase());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EntryListDelete)->Arg(10)->Arg(200)->Iterations(300)->Unit(benchmark::kMillisecond);

// One line of ten Japanese characters rasterised at the point size (as a caption's line is
// when its text changes), IPAPGothic, measured and drawn at twice the size and sampled.
void BM_RasterizeLine(benchmark::State& state) {
  const FontSpec font{"IPAPGothic", static_cast<int>(state.range(0)), 0, 0};
  const std::string line = ToCp932(QStringLiteral("日本語の見出し文字列"));
  for (auto _ : state) {
    const TextRaster raster = MakeTextRaster(font, line);
    benchmark::DoNotOptimize(raster.Ink.data());
  }
}
BENCHMARK(BM_RasterizeLine)->Arg(24)->Arg(48)->Unit(benchmark::kMicrosecond);

// The preview of a caption far larger than its picture: a style change (SetText) and the
// draw onto the preview pane, 30 characters at 999 points.
void BM_PreviewHugeCaption(benchmark::State& state) {
  Surface pane(400, 120);
  TextLayer layer = MakeSampleLayer(pane);
  layer.Font.Size = 999;
  const std::string texts[2] = {
      ToCp932(QStringLiteral("ヘッダー画像文字入れ補助ツールで大きな見出しを作ってみる")),
      ToCp932(QStringLiteral("ヘッダー画像文字入れ補助ツールで大きな見出しを作ってみた"))};
  int k = 0;
  for (auto _ : state) {
    layer.SetText(texts[k ^= 1]);
    layer.DrawTo(pane, 10, 10);
    benchmark::DoNotOptimize(pane.Bits());
  }
}
BENCHMARK(BM_PreviewHugeCaption)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same with a two-line caption whose line spacing is ten million pixels.
void BM_PreviewHugeLineSpacing(benchmark::State& state) {
  Surface pane(400, 120);
  TextLayer layer = MakeSampleLayer(pane);
  layer.LineSpacing = 10000000;
  const std::string texts[2] = {layer.Text, layer.Text + "!"};
  int k = 0;
  for (auto _ : state) {
    try {
      layer.SetText(texts[k ^= 1]);
    } catch (const std::exception&) {
      state.SkipWithError("the caption cannot be drawn");
      break;
    }
    layer.DrawTo(pane, 10, 10);
    benchmark::DoNotOptimize(pane.Bits());
  }
}
BENCHMARK(BM_PreviewHugeLineSpacing)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
