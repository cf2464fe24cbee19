#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "render/Surface.h"
#include "render/TextRasterizer.h"

// Installs a rasteriser for the lifetime of the object and puts the previous one back.
class ScopedRasterizer {
 public:
  explicit ScopedRasterizer(ITextRasterizer& rasterizer)
      : previous_(InstallTextRasterizer(&rasterizer)) {}
  ~ScopedRasterizer() { InstallTextRasterizer(previous_); }
  ScopedRasterizer(const ScopedRasterizer&) = delete;
  ScopedRasterizer& operator=(const ScopedRasterizer&) = delete;

 private:
  ITextRasterizer* previous_;
};

// Measures every text as the given size and paints the scratch with a given grey per pixel
// (the value goes into blue, green and red; 255 leaves the white). For the arithmetic of
// smooth drawing, where the raster must be known exactly.
class PatternRasterizer final : public ITextRasterizer {
 public:
  TextExtent Size;
  std::function<uint8_t(int column, int row)> Grey = [](int, int) { return 255; };
  FontSpec LastFont;

  TextExtent Measure(const FontSpec& font, const std::string&) override {
    LastFont = font;
    return Size;
  }
  void DrawBlack(Surface& surface, const FontSpec& font, const std::string&) override {
    LastFont = font;
    for (int r = 0; r < surface.Height(); ++r) {
      Pixel* row = surface.ScanLine(r);
      for (int c = 0; c < surface.Width(); ++c) {
        const uint8_t g = Grey(c, r);
        if (g != 255) row[c] = (row[c] & 0xFF000000u) | (g << 16) | (g << 8) | g;
      }
    }
  }
  FontSpec DefaultFont() override { return FontSpec{"Pattern", 12, 0, 0}; }
};

// A stand-in font for layouts: at the (doubled) size s every byte is a cell s pixels wide,
// and a line is s + s / 2 pixels high, the empty line included. Every byte but a space
// paints a block of greys that depend on the byte and the position, so rasters differ from
// line to line and carry partial ink, as glyph edges do. With Descenders, the blocks of
// "g", "j", "p", "q" and "y" reach down to the line's last pixel row, so that the last row
// of their rasters carries ink.
class BlockRasterizer final : public ITextRasterizer {
 public:
  bool Descenders = false;

  TextExtent Measure(const FontSpec& font, const std::string& text) override {
    return {static_cast<int>(text.size()) * font.Size, font.Size + font.Size / 2};
  }
  void DrawBlack(Surface& surface, const FontSpec& font, const std::string& text) override {
    const int s = font.Size;
    for (size_t k = 0; k < text.size(); ++k) {
      const auto byte = static_cast<uint8_t>(text[k]);
      if (byte == ' ') continue;
      const bool descends =
          Descenders && std::string("gjpqy").find(static_cast<char>(byte)) != std::string::npos;
      const int bottom = descends ? s + s / 2 : s + s / 4;
      for (int r = s / 4; r < bottom && r < surface.Height(); ++r) {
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
  FontSpec DefaultFont() override { return FontSpec{"Block", 9, 0, 0}; }
};

inline Surface RandomSurface(int width, int height, uint32_t seed) {
  Surface surface(width, height);
  std::mt19937 random(seed);
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) surface.ScanLine(r)[c] = static_cast<Pixel>(random());
  }
  return surface;
}

inline Surface SolidSurface(int width, int height, Pixel pixel) {
  Surface surface(width, height);
  surface.Fill(pixel);
  return surface;
}

inline Pixel Grey(uint8_t value, uint8_t fourth = 0) {
  return (Pixel{fourth} << 24) | (Pixel{value} << 16) | (Pixel{value} << 8) | value;
}
