// A whole banner as hakubeta-render makes one per row: decode the JPEG base, render the
// entries, compose them on the base, encode at quality 100; beside it the codec alone.
#include <benchmark/benchmark.h>

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "entries/EntryList.h"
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

// One of the five entries: two lines at 36 points, all eight outline copies 2 pixels out,
// a multiply shadow at blur level 4 offset by (2, 2).
std::unique_ptr<TextLayer> BannerEntry(const Surface& base, int index) {
  auto layer = std::make_unique<TextLayer>(base);
  layer->Font = FontSpec{"IPAPGothic", 36, 0, 0x00FFFFFF};
  layer->LineSpacing = 4;
  layer->ShadowVisible = true;
  layer->ShadowColor = 0x00000000;
  layer->ShadowOffsetX = 2;
  layer->ShadowOffsetY = 2;
  layer->BlurLevel = 4;
  layer->BlendStyle = Multiply;
  const int offsets[8][2] = {{-2, -2}, {0, -2}, {2, -2}, {-2, 0}, {2, 0}, {-2, 2}, {0, 2}, {2, 2}};
  for (int k = 0; k < 8; ++k) layer->Frames[k] = {0x00000000, offsets[k][0], offsets[k][1], true};
  layer->PosX = 40 + (index % 3) * 620;
  layer->PosY = 30 + (index / 3) * 190;
  layer->SetText(ToCp932(QStringLiteral("見出し %1 ヘッダー画像\r\nHakubeta 7号 サンプル %1")
                             .arg(index + 1)));
  return layer;
}

void BM_Banner(benchmark::State& state) {
  const std::vector<uint8_t>& jpeg = BaseJpeg();
  size_t bytes = 0;
  for (auto _ : state) {
    Surface base;
    DecodeJpeg(jpeg.data(), jpeg.size(), base);
    EntryList entries(nullptr);
    entries.SetBase(base);
    for (int i = 0; i < 5; ++i) entries.Add(BannerEntry(base, i));
    entries.Draw(nullptr);
    const std::vector<uint8_t> out = EncodeJpeg(entries.Composite);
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

}  // namespace
