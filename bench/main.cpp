/*
 * Runs the registered benchmarks under an offscreen Qt application with the Qt text rasteriser
 * installed. Sample flags are handled first and removed from the arguments, because the benchmark
 * library would reject them; the benchmarks still run afterwards unless a sample fails to save.
 */
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/BenchLayers.h"
#include "platform/QtTextRasterizer.h"

namespace {

// --sample_png=PATH: writes the sample caption (white text, black outline of all eight
// copies, soft shadow, on grey) drawn with the real rasteriser, to look at by eye.
bool WriteSamplePng(const std::string& path) {
  Surface picture(640, 200);
  picture.Fill(0x00808080);
  TextLayer layer = MakeSampleLayer(picture);
  layer.DrawTo(picture, 24, 20);
  // The image borrows the pixels without copying, so picture must outlive it.
  const QImage image(picture.Bits(), picture.Width(), picture.Height(), picture.BytesPerLine(),
                     QImage::Format_RGB32);
  return image.save(QString::fromStdString(path), "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform while the application object is built, so this comes first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QtTextRasterizer rasterizer;
  InstallTextRasterizer(&rasterizer);

  static constexpr char kSampleFlag[] = "--sample_png=";
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kSampleFlag, sizeof kSampleFlag - 1) == 0) {
      const std::string path = argv[i] + sizeof kSampleFlag - 1;
      if (!WriteSamplePng(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
      }
      std::printf("sample written to %s\n", path.c_str());
    } else {
      // With a sample flag at 1 and a filter at 2, the filter moves to 1 and argc becomes 2.
      argv[kept++] = argv[i];
    }
  }
  argc = kept;

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  InstallTextRasterizer(nullptr);
  return 0;
}
