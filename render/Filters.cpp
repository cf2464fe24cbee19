#include "render/Filters.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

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

namespace {

// floor(s / n) for 0 <= s <= 255 n and 2 <= n <= 2^28 as a multiply and a shift:
// with m = floor((2^64 - 1) / n) + 1 = 2^64 / n + e / n, 0 <= e < n, the error s e / 2^64
// stays below 1 / n, which cannot carry past the next multiple of n.
__extension__ typedef unsigned __int128 Uint128;

struct Reciprocal {
  uint64_t m = 0;
  static Reciprocal Of(uint64_t n) { return {UINT64_MAX / n + 1}; }
  uint64_t Divide(uint64_t s) const {
    return static_cast<uint64_t>((static_cast<Uint128>(s) * m) >> 64);
  }
};

struct Sums {
  uint64_t v[4] = {0, 0, 0, 0};
};

inline void AddPixel(Sums& sums, Pixel p) {
  sums.v[0] += p & 0xFF;
  sums.v[1] += (p >> 8) & 0xFF;
  sums.v[2] += (p >> 16) & 0xFF;
  sums.v[3] += p >> 24;
}

inline void SubtractPixel(Sums& sums, Pixel p) {
  sums.v[0] -= p & 0xFF;
  sums.v[1] -= (p >> 8) & 0xFF;
  sums.v[2] -= (p >> 16) & 0xFF;
  sums.v[3] -= p >> 24;
}

}  // namespace

namespace {

// The blur with 64-bit sums: any level on any surface.
void BoxBlurWide(Surface& surface, int radius) {
  const int width = surface.Width();
  const int height = surface.Height();
  // The in-place result with O(1) work per pixel. Invariant while row r is visited: column
  // sum c holds the current values of rows r - radius .. r + radius of column c, that is the
  // blurred values of the rows above r, and of row r itself the blurred value once column c
  // has been visited and the original value before. Writing a pixel adds its change to its
  // column sum and to the running window sum at once, so every later window reads exactly
  // what the pixel-by-pixel definition reads.
  std::vector<Sums> columns(static_cast<size_t>(width));
  for (int r = 0; r <= std::min(radius, height - 1); ++r) {
    const Pixel* row = surface.ScanLine(r);
    for (int c = 0; c < width; ++c) AddPixel(columns[c], row[c]);
  }

  const int maxColumnsInWindow = std::min(2 * radius + 1, width);
  std::vector<Reciprocal> reciprocals(static_cast<size_t>(maxColumnsInWindow) + 1);

  for (int r = 0; r < height; ++r) {
    const int rowsInWindow = std::min(r + radius, height - 1) - std::max(r - radius, 0) + 1;
    for (int n = 1; n <= maxColumnsInWindow; ++n) {
      reciprocals[n] = Reciprocal::Of(static_cast<uint64_t>(rowsInWindow) * n);
    }

    Sums window;
    for (int c = 0; c <= std::min(radius, width - 1); ++c) {
      for (int k = 0; k < 4; ++k) window.v[k] += columns[c].v[k];
    }

    Pixel* row = surface.ScanLine(r);
    for (int c = 0; c < width; ++c) {
      const int columnsInWindow = std::min(c + radius, width - 1) - std::max(c - radius, 0) + 1;
      const Reciprocal& divide = reciprocals[columnsInWindow];
      const Pixel old = row[c];
      Pixel blurred = 0;
      for (int k = 0; k < 4; ++k) {
        const uint64_t value = divide.Divide(window.v[k]);
        const uint64_t delta = value - ((old >> (8 * k)) & 0xFF);  // wraps; sums stay exact
        columns[c].v[k] += delta;
        window.v[k] += delta;
        blurred |= static_cast<Pixel>(value) << (8 * k);
      }
      row[c] = blurred;

      if (c - radius >= 0) {
        for (int k = 0; k < 4; ++k) window.v[k] -= columns[c - radius].v[k];
      }
      if (c + radius + 1 < width) {
        for (int k = 0; k < 4; ++k) window.v[k] += columns[c + radius + 1].v[k];
      }
    }

    // Move the column sums down a row: the top row leaves blurred, the new bottom row comes
    // in as it still is.
    if (r - radius >= 0) {
      const Pixel* leaving = surface.ScanLine(r - radius);
      for (int c = 0; c < width; ++c) SubtractPixel(columns[c], leaving[c]);
    }
    if (r + radius + 1 < height) {
      const Pixel* entering = surface.ScanLine(r + radius + 1);
      for (int c = 0; c < width; ++c) AddPixel(columns[c], entering[c]);
    }
  }
}

#if defined(__SSE2__)

// Windows up to this radius have sums and divisors small enough for 32-bit lanes: a window
// sum is at most 255 n with n <= (2 r + 1)^2, and floor(s / n) = (s m) >> 32 with
// m = floor((2^32 - 1) / n) + 1 holds exactly while 255 n^2 < 2^32 (the error s e / 2^32,
// e < n, stays below 1 / n).
constexpr int kNarrowMaxRadius = 31;

uint32_t Reciprocal32(uint32_t n) { return static_cast<uint32_t>(UINT32_MAX / n + 1); }

// The same in-place blur as BoxBlurWide, four bytes of a pixel at once. The window sum is
// held as two registers, bytes 0 and 2 in the low halves of the 64-bit lanes of one and bytes
// 1 and 3 in the other, so that the reciprocal multiply (pmuludq) reads them in place and
// its high halves are the averages. The one chain from pixel to pixel is multiply, shift,
// add: the pixel's own change and the window's slide (the column sum leaving on the left and
// the one entering on the right) are computed beside it. A column sum moves down to the next
// row as soon as its last use in this row (as the leaving column) is over, so the sums are
// not walked again between rows.
class NarrowBlur {
 public:
  NarrowBlur(Surface& surface, int radius)
      : surface_(surface),
        width_(surface.Width()),
        height_(surface.Height()),
        radius_(radius),
        columns_(static_cast<size_t>(width_) * 4),
        multipliers_(static_cast<size_t>(std::min(2 * radius + 1, width_)) + 1),
        noRow_(static_cast<size_t>(width_), 0) {}

