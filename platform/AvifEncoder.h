#pragma once

#include <cstdint>
#include <vector>

#include "render/Surface.h"

// AVIF pictures through libavif (the AV1 encoder it was built with).

struct AvifOptions {
  static constexpr int kDefaultQuality = 70;
  // The encoder's speed, 0 (slowest, smallest) to 10 (fastest).
  static constexpr int kDefaultSpeed = 8;
  int Quality = kDefaultQuality;  // 1..100, as libavif's own tools count it
  int Speed = kDefaultSpeed;
  bool EmbedSrgb = false;  // carry the sRGB profile; without it the file says sRGB (nclx)

  bool operator==(const AvifOptions&) const = default;
};

// Encodes the picture as an 8-bit AVIF still picture, colour halved both ways (4:2:0) below
// quality 90 and kept whole (4:4:4) from 90 on, full range; the fourth byte of the pixels
// is not written. Throws EPlatformError (Japanese) when the encoder fails.
std::vector<uint8_t> EncodeAvif(const Surface& picture, const AvifOptions& options = {});

// The quantiser (0 best .. 63 worst) a quality 1..100 is encoded with, as libavif's own
// tools map it: 100 is 0, 70 is 19, 1 is 62.
int AvifQuantiserOf(int quality);
