// A whole banner as hakubeta-render makes one per row: decode the JPEG base, render the
// entries, compose them on the base, encode at quality 100; beside it the codec alone.
#include <benchmark/benchmark.h>

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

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

}  // namespace
