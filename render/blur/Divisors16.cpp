// The divisor table of the 16-bit kernels (PairBlur, QuadBlur).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "render/blur/BlurKernels.h"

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

}  // namespace blur
