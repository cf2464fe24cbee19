// Speed of the pixel kernels and the text layer on a full-HD picture, each fast path beside
// the plain version the tests hold it to.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/BenchLayers.h"
#include "render/Filters.h"
#include "render/SmoothText.h"
#include "render/blur/BlurKernels.h"
#include "render/tests/ReferenceKernels.h"
#include "render/tests/TestRasterizers.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

const Surface& RandomPicture() {
  static const Surface picture = RandomSurface(kWidth, kHeight, 42);
  return picture;
}

// The floor of every pass over a picture: each pixel of the 1920 x 1080 surface read and
// written back once (here with its colour bytes inverted), nothing else.
void BM_MemoryPass(benchmark::State& state) {
  Surface surface = RandomPicture();
  for (auto _ : state) {
    Pixel* pixels = surface.ScanLine(0);
    const size_t count = size_t{kWidth} * kHeight;
    for (size_t i = 0; i < count; ++i) pixels[i] ^= 0x00FFFFFFu;
    benchmark::DoNotOptimize(surface.Bits());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 4 * 2);
}
BENCHMARK(BM_MemoryPass)->Unit(benchmark::kMillisecond);

void BM_BoxBlur(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  Surface surface = RandomPicture();
  for (auto _ : state) {
    BoxBlur(surface, level);
    benchmark::DoNotOptimize(surface.Bits());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_BoxBlur)->DenseRange(1, 7)->Unit(benchmark::kMillisecond);

// The two-row SSE2 kernel, which BoxBlur takes where the processor lacks AVX2.
void BM_BoxBlurTwoRows(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  Surface surface = RandomPicture();
  for (auto _ : state) {
    blur::BoxBlurWith(blur::Kernel::kPair, surface, level);
    benchmark::DoNotOptimize(surface.Bits());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_BoxBlurTwoRows)->DenseRange(1, 7)->Unit(benchmark::kMillisecond);

void BM_BoxBlurReference(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  Surface surface = RandomPicture();
  for (auto _ : state) {
    ReferenceBoxBlur(surface, level);
    benchmark::DoNotOptimize(surface.Bits());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_BoxBlurReference)->Arg(1)->Arg(7)->Unit(benchmark::kMillisecond);

template <void (*Blend)(const Surface&, Surface&, int, int, int, int, int, int, int)>
void BM_Blend(benchmark::State& state) {
  const Surface source = RandomSurface(kWidth, kHeight, 7);
  Surface dest = RandomPicture();
  for (auto _ : state) {
    Blend(source, dest, 0, 0, 0, 0, kWidth, kHeight, 255);
    benchmark::DoNotOptimize(dest.Bits());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Blend<AddBlend>)->Name("BM_AddBlend")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blend<MultiplyBlend>)->Name("BM_MultiplyBlend")->Unit(benchmark::kMillisecond);

template <int (*Formula)(int, int)>
void BM_BlendReference(benchmark::State& state) {
  const Surface source = RandomSurface(kWidth, kHeight, 7);
  Surface dest = RandomPicture();
  for (auto _ : state) {
    ReferenceBytewise(source, dest, 0, 0, 0, 0, kWidth, kHeight, Formula);
    benchmark::DoNotOptimize(dest.Bits());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_BlendReference<AddFormula255>)
    ->Name("BM_AddBlendPerByte")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlendReference<MultiplyFormula>)
    ->Name("BM_MultiplyBlendPerByte")
    ->Unit(benchmark::kMillisecond);

// The sample caption's first line (its raster made once) blended in one colour, as each
// outline copy and the main text are: the packed kernel and the pixel-by-pixel one.
template <void (*Blend)(Surface&, int64_t, int64_t, const TextRaster&, ColorValue)>
void BM_BlendLine(benchmark::State& state) {
  Surface picture = RandomPicture();
  const TextLayer layer = MakeSampleLayer(picture);
  std::string rest = layer.Text, line;
  NextLine(rest, line);
  const TextRaster raster = MakeTextRaster(layer.Font, line);
  for (auto _ : state) {
    Blend(picture, 100, 100, raster, 0x00204080);
    benchmark::DoNotOptimize(picture.Bits());
  }
  state.SetItemsProcessed(state.iterations() * raster.Width * raster.Height);
}
BENCHMARK(BM_BlendLine<BlendTextRaster>)->Name("BM_BlendTextRaster");
BENCHMARK(BM_BlendLine<ReferenceBlendTextRaster>)->Name("BM_BlendTextRasterPerPixel");

// The sample caption with the Qt rasteriser: two lines, eight copies, level-7 shadow; the
// lines' rasters are kept from the last SetText, as when an entry is moved or dragged.
void BM_LayerDrawTo(benchmark::State& state) {
  Surface picture = RandomPicture();
  TextLayer layer = MakeSampleLayer(picture);
  for (auto _ : state) {
    layer.DrawTo(picture, 100, 100);
    benchmark::DoNotOptimize(picture.Bits());
  }
}
BENCHMARK(BM_LayerDrawTo)->Unit(benchmark::kMillisecond);

// The same with one rasterisation per copy (nine a line), as a plain reading would do it.
void BM_LayerDrawToNineRasters(benchmark::State& state) {
  Surface picture = RandomPicture();
  TextLayer layer = MakeSampleLayer(picture);
  for (auto _ : state) {
    ReferenceDrawTo(layer, picture, 100, 100);
    benchmark::DoNotOptimize(picture.Bits());
  }
}
BENCHMARK(BM_LayerDrawToNineRasters)->Unit(benchmark::kMillisecond);

// The mask alone (lines already rasterised): the blur and the blend of the lines. The shadow
// colour alternates, since a mask whose settings did not change is kept as it is.
void BM_LayerRenderMask(benchmark::State& state) {
  TextLayer layer = MakeSampleLayer(RandomPicture());
  int k = 0;
  for (auto _ : state) {
    layer.ShadowColor = (k ^= 1) ? 0x00101010 : 0x00000000;
    layer.RenderMask();
    benchmark::DoNotOptimize(layer.Mask.Bits());
  }
}
BENCHMARK(BM_LayerRenderMask)->Unit(benchmark::kMillisecond);

// A style change as the preview sees it: new text (rasterised anew, mask rendered and
// blurred), then drawn.
void BM_LayerSetTextThenDrawTo(benchmark::State& state) {
  Surface picture = RandomPicture();
  TextLayer layer = MakeSampleLayer(picture);
  const std::string texts[2] = {layer.Text, layer.Text + "!"};
  int k = 0;
  for (auto _ : state) {
    layer.SetText(texts[k ^= 1]);
    layer.DrawTo(picture, 100, 100);
    benchmark::DoNotOptimize(picture.Bits());
  }
}
BENCHMARK(BM_LayerSetTextThenDrawTo)->Unit(benchmark::kMillisecond);

// RenderMask as defined, on a scratch of the picture's size.
void BM_LayerRenderMaskOnPictureSizedScratch(benchmark::State& state) {
  TextLayer layer = MakeSampleLayer(RandomPicture());
  for (auto _ : state) {
    Surface mask = ReferenceMask(layer);
    benchmark::DoNotOptimize(mask.Bits());
  }
}
BENCHMARK(BM_LayerRenderMaskOnPictureSizedScratch)->Unit(benchmark::kMillisecond);

}  // namespace
