#pragma once

// Plain versions of the pixel kernels and of the layer's drawing, written straight from
// their definitions: the tests compare the fast code against them byte for byte, and the
// benchmarks time them beside it.

#include <algorithm>
#include <cstdint>
#include <string>

#include "render/Filters.h"
#include "render/SmoothText.h"
#include "render/Surface.h"
#include "render/TextLayer.h"
#include "render/TextRasterizer.h"

// Applies formula(s, d) to each of the four bytes of each pixel of the rectangle, skipping
// destination pixels off the surface. The source rectangle must lie inside the source.
inline void ReferenceBytewise(const Surface& source, Surface& dest, int destX, int destY,
                              int sourceX, int sourceY, int width, int height,
                              int (*formula)(int s, int d)) {
  for (int r = 0; r < height; ++r) {
    for (int p = 0; p < width; ++p) {
      const int dx = destX + p, dy = destY + r;
      if (dx < 0 || dy < 0 || dx >= dest.Width() || dy >= dest.Height()) continue;
      const auto* s = reinterpret_cast<const uint8_t*>(&source.ScanLine(sourceY + r)[sourceX + p]);
      auto* d = reinterpret_cast<uint8_t*>(&dest.ScanLine(dy)[dx]);
      for (int k = 0; k < 4; ++k) d[k] = static_cast<uint8_t>(formula(s[k], d[k]));
    }
  }
}

inline int AddFormula255(int s, int d) { return std::min(255, d + ((s * 255) >> 8)); }
inline int MultiplyFormula(int s, int d) { return s < 250 ? (s * d) >> 8 : d; }

// One pixel of smooth text: each colour byte becomes (old * a + colour * (256 - a)) >> 8 for
// the weight a = 1..256; the fourth byte stays.
inline Pixel ReferenceInkPixel(Pixel old, int a, ColorValue color) {
  const ColorValue rgb = ColorToRGB(color);
  const int colour[3] = {static_cast<int>((rgb >> 16) & 0xFF),  // blue is the high byte
                         static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF)};
  Pixel result = old & 0xFF000000u;
  for (int k = 0; k < 3; ++k) {
    const int d = static_cast<int>((old >> (8 * k)) & 0xFF);
    result |= static_cast<Pixel>((d * a + colour[k] * (256 - a)) >> 8) << (8 * k);
  }
  return result;
}

// A raster blended pixel by pixel from its ink (a = 256 - ink), every pixel of the raster's
// box visited, those off the destination skipped. The raster's ink rows are not read.
inline void ReferenceBlendTextRaster(Surface& dest, int64_t x, int64_t y, const TextRaster& raster,
                                     ColorValue color) {
  for (int j = 0; j < raster.Height; ++j) {
    for (int i = 0; i < raster.Width; ++i) {
      const int64_t dx = x + i, dy = y + j;
      if (dx < 0 || dy < 0 || dx >= dest.Width() || dy >= dest.Height()) continue;
      Pixel& pixel = dest.ScanLine(static_cast<int>(dy))[dx];
      pixel = ReferenceInkPixel(pixel, 256 - raster.Ink[static_cast<size_t>(j) * raster.Width + i],
                                color);
    }
  }
}

// Smooth text as defined: measured and drawn in black at twice the point size on a white
// scratch of (2w + 1) x (2h + 1), each destination pixel weighted by the blue bytes of its
// four samples, taken one scratch row down.
inline TextExtent ReferenceDrawSmoothText(Surface& dest, int x, int y, const FontSpec& font,
                                          const std::string& text) {
  ITextRasterizer& rasterizer = TextRasterizer();
  const FontSpec doubled{
      font.Name,
      static_cast<int>(std::clamp<int64_t>(int64_t{font.Size} * 2, INT32_MIN, INT32_MAX)),
      font.Style, 0};
  const TextExtent measured = rasterizer.Measure(doubled, text);
  const int w = std::max(measured.cx, 0) / 2, h = std::max(measured.cy, 0) / 2;
  if (w > 0 && h > 0) {
    Surface scratch(2 * w + 1, 2 * h + 1);
    rasterizer.DrawBlack(scratch, doubled, text);
    auto sample = [&](int c, int r) { return static_cast<int>(scratch.ScanLine(r)[c] & 0xFF); };
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < w; ++i) {
        const int64_t dx = int64_t{x} + i, dy = int64_t{y} + j;
        if (dx < 0 || dy < 0 || dx >= dest.Width() || dy >= dest.Height()) continue;
        const int a = ((sample(2 * i, 2 * j + 1) + sample(2 * i + 1, 2 * j + 1) +
                        sample(2 * i, 2 * j + 2) + sample(2 * i + 1, 2 * j + 2)) >>
                       2) +
                      1;
        Pixel& pixel = dest.ScanLine(static_cast<int>(dy))[dx];
        pixel = ReferenceInkPixel(pixel, a, font.Color);
      }
    }
  }
  return {w + 1, h + 1};
}

