#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/PictureExtras.h"
#include "render/Surface.h"

// WebP pictures through libwebp.

// Whether the data starts as a WebP file does ("RIFF", a size, "WEBP").
bool LooksLikeWebp(const uint8_t* data, size_t size);

// Decodes a WebP file, lossy or lossless; of an animation, the first frame. Transparent
// pixels are laid on white. The embedded colour profile, when there is one, goes to
// *extras (the caller applies it, see PictureExtras.h). A picture over Surface::kMaxPixels
// or over what its coded picture data could hold (PixelsTheDataCouldHold of the VP8/VP8L and
// alpha chunks' bytes; other chunks cannot make pixels) is refused before it is decoded; so
// is a file that is not WebP, is cut short or broken. Throws EPlatformError with a Japanese
// message naming the file when name is given; the picture is changed only on success.
void DecodeWebp(const uint8_t* data, size_t size, Surface& picture, const QString& name = {},
                PictureExtras* extras = nullptr);

// How a WebP file is written.
struct WebpOptions {
  static constexpr int kDefaultQuality = 90;
  int Quality = kDefaultQuality;  // 1..100; not used by lossless files
  bool Lossless = false;
  bool EmbedSrgb = false;  // carry the sRGB profile (an ICCP chunk)

  bool operator==(const WebpOptions&) const = default;
};

// Encodes the picture as WebP; the fourth byte of the pixels is not written. Throws
// EPlatformError (Japanese) for a picture WebP cannot hold (wider or higher than 16383).
std::vector<uint8_t> EncodeWebp(const Surface& picture, const WebpOptions& options = {});
