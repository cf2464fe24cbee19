// The in-place blur for radii up to 7, four rows at once with AVX2. Only the functions marked
// for AVX2 use it, and they run only where the processor has it (Runs(Kernel::kQuad, ...)).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "render/blur/BlurKernels.h"

#if defined(__x86_64__)
#include <immintrin.h>

#define HB_AVX2 __attribute__((target("avx2")))
#define HB_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace blur {

bool ProcessorHasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();  // harmless when the run-time library's constructor did it already
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

namespace {

// Rows r .. r + 3 of a group are blurred in one pass, each in a 64-bit lane of one register
// (four 16-bit byte sums), row r + k lag columns behind row r + k - 1. Step t visits column
// t - k lag of row r + k.
//
// Write X_k(j) for the sum of column j over the rows of row r + k's window except itself, as
// the definition reads them while row r + k is visited: the rows above blurred, the rows below
// original. Then the window sum of column c moves to column c + 1 by
//   X_k(c + r + 1) - X_k(c - r) + O_k(c + r + 1) - O_k(c) + B_k(c) - B_k(c - r)
// (O original, B blurred pixels of the row itself), and from row to row
//   X_k(j) = X_(k-1)(j) + B_(k-1)(j) - B_(k-1-r)(j) + O_(k+r)(j) - O_k(j).
// Every per-step array holds a lane per row at that row's column, so that the second formula
// is the register of step s - lag moved up a lane: X and B of row k - 1 at column j are in
// its lane at step j + (k - 1) lag. Its fixed part (the original rows, the rows above the
// group) is prepared between groups; a row of the group leaving a window below it (radius 1
// and 2 only) is taken from the step where it was blurred.
//
// Columns outside the surface are zero in every array and their lanes get the multiplier 0,
// so every sum stays exact without an edge case. The only chain from step to step is the
// average's multiply and shift and one add; the lag keeps the blurred pixels that the next
// sums read several steps behind it.
class FourRows {
 public:
  FourRows(Surface& surface, int radius)
      : surface_(surface),
        width_(surface.Width()),
        height_(surface.Height()),
        radius_(radius),
        lag_(radius + 5),
        stepEnd_(width_ + 3 * lag_),
        divisors_(Divisors16()),
        stepsHeld_(static_cast<size_t>(kPad + stepEnd_ + radius + 2 + kPad)),
        storage_(4 * stepsHeld_ * kArrays + 4, 0),
        noRow_(static_cast<size_t>(width_) + 1, 0) {
    // 32-byte alignment for the step registers.
    uint64_t* base = storage_.data();
    while (reinterpret_cast<uintptr_t>(base) % 32 != 0) ++base;
    for (int a = 0; a < kArrays; ++a) arrays_[a] = base + (a * stepsHeld_ + kPad) * 4;
  }

  HB_AVX2 void Run();

 private:
  static constexpr int kLanes = 4;
  // Steps of zeros before the first step's reads: at most (radius + 1) lag + radius + 1.
  static constexpr int kPad = 128;
  enum Array { kBlurred, kX, kFixed, kOriginal, kArrays };

  // The divisor of each lane as registers: ((sum >> pre) * multiplier) >> 16 >> post, a shift
  // by a lane's own count done on the whole 64 bits and the bits from the next byte sum masked.
  struct LaneDivisors {
    uint64_t multiplier[kLanes], preCount[kLanes], preMask[kLanes], postCount[kLanes],
        postMask[kLanes];
  };

  uint64_t* At(Array a, int step) const { return arrays_[a] + 4 * static_cast<ptrdiff_t>(step); }

