#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A colour value as the style settings hold it: 0x00BBGGRR, red in the low byte.
// Values with 0xFF in the high byte name a system colour (see ColorToRGB).
using ColorValue = uint32_t;

// A pixel in memory: byte 0 blue, 1 green, 2 red, 3 the fourth byte. Read as a
// little-endian uint32_t that is 0xXXRRGGBB.
using Pixel = uint32_t;

// New pixels are white with the fourth byte 0.
inline constexpr Pixel kWhitePixel = 0x00FFFFFF;

// Memory for pictures' pixels. A picture of some megabytes is otherwise made of thousands of
// 4 KB pages, each costing the kernel a fault when first written; so large blocks are
// aligned and rounded to whole 2 MB pages and the kernel is asked to back them with huge
// pages (where it does so on request), which makes a new picture's first pass cheap.
// Smaller blocks come from the usual allocator.
struct PixelMemory {
  static constexpr size_t kHugePage = size_t{2} << 20;
  // Blocks from this size on (a 1920 x 400 banner has 3 MB); rounding up adds less than a
  // page to each.
  static constexpr size_t kHugeFrom = kHugePage;
  static void* Allocate(size_t bytes);
  static void Free(void* block, size_t bytes);
};

template <class T>
struct PixelAllocator {
  using value_type = T;
  PixelAllocator() = default;
  template <class U>
  PixelAllocator(const PixelAllocator<U>&) {}  // NOLINT: rebinding keeps nothing
  T* allocate(size_t n) { return static_cast<T*>(PixelMemory::Allocate(n * sizeof(T))); }
  void deallocate(T* block, size_t n) { PixelMemory::Free(block, n * sizeof(T)); }
  template <class U>
  bool operator==(const PixelAllocator<U>&) const {
    return true;
  }
};

// The 32-bit pixel surface every picture of the program lives in: rows top to bottom,
// each row Width() pixels with no padding. It owns plain memory, so the UI can wrap it
// in a QImage without copying.
class Surface {
 public:
  // Larger surfaces are refused: sizes come from picture files and settings.
  static constexpr int64_t kMaxPixels = int64_t{1} << 28;

  Surface() = default;
  Surface(int width, int height);  // all white

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  // Sets the size, keeping the existing pixels at the top-left; pixels the resize adds are
  // white. A negative size or one over kMaxPixels throws EAppError and changes nothing.
  void SetSize32(int width, int height);

  // The surface is 32 bits per pixel at all times; kept so that load paths read as they do.
  void Make32Bit() {}

  void Assign(const Surface& source) { *this = source; }

  void Fill(Pixel pixel);

  Pixel* ScanLine(int row) { return pixels_.data() + static_cast<size_t>(row) * width_; }
  const Pixel* ScanLine(int row) const {
    return pixels_.data() + static_cast<size_t>(row) * width_;
  }
  uint8_t* Bits() { return reinterpret_cast<uint8_t*>(pixels_.data()); }
  const uint8_t* Bits() const { return reinterpret_cast<const uint8_t*>(pixels_.data()); }
  int BytesPerLine() const { return width_ * 4; }

  bool operator==(const Surface&) const = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Pixel, PixelAllocator<Pixel>> pixels_;
};
