#include "render/TextRasterizer.h"

namespace {

// Stands in until the platform installs its rasteriser (and in core tests that need no
// glyphs): every text is 0 x 0 and nothing is painted.
class TNullTextRasterizer final : public ITextRasterizer {
 public:
  TSize Measure(const TFont&, const std::string&) override { return {}; }
  void DrawBlack(TABitmap&, const TFont&, const std::string&) override {}
  TFont DefaultFont() override { return TFont{"", 9, 0, 0}; }
};

TNullTextRasterizer nullRasterizer;
ITextRasterizer* installed = nullptr;

}  // namespace

ITextRasterizer& TextRasterizer() { return installed ? *installed : nullRasterizer; }

ITextRasterizer* InstallTextRasterizer(ITextRasterizer* rasterizer) {
  ITextRasterizer* previous = installed;
  installed = rasterizer;
  return previous;
}
