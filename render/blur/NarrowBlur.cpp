// The kernel with 32-bit sums and SSE2, for radii up to kNarrowMaxRadius.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/blur/BlurKernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace blur {

namespace {

uint32_t Reciprocal32(uint32_t n) { return static_cast<uint32_t>(UINT32_MAX / n + 1); }

// The same in-place blur as WideBlur, four bytes of a pixel at once. The window sum is
// held as two registers, bytes 0 and 2 in the low halves of the 64-bit lanes of one and bytes
// 1 and 3 in the other, so that the reciprocal multiply (pmuludq) reads them in place and
// its high halves are the averages. The one chain from pixel to pixel is multiply, shift,
// add: the pixel's own change and the window's slide (the column sum leaving on the left and
// the one entering on the right) are computed beside it. A column sum moves down to the next
// row as soon as its last use in this row (as the leaving column) is over, so the sums are
// not walked again between rows.
class NarrowRows {
 public:
  NarrowRows(Surface& surface, int radius)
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
    const int rowsInWindow = WindowSpan(r, radius_, height_);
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
    const auto columnsAt = [this](int c) { return WindowSpan(c, radius_, width_); };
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

}  // namespace

void NarrowBlur(Surface& surface, int radius) { NarrowRows(surface, radius).Run(); }

}  // namespace blur

#endif