  const Pixel* Row(int i) const {
    return i >= 0 && i < height_ ? surface_.ScanLine(i) : noRow_.data();
  }
  int RowsInWindow(int r) const {
    if (r >= height_) return 0;
    return WindowSpan(r, radius_, height_);
  }
  int ColumnsInWindow(int c) const { return WindowSpan(c, radius_, width_); }
  Divisor16 DivisorAt(int rows, int c) const {
    if (rows == 0 || c < 0 || c >= width_) return {};  // multiplier 0: outside, average 0
    return divisors_[static_cast<size_t>(rows * ColumnsInWindow(c))];
  }
  static void Put(LaneDivisors& to, int lane, Divisor16 d) {
    constexpr uint64_t kEach = 0x0001000100010001ull;
    to.multiplier[lane] = d.multiplier * kEach;
    to.preCount[lane] = d.pre;
    to.preMask[lane] = (0xFFFFu >> d.pre) * kEach;
    to.postCount[lane] = d.shift;
    to.postMask[lane] = (0xFFFFu >> d.shift) * kEach;
  }
  LaneDivisors DivisorsAt(const int (&rows)[kLanes], int t) const {
    LaneDivisors d;
    for (int k = 0; k < kLanes; ++k) Put(d, k, DivisorAt(rows[k], t - k * lag_));
    return d;
  }

