#include "render/Filters.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/BlurKernels.h"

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
    const int rowsInWindow = blur::WindowSpan(r, radius, height);
    for (int n = 1; n <= maxColumnsInWindow; ++n) {
      reciprocals[n] = Reciprocal::Of(static_cast<uint64_t>(rowsInWindow) * n);
    }

    Sums window;
    for (int c = 0; c <= std::min(radius, width - 1); ++c) {
      for (int k = 0; k < 4; ++k) window.v[k] += columns[c].v[k];
    }

    Pixel* row = surface.ScanLine(r);
    for (int c = 0; c < width; ++c) {
      const int columnsInWindow = blur::WindowSpan(c, radius, width);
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
    const int rowsInWindow = blur::WindowSpan(r, radius_, height_);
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
    const auto columnsAt = [this](int c) { return blur::WindowSpan(c, radius_, width_); };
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

using blur::Divisor16;
using blur::Divisors16;

// The same in-place blur for radii up to 7, two rows at once. Every sum fits 16 bits, so the
// four bytes of a pixel take 64 bits and one register holds a pixel of row r (low half) and
// one of row r + 1 (high half), L = radius + 3 columns behind: far enough that the pixels of
// row r in its window are final one step before they are needed. The only chain from step
// to step is multiply, shift, add, shared by both rows.
//
// For the pixel in column c of row r the window sum is
//   S(c) = sum over the window's columns of X[j]      (rows of the window except r)
//        + B(c - radius .. c - 1) + O(c .. c + radius) (row r: blurred left, original right)
// where X holds rows already blurred above and original rows below, all fixed while row r is
// visited. So S(c + 1) = S(c) + B(c) - B(c - radius) + E(c), and E(c) (the fixed columns and
// original pixels entering and leaving) is computed before the row, apart from the chain. For
// row r + 1 the rows of its window except itself are Y (fixed) plus row r as it is blurred in
// this same pass; those blurred pixels enter and leave its sum as they are produced.
// Columns outside the surface hold zeros; their lanes get the multiplier 0, so their
// "averages" are 0 and every sum stays exact without an edge case.
class PairBlur {
 public:
  PairBlur(Surface& surface, int radius)
      : surface_(surface),
        width_(surface.Width()),
        height_(surface.Height()),
        radius_(radius),
        lag_(radius + 3),
        divisors_(Divisors16()),
        size_(static_cast<size_t>(width_) + 2 * kPad),
        columnsLo_(size_, 0),
        columnsHi_(size_, 0),
        originalLo_(size_, 0),
        originalHi_(size_, 0),
        changeLo_(size_, 0),
        changeHi_(size_, 0),
        blurred_(2 * size_, 0),
        noRow_(static_cast<size_t>(width_), 0) {}

  void Run() {
    // X for row 0: the original rows 1 .. radius.
    for (int i = 1; i <= std::min(radius_, height_ - 1); ++i) {
      const Pixel* row = surface_.ScanLine(i);
      ForColumns([&](int j, int count) {
        uint64_t* const xs = columnsLo_.data() + kPad;
        Store(xs, j, count, _mm_add_epi16(Load(xs, j), Widen(row, j, count)));
      });
    }
    Between(*this, 0).Rest(0);
    for (int r = 0; r < height_; r += 2) {
      // The pass before the next pair runs inside this pair's steps, a column behind the
      // second row each time: the steps wait on their one chain, and that work fills the gaps.
      Between next(*this, r + 2);
      const int done = BlurPair(r, r + 1 < height_, next);
      next.Rest(done);
    }
  }

 private:
  // Padding on both sides of every column array: the steps start radius + 1 columns left of
  // the surface, row r + 1 lags by radius + 3 and reads radius further left.
  static constexpr int kPad = 32;

  static __m128i Widen(const Pixel* row, int j, int count) {
    const __m128i bytes = count == 2 ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + j))
                                     : _mm_cvtsi32_si128(static_cast<int>(row[j]));
    return _mm_unpacklo_epi8(bytes, _mm_setzero_si128());
  }
  // Columns j and j + 1 (count 2) or j alone (count 1; the other half reads and writes the
  // padding's zeros).
  static __m128i Load(const uint64_t* sums, int j) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + j));
  }
  // Columns j and j + 1 for an odd j, from the even pairs the pass stored: a load across two
  // recent stores would wait for both to reach the cache.
  static __m128i LoadOdd(const uint64_t* sums, int j) {
    return _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(Load(sums, j - 1)),
                                           _mm_castsi128_pd(Load(sums, j + 1)), 1));
  }
  static void Store(uint64_t* sums, int j, int count, __m128i value) {
    auto* at = reinterpret_cast<__m128i*>(sums + j);
    if (count == 2) {
      _mm_storeu_si128(at, value);
    } else {
      _mm_storel_epi64(at, value);
    }
  }
  template <typename Body>
  void ForColumns(Body body) const {
    const int width = width_;
    int j = 0;
    for (; j + 2 <= width; j += 2) body(j, 2);
    if (j < width) body(j, 1);
  }

  const Pixel* Row(int i) const {
    return i >= 0 && i < height_ ? surface_.ScanLine(i) : noRow_.data();
  }
  int RowsInWindow(int r) const { return blur::WindowSpan(r, radius_, height_); }
  int ColumnsInWindow(int c) const { return blur::WindowSpan(c, radius_, width_); }

  // Between two pairs, in one pass over the columns: the pair before (r - 2, r - 1) written
  // back, X of row r (Y of the pair before with both its rows blurred in, row r - 1 - radius
  // leaving blurred, row r now the visited one, row r + radius coming in), then for the pair
  // (r, r + 1) its original pixels, Y (X without row r - radius, which leaves blurred, and
  // without row r + 1, with row r + radius + 1 coming in) and the fixed changes of both rows
  //   E(c) = X[c + radius + 1] + O[c + radius + 1] - X[c - radius] - O[c]
  // (Y and row r + 1 for the high half), each written radius + 1 columns behind the pass.
  // The pass between pairs, column by column; columns must be visited in order, two at a
  // time from column 0, and the pair before must be blurred to two columns (and the lag)
  // past each.
  class Between {
   public:
    Between(PairBlur& blur, int r)
        : finish_(r > 0),
          prepare_(r < blur.height_),
          finishTwo_(r > 0 && r - 1 < blur.height_),
          width_(blur.width_),
          radius_(blur.radius_),
          lag_(blur.lag_),
          behind_(blur.radius_ + 1),
          lastStep_(blur.LastStep()),
          doneLo_(finish_ ? blur.surface_.ScanLine(r - 2) : nullptr),
          doneHi_(finishTwo_ ? blur.surface_.ScanLine(r - 1) : nullptr),
          leftBlurred_(blur.Row(r - 1 - blur.radius_)),
          cameIn_(blur.Row(r + blur.radius_)),
          rowLo_(blur.Row(r)),
          rowHi_(blur.Row(r + 1)),
          leaving_(blur.Row(r - blur.radius_)),
          entering_(blur.Row(r + blur.radius_ + 1)),
          xs_(blur.columnsLo_.data() + kPad),
          ys_(blur.columnsHi_.data() + kPad),
          originalLo_(blur.originalLo_.data() + kPad),
          originalHi_(blur.originalHi_.data() + kPad),
          changeLo_(blur.changeLo_.data() + kPad),
          changeHi_(blur.changeHi_.data() + kPad),
          blurred_(reinterpret_cast<const __m128i*>(blur.blurred_.data()) + kPad) {}

    // Columns at and at + 1 (count 2), or at alone (count 1, the last column).
    inline void Column(int at, int count) {
      __m128i lo;
      if (finish_) {
        const __m128i blurredLo = _mm_unpacklo_epi64(blurred_[at], blurred_[at + 1]);
        const __m128i blurredHi = _mm_unpackhi_epi64(blurred_[at + lag_], blurred_[at + 1 + lag_]);
        const __m128i packed = _mm_packus_epi16(blurredLo, blurredHi);
        if (count == 2) {
          _mm_storel_epi64(reinterpret_cast<__m128i*>(doneLo_ + at), packed);
          if (finishTwo_) {
            // The high half through an unaligned 64-bit store: the pixels are 4-byte aligned only.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(doneHi_ + at),
                             _mm_unpackhi_epi64(packed, packed));
          }
        } else {
          doneLo_[at] = static_cast<Pixel>(_mm_cvtsi128_si32(packed));
          if (finishTwo_) {
            doneHi_[at] = static_cast<Pixel>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 8)));
          }
        }
        if (!prepare_) return;
        lo = Widen(rowLo_, at, count);
        const __m128i x =
            _mm_add_epi16(_mm_add_epi16(Load(ys_, at), _mm_add_epi16(blurredLo, blurredHi)),
                          _mm_sub_epi16(Widen(cameIn_, at, count),
                                        _mm_add_epi16(Widen(leftBlurred_, at, count), lo)));
        Store(xs_, at, count, x);
      } else {
        lo = Widen(rowLo_, at, count);
      }
      const __m128i x = Load(xs_, at);
      const __m128i hi = Widen(rowHi_, at, count);
      const __m128i y = _mm_sub_epi16(_mm_add_epi16(x, Widen(entering_, at, count)),
                                      _mm_add_epi16(Widen(leaving_, at, count), hi));
      Store(originalLo_, at, count, lo);
      Store(originalHi_, at, count, hi);
      Store(ys_, at, count, y);
      Changes(at, x, y, lo, hi);
    }

    // The columns from `from` (even) on, then the changes past the right edge.
    void Rest(int from) {
      int j = from;
      for (; j + 2 <= width_; j += 2) Column(j, 2);
      if (j < width_) Column(j++, 1);
      if (!prepare_) return;
      // Past the right edge every column is zero; the changes still run until the last step.
      const __m128i zero = _mm_setzero_si128();
      for (j += j % 2; j - behind_ <= lastStep_ + 1; j += 2) Changes(j, zero, zero, zero, zero);
    }

    bool Prepares() const { return prepare_; }

   private:
    // The changes of both rows radius + 1 columns behind column j.
    inline void Changes(int j, __m128i x, __m128i y, __m128i lo, __m128i hi) {
      const int leavingAt = j - 2 * radius_ - 1;  // odd: j is even
      const __m128i originalLoLeaving =
          behind_ % 2 ? LoadOdd(originalLo_, j - behind_) : Load(originalLo_, j - behind_);
      const __m128i originalHiLeaving =
          behind_ % 2 ? LoadOdd(originalHi_, j - behind_) : Load(originalHi_, j - behind_);
      Store(changeLo_, j - behind_, 2,
            _mm_sub_epi16(_mm_add_epi16(x, lo),
                          _mm_add_epi16(LoadOdd(xs_, leavingAt), originalLoLeaving)));
      Store(changeHi_, j - behind_, 2,
            _mm_sub_epi16(_mm_add_epi16(y, hi),
                          _mm_add_epi16(LoadOdd(ys_, leavingAt), originalHiLeaving)));
    }

    const bool finish_, prepare_, finishTwo_;
    const int width_, radius_, lag_, behind_, lastStep_;
    Pixel* const doneLo_;
    Pixel* const doneHi_;
    const Pixel* const leftBlurred_;
    const Pixel* const cameIn_;
    const Pixel* const rowLo_;
    const Pixel* const rowHi_;
    const Pixel* const leaving_;
    const Pixel* const entering_;
    uint64_t* const xs_;
    uint64_t* const ys_;
    uint64_t* const originalLo_;
    uint64_t* const originalHi_;
    uint64_t* const changeLo_;
    uint64_t* const changeHi_;
    const __m128i* const blurred_;
  };

  int FirstStep() const { return -(radius_ + 1); }
  int LastStep() const { return width_ - 1 + lag_; }

  __m128i& Blurred(int t) { return reinterpret_cast<__m128i*>(blurred_.data())[kPad + t]; }

  // The fixed and the produced parts of the change from step t to t + 1.
  __m128i Change(int t) {
    __m128i e = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(changeLo_.data() + kPad + t));
    e = _mm_castpd_si128(_mm_loadh_pd(
        _mm_castsi128_pd(e), reinterpret_cast<const double*>(changeHi_.data() + kPad + t - lag_)));
    e = _mm_sub_epi16(e, Blurred(t - radius_));
    // Row r's pixels entering and leaving row r + 1's window (its column c - lag + radius + 1
    // and c - lag - radius), moved to the high half.
    const __m128i rowLo = _mm_sub_epi16(Blurred(t - 2), Blurred(t - 2 * radius_ - 3));
    return _mm_add_epi16(e, _mm_slli_si128(rowLo, 8));
  }

  // sum + change, added before the new averages come in: the compiler would otherwise
  // reassociate the additions and put the change after the averages, on the chain.
  static __m128i Ahead(__m128i sum, __m128i change) {
    __m128i early = _mm_add_epi16(sum, change);
    asm("" : "+x"(early));
    return early;
  }

  Divisor16 DivisorAt(int rows, int c) const {
    if (rows == 0 || c < 0 || c >= width_) return {};  // multiplier 0: outside, average 0
    return divisors_[static_cast<size_t>(rows * ColumnsInWindow(c))];
  }

  static __m128i Merge(__m128i lo, __m128i hi) {
    return _mm_castpd_si128(_mm_move_sd(_mm_castsi128_pd(hi), _mm_castsi128_pd(lo)));
  }

  // Steps where the two pixels' windows may differ in every way (near the left and right
  // edges): each half its own multiplier, shift and pre-shift.
  void EdgeSteps(int from, int to, int rowsLo, int rowsHi, __m128i& sum) {
    for (int t = from; t < to; ++t) {
      const Divisor16 lo = DivisorAt(rowsLo, t);
      const Divisor16 hi = DivisorAt(rowsHi, t - lag_);
      const __m128i multiplier = Merge(_mm_set1_epi16(static_cast<short>(lo.multiplier)),
                                       _mm_set1_epi16(static_cast<short>(hi.multiplier)));
      const __m128i pre = Merge(_mm_srl_epi16(sum, _mm_cvtsi32_si128(lo.pre)),
                                _mm_srl_epi16(sum, _mm_cvtsi32_si128(hi.pre)));
      const __m128i high = _mm_mulhi_epu16(pre, multiplier);
      const __m128i value = Merge(_mm_srl_epi16(high, _mm_cvtsi32_si128(lo.shift)),
                                  _mm_srl_epi16(high, _mm_cvtsi32_si128(hi.shift)));
      Blurred(t) = value;
      sum = _mm_add_epi16(Ahead(sum, Change(t)), value);
    }
  }

  // Steps where both pixels have full-width windows: one multiplier pair and, when both
  // rows have the same shift, one shift.
  template <bool kSameShift>
  void InteriorSteps(int from, int to, Divisor16 lo, Divisor16 hi, __m128i& sum, Between& next,
                     int& nextColumn) {
    const int lag = lag_;
    const int width = width_;
    const __m128i multiplier = Merge(_mm_set1_epi16(static_cast<short>(lo.multiplier)),
                                     _mm_set1_epi16(static_cast<short>(hi.multiplier)));
    const __m128i shiftLo = _mm_cvtsi32_si128(lo.shift);
    const __m128i shiftHi = _mm_cvtsi32_si128(hi.shift);
    for (int t = from; t < to; ++t) {
      const __m128i high = _mm_mulhi_epu16(sum, multiplier);
      __m128i value;
      if constexpr (kSameShift) {
        value = _mm_srl_epi16(high, shiftLo);
      } else {
        value = Merge(_mm_srl_epi16(high, shiftLo), _mm_srl_epi16(high, shiftHi));
      }
      Blurred(t) = value;
      sum = _mm_add_epi16(Ahead(sum, Change(t)), value);
      if ((t & 1) != 0 && nextColumn + 1 + lag <= t && nextColumn + 2 <= width) {
        next.Column(nextColumn, 2);
        nextColumn += 2;
      }
    }
  }

  // Returns the columns of the pass `next` done meanwhile.
  int BlurPair(int r, bool two, Between& next) {
    int nextColumn = 0;
    const int rowsLo = RowsInWindow(r);
    const int rowsHi = two ? RowsInWindow(r + 1) : 0;
    // Both pixels away from the left and right edges: r + lag <= t <= width - 1 - radius.
    const int first = FirstStep();
    const int end = LastStep() + 1;
    const int interiorBegin = std::clamp(radius_ + lag_, first, end);
    const int interiorEnd = std::clamp(width_ - radius_, interiorBegin, end);
    __m128i sum = _mm_setzero_si128();
    EdgeSteps(first, interiorBegin, rowsLo, rowsHi, sum);
    if (interiorBegin < interiorEnd) {
      const Divisor16 lo = DivisorAt(rowsLo, radius_);
      const Divisor16 hi = DivisorAt(rowsHi, radius_);
      if (lo.pre != 0 || hi.pre != 0) {
        EdgeSteps(interiorBegin, interiorEnd, rowsLo, rowsHi, sum);  // not for odd windows
      } else if (lo.shift == hi.shift || rowsHi == 0) {
        InteriorSteps<true>(interiorBegin, interiorEnd, lo, hi, sum, next, nextColumn);
      } else {
        InteriorSteps<false>(interiorBegin, interiorEnd, lo, hi, sum, next, nextColumn);
      }
    }
    EdgeSteps(interiorEnd, end, rowsLo, rowsHi, sum);
    return nextColumn;
  }

  Surface& surface_;
  const int width_;
  const int height_;
  const int radius_;
  const int lag_;
  const std::vector<Divisor16>& divisors_;
  const size_t size_;
  // Per column the four 16-bit byte sums, kPad zero columns on each side.
  std::vector<uint64_t> columnsLo_;   // X: the window's rows except row r
  std::vector<uint64_t> columnsHi_;   // Y: the window's rows except r and r + 1
  std::vector<uint64_t> originalLo_;  // row r before the pass
  std::vector<uint64_t> originalHi_;  // row r + 1 before the pass
  std::vector<uint64_t> changeLo_;    // E of row r by step
  std::vector<uint64_t> changeHi_;    // E of row r + 1 by its own column
  std::vector<uint64_t> blurred_;     // per step: row r's pixel, row r + 1's lag columns behind
  std::vector<Pixel> noRow_;          // zeros: rows outside the surface
};

