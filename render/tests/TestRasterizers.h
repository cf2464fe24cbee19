#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "render/ABitmap.h"
#include "render/TextRasterizer.h"

// Installs a rasteriser for the lifetime of the object and puts the previous one back.
class TScopedRasterizer {
 public:
  explicit TScopedRasterizer(ITextRasterizer& rasterizer)
      : previous_(InstallTextRasterizer(&rasterizer)) {}
  ~TScopedRasterizer() { InstallTextRasterizer(previous_); }
  TScopedRasterizer(const TScopedRasterizer&) = delete;
  TScopedRasterizer& operator=(const TScopedRasterizer&) = delete;

 private:
  ITextRasterizer* previous_;
};

// Measures every text as the given size and paints the scratch with a given grey per pixel
// (the value goes into blue, green and red; 255 leaves the white). For the arithmetic of
// smooth drawing, where the raster must be known exactly.
class TPatternRasterizer final : public ITextRasterizer {
 public:
  TSize Size;
  std::function<uint8_t(int column, int row)> Grey = [](int, int) { return 255; };
  TFont LastFont;

  TSize Measure(const TFont& font, const std::string&) override {
    LastFont = font;
    return Size;
  }
  void DrawBlack(TABitmap& surface, const TFont& font, const std::string&) override {
    LastFont = font;
    for (int r = 0; r < surface.Height(); ++r) {
      TPixel* row = surface.ScanLine(r);
      for (int c = 0; c < surface.Width(); ++c) {
        const uint8_t g = Grey(c, r);
        if (g != 255) row[c] = (row[c] & 0xFF000000u) | (g << 16) | (g << 8) | g;
      }
    }
  }
  TFont DefaultFont() override { return TFont{"Pattern", 12, 0, 0}; }
};

// A stand-in font for layouts: at the (doubled) size s every byte is a cell s pixels wide,
// and a line is s + s / 2 pixels high, the empty line included. Every byte but a space
// paints a block of greys that depend on the byte and the position, so rasters differ from
// line to line and carry partial ink, as glyph edges do.
class TBlockRasterizer final : public ITextRasterizer {
 public:
  TSize Measure(const TFont& font, const std::string& text) override {
    return {static_cast<int>(text.size()) * font.Size, font.Size + font.Size / 2};
  }
  void DrawBlack(TABitmap& surface, const TFont& font, const std::string& text) override {
    const int s = font.Size;
    for (size_t k = 0; k < text.size(); ++k) {
      const auto byte = static_cast<uint8_t>(text[k]);
      if (byte == ' ') continue;
      for (int r = s / 4; r < s + s / 4 && r < surface.Height(); ++r) {
        for (int c = 0; c < s - s / 4; ++c) {
          const int x = static_cast<int>(k) * s + s / 8 + c;
          if (x >= surface.Width()) break;
          const int v = (byte * 37 + c * 29 + r * 13) % 320;
          const uint8_t g = v >= 256 ? 0 : static_cast<uint8_t>(v);  // plenty of full ink
          surface.ScanLine(r)[x] =
              (surface.ScanLine(r)[x] & 0xFF000000u) | (g << 16) | (g << 8) | g;
        }
      }
    }
  }
  TFont DefaultFont() override { return TFont{"Block", 9, 0, 0}; }
};

inline TABitmap RandomSurface(int width, int height, uint32_t seed) {
  TABitmap surface(width, height);
  std::mt19937 random(seed);
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) surface.ScanLine(r)[c] = static_cast<TPixel>(random());
  }
  return surface;
}

inline TABitmap SolidSurface(int width, int height, TPixel pixel) {
  TABitmap surface(width, height);
  surface.Fill(pixel);
  return surface;
}

inline TPixel Grey(uint8_t value, uint8_t fourth = 0) {
  return (TPixel{fourth} << 24) | (TPixel{value} << 16) | (TPixel{value} << 8) | value;
}
