// The kernel for any radius on any processor, with 64-bit sums.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/blur/BlurKernels.h"

namespace blur {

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

// The blur with 64-bit sums: any level on any surface.
void WideBlur(Surface& surface, int radius) {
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
    const int rowsInWindow = WindowSpan(r, radius, height);
    for (int n = 1; n <= maxColumnsInWindow; ++n) {
      reciprocals[n] = Reciprocal::Of(static_cast<uint64_t>(rowsInWindow) * n);
    }

    Sums window;
    for (int c = 0; c <= std::min(radius, width - 1); ++c) {
      for (int k = 0; k < 4; ++k) window.v[k] += columns[c].v[k];
    }

    Pixel* row = surface.ScanLine(r);
    for (int c = 0; c < width; ++c) {
      const int columnsInWindow = WindowSpan(c, radius, width);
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

}  // namespace blur
