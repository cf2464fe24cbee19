// The kernel with 16-bit sums and SSE2, two rows at once, for radii up to kMaxRadius16.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/blur/BlurKernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace blur {

namespace {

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
class TwoRows {
 public:
  TwoRows(Surface& surface, int radius)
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
  int RowsInWindow(int r) const { return WindowSpan(r, radius_, height_); }
  int ColumnsInWindow(int c) const { return WindowSpan(c, radius_, width_); }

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
    Between(TwoRows& blur, int r)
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

}  // namespace

void PairBlur(Surface& surface, int radius) { TwoRows(surface, radius).Run(); }

}  // namespace blur

#endif
