// The entry list at the sizes a header picture has: 50 entries of two lines with a level-7
// shadow and all eight outline copies on a 1920 x 1080 base. A drag calls Draw on every mouse
// move, so one Draw has to stay well inside a screen frame; Add re-renders every mask.
// Needs a QGuiApplication (the bench main makes one) for the real text rasteriser.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <memory>
#include <string>

#include "entries/ZQBitmapStrings.h"
#include "entries/ZQEntryLine.h"
#include "platform/QtTextRasterizer.h"
#include "support/LightStr.h"

namespace {

constexpr int kEntries = 50;
constexpr int kBaseWidth = 1920;
constexpr int kBaseHeight = 1080;

// "Header 見出し" CR LF "Hakubeta 7" in code page 932, whatever the source's literal charset.
const std::string kEntryText = "Header \x8c\xa9\x8f\x6f\x82\xb5\r\nHakubeta 7";

// Installs the Qt rasteriser for one benchmark; reports an error when there is no
// QGuiApplication to draw with.
class TRasterizerScope {
 public:
  explicit TRasterizerScope(benchmark::State& state) {
    if (QGuiApplication::instance() == nullptr) {
      state.SkipWithError("needs a QGuiApplication");
      return;
    }
    rasterizer_ = std::make_unique<TQtTextRasterizer>();
    previous_ = InstallTextRasterizer(rasterizer_.get());
  }
  ~TRasterizerScope() {
    if (rasterizer_) InstallTextRasterizer(previous_);
  }
  bool Ready() const { return rasterizer_ != nullptr; }

 private:
  std::unique_ptr<TQtTextRasterizer> rasterizer_;
  ITextRasterizer* previous_ = nullptr;
};

TABitmap MakeBase() {
  TABitmap base(kBaseWidth, kBaseHeight);
  for (int y = 0; y < kBaseHeight; ++y) {
    TPixel* row = base.ScanLine(y);
    for (int x = 0; x < kBaseWidth; ++x) {
      row[x] = static_cast<TPixel>(((x * 255 / kBaseWidth) << 16) | ((y * 255 / kBaseHeight) << 8) |
                                   0x80);
    }
  }
  return base;
}

// An entry as registering makes it: styled, rendered, its record mirroring it.
std::unique_ptr<TZQBitMaps> MakeEntry(const TABitmap& base, int index, uint8_t blendStyle) {
  auto layer = std::make_unique<TZQBitMaps>(base);
  layer->Font.Size = 36;
  layer->Font.Color = 0x000000FF;
  layer->LineSpacing = 2;
  layer->ShadowVisible = true;
  layer->ShadowColor = 0x00000000;
  layer->ShadowOffsetX = 3;
  layer->ShadowOffsetY = 3;
  layer->BlurLevel = 7;
  layer->BlendStyle = blendStyle;
  const int offsets[8][2] = {{-2, -2}, {0, -2}, {2, -2}, {-2, 0}, {2, 0}, {-2, 2}, {0, 2}, {2, 2}};
  for (int k = 0; k < 8; ++k) {
    layer->Frames[k] = {0x00FFFFFF, offsets[k][0], offsets[k][1], true};
  }
  layer->PosX = 20 + (index % 5) * 370;
  layer->PosY = 10 + (index / 5) * 105;
  layer->SetText(kEntryText);
  LayerToLine(layer->EntryRec, *layer);
  return layer;
}

void FillList(TZQBitmapStrings& list, const TABitmap& base, int count, uint8_t blendStyle) {
  list.SetBase(base);
  // Straight into the layers: building the fixture need not re-render every mask per entry.
  for (int i = 0; i < count; ++i) list.Layers.push_back(MakeEntry(base, i, blendStyle));
  list.RebuildLines();
}

// Registering the 50th entry: Add renders the masks of all 50 entries again.
void BM_AddFiftiethEntry(benchmark::State& state) {
  TRasterizerScope rasterizer(state);
  if (!rasterizer.Ready()) return;
  const TABitmap base = MakeBase();
  TZQBitmapStrings list(nullptr);
  FillList(list, base, kEntries - 1, Multiply);
  for (auto _ : state) {
    state.PauseTiming();
    auto entry = MakeEntry(base, kEntries - 1, Multiply);
    state.ResumeTiming();
    benchmark::DoNotOptimize(list.Add(std::move(entry)));
    state.PauseTiming();
    list.Layers.pop_back();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddFiftiethEntry)->Unit(benchmark::kMillisecond);

// One full composite: the base copy and 50 entries in order. Every redraw outside a drag,
// and the first redraw of a drag, costs this.
void BM_DrawFiftyEntries(benchmark::State& state) {
  TRasterizerScope rasterizer(state);
  if (!rasterizer.Ready()) return;
  const uint8_t blendStyle = static_cast<uint8_t>(state.range(0));
  const TABitmap base = MakeBase();
  TZQBitmapStrings list(nullptr);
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
  TRasterizerScope rasterizer(state);
  if (!rasterizer.Ready()) return;
  const uint8_t blendStyle = static_cast<uint8_t>(state.range(0));
  const TABitmap base = MakeBase();
  TZQBitmapStrings list(nullptr);
  FillList(list, base, kEntries, blendStyle);
  TZQBitMaps& dragged = list.GetLayer(7);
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
  TRasterizerScope rasterizer(state);
  if (!rasterizer.Ready()) return;
  const TABitmap base(200, 100);
  auto layer = MakeEntry(base, 0, Multiply);
  TLightStrings lines("=");
  lines.Add(ToLine(layer->EntryRec));
  TZQStringRec rec;
  TListItem item;
  for (auto _ : state) {
    FillListItem(rec, lines, item);
    benchmark::DoNotOptimize(item.SubItems.data());
  }
}
BENCHMARK(BM_FillListItem);

}  // namespace
