// Reading and writing pictures at 1920 x 1080: what the careful paths of the readers and the
// safe save cost.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <vector>

#include "platform/JpegCodec.h"
#include "platform/PictureFiles.h"

namespace {

// A picture with detail everywhere, so that the JPEG data is as dense as a photograph's.
Surface Photo() {
  Surface picture(1920, 1080);
  uint32_t seed = 12345;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      const uint32_t noise = (seed >> 24) & 31;
      picture.ScanLine(y)[x] =
          ((((x + y) & 255) ^ noise) << 16) | (((y * 3) & 255) << 8) | ((x & 255) ^ noise);
    }
  }
  return picture;
}

void BM_DecodeJpeg(benchmark::State& state) {
  const std::vector<uint8_t> jpeg = EncodeJpeg(Photo());
  Surface decoded;
  for (auto _ : state) {
    DecodeJpeg(jpeg.data(), jpeg.size(), decoded);
    benchmark::DoNotOptimize(decoded.Bits());
  }
  state.counters["bytes"] = double(jpeg.size());
}
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);

void BM_SaveJpegFile(benchmark::State& state) {
  const Surface photo = Photo();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("photo.jpg"));
  for (auto _ : state) SaveJpegFile(photo, path);
}
BENCHMARK(BM_SaveJpegFile)->Unit(benchmark::kMillisecond);

void BM_LoadBitmapFile(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("photo.bmp"));
  SavePicture(Photo(), path);
  Surface loaded;
  for (auto _ : state) {
    LoadBitmapFile(path, loaded);
    benchmark::DoNotOptimize(loaded.Bits());
  }
}
BENCHMARK(BM_LoadBitmapFile)->Unit(benchmark::kMillisecond);

}  // namespace
