#include "render/ABitmapEtcs.h"

#include <algorithm>
#include <array>
#include <climits>

namespace {

// The classic desktop's default system colours (0x00BBGGRR), by system colour index
// (scroll bar 0, background 1, ..., button face 15, ..., menu bar 30).
constexpr std::array<TColor, 31> kSystemColors = {
    0xC8C8C8,  //  0 clScrollBar
    0x000000,  //  1 clBackground
    0xD1B499,  //  2 clActiveCaption
    0xDBCDBF,  //  3 clInactiveCaption
    0xF0F0F0,  //  4 clMenu
    0xFFFFFF,  //  5 clWindow
    0x646464,  //  6 clWindowFrame
    0x000000,  //  7 clMenuText
    0x000000,  //  8 clWindowText
    0x000000,  //  9 clCaptionText
    0xB4B4B4,  // 10 clActiveBorder
    0xFCF7F4,  // 11 clInactiveBorder
    0xABABAB,  // 12 clAppWorkSpace
    0xFF9933,  // 13 clHighlight
    0xFFFFFF,  // 14 clHighlightText
    0xF0F0F0,  // 15 clBtnFace
    0xA0A0A0,  // 16 clBtnShadow
    0x6D6D6D,  // 17 clGrayText
    0x000000,  // 18 clBtnText
    0x000000,  // 19 clInactiveCaptionText
    0xFFFFFF,  // 20 clBtnHighlight
    0x696969,  // 21 cl3DDkShadow
    0xE3E3E3,  // 22 cl3DLight
    0x000000,  // 23 clInfoText
    0xE1FFFF,  // 24 clInfoBk
    0x000000,  // 25 (no colour)
    0xCC6600,  // 26 clHotLight
    0xEAD1B9,  // 27 clGradientActiveCaption
    0xF2E4D7,  // 28 clGradientInactiveCaption
    0xFF9933,  // 29 clMenuHighlight
    0xF0F0F0,  // 30 clMenuBar
};

}  // namespace

TColor ColorToRGB(TColor color) {
  if ((color & 0xFFFFFF00u) == 0xFF000000u) {
    const TColor index = color & 0xFF;
    return index < kSystemColors.size() ? kSystemColors[index] : 0;
  }
  return color & 0x00FFFFFFu;
}

TTextRaster MakeTextRaster(const TFont& font, const std::string& text) {
  ITextRasterizer& rasterizer = TextRasterizer();
  // Twice the point size, the same name and style; nothing else of the font matters.
  TFont doubled;
  doubled.Name = font.Name;
  doubled.Style = font.Style;
  doubled.Size = static_cast<int>(std::clamp<int64_t>(int64_t{font.Size} * 2, INT_MIN, INT_MAX));

  const TSize measured = rasterizer.Measure(doubled, text);
  TTextRaster raster;
  raster.Width = std::max(measured.cx, 0) / 2;
  raster.Height = std::max(measured.cy, 0) / 2;
  const int w = raster.Width;
  const int h = raster.Height;
  if (w == 0 || h == 0) return raster;

  // (2w + 1) x (2h + 1) so that rows 2j + 1 and 2j + 2 exist for every j < h: the samples
  // of a pixel are taken one scratch row down, and scratch row 0 and the last column are
  // never read. Only the blue byte is read. The scratch refuses a huge measure before the
  // weights are allocated.
  TABitmap scratch(2 * w + 1, 2 * h + 1);
  raster.Ink.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  rasterizer.DrawBlack(scratch, doubled, text);
  for (int j = 0; j < h; ++j) {
    const TPixel* upper = scratch.ScanLine(2 * j + 1);
    const TPixel* lower = scratch.ScanLine(2 * j + 2);
    uint8_t* ink = raster.Ink.data() + static_cast<size_t>(j) * w;
    for (int i = 0; i < w; ++i) {
      const unsigned sum = (upper[2 * i] & 0xFF) + (upper[2 * i + 1] & 0xFF) +
                           (lower[2 * i] & 0xFF) + (lower[2 * i + 1] & 0xFF);
      ink[i] = static_cast<uint8_t>(255 - (sum >> 2));
    }
  }
  return raster;
}

void BlendTextRaster(TABitmap& dest, int64_t x, int64_t y, const TTextRaster& raster,
                     TColor color) {
  const int64_t i0 = std::max<int64_t>(0, -x);
  const int64_t j0 = std::max<int64_t>(0, -y);
  const int64_t i1 = std::min<int64_t>(raster.Width, dest.Width() - x);
  const int64_t j1 = std::min<int64_t>(raster.Height, dest.Height() - y);
  if (i0 >= i1 || j0 >= j1) return;

  const TColor rgb = ColorToRGB(color);
  const unsigned cR = rgb & 0xFF;
  const unsigned cG = (rgb >> 8) & 0xFF;
  const unsigned cB = (rgb >> 16) & 0xFF;
  for (int64_t j = j0; j < j1; ++j) {
    const uint8_t* ink = raster.Ink.data() + j * raster.Width;
    TPixel* row = dest.ScanLine(static_cast<int>(y + j));
    for (int64_t i = i0; i < i1; ++i) {
      const unsigned k = ink[i];
      if (k == 0) continue;  // a = 256: the pixel keeps its value exactly
      const unsigned a = 256 - k;
      TPixel& pixel = row[x + i];
      const TPixel d = pixel;
      const unsigned b = ((d & 0xFF) * a + cB * k) >> 8;
      const unsigned g = (((d >> 8) & 0xFF) * a + cG * k) >> 8;
      const unsigned r = (((d >> 16) & 0xFF) * a + cR * k) >> 8;
      pixel = (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
    }
  }
}

TSize DrawSmoothText(TABitmap& dest, int x, int y, const TFont& font, const std::string& text) {
  const TTextRaster raster = MakeTextRaster(font, text);
  BlendTextRaster(dest, x, y, raster, font.Color);
  return raster.Extent();
}
