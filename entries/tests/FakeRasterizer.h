#pragma once

#include <string>

#include "render/TextRasterizer.h"

// Paints known ink without a font system: a line of n bytes at point size s is a solid
// block of s * n x s pixels once drawn smoothly (the layer asks for twice the size).
class TBlockRasterizer final : public ITextRasterizer {
 public:
  TSize Measure(const TFont& font, const std::string& text) override {
    if (text.empty()) return {};
    return {font.Size * static_cast<int>(text.size()), font.Size};
  }
  void DrawBlack(TABitmap& surface, const TFont&, const std::string&) override { surface.Fill(0); }
  TFont DefaultFont() override { return TFont{"Block", 9, 0, 0}; }
};

// Installs the block rasteriser for the lifetime of a fixture.
class TBlockRasterizerScope {
 public:
  TBlockRasterizerScope() : previous_(InstallTextRasterizer(&rasterizer_)) {}
  ~TBlockRasterizerScope() { InstallTextRasterizer(previous_); }
  TBlockRasterizerScope(const TBlockRasterizerScope&) = delete;
  TBlockRasterizerScope& operator=(const TBlockRasterizerScope&) = delete;

 private:
  TBlockRasterizer rasterizer_;
  ITextRasterizer* previous_;
};