// The blur as defined: every pixel in raster order becomes the average of its clipped window
// as the surface holds it at that moment, (2 level + 1)^2 reads a pixel.
inline void ReferenceBoxBlur(Surface& surface, int level) {
  const int w = surface.Width(), h = surface.Height();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int64_t sums[4] = {0, 0, 0, 0};
      int64_t count = 0;
      for (int yy = std::max(0, y - level); yy <= std::min(h - 1, y + level); ++yy) {
        const Pixel* row = surface.ScanLine(yy);
        for (int xx = std::max(0, x - level); xx <= std::min(w - 1, x + level); ++xx) {
          const Pixel p = row[xx];
          for (int k = 0; k < 4; ++k) sums[k] += (p >> (8 * k)) & 0xFF;
          ++count;
        }
      }
      Pixel result = 0;
      for (int k = 0; k < 4; ++k) result |= static_cast<Pixel>(sums[k] / count) << (8 * k);
      surface.ScanLine(y)[x] = result;
    }
  }
}

// The layer's mask as defined: a base-sized white scratch, the lines in the shadow colour
// drawn smoothly, cut or widened to the mask size, blurred.
inline Surface ReferenceMask(const TextLayer& layer) {
  const int level = std::clamp(layer.BlurLevel, 0, 7);
  Surface scratch(layer.BaseWidth, layer.BaseHeight);
  FontSpec font = layer.Font;
  font.Color = layer.ShadowColor;
  std::string rest = layer.Text, line;
  int y = level;
  while (!rest.empty()) {
    NextLine(rest, line);
    y += ReferenceDrawSmoothText(scratch, level, y, font, line).cy + layer.LineSpacing;
  }
  scratch.SetSize32(std::max(layer.MaskWidth, 0), std::max(layer.MaskHeight, 0));
  if (level != 0) BoxBlur(scratch, level);
  return scratch;
}

// The layer's DrawTo as defined: the shadow blend, then for every line each enabled copy and
// the main text drawn smoothly on its own (up to nine rasterisations a line).
inline void ReferenceDrawTo(const TextLayer& layer, Surface& dest, int x, int y) {
  if (layer.ShadowVisible) {
    const int sx = x + layer.ShadowOffsetX, sy = y + layer.ShadowOffsetY;
    if (layer.BlendStyle == Negative) {
      Surface work = layer.Mask;
      NegateRect(work, 0, 0, work.Width(), work.Height());
      AddBlend(work, dest, sx, sy, 0, 0, layer.MaskWidth, layer.MaskHeight, 255);
    } else {
      MultiplyBlend(layer.Mask, dest, sx, sy, 0, 0, layer.MaskWidth, layer.MaskHeight, 255);
    }
  }
  std::string rest = layer.Text, line;
  int c = y;
  while (!rest.empty()) {
    NextLine(rest, line);
    for (const FrameCopy& frame : layer.Frames) {
      if (!frame.Enabled) continue;
      FontSpec copy = layer.Font;
      copy.Color = frame.Color;
      ReferenceDrawSmoothText(dest, x + frame.OffsetX, c + frame.OffsetY, copy, line);
    }
    c += ReferenceDrawSmoothText(dest, x, c, layer.Font, line).cy + layer.LineSpacing;
  }
}