  HB_AVX2_INLINE static __m256i Load(const uint64_t* at) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(at));
  }
  HB_AVX2_INLINE static void Store(uint64_t* at, __m256i value) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), value);
  }
  HB_AVX2_INLINE static __m256i LoadU(const uint64_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  }

  // Lanes moved up by n: lane k gets lane k - n, the lowest n lanes zero.
  template <int kN>
  HB_AVX2_INLINE static __m256i Up(__m256i v) {
    static_assert(kN >= 1 && kN <= 3);
    const __m256i zero = _mm256_setzero_si256();
    if constexpr (kN == 1) {
      return _mm256_blend_epi32(_mm256_permute4x64_epi64(v, _MM_SHUFFLE(2, 1, 0, 0)), zero, 0x03);
    } else if constexpr (kN == 2) {
      return _mm256_blend_epi32(_mm256_permute4x64_epi64(v, _MM_SHUFFLE(1, 0, 0, 0)), zero, 0x0F);
    } else {
      return _mm256_blend_epi32(_mm256_permute4x64_epi64(v, _MM_SHUFFLE(0, 0, 0, 0)), zero, 0x3F);
    }
  }

  // Divisions: one multiplier register and one shift for all lanes, or each lane its own.
  struct SameShift {
    __m256i multiplier;
    __m128i shift;
    HB_AVX2_INLINE __m256i operator()(__m256i sum, int) const {
      return _mm256_srl_epi16(_mm256_mulhi_epu16(sum, multiplier), shift);
    }
  };
  struct OwnShifts {
    const LaneDivisors* table;  // by step from `first`
    int first;
    bool fixed;  // the same divisors at every step
    HB_AVX2_INLINE __m256i operator()(__m256i sum, int t) const {
      const LaneDivisors& d = table[fixed ? 0 : t - first];
      const __m256i pre =
          _mm256_and_si256(_mm256_srlv_epi64(sum, LoadU(d.preCount)), LoadU(d.preMask));
      const __m256i high = _mm256_mulhi_epu16(pre, LoadU(d.multiplier));
      return _mm256_and_si256(_mm256_srlv_epi64(high, LoadU(d.postCount)), LoadU(d.postMask));
    }
  };

  // Steps from..to - 1 of one group. kLeaving: radius + 1 when a row of the group leaves the
  // window of a row below it in the group (radius 1 and 2), otherwise 0.
  template <int kLeaving, typename Divide>
  HB_AVX2_INLINE void Steps(int from, int to, __m256i& sum, const Divide& divide) {
    const int radius = radius_;
    const int lag = lag_;
    // Locals: the stores below could otherwise be any member, and each step would load them again.
    uint64_t* const blurred = At(kBlurred, 0);
    uint64_t* const xs = At(kX, 0);
    const uint64_t* const fixed = At(kFixed, 0);
    const uint64_t* const original = At(kOriginal, 0);
    for (int t = from; t < to; ++t) {
      const int s = t + radius + 1;
      __m256i x = _mm256_add_epi16(Load(xs + 4 * (s - lag)), Load(blurred + 4 * (s - lag)));
      x = _mm256_add_epi16(Up<1>(x), Load(fixed + 4 * s));
      if constexpr (kLeaving != 0) {
        x = _mm256_sub_epi16(x, Up<kLeaving>(Load(blurred + 4 * (s - kLeaving * lag))));
      }
      Store(xs + 4 * s, x);
      const __m256i entering = _mm256_add_epi16(x, Load(original + 4 * s));
      const __m256i leaving = _mm256_add_epi16(Load(xs + 4 * (t - radius)), Load(original + 4 * t));
      const __m256i change =
          _mm256_sub_epi16(_mm256_sub_epi16(entering, leaving), Load(blurred + 4 * (t - radius)));
      // sum + change before the average comes in: the compiler would otherwise reassociate
      // and put the change after the average, on the chain.
      __m256i ahead = _mm256_add_epi16(sum, change);
      asm("" : "+x"(ahead));
      const __m256i value = divide(sum, t);
      Store(blurred + 4 * t, value);
      sum = _mm256_add_epi16(ahead, value);
    }
  }

  template <int kLeaving>
  HB_AVX2 void Group(int r);

  // The passes between groups go four steps at a time: four pixels of each of the four rows
  // (at each row's own columns), turned into the four steps' registers and back.
  HB_AVX2_INLINE static void Transpose(__m256i& a, __m256i& b, __m256i& c, __m256i& d) {
    const __m256i ab0 = _mm256_unpacklo_epi64(a, b);
    const __m256i ab1 = _mm256_unpackhi_epi64(a, b);
    const __m256i cd0 = _mm256_unpacklo_epi64(c, d);
    const __m256i cd1 = _mm256_unpackhi_epi64(c, d);
    a = _mm256_permute2x128_si256(ab0, cd0, 0x20);
    b = _mm256_permute2x128_si256(ab1, cd1, 0x20);
    c = _mm256_permute2x128_si256(ab0, cd0, 0x31);
    d = _mm256_permute2x128_si256(ab1, cd1, 0x31);
  }
  HB_AVX2_INLINE void PutFour(Pixel* row, int j, __m256i sums) const {
    const __m256i packed =
        _mm256_permute4x64_epi64(_mm256_packus_epi16(sums, sums), _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i pixels = _mm256_castsi256_si128(packed);
    if (j >= 0 && j + 4 <= width_) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + j), pixels);
      return;
    }
    alignas(16) Pixel near[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(near), pixels);
    for (int i = 0; i < 4; ++i) {
      if (j + i >= 0 && j + i < width_) row[j + i] = near[i];
    }
  }
  // Pixels j .. j + 3 of a row as 16-bit byte sums, zero outside the surface. kInside: the
  // caller knows all four are inside.
  template <bool kInside>
  HB_AVX2_INLINE __m256i FourAt(const Pixel* row, int j) const {
    if (kInside || (j >= 0 && j + 4 <= width_)) {
      return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + j)));
    }
    alignas(16) Pixel near[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
      if (j + i >= 0 && j + i < width_) near[i] = row[j + i];
    }
    return _mm256_cvtepu8_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(near)));
  }
  template <bool kInside, bool kFirst>
  HB_AVX2_INLINE void PrepareSteps(int s, const Pixel* const* own, const Pixel* const* entering,
                                   const Pixel* const* leaving, const uint64_t* blurred,
                                   const uint64_t* xs, uint64_t* fixed, uint64_t* original);
  HB_AVX2 void WriteBack(int r);
  template <bool kFirst>
  HB_AVX2 void PrepareGroup(int r);

  Surface& surface_;
  const int width_;
  const int height_;
  const int radius_;
  const int lag_;
  const int stepEnd_;  // one past the step of the last row's last column
  const std::vector<Divisor16>& divisors_;
  const size_t stepsHeld_;  // the steps each array holds, padding included
  std::vector<uint64_t> storage_;
  uint64_t* arrays_[kArrays] = {};
  std::vector<Pixel> noRow_;  // zeros: rows outside the surface
  std::vector<LaneDivisors> edges_;
  int edgeRows_[kLanes] = {-1, -1, -1, -1};
};

