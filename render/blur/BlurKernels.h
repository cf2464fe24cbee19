#pragma once

// The blur's kernels behind BoxBlur, each in its own file. Each gives the bytes of the
// pixel-by-pixel definition; they differ in speed and in what they need (the radius their sums
// fit, the processor's instructions). BoxBlur takes the fastest that runs (BoxBlur.cpp); the
// tests and benchmarks take each in turn.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/Surface.h"

namespace blur {

enum class Kernel {
  kWide,    // 64-bit sums: any radius, any processor
  kNarrow,  // 32-bit sums, SSE2: radius up to 31
  kPair,    // 16-bit sums, two rows at once, SSE2: radius up to 7
  kQuad,    // 16-bit sums, four rows at once, AVX2: radius up to 7
};

// Every kernel, the fastest first.
inline constexpr Kernel kKernels[] = {Kernel::kQuad, Kernel::kPair, Kernel::kNarrow, Kernel::kWide};

// Whether `kernel` can blur with `radius` (at least 1) on this build and this processor.
bool Runs(Kernel kernel, int radius);

// The fastest kernel that runs for `radius`.
Kernel Fastest(int radius);

// The radius BoxBlur blurs a surface with at this level: the level, clipped to where a window
// already covers the whole surface; 0 when there is nothing to blur.
int RadiusFor(const Surface& surface, int level);

// BoxBlur through `kernel`, which must run for RadiusFor(surface, level).
void BoxBlurWith(Kernel kernel, Surface& surface, int level);

// The number of rows (or columns) of a window around `at` inside 0 .. size - 1.
inline int WindowSpan(int at, int radius, int size) {
  return std::min(at + radius, size - 1) - std::max(at - radius, 0) + 1;
}

// Up to this radius every window sum fits 16 bits: 255 (2 r + 1)^2 = 57375 at radius 7.
constexpr int kMaxRadius16 = 7;

// floor(s / n) for 0 <= s <= 255 n, 2 <= n <= 225, with 16-bit lanes: ((s >> pre) * m) >> 16,
// then >> shift. With m = ceil(2^(16 + shift) / n) = (2^(16 + shift) + e) / n the result is
// exact while (255 n - 1) e < 2^(16 + shift) (the largest sum with the largest remainder is the
// first to carry). Every window size here has such an m below 2^16 except 196 (14 x 14),
// which is floor(floor(s / 4) / 49).
struct Divisor16 {
  uint16_t multiplier = 0;
  uint8_t shift = 0;
  uint8_t pre = 0;
};

// Indexed by the number of pixels in the window, 2 .. (2 kMaxRadius16 + 1)^2; entries for
// numbers no window has are zero.
const std::vector<Divisor16>& Divisors16();

// Windows up to this radius have sums and divisors small enough for 32-bit lanes: a window
// sum is at most 255 n with n <= (2 r + 1)^2, and floor(s / n) = (s m) >> 32 with
// m = floor((2^32 - 1) / n) + 1 holds exactly while 255 n^2 < 2^32 (the error s e / 2^32,
// e < n, stays below 1 / n).
constexpr int kNarrowMaxRadius = 31;

// The kernels, each in the file of its name; call each only where Runs(its kernel, radius).
void WideBlur(Surface& surface, int radius);
void NarrowBlur(Surface& surface, int radius);  // SSE2 builds only
void PairBlur(Surface& surface, int radius);    // SSE2 builds only
void QuadBlur(Surface& surface, int radius);
bool ProcessorHasAvx2();

}  // namespace blur