#endif

}  // namespace

namespace blur {

constexpr int kMaxWindowPixels = (2 * kMaxRadius16 + 1) * (2 * kMaxRadius16 + 1);

const std::vector<Divisor16>& Divisors16() {
  static const std::vector<Divisor16> table = [] {
    std::vector<Divisor16> divisors(kMaxWindowPixels + 1);
    const auto find = [](uint32_t n, Divisor16& divisor) {
      for (uint32_t shift = 0; shift <= 8; ++shift) {
        const uint64_t power = uint64_t{1} << (16 + shift);
        const uint64_t m = (power + n - 1) / n;
        if (m >= 65536) break;
        if ((255 * uint64_t{n} - 1) * (m * n - power) < power) {
          divisor.multiplier = static_cast<uint16_t>(m);
          divisor.shift = static_cast<uint8_t>(shift);
          return true;
        }
      }
      return false;
    };
    // Every window: rows and columns 1 .. 2 radius + 1 each, not both 1.
    for (uint32_t rows = 1; rows <= 2 * kMaxRadius16 + 1; ++rows) {
      for (uint32_t columns = 1; columns <= 2 * kMaxRadius16 + 1; ++columns) {
        const uint32_t n = rows * columns;
        Divisor16& divisor = divisors[n];
        if (n < 2 || divisor.multiplier != 0 || find(n, divisor)) continue;
        // floor(floor(s / 4) / (n / 4)) = floor(s / n); the quarter sum is at most 255 n / 4.
        const bool found = n % 4 == 0 && find(n / 4, divisor);
        divisor.pre = 2;
        if (!found) std::abort();  // cannot happen: 196 = 4 x 49 is the only such window
      }
    }
    return divisors;
  }();
  return table;
}

bool Runs(Kernel kernel, int radius) {
  switch (kernel) {
    case Kernel::kWide:
      return true;
#if defined(__SSE2__)
    case Kernel::kNarrow:
      return radius <= kNarrowMaxRadius;
    case Kernel::kPair:
      return radius <= kMaxRadius16;
#endif
#if defined(__x86_64__)
    case Kernel::kQuad:
      return radius <= kMaxRadius16 && ProcessorHasAvx2();
#endif
    default:
      return false;
  }
}

Kernel Fastest(int radius) {
  for (const Kernel kernel : kKernels) {
    if (Runs(kernel, radius)) return kernel;
  }
  return Kernel::kWide;
}

int RadiusFor(const Surface& surface, int level) {
  const int width = surface.Width();
  const int height = surface.Height();
  if (level <= 0 || width == 0 || height == 0) return 0;
  // A window reaching past every edge already covers the whole surface; a 1 x 1 surface is
  // its own average.
  return std::min(level, std::max(width, height) - 1);
}

void BoxBlurWith(Kernel kernel, Surface& surface, int level) {
  const int radius = RadiusFor(surface, level);
  if (radius == 0) return;
  if (!Runs(kernel, radius)) std::abort();
  switch (kernel) {
#if defined(__x86_64__)
    case Kernel::kQuad:
      QuadBlur(surface, radius);
      return;
#endif
#if defined(__SSE2__)
    case Kernel::kPair:
      PairBlur(surface, radius).Run();
      return;
    case Kernel::kNarrow:
      NarrowBlur(surface, radius).Run();
      return;
#endif
    default:
      BoxBlurWide(surface, radius);
  }
}

}  // namespace blur

void BoxBlur(Surface& surface, int level) {
  const int radius = blur::RadiusFor(surface, level);
  if (radius > 0) blur::BoxBlurWith(blur::Fastest(radius), surface, level);
}