// The rows of group r from the steps' registers, where a lane was blurred.
void FourRows::WriteBack(int r) {
  const int lanes = std::min(kLanes, height_ - r);
  Pixel* rows[kLanes];
  for (int k = 0; k < kLanes; ++k) rows[k] = k < lanes ? surface_.ScanLine(r + k) : nullptr;
  const int lag = lag_;
  const uint64_t* const blurred = At(kBlurred, 0);
  for (int s = 0; s < stepEnd_; s += 4) {
    __m256i a = Load(blurred + 4 * s);
    __m256i b = Load(blurred + 4 * (s + 1));
    __m256i c = Load(blurred + 4 * (s + 2));
    __m256i d = Load(blurred + 4 * (s + 3));
    Transpose(a, b, c, d);
    PutFour(rows[0], s, a);
    if (lanes > 1) PutFour(rows[1], s - lag, b);
    if (lanes > 2) PutFour(rows[2], s - 2 * lag, c);
    if (lanes > 3) PutFour(rows[3], s - 3 * lag, d);
  }
}

// Steps s .. s + 3 of a group's original pixels (rows `own`) and of the fixed parts of its
// rows' X: the original row entering, the row itself, the row above the group leaving (a row
// of the group leaving is taken by the steps); for its first row also X of the row before,
// from the last group's steps, or for the first group the original rows 1 .. radius.
// kInside: every row's four columns lie inside the surface.
template <bool kInside, bool kFirst>
void FourRows::PrepareSteps(int s, const Pixel* const* own, const Pixel* const* entering,
                            const Pixel* const* leaving, const uint64_t* blurred,
                            const uint64_t* xs, uint64_t* fixed, uint64_t* original) {
  const int lag = lag_;
  __m256i o0 = FourAt<kInside>(own[0], s);
  __m256i o1 = FourAt<kInside>(own[1], s - lag);
  __m256i o2 = FourAt<kInside>(own[2], s - 2 * lag);
  __m256i o3 = FourAt<kInside>(own[3], s - 3 * lag);
  __m256i f0;
  if constexpr (kFirst) {
    f0 = _mm256_setzero_si256();
    for (int i = 1; i <= radius_; ++i) f0 = _mm256_add_epi16(f0, FourAt<kInside>(Row(i), s));
  } else {
    f0 = _mm256_sub_epi16(FourAt<kInside>(entering[0], s),
                          _mm256_add_epi16(o0, FourAt<kInside>(leaving[0], s)));
    // X and B of the last group's last row at these columns: lane 3 of its steps 3 lag later.
    const uint64_t* const x = xs + 4 * (s + 3 * lag);
    const uint64_t* const b = blurred + 4 * (s + 3 * lag);
    const __m256i c0 = _mm256_add_epi16(Load(x), Load(b));
    const __m256i c1 = _mm256_add_epi16(Load(x + 4), Load(b + 4));
    const __m256i c2 = _mm256_add_epi16(Load(x + 8), Load(b + 8));
    const __m256i c3 = _mm256_add_epi16(Load(x + 12), Load(b + 12));
    f0 = _mm256_add_epi16(f0, _mm256_permute2x128_si256(_mm256_unpackhi_epi64(c0, c1),
                                                        _mm256_unpackhi_epi64(c2, c3), 0x31));
  }
  __m256i f1 = _mm256_sub_epi16(FourAt<kInside>(entering[1], s - lag),
                                _mm256_add_epi16(o1, FourAt<kInside>(leaving[1], s - lag)));
  __m256i f2 = _mm256_sub_epi16(FourAt<kInside>(entering[2], s - 2 * lag),
                                _mm256_add_epi16(o2, FourAt<kInside>(leaving[2], s - 2 * lag)));
  __m256i f3 = _mm256_sub_epi16(FourAt<kInside>(entering[3], s - 3 * lag),
                                _mm256_add_epi16(o3, FourAt<kInside>(leaving[3], s - 3 * lag)));
  Transpose(o0, o1, o2, o3);
  Transpose(f0, f1, f2, f3);
  Store(original + 4 * s, o0);
  Store(original + 4 * (s + 1), o1);
  Store(original + 4 * (s + 2), o2);
  Store(original + 4 * (s + 3), o3);
  Store(fixed + 4 * s, f0);
  Store(fixed + 4 * (s + 1), f1);
  Store(fixed + 4 * (s + 2), f2);
  Store(fixed + 4 * (s + 3), f3);
}

