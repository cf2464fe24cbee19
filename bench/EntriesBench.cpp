// The entry list at the sizes a header picture has: 50 entries of two lines with a level-7
// shadow and all eight outline copies (the benchmarks' sample caption) on a 1920 x 1080 base.
// A drag calls Draw on every mouse move, so a redraw has to stay well inside a screen frame;
// Add re-renders every mask. The bench main installs the Qt rasteriser.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchLayers.h"
#include "entries/EntryLine.h"
#include "entries/EntryList.h"
#include "support/LightStrings.h"

namespace {

constexpr int kEntries = 50;
constexpr int kBaseWidth = 1920;
constexpr int kBaseHeight = 1080;

Surface MakeBase() {
  Surface base(kBaseWidth, kBaseHeight);
  for (int y = 0; y < kBaseHeight; ++y) {
    Pixel* row = base.ScanLine(y);
    for (int x = 0; x < kBaseWidth; ++x) {
      row[x] = static_cast<Pixel>(((x * 255 / kBaseWidth) << 16) | ((y * 255 / kBaseHeight) << 8) |
                                  0x80);
    }
  }
  return base;
}

// An entry as registering makes it: styled, rendered, its record mirroring it.
std::unique_ptr<TextLayer> MakeEntry(const Surface& base, int index, uint8_t blendStyle) {
  auto layer = std::make_unique<TextLayer>(MakeSampleLayer(base));
  layer->BlendStyle = blendStyle;  // the mask does not depend on it
  layer->PosX = 20 + (index % 4) * 470;
  layer->PosY = 10 + (index / 4) * 82;
  LayerToLine(layer->EntryRec, *layer);
  return layer;
}

void FillList(EntryList& list, const Surface& base, int count, uint8_t blendStyle) {
  list.SetBase(base);
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(ToLine(MakeEntry(base, i, blendStyle)->EntryRec));
  list.SetLines(lines, base);
}

// Registering the 50th entry: Add renders the masks of all 50 entries again.
void BM_AddFiftiethEntry(benchmark::State& state) {
  const Surface base = MakeBase();
  EntryList list(nullptr);
  FillList(list, base, kEntries - 1, Multiply);
  for (auto _ : state) {
    state.PauseTiming();
    auto entry = MakeEntry(base, kEntries - 1, Multiply);
    state.ResumeTiming();
    benchmark::DoNotOptimize(list.Add(std::move(entry)));
    state.PauseTiming();
    list.Delete(list.Count() - 1);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddFiftiethEntry)->Unit(benchmark::kMillisecond);

// One full composite: the base copy and 50 entries in order. Every redraw outside a drag,
// and the first redraw of a drag, costs this.
void BM_DrawFiftyEntries(benchmark::State& state) {
  const uint8_t blendStyle = static_cast<uint8_t>(state.range(0));
  const Surface base = MakeBase();
  EntryList list(nullptr);
  FillList(list, base, kEntries, blendStyle);
  for (auto _ : state) {
    list.Draw(nullptr);
    benchmark::DoNotOptimize(list.Composite.Bits());
  }
  state.SetLabel(blendStyle == Negative ? "negative shadow" : "multiply shadow");
}
BENCHMARK(BM_DrawFiftyEntries)->Arg(Multiply)->Arg(Negative)->Unit(benchmark::kMillisecond);

// A redraw on a mouse move of a drag: the dragged entry moves by a pixel, the other 49 stay.
void BM_DragRedrawFiftyEntries(benchmark::State& state) {
  const uint8_t blendStyle = static_cast<uint8_t>(state.range(0));
  const Surface base = MakeBase();
  EntryList list(nullptr);
  FillList(list, base, kEntries, blendStyle);
  TextLayer& dragged = list.GetLayer(7);
  list.PickAt(dragged.PosX + 5, dragged.PosY + 5);
  list.Dragging = true;
  list.Draw(nullptr);  // the press
  int step = 0;
  for (auto _ : state) {
    dragged.PosX += (++step & 1) ? 1 : -1;
    list.Draw(nullptr);
    benchmark::DoNotOptimize(list.Composite.Bits());
  }
  state.SetLabel(blendStyle == Negative ? "negative shadow" : "multiply shadow");
}
BENCHMARK(BM_DragRedrawFiftyEntries)->Arg(Multiply)->Arg(Negative)->Unit(benchmark::kMillisecond);

// The list view asks for every visible row on each repaint; each ask parses one entry line.
void BM_FillListItem(benchmark::State& state) {
  const Surface base(200, 100);
  auto layer = MakeEntry(base, 0, Multiply);
  LightStrings lines("=");
  lines.Add(ToLine(layer->EntryRec));
  EntryRecord rec;
  ListItem item;
  for (auto _ : state) {
    FillListItem(rec, lines, item);
    benchmark::DoNotOptimize(item.SubItems.data());
  }
}
BENCHMARK(BM_FillListItem);

}  // namespace
