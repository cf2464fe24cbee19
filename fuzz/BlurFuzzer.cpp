// The blur's kernels against the pixel-by-pixel definition: a surface of any size up to
// 40 x 40 and any level the controls give (and a few beyond), every kernel that runs on this
// processor must give the definition's bytes.
//
// Input: width, height and level from the first three bytes, then the pixels' bytes (the
// surface is filled with them in turn; the rest is zero).

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "render/Filters.h"
#include "render/blur/BlurKernels.h"
#include "render/tests/ReferenceKernels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int width = 1 + data[0] % 40;
  const int height = 1 + data[1] % 40;
  const int level = 1 + data[2] % 9;
  data += 3;
  size -= 3;

  Surface before(width, height);
  const size_t bytes = static_cast<size_t>(width) * height * sizeof(Pixel);
  std::memcpy(before.ScanLine(0), data, std::min(size, bytes));

  Surface expected = before;
  ReferenceBoxBlur(expected, level);
  Surface chosen = before;
  BoxBlur(chosen, level);
  FUZZ_CHECK(chosen == expected);

  const int radius = blur::RadiusFor(before, level);
  if (radius == 0) return 0;
  for (const blur::Kernel kernel : blur::kKernels) {
    if (!blur::Runs(kernel, radius)) continue;
    Surface surface = before;
    blur::BoxBlurWith(kernel, surface, level);
    FUZZ_CHECK(surface == expected);
  }
  return 0;
}
