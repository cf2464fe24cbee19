#include "render/Filters.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

int ClampToInt(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// Clips both against the destination and, with the roles swapped, against the source, so
// that a caller's rectangle reaching past the source is never read outside it.
bool ClipBoth(const Surface& source, const Surface& dest, int& destX, int& destY, int& sourceX,
              int& sourceY, int& width, int& height) {
  if (!ClipBlendRect(sourceX, sourceY, width, height, destX, destY, dest.Width(), dest.Height())) {
    return false;
  }
  return ClipBlendRect(destX, destY, width, height, sourceX, sourceY, source.Width(),
                       source.Height());
}

void AddBlendRow(const Pixel* source, Pixel* dest, int count, int opacity) {
  int p = 0;
#if defined(__SSE2__)
  // Four pixels at a time: widen the source bytes to 16 bits, multiply by the opacity, shift
  // right by 8 (at most 254, so packing back to bytes loses nothing) and add to the
  // destination with unsigned byte saturation: min(255, d + t).
  const __m128i zero = _mm_setzero_si128();
  const __m128i factor = _mm_set1_epi16(static_cast<short>(opacity));
  for (; p + 4 <= count; p += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + p));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + p));
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), factor), 8);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), factor), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + p),
                     _mm_adds_epu8(d, _mm_packus_epi16(lo, hi)));
  }
#endif
  const auto* s = reinterpret_cast<const uint8_t*>(source + p);
  auto* d = reinterpret_cast<uint8_t*>(dest + p);
  for (int i = 0; i < (count - p) * 4; ++i) {
    d[i] = static_cast<uint8_t>(std::min(255, d[i] + ((s[i] * opacity) >> 8)));
  }
}

void MultiplyBlendRow(const Pixel* source, Pixel* dest, int count) {
  int p = 0;
#if defined(__SSE2__)
  // Products of the widened bytes shifted right by 8 (at most 254); bytes whose source is
  // 250 or more keep the destination. SSE2 has no unsigned byte compare: max(s, 250) == s
  // is s >= 250.
  const __m128i zero = _mm_setzero_si128();
  const __m128i threshold = _mm_set1_epi8(static_cast<char>(250));
  for (; p + 4 <= count; p += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + p));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + p));
    // (s * d) >> 8 as the high half of (s * 256) * d.
    const __m128i lo = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, s), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, s), _mm_unpackhi_epi8(d, zero));
    const __m128i product = _mm_packus_epi16(lo, hi);
    const __m128i keep = _mm_cmpeq_epi8(_mm_max_epu8(s, threshold), s);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + p),
                     _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, product)));
  }
#endif
  const auto* s = reinterpret_cast<const uint8_t*>(source + p);
  auto* d = reinterpret_cast<uint8_t*>(dest + p);
  for (int i = 0; i < (count - p) * 4; ++i) {
    if (s[i] < 250) d[i] = static_cast<uint8_t>((s[i] * d[i]) >> 8);
  }
}

}  // namespace

bool ClipBlendRect(int& sourceX, int& sourceY, int& width, int& height, int& destX, int& destY,
                   int destWidth, int destHeight) {
  // Sums in 64 bits: positions far off the surface and very large sizes must not wrap.
  const int64_t right = int64_t{destX} + width;
  const int64_t bottom = int64_t{destY} + height;
  if (destX >= destWidth || destY >= destHeight || right <= 0 || bottom <= 0 || width <= 0 ||
      height <= 0) {
    return false;
  }
  if (destX < 0) {
    sourceX = ClampToInt(int64_t{sourceX} - destX);
    width = static_cast<int>(right);
    destX = 0;
  }
  if (destY < 0) {
    sourceY = ClampToInt(int64_t{sourceY} - destY);
    height = static_cast<int>(bottom);
    destY = 0;
  }
  if (int64_t{destX} + width > destWidth) width = destWidth - destX;
  if (int64_t{destY} + height > destHeight) height = destHeight - destY;
  return true;
}

void AddBlend(const Surface& source, Surface& dest, int destX, int destY, int sourceX, int sourceY,
              int width, int height, int opacity) {
  if (!ClipBoth(source, dest, destX, destY, sourceX, sourceY, width, height)) return;
  opacity = std::clamp(opacity, 0, 255);
  for (int r = 0; r < height; ++r) {
    AddBlendRow(source.ScanLine(sourceY + r) + sourceX, dest.ScanLine(destY + r) + destX, width,
                opacity);
  }
}

void MultiplyBlend(const Surface& source, Surface& dest, int destX, int destY, int sourceX,
                   int sourceY, int width, int height, int /*opacity*/) {
  if (source.Width() == 0) return;
  if (!ClipBoth(source, dest, destX, destY, sourceX, sourceY, width, height)) return;
  for (int r = 0; r < height; ++r) {
    MultiplyBlendRow(source.ScanLine(sourceY + r) + sourceX, dest.ScanLine(destY + r) + destX,
                     width);
  }
}

void NegateRect(Surface& surface, int x, int y, int width, int height) {
  const int64_t left = std::max(x, 0);
  const int64_t top = std::max(y, 0);
  const int64_t right = std::min<int64_t>(int64_t{x} + width, surface.Width());
  const int64_t bottom = std::min<int64_t>(int64_t{y} + height, surface.Height());
  if (left >= right) return;
  for (int64_t r = top; r < bottom; ++r) {
    Pixel* row = surface.ScanLine(static_cast<int>(r)) + left;
    const int64_t count = right - left;
    int64_t c = 0;
#if defined(__SSE2__)
    // The negative shadow negates the whole mask on every composite.
    const __m128i colourBytes = _mm_set1_epi32(0x00FFFFFF);
    for (; c + 4 <= count; c += 4) {
      auto* at = reinterpret_cast<__m128i*>(row + c);
      _mm_storeu_si128(at, _mm_xor_si128(_mm_loadu_si128(at), colourBytes));
    }
#endif
    for (; c < count; ++c) row[c] ^= 0x00FFFFFFu;
  }
}
