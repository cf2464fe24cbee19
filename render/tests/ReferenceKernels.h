#pragma once

// Plain versions of the pixel kernels and of the layer's drawing, written straight from
// their definitions: the tests compare the fast code against them byte for byte, and the
// benchmarks time them beside it.

#include <algorithm>
#include <cstdint>
#include <string>

#include "render/ABitmap.h"
#include "render/ABitmapEtcs.h"
#include "render/ABitmapFilters32.h"
#include "render/ZQBitMaps.h"

// Applies formula(s, d) to each of the four bytes of each pixel of the rectangle, skipping
// destination pixels off the surface. The source rectangle must lie inside the source.
inline void ReferenceBytewise(const TABitmap& source, TABitmap& dest, int destX, int destY,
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

// The blur as defined: every pixel in raster order becomes the average of its clipped window
// as the surface holds it at that moment, (2 level + 1)^2 reads a pixel.
inline void ReferenceBoxBlur(TABitmap& surface, int level) {
  const int w = surface.Width(), h = surface.Height();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int64_t sums[4] = {0, 0, 0, 0};
      int64_t count = 0;
      for (int yy = std::max(0, y - level); yy <= std::min(h - 1, y + level); ++yy) {
        const TPixel* row = surface.ScanLine(yy);
        for (int xx = std::max(0, x - level); xx <= std::min(w - 1, x + level); ++xx) {
          const TPixel p = row[xx];
          for (int k = 0; k < 4; ++k) sums[k] += (p >> (8 * k)) & 0xFF;
          ++count;
        }
      }
      TPixel result = 0;
      for (int k = 0; k < 4; ++k) result |= static_cast<TPixel>(sums[k] / count) << (8 * k);
      surface.ScanLine(y)[x] = result;
    }
  }
}

// The layer's mask as defined: a base-sized white scratch, the lines in the shadow colour
// with DrawSmoothText, cut or widened to the mask size, blurred.
inline TABitmap ReferenceMask(const TZQBitMaps& layer) {
  const int level = std::clamp(layer.BlurLevel, 0, 7);
  TABitmap scratch(layer.BaseWidth, layer.BaseHeight);
  TFont font = layer.Font;
  font.Color = layer.ShadowColor;
  std::string rest = layer.Text, line;
  int y = level;
  while (!rest.empty()) {
    NextLine(rest, line);
    y += DrawSmoothText(scratch, level, y, font, line).cy + layer.LineSpacing;
  }
  scratch.SetSize32(std::max(layer.MaskWidth, 0), std::max(layer.MaskHeight, 0));
  if (level != 0) BoxBlur(scratch, level);
  return scratch;
}

// The layer's DrawTo as defined: the shadow blend, then for every line each enabled copy and
// the main text with its own DrawSmoothText (up to nine rasterisations a line).
inline void ReferenceDrawTo(const TZQBitMaps& layer, TABitmap& dest, int x, int y) {
  if (layer.ShadowVisible) {
    const int sx = x + layer.ShadowOffsetX, sy = y + layer.ShadowOffsetY;
    if (layer.BlendStyle == Negative) {
      TABitmap work = layer.Mask;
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
    for (const TFrameRec& frame : layer.Frames) {
      if (!frame.Enabled) continue;
      TFont copy = layer.Font;
      copy.Color = frame.Color;
      DrawSmoothText(dest, x + frame.OffsetX, c + frame.OffsetY, copy, line);
    }
    c += DrawSmoothText(dest, x, c, layer.Font, line).cy + layer.LineSpacing;
  }
}