template <bool kFirst>
void FourRows::PrepareGroup(int r) {
  const Pixel* own[kLanes];
  const Pixel* entering[kLanes];
  const Pixel* leaving[kLanes];
  for (int k = 0; k < kLanes; ++k) {
    own[k] = Row(r + k);
    entering[k] = Row(r + k + radius_);
    leaving[k] = k - 1 - radius_ < 0 ? Row(r + k - 1 - radius_) : noRow_.data();
  }
  const int last = 3 * lag_;
  const int width = width_;
  const uint64_t* const blurred = At(kBlurred, 0);
  const uint64_t* const xs = At(kX, 0);
  uint64_t* const fixed = At(kFixed, 0);
  uint64_t* const original = At(kOriginal, 0);
  for (int s = 0; s < stepEnd_; s += 4) {
    if (s - last >= 0 && s + 4 <= width) {
      PrepareSteps<true, kFirst>(s, own, entering, leaving, blurred, xs, fixed, original);
    } else {
      PrepareSteps<false, kFirst>(s, own, entering, leaving, blurred, xs, fixed, original);
    }
  }
}

template <int kLeaving>
void FourRows::Group(int r) {
  int rows[kLanes];
  for (int k = 0; k < kLanes; ++k) rows[k] = RowsInWindow(r + k);

  const int first = -(radius_ + 1);
  // Every lane at a column with a full-width window: radius <= t - k lag <= width - 1 - radius.
  const int interiorBegin = std::clamp(radius_ + 3 * lag_, first, stepEnd_);
  const int interiorEnd = std::clamp(width_ - radius_, interiorBegin, stepEnd_);
  const int leftCount = interiorBegin - first;
  const int rightCount = stepEnd_ - interiorEnd;
  if (!std::equal(rows, rows + kLanes, edgeRows_)) {
    std::copy(rows, rows + kLanes, edgeRows_);
    edges_.resize(static_cast<size_t>(leftCount + rightCount));
    for (int i = 0; i < leftCount; ++i) edges_[i] = DivisorsAt(rows, first + i);
    for (int i = 0; i < rightCount; ++i) edges_[leftCount + i] = DivisorsAt(rows, interiorEnd + i);
  }

  __m256i sum = _mm256_setzero_si256();
  Steps<kLeaving>(first, interiorBegin, sum, OwnShifts{edges_.data(), first, false});
  if (interiorBegin < interiorEnd) {
    const LaneDivisors interior = DivisorsAt(rows, interiorBegin);
    // No full-width window needs the pre-shift (only 14 x 14 does); the shifts may differ
    // where the rows' windows are cut by the top or bottom.
    bool same = true;
    for (int k = 0; k < kLanes; ++k) {
      same = same && (rows[k] == 0 || interior.postCount[k] == interior.postCount[0]);
    }
    if (same) {
      Steps<kLeaving>(interiorBegin, interiorEnd, sum,
                      SameShift{LoadU(interior.multiplier),
                                _mm_cvtsi64_si128(static_cast<long long>(interior.postCount[0]))});
    } else {
      Steps<kLeaving>(interiorBegin, interiorEnd, sum, OwnShifts{&interior, interiorBegin, true});
    }
  }
  Steps<kLeaving>(interiorEnd, stepEnd_, sum,
                  OwnShifts{edges_.data() + leftCount, interiorEnd, false});
}

void FourRows::Run() {
  PrepareGroup<true>(0);
  for (int r = 0; r < height_; r += kLanes) {
    if (radius_ == 1) {
      Group<2>(r);
    } else if (radius_ == 2) {
      Group<3>(r);
    } else {
      Group<0>(r);
    }
    WriteBack(r);
    if (r + kLanes < height_) PrepareGroup<false>(r + kLanes);
  }
}

}  // namespace

void QuadBlur(Surface& surface, int radius) {
  if (radius < 1 || radius > kMaxRadius16 || !ProcessorHasAvx2()) std::abort();
  FourRows blur(surface, radius);
  blur.Run();
}

}  // namespace blur

#else

namespace blur {
bool ProcessorHasAvx2() { return false; }
void QuadBlur(Surface&, int) { std::abort(); }
}  // namespace blur

#endif
