#include "render/Surface.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "render/PixelMemoryUse.h"
#include "support/AppError.h"

namespace {

std::atomic<size_t> largeHeld{0};
std::atomic<size_t> largePeak{0};

}  // namespace

void* PixelMemory::Allocate(size_t bytes) {
  if (bytes < kHugeFrom) return ::operator new(bytes);
  const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* block = std::aligned_alloc(kHugePage, rounded);
  if (block == nullptr) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  ::madvise(block, rounded, MADV_HUGEPAGE);  // a request: small pages work as well
#endif
  const size_t held = largeHeld.fetch_add(rounded, std::memory_order_relaxed) + rounded;
  size_t peak = largePeak.load(std::memory_order_relaxed);
  while (held > peak && !largePeak.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
  }
  return block;
}

void PixelMemory::Free(void* block, size_t bytes) {
  if (bytes < kHugeFrom) {
    ::operator delete(block);
  } else {
    std::free(block);
    largeHeld.fetch_sub((bytes + kHugePage - 1) / kHugePage * kHugePage, std::memory_order_relaxed);
  }
}

size_t LargePixelBytesHeld() { return largeHeld.load(std::memory_order_relaxed); }

size_t LargePixelBytesPeak() { return largePeak.load(std::memory_order_relaxed); }

void ResetLargePixelPeak() {
  largePeak.store(largeHeld.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

Surface::Surface(int width, int height) { SetSize32(width, height); }

void Surface::SetSize32(int width, int height) {
  // Sizes reach here from picture files, settings and text measurement: refuse what would
  // be a nonsense or a huge allocation before touching anything.
  if (width < 0 || height < 0) {
    throw EAppError("画像の大きさが不正です (" + std::to_string(width) + " x " +
                    std::to_string(height) + ")");
  }
  // The width is bounded too, so that a surface without pixels still has a row length in
  // bytes that fits an int. A surface of no columns may have any number of rows: it holds
  // nothing (an empty caption with a large negative line spacing has such a mask).
  if (int64_t{width} * height > kMaxPixels || width > kMaxPixels) {
    throw EAppError("画像が大きすぎます (" + std::to_string(width) + " x " +
                    std::to_string(height) + ")");
  }
  if (width == width_ && height == height_) return;

  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (width == width_) {
    // Same row length: the kept rows stay where they are.
    pixels_.resize(count, kWhitePixel);
  } else {
    std::vector<Pixel, PixelAllocator<Pixel>> resized(count, kWhitePixel);
    const int keepWidth = std::min(width, width_);
    const int keepHeight = std::min(height, height_);
    for (int row = 0; row < keepHeight; ++row) {
      const Pixel* from = pixels_.data() + static_cast<size_t>(row) * width_;
      std::copy(from, from + keepWidth, resized.data() + static_cast<size_t>(row) * width);
    }
    pixels_.swap(resized);
  }
  width_ = width;
  height_ = height;
}

void Surface::Fill(Pixel pixel) { std::fill(pixels_.begin(), pixels_.end(), pixel); }
