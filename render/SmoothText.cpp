#include "render/SmoothText.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The classic desktop's default system colours (0x00BBGGRR), by system colour index
// (scroll bar 0, background 1, ..., button face 15, ..., menu bar 30).
constexpr std::array<ColorValue, 31> kSystemColors = {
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

ColorValue ColorToRGB(ColorValue color) {
  if ((color & 0xFFFFFF00u) == 0xFF000000u) {
    const ColorValue index = color & 0xFF;
    return index < kSystemColors.size() ? kSystemColors[index] : 0;
  }
  return color & 0x00FFFFFFu;
}

namespace {

// Twice the point size, the same name, style and typesetting; the colour does not matter.
FontSpec Doubled(const FontSpec& font) {
  FontSpec doubled = font.WithoutColor();
  doubled.Size = static_cast<int>(std::clamp<int64_t>(int64_t{font.Size} * 2, INT_MIN, INT_MAX));
  return doubled;
}

// Samples pixels [x0, x0 + w) x [y0, y0 + h) of the line's raster from its drawing at twice
// the size.
void SampleRaster(ITextRasterizer& rasterizer, const FontSpec& doubled, const std::string& text,
                  int x0, int y0, TextRaster& raster) {
  const int w = raster.Width;
  const int h = raster.Height;
  // (2w + 1) x (2h + 1) so that rows 2j + 1 and 2j + 2 exist for every j < h: the samples
  // of a pixel are taken one scratch row down, and scratch row 0 and the last column are
  // never read. Only the blue byte is read. The scratch refuses a huge measure before the
  // weights are allocated.
  Surface scratch(2 * w + 1, 2 * h + 1);
  raster.Ink.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  rasterizer.DrawBlackPart(scratch, doubled, text, 2 * x0, 2 * y0);
  InkFromScratch(scratch, raster);
}

}  // namespace

TextRaster MakeTextRaster(const FontSpec& font, const std::string& text) {
  ITextRasterizer& rasterizer = TextRasterizer();
  const FontSpec doubled = Doubled(font);
  const TextExtent measured = rasterizer.Measure(doubled, text);
  TextRaster raster;
  raster.Width = std::max(measured.cx, 0) / 2;
  raster.Height = std::max(measured.cy, 0) / 2;
  if (raster.Width == 0 || raster.Height == 0) return raster;
  SampleRaster(rasterizer, doubled, text, 0, 0, raster);
  return raster;
}

TextRaster MeasureTextRaster(const FontSpec& font, const std::string& text) {
  const TextExtent measured = TextRasterizer().Measure(Doubled(font), text);
  TextRaster raster;
  raster.FullWidth = std::max(measured.cx, 0) / 2;
  raster.FullHeight = std::max(measured.cy, 0) / 2;
  return raster;
}

TextRaster MakeTextRasterPart(const FontSpec& font, const std::string& text, int64_t x0, int64_t y0,
                              int64_t x1, int64_t y1) {
  ITextRasterizer& rasterizer = TextRasterizer();
  const FontSpec doubled = Doubled(font);
  TextRaster raster = MeasureTextRaster(font, text);
  x0 = std::max<int64_t>(x0, 0);
  y0 = std::max<int64_t>(y0, 0);
  x1 = std::min<int64_t>(x1, raster.FullWidth);
  y1 = std::min<int64_t>(y1, raster.FullHeight);
  if (x0 >= x1 || y0 >= y1) return raster;
  raster.Left = static_cast<int>(x0);
  raster.Top = static_cast<int>(y0);
  raster.Width = static_cast<int>(x1 - x0);
  raster.Height = static_cast<int>(y1 - y0);
  SampleRaster(rasterizer, doubled, text, raster.Left, raster.Top, raster);
  return raster;
}

void InkFromScratch(const Surface& scratch, TextRaster& raster) {
  const int w = raster.Width;
  const int h = raster.Height;
  for (int j = 0; j < h; ++j) {
    const Pixel* upper = scratch.ScanLine(2 * j + 1);
    const Pixel* lower = scratch.ScanLine(2 * j + 2);
    uint8_t* ink = raster.Ink.data() + static_cast<size_t>(j) * w;
    for (int i = 0; i < w; ++i) {
      const unsigned sum = (upper[2 * i] & 0xFF) + (upper[2 * i + 1] & 0xFF) +
                           (lower[2 * i] & 0xFF) + (lower[2 * i + 1] & 0xFF);
      ink[i] = static_cast<uint8_t>(255 - (sum >> 2));
    }
  }
  FindInkRows(raster);
}

void FindInkRows(TextRaster& raster) {
  const int w = raster.Width;
  raster.InkRows.assign(static_cast<size_t>(raster.Height), InkSpan{});
  for (int j = 0; j < raster.Height; ++j) {
    const uint8_t* ink = raster.Ink.data() + static_cast<size_t>(j) * w;
    int begin = 0;
    while (begin < w && ink[begin] == 0) ++begin;
    if (begin == w) continue;
    int end = w;
    while (ink[end - 1] == 0) --end;
    raster.InkRows[j] = {begin, end};
  }
}

namespace {

// One colour, spread out for the blends below.
struct InkColor {
  unsigned B, G, R;
  explicit InkColor(ColorValue color) {
    const ColorValue rgb = ColorToRGB(color);
    R = rgb & 0xFF;
    G = (rgb >> 8) & 0xFF;
    B = (rgb >> 16) & 0xFF;
  }
};

inline Pixel BlendPixel(Pixel d, unsigned k, const InkColor& c) {
  const unsigned a = 256 - k;
  const unsigned b = ((d & 0xFF) * a + c.B * k) >> 8;
  const unsigned g = (((d >> 8) & 0xFF) * a + c.G * k) >> 8;
  const unsigned r = (((d >> 16) & 0xFF) * a + c.R * k) >> 8;
  return (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

#if defined(__SSE2__)

// d * (256 - k) + c * k = d * 256 + (c - d) * k lies in 0 .. 255 * 256 for every byte, so
// it is exact in 16-bit lanes even though (c - d) * k alone is not: the wrapped product
// plus d * 256 wraps back. The fourth byte has c = k = 0 and comes out as d.
class BlendFour {
 public:
  explicit BlendFour(const InkColor& c)
      : color_(_mm_set_epi16(0, static_cast<short>(c.R), static_cast<short>(c.G),
                             static_cast<short>(c.B), 0, static_cast<short>(c.R),
                             static_cast<short>(c.G), static_cast<short>(c.B))),
        colorLanes_(_mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1)) {}

  // Four pixels with the four ink bytes in the low 32 bits of ink.
  __m128i operator()(__m128i d, __m128i ink) const {
    const __m128i zero = _mm_setzero_si128();
    __m128i k = _mm_unpacklo_epi8(ink, zero);
    k = _mm_unpacklo_epi16(k, k);  // k0 k0 k1 k1 k2 k2 k3 k3
    const __m128i kLo = _mm_and_si128(_mm_unpacklo_epi32(k, k), colorLanes_);
    const __m128i kHi = _mm_and_si128(_mm_unpackhi_epi32(k, k), colorLanes_);
    return _mm_packus_epi16(Half(_mm_unpacklo_epi8(zero, d), kLo),
                            Half(_mm_unpackhi_epi8(zero, d), kHi));
  }

 private:
  // d256: the destination bytes times 256, two pixels.
  __m128i Half(__m128i d256, __m128i k) const {
    const __m128i difference = _mm_sub_epi16(color_, _mm_srli_epi16(d256, 8));
    return _mm_srli_epi16(_mm_add_epi16(d256, _mm_mullo_epi16(difference, k)), 8);
  }

  __m128i color_;
  __m128i colorLanes_;
};

#endif

// Blends count pixels of one row.
void BlendInkRow(const uint8_t* ink, Pixel* dest, int count, const InkColor& c) {
  int p = 0;
#if defined(__SSE2__)
  const BlendFour blend(c);
  // Four pixels a step; a step without ink (the gaps inside and between glyphs) touches
  // nothing. Testing every four pixels skips far more than testing every sixteen.
  for (; p + 4 <= count; p += 4) {
    int32_t four;
    std::memcpy(&four, ink + p, sizeof four);
    if (four == 0) continue;
    auto* at = reinterpret_cast<__m128i*>(dest + p);
    _mm_storeu_si128(at, blend(_mm_loadu_si128(at), _mm_cvtsi32_si128(four)));
  }
#endif
  for (; p < count; ++p) {
    if (ink[p] != 0) dest[p] = BlendPixel(dest[p], ink[p], c);  // no ink: kept exactly
  }
}

}  // namespace

void BlendTextRaster(Surface& dest, int64_t x, int64_t y, const TextRaster& raster,
                     ColorValue color) {
  x += raster.Left;
  y += raster.Top;
  const int64_t i0 = std::max<int64_t>(0, -x);
  const int64_t j0 = std::max<int64_t>(0, -y);
  const int64_t i1 = std::min<int64_t>(raster.Width, dest.Width() - x);
  const int64_t j1 = std::min<int64_t>(raster.Height, dest.Height() - y);
  if (i0 >= i1 || j0 >= j1) return;

  const InkColor c(color);
  const bool spans = raster.InkRows.size() == static_cast<size_t>(raster.Height);
  for (int64_t j = j0; j < j1; ++j) {
    int64_t begin = i0;
    int64_t end = i1;
    if (spans) {
      begin = std::max<int64_t>(begin, raster.InkRows[j].Begin);
      end = std::min<int64_t>(end, raster.InkRows[j].End);
      if (begin >= end) continue;
    }
    const uint8_t* ink = raster.Ink.data() + j * raster.Width;
    Pixel* row = dest.ScanLine(static_cast<int>(y + j));
    BlendInkRow(ink + begin, row + x + begin, static_cast<int>(end - begin), c);
  }
}

TextExtent DrawSmoothText(Surface& dest, int x, int y, const FontSpec& font,
                          const std::string& text) {
  const TextRaster raster = MakeTextRaster(font, text);
  BlendTextRaster(dest, x, y, raster, font.Color);
  return raster.Extent();
}
