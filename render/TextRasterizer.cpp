#include "render/TextRasterizer.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace {

// Stands in until the platform installs its rasteriser (and in core tests that need no
// glyphs): every text is 0 x 0 and nothing is painted.
class NullTextRasterizer final : public ITextRasterizer {
 public:
  TextExtent Measure(const FontSpec&, const std::string&) override { return {}; }
  void DrawBlack(Surface&, const FontSpec&, const std::string&) override {}
  FontSpec DefaultFont() override { return FontSpec{"", 9, 0, 0}; }
};

NullTextRasterizer nullRasterizer;
ITextRasterizer* installed = nullptr;
std::atomic<uint64_t> generation{0};
thread_local ITextRasterizer* installedForThread = nullptr;

}  // namespace

int64_t TrackingSixtyFourths(int tracking, int64_t emSize) {
  const int64_t product = int64_t{tracking} * emSize;
  // Integer division truncates towards zero, so a negative product is rounded as its magnitude:
  // -50 at em 1290 gives -64500, then -65.
  return product >= 0 ? (product + 500) / 1000 : -((-product + 500) / 1000);
}

// Zero metrics give LayOutColumn a width of 0, so MakeColumnRaster returns before drawing.
ShapedRun ITextRasterizer::ShapeRun(const FontSpec&, const std::string&, bool) { return {}; }

void ITextRasterizer::DrawGlyphsBlack(Surface&, const FontSpec&, const std::vector<PlacedGlyph>&) {}

ITextRasterizer& TextRasterizer() {
  if (installedForThread) return *installedForThread;
  return installed ? *installed : nullRasterizer;
}

ITextRasterizer* InstallTextRasterizer(ITextRasterizer* rasterizer) {
  ITextRasterizer* previous = installed;
  installed = rasterizer;
  ++generation;
  return previous;
}

ITextRasterizer* InstallThreadTextRasterizer(ITextRasterizer* rasterizer) {
  ITextRasterizer* previous = installedForThread;
  installedForThread = rasterizer;
  // The counter is shared, so installing for one thread also outdates rasters other threads cached
  // under the old count.
  ++generation;
  return previous;
}

uint64_t TextRasterizerGeneration() { return generation.load(); }

void ITextRasterizer::DrawBlackPart(Surface& surface, const FontSpec& font, const std::string& text,
                                    int left, int top) {
  if (left == 0 && top == 0) {
    DrawBlack(surface, font, text);
    return;
  }
  // The scratch spans from the line's origin to the part's far edge: left 300 and width 200 need
  // 500 columns.
  Surface whole(static_cast<int>(std::min<int64_t>(int64_t{left} + surface.Width(), INT32_MAX)),
                static_cast<int>(std::min<int64_t>(int64_t{top} + surface.Height(), INT32_MAX)));
  DrawBlack(whole, font, text);
  for (int r = 0; r < surface.Height(); ++r) {
    const Pixel* from = whole.ScanLine(top + r) + left;
    std::copy(from, from + surface.Width(), surface.ScanLine(r));
  }
}
