// Which kernel blurs: the fastest that runs for the radius on this processor.
#include "render/blur/BoxBlur.h"

#include <algorithm>
#include <cstdlib>

#include "render/blur/BlurKernels.h"

namespace blur {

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
      PairBlur(surface, radius);
      return;
    case Kernel::kNarrow:
      NarrowBlur(surface, radius);
      return;
#endif
    default:
      WideBlur(surface, radius);
  }
}

}  // namespace blur

void BoxBlur(Surface& surface, int level) {
  const int radius = blur::RadiusFor(surface, level);
  if (radius > 0) blur::BoxBlurWith(blur::Fastest(radius), surface, level);
}
