// Reading and writing pictures at 1920 x 1080: what the careful paths of the readers and the
// safe save cost.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <vector>
// clang-format off
#include <jpeglib.h>
// clang-format on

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

// What SaveJpegFile is held to: libjpeg called directly, with the program's settings, on a
// packed RGB buffer made before the timing, writing the file through stdio in the same
// folder (no flush to the disk).
void BM_EncodeJpegReference(benchmark::State& state) {
  const Surface photo = Photo();
  std::vector<JSAMPLE> rgb(size_t{3} * photo.Width() * photo.Height());
  for (int y = 0; y < photo.Height(); ++y) {
    for (int x = 0; x < photo.Width(); ++x) {
      const Pixel p = photo.ScanLine(y)[x];
      JSAMPLE* out = rgb.data() + (size_t{3} * photo.Width() * y) + 3 * size_t(x);
      out[0] = static_cast<JSAMPLE>(p >> 16);
      out[1] = static_cast<JSAMPLE>(p >> 8);
      out[2] = static_cast<JSAMPLE>(p);
    }
  }
  QTemporaryDir dir;
  const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("photo.jpg")));
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.constData(), "wb");
    if (file == nullptr) {
      state.SkipWithError("cannot write the file");
      break;
    }
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, file);
    c.image_width = static_cast<JDIMENSION>(photo.Width());
    c.image_height = static_cast<JDIMENSION>(photo.Height());
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    c.dct_method = JDCT_FLOAT;
    jpeg_set_quality(&c, 100, TRUE);
    c.optimize_coding = FALSE;
    c.write_JFIF_header = TRUE;
    c.JFIF_major_version = 1;
    c.JFIF_minor_version = 1;
    c.density_unit = 0;
    c.X_density = 1;
    c.Y_density = 1;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
      JSAMPROW row = rgb.data() + size_t{3} * photo.Width() * c.next_scanline;
      jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(file);
  }
}
BENCHMARK(BM_EncodeJpegReference)->Unit(benchmark::kMillisecond);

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
