#include "render/Downscale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The old pixels that new pixel i covers, with their weights. Old pixel j spans
// [j * to, (j + 1) * to) and new pixel i spans [i * from, (i + 1) * from) on one scale, so
// the weights of one new pixel add up to from.
struct Footprint {
  int first = 0;
  std::vector<uint32_t> weights;
};

std::vector<Footprint> Footprints(int from, int to) {
  std::vector<Footprint> prints(static_cast<size_t>(to));
  for (int i = 0; i < to; ++i) {
    const int64_t begin = int64_t{i} * from;
    const int64_t end = begin + from;
    Footprint& print = prints[static_cast<size_t>(i)];
    print.first = static_cast<int>(begin / to);
    for (int64_t j = print.first; j * to < end; ++j) {
      const int64_t overlap = std::min(end, (j + 1) * to) - std::max(begin, j * to);
      print.weights.push_back(static_cast<uint32_t>(overlap));
    }
  }
  return prints;
}

}  // namespace

int ScaledSide(int side, double scale) {
  return std::max(1, static_cast<int>(std::floor(side * scale + 0.5)));
}

Surface Downscale(const Surface& picture, int width, int height) {
  if (picture.Empty() || width < 1 || height < 1 || width > picture.Width() ||
      height > picture.Height()) {
    return picture;
  }
  const int oldWidth = picture.Width();
  const int oldHeight = picture.Height();
  const std::vector<Footprint> columns = Footprints(oldWidth, width);
  const std::vector<Footprint> rows = Footprints(oldHeight, height);
  // Weighted sums of blue, green and red: at most 255 * oldWidth * oldHeight, well inside
  // 64 bits.
  const uint64_t whole = uint64_t(oldWidth) * uint64_t(oldHeight);
  std::vector<uint64_t> across(size_t(width) * 3);
  std::vector<uint64_t> sums(size_t(width) * 3);
  Surface smaller(width, height);
  for (int y = 0; y < height; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    const Footprint& rowPrint = rows[size_t(y)];
    for (size_t k = 0; k < rowPrint.weights.size(); ++k) {
      const Pixel* in = picture.ScanLine(rowPrint.first + static_cast<int>(k));
      for (int x = 0; x < width; ++x) {
        const Footprint& print = columns[size_t(x)];
        uint64_t b = 0;
        uint64_t g = 0;
        uint64_t r = 0;
        for (size_t m = 0; m < print.weights.size(); ++m) {
          const Pixel p = in[print.first + static_cast<int>(m)];
          const uint64_t w = print.weights[m];
          b += (p & 0xFF) * w;
          g += ((p >> 8) & 0xFF) * w;
          r += ((p >> 16) & 0xFF) * w;
        }
        across[size_t(x) * 3] = b;
        across[size_t(x) * 3 + 1] = g;
        across[size_t(x) * 3 + 2] = r;
      }
      const uint64_t w = rowPrint.weights[k];
      for (size_t n = 0; n < sums.size(); ++n) sums[n] += across[n] * w;
    }
    Pixel* out = smaller.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      const uint64_t b = (sums[size_t(x) * 3] + whole / 2) / whole;
      const uint64_t g = (sums[size_t(x) * 3 + 1] + whole / 2) / whole;
      const uint64_t r = (sums[size_t(x) * 3 + 2] + whole / 2) / whole;
      out[x] = static_cast<Pixel>((r << 16) | (g << 8) | b);
    }
  }
  return smaller;
}
