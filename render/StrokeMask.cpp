#include "render/StrokeMask.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr int64_t kFar = std::numeric_limits<int64_t>::max() / 4;

// The squared distance of every pixel to the nearest inked pixel of its own column, and that
// pixel's row (-1 when the column has no ink).
void ColumnPass(const TextRaster& ink, std::vector<int64_t>& squared, std::vector<int>& row) {
  const int w = ink.Width;
  const int h = ink.Height;
  std::vector<int> above(static_cast<size_t>(w), -1);
  for (int y = 0; y < h; ++y) {
    const uint8_t* inkRow = ink.Ink.data() + static_cast<size_t>(y) * w;
    int* rowOut = row.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      if (inkRow[x] != 0) above[x] = y;
      rowOut[x] = above[x];
    }
  }
  std::vector<int> below(static_cast<size_t>(w), -1);
  for (int y = h - 1; y >= 0; --y) {
    const uint8_t* inkRow = ink.Ink.data() + static_cast<size_t>(y) * w;
    int* rowOut = row.data() + static_cast<size_t>(y) * w;
    int64_t* out = squared.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      if (inkRow[x] != 0) below[x] = y;
      const int up = rowOut[x];
      const int down = below[x];
      // The nearer of the two; the one above on a tie.
      int nearest = up;
      if (down >= 0 && (up < 0 || down - y < y - up)) nearest = down;
      rowOut[x] = nearest;
      out[x] = nearest < 0 ? kFar : int64_t{nearest - y} * (nearest - y);
    }
  }
}

// The lower envelope of the parabolas (x - q)^2 + f(q) over one row: the squared distance at
// every x, and the column q that gives it (Felzenszwalb and Huttenlocher).
void RowPass(const int64_t* f, int w, int64_t* squared, int* column, std::vector<int>& v,
             std::vector<double>& z) {
  int k = -1;
  for (int q = 0; q < w; ++q) {
    if (f[q] >= kFar) continue;
    if (k < 0) {
      k = 0;
      v[0] = q;
      z[0] = -std::numeric_limits<double>::infinity();
      z[1] = std::numeric_limits<double>::infinity();
      continue;
    }
    // Where q's parabola passes below the envelope's last one; z[0] is minus infinity, so
    // the first parabola is never dropped.
    const auto meet = [&](int p) {
      return (static_cast<double>(f[q] + int64_t{q} * q) -
              static_cast<double>(f[p] + int64_t{p} * p)) /
             (2.0 * (q - p));
    };
    double s = meet(v[k]);
    while (s <= z[k]) s = meet(v[--k]);
    ++k;
    v[k] = q;
    z[k] = s;
    z[k + 1] = std::numeric_limits<double>::infinity();
  }
  if (k < 0) {
    std::fill(squared, squared + w, kFar);
    std::fill(column, column + w, -1);
    return;
  }
  int j = 0;
  for (int x = 0; x < w; ++x) {
    while (z[j + 1] < x) ++j;
    const int q = v[j];
    squared[x] = int64_t{x - q} * (x - q) + f[q];
    column[x] = q;
  }
}

}  // namespace

std::vector<TextRaster> StrokeCoverage(const TextRaster& ink, const std::vector<int>& widths) {
  const int w = ink.Width;
  const int h = ink.Height;
  std::vector<TextRaster> strokes(widths.size());
  for (TextRaster& stroke : strokes) {
    stroke.Width = w;
    stroke.Height = h;
    stroke.Ink.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  }
  if (w <= 0 || h <= 0 || widths.empty()) {
    for (TextRaster& stroke : strokes) FindInkRows(stroke);
    return strokes;
  }

  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  std::vector<int64_t> columnSquared(count);
  std::vector<int> nearestRow(count);
  ColumnPass(ink, columnSquared, nearestRow);

  const int widest = *std::max_element(widths.begin(), widths.end());
  // Beyond this squared distance no stroke covers a pixel.
  const int64_t reach = int64_t{std::max(widest, 0)} + 1;
  const int64_t reachSquared = reach * reach;

  std::vector<int64_t> squared(static_cast<size_t>(w));
  std::vector<int> column(static_cast<size_t>(w));
  std::vector<int> v(static_cast<size_t>(w));
  std::vector<double> z(static_cast<size_t>(w) + 1);
  for (int y = 0; y < h; ++y) {
    RowPass(columnSquared.data() + static_cast<size_t>(y) * w, w, squared.data(), column.data(), v,
            z);
    for (int x = 0; x < w; ++x) {
      if (squared[x] > reachSquared) continue;
      const int c = column[x];
      const int r = nearestRow[static_cast<size_t>(y) * w + c];
      const double inkOfNearest = ink.Ink[static_cast<size_t>(r) * w + c] / 255.0;
      const double distance = std::sqrt(static_cast<double>(squared[x]));
      for (size_t k = 0; k < widths.size(); ++k) {
        const double covered = std::clamp(widths[k] + inkOfNearest - distance, 0.0, 1.0);
        strokes[k].Ink[static_cast<size_t>(y) * w + x] =
            static_cast<uint8_t>(std::lround(covered * 255));
      }
    }
  }
  for (TextRaster& stroke : strokes) FindInkRows(stroke);
  return strokes;
}