  void Run() {
    for (int r = 0; r <= std::min(radius_, height_ - 1); ++r) {
      const Pixel* row = surface_.ScanLine(r);
      for (int c = 0; c < width_; ++c) SetColumn(c, _mm_add_epi32(Column(c), Widen(row[c])));
    }
    for (int r = 0; r < height_; ++r) {
      // The top row leaves the column sums blurred, the new bottom row comes in as it still is.
      leaving_ = r - radius_ >= 0 ? surface_.ScanLine(r - radius_) : noRow_.data();
      entering_ = r + radius_ + 1 < height_ ? surface_.ScanLine(r + radius_ + 1) : noRow_.data();
      BlurRow(r);
      // The columns that never left the window in this row move down now.
      for (int c = std::max(0, width_ - radius_); c < width_; ++c) MoveDown(c, Column(c));
    }
  }

 private:
  __m128i Column(int c) const {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns_.data() + 4 * c));
  }
  void SetColumn(int c, __m128i sums) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(columns_.data() + 4 * c), sums);
  }

  static __m128i Widen(Pixel p) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p)), zero),
                              zero);
  }

  void MoveDown(int c, __m128i sums) {
    SetColumn(c, _mm_sub_epi32(_mm_add_epi32(sums, Widen(entering_[c])), Widen(leaving_[c])));
  }

  __m128i Multiplier(int columnsInWindow) const {
    return _mm_set1_epi32(static_cast<int>(multipliers_[columnsInWindow]));
  }

  // One pixel: its average from the window, then the window moved one column right.
  template <bool kLeaves, bool kEnters>
  inline void Step(Pixel* row, int c, __m128i multiplier, __m128i& even, __m128i& odd) {
    const __m128i valueEven = _mm_srli_epi64(_mm_mul_epu32(even, multiplier), 32);
    const __m128i valueOdd = _mm_srli_epi64(_mm_mul_epu32(odd, multiplier), 32);

    const __m128i old = Widen(row[c]);
    __m128i rest = _mm_sub_epi32(_mm_setzero_si128(), old);
    if constexpr (kEnters) rest = _mm_add_epi32(rest, Column(c + radius_ + 1));
    if constexpr (kLeaves) {
      // The leaving column's sum already holds its own change (it lies left of this pixel),
      // and this is its last use in the row.
      const __m128i leavingColumn = Column(c - radius_);
      rest = _mm_sub_epi32(rest, leavingColumn);
      MoveDown(c - radius_, leavingColumn);
    }
    const __m128i restEven = _mm_and_si128(rest, _mm_set_epi32(0, -1, 0, -1));
    const __m128i restOdd = _mm_srli_epi64(rest, 32);

    const __m128i value = _mm_or_si128(valueEven, _mm_slli_epi64(valueOdd, 32));
    SetColumn(c, _mm_add_epi32(Column(c), _mm_sub_epi32(value, old)));
    const __m128i packed = _mm_packs_epi32(value, value);
    row[c] = static_cast<Pixel>(_mm_cvtsi128_si32(_mm_packus_epi16(packed, packed)));

    even = _mm_add_epi32(even, _mm_add_epi32(valueEven, restEven));
    odd = _mm_add_epi32(odd, _mm_add_epi32(valueOdd, restOdd));
  }

  void BlurRow(int r) {
    const int rowsInWindow = std::min(r + radius_, height_ - 1) - std::max(r - radius_, 0) + 1;
    for (size_t n = 1; n < multipliers_.size(); ++n) {
      multipliers_[n] = Reciprocal32(static_cast<uint32_t>(rowsInWindow * n));
    }
    __m128i window = _mm_setzero_si128();
    for (int c = 0; c <= std::min(radius_, width_ - 1); ++c) {
      window = _mm_add_epi32(window, Column(c));
    }
    __m128i even = _mm_and_si128(window, _mm_set_epi32(0, -1, 0, -1));
    __m128i odd = _mm_srli_epi64(window, 32);

    Pixel* row = surface_.ScanLine(r);
    const auto columnsAt = [this](int c) {
      return std::min(c + radius_, width_ - 1) - std::max(c - radius_, 0) + 1;
    };
    // Left edge: windows cut by the left border; interior: the full window, one divisor;
    // right edge: cut by the right border. A surface narrower than a window has no interior.
    const int interiorBegin = std::min(radius_, width_);
    const int interiorEnd = std::max(interiorBegin, width_ - radius_ - 1);
    int c = 0;
    for (; c < interiorBegin; ++c) {
      const __m128i m = Multiplier(columnsAt(c));
      if (c + radius_ + 1 < width_) {
        Step<false, true>(row, c, m, even, odd);
      } else {
        Step<false, false>(row, c, m, even, odd);
      }
    }
    if (c < interiorEnd) {
      const __m128i m = Multiplier(2 * radius_ + 1);
      for (; c < interiorEnd; ++c) Step<true, true>(row, c, m, even, odd);
    }
    for (; c < width_; ++c) {
      const __m128i m = Multiplier(columnsAt(c));
      if (c + radius_ + 1 < width_) {
        Step<true, true>(row, c, m, even, odd);
      } else {
        Step<true, false>(row, c, m, even, odd);
      }
    }
  }

  Surface& surface_;
  const int width_;
  const int height_;
  const int radius_;
  std::vector<uint32_t> columns_;      // per column the sums of bytes 0..3
  std::vector<uint32_t> multipliers_;  // by the number of columns in the window
  std::vector<Pixel> noRow_;           // zeros: no row leaves or enters
  const Pixel* leaving_ = nullptr;
  const Pixel* entering_ = nullptr;
};

#endif

}  // namespace

void BoxBlur(Surface& surface, int level) {
  const int width = surface.Width();
  const int height = surface.Height();
  if (level <= 0 || width == 0 || height == 0) return;
  // A window reaching past every edge already covers the whole surface.
  const int radius = std::min(level, std::max(width, height) - 1);
  if (radius == 0) return;  // a 1 x 1 surface is its own average
#if defined(__SSE2__)
  if (radius <= kNarrowMaxRadius) {
    NarrowBlur(surface, radius).Run();
    return;
  }
#endif
  BoxBlurWide(surface, radius);
}
