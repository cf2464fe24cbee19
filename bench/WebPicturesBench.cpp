// Saving for the web (WebP, AVIF) beside JPEG, and opening a picture that carries a colour
// profile, at 1920 x 1080 (AVIF also at the 1920 x 400 of a banner).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/AvifEncoder.h"
#include "platform/ColourProfiles.h"
#include "platform/JpegCodec.h"
#include "platform/PictureExtras.h"
#include "platform/PictureFiles.h"
#include "platform/WebpCodec.h"
#include "platform/tests/TaggedPictures.h"

namespace {

// Smooth shading with a little grain and a few hard-edged light bars, as a photograph
// with captions has.
Surface Scene(int width, int height) {
  Surface picture(width, height);
  uint32_t seed = 2024;
  for (int y = 0; y < height; ++y) {
    Pixel* row = picture.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int grain = int((seed >> 24) & 7) - 4;
      const double u = x / double(width), v = y / double(height);
      int r = int(120 + 90 * std::sin(6 * u + 2 * v)) + grain;
      int g = int(110 + 80 * std::cos(4 * v - 3 * u)) + grain;
      int b = int(140 + 70 * std::sin(5 * (u + v))) + grain;
      if ((y / 40) % 5 == 2 && (x / 24) % 3 != 0) r = g = b = 250;
      row[x] = (Pixel(std::clamp(r, 0, 255)) << 16) | (Pixel(std::clamp(g, 0, 255)) << 8) |
               Pixel(std::clamp(b, 0, 255));
    }
  }
  return picture;
}

void BM_SaveJpegFileScene(benchmark::State& state) {
  const Surface scene = Scene(1920, 1080);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("scene.jpg"));
  for (auto _ : state) SaveJpegFile(scene, path);
  state.counters["bytes"] = double(EncodeJpeg(scene).size());
}
BENCHMARK(BM_SaveJpegFileScene)->Unit(benchmark::kMillisecond);

void BM_SaveWebp(benchmark::State& state) {
  const Surface scene = Scene(1920, 1080);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("scene.webp"));
  SaveChoices choices;
  choices.Quality = int(state.range(0));
  choices.Lossless = state.range(1) != 0;
  for (auto _ : state) SavePicture(scene, path, choices);
  state.counters["bytes"] = double(EncodePicture(scene, PictureFormat::Webp, choices).size());
}
// Quality 90 lossy (the default), and lossless.
BENCHMARK(BM_SaveWebp)->Args({90, 0})->Args({90, 1})->Unit(benchmark::kMillisecond);

// At the default quality and speed.
void BM_SaveAvif(benchmark::State& state) {
  const Surface scene = Scene(int(state.range(0)), int(state.range(1)));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("scene.avif"));
  for (auto _ : state) SavePicture(scene, path, SaveChoices{});
  state.counters["bytes"] = double(EncodePicture(scene, PictureFormat::Avif).size());
}
BENCHMARK(BM_SaveAvif)->Args({1920, 1080})->Args({1920, 400})->Unit(benchmark::kMillisecond);

// Opening a camera's JPEG as the program does: decoded, then converted to sRGB from its
// profile (Display P3) or, without one, taken as it is.
void LoadJpeg(benchmark::State& state, bool withProfile) {
  const Surface scene = Scene(1920, 1080);
  const std::vector<uint8_t> jpeg =
      tagged::TaggedJpeg(scene, {}, withProfile ? tagged::DisplayP3LikeProfile() : tagged::Bytes{});
  Surface decoded;
  for (auto _ : state) {
    PictureExtras extras;
    DecodeJpeg(jpeg.data(), jpeg.size(), decoded, &extras);
    FinishOpenedPicture(decoded, extras);
    benchmark::DoNotOptimize(decoded.Bits());
  }
}
void BM_LoadWithProfile(benchmark::State& state) { LoadJpeg(state, true); }
void BM_LoadWithoutProfile(benchmark::State& state) { LoadJpeg(state, false); }
BENCHMARK(BM_LoadWithProfile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWithoutProfile)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The conversion alone: Display P3 to sRGB of a 1920 x 1080 picture.
void BM_ConvertToSrgb(benchmark::State& state) {
  const Surface scene = Scene(1920, 1080);
  const std::vector<uint8_t> profile = tagged::DisplayP3LikeProfile();
  for (auto _ : state) {
    Surface picture = scene;
    ConvertToSrgb(picture, profile.data(), profile.size());
    benchmark::DoNotOptimize(picture.Bits());
  }
}
BENCHMARK(BM_ConvertToSrgb)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
