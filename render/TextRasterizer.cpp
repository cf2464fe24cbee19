#include "render/TextRasterizer.h"

#include <atomic>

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
  ++generation;
  return previous;
}

uint64_t TextRasterizerGeneration() { return generation.load(); }
