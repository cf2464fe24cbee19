#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/TextRasterizer.h"
#include "support/AppError.h"

// A line holding this cannot be drawn: the block rasteriser raises, as drawing a caption far
// too large would.
inline constexpr const char* kUndrawable = "UNDRAWABLE";

// Paints known ink without a font system: a line of n bytes at point size s is a solid
// block of s * n x s pixels once drawn smoothly (the layer asks for twice the size), and a
// vertical one a block of s x s * n.
class BlockRasterizer final : public ITextRasterizer {
 public:
  TextExtent Measure(const FontSpec& font, const std::string& text) override {
    if (text.find(kUndrawable) != std::string::npos) throw EAppError("画像が大きすぎます");
    if (text.empty()) return {};
    return {font.Size * static_cast<int>(text.size()), font.Size};
  }
  void DrawBlack(Surface& surface, const FontSpec&, const std::string&) override {
    surface.Fill(0);
  }
  ShapedRun ShapeRun(const FontSpec& font, const std::string& text, bool vertical) override {
    const int32_t em = font.Size * 64;
    ShapedRun run{{}, em, 0, em};
    for (const char byte : text) {
      run.Glyphs.push_back(vertical ? ShapedGlyph{static_cast<uint8_t>(byte), -em / 2, em, 0, em}
                                    : ShapedGlyph{static_cast<uint8_t>(byte), 0, 0, em, 0});
    }
    return run;
  }
  void DrawGlyphsBlack(Surface& surface, const FontSpec&,
                       const std::vector<PlacedGlyph>& glyphs) override {
    if (!glyphs.empty()) surface.Fill(0);
  }
  FontSpec DefaultFont() override { return FontSpec{"Block", 9, 0, 0}; }
};

// Installs the block rasteriser for the lifetime of a fixture.
class BlockRasterizerScope {
 public:
  BlockRasterizerScope() : previous_(InstallTextRasterizer(&rasterizer_)) {}
  ~BlockRasterizerScope() { InstallTextRasterizer(previous_); }
  BlockRasterizerScope(const BlockRasterizerScope&) = delete;
  BlockRasterizerScope& operator=(const BlockRasterizerScope&) = delete;

 private:
  BlockRasterizer rasterizer_;
  ITextRasterizer* previous_;
};
