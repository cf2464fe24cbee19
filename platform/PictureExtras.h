#pragma once

#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ColourProfiles.h"
#include "render/Surface.h"

// What a picture file says beside its pixels and what opening it must apply: the camera's
// orientation and the colour profile. The readers fill it; FinishOpenedPicture turns the
// decoded pixels upright and into sRGB, so that every base picture is held the way a
// browser shows the file.
struct PictureExtras {
  // The EXIF orientation, 1 to 8 (1: stored upright). A missing, unreadable or unknown
  // value is 1, so the picture opens as stored.
  int Orientation = 1;
  // The embedded ICC profile as the file holds it; empty: none, the pixels are sRGB.
  std::vector<uint8_t> IccProfile;
  // The reader has already converted the pixels from the profile to sRGB (the JPEG reader
  // does so while it decodes a large picture, and for every CMYK one).
  bool InSrgb = false;
  // What the decoded pixels hold, which the profile's colour space must match.
  PictureColours Colours = PictureColours::Rgb;
  // Why the reader passed over the file's profile (too large to read, broken into pieces
  // that do not fit together, of another colour space than the picture); empty when it did
  // not. The pixels are then as stored, and opening says so.
  QString ProfilePassedOver;
};

// Turns the picture upright by the orientation and converts its colours from the embedded
// profile to sRGB (ColourProfiles.h). A profile that cannot be used is passed over: the
// pixels stay as they are, and *notice (when given) says so in Japanese, naming the file
// when name is given; otherwise *notice is left as it is.
void FinishOpenedPicture(Surface& picture, const PictureExtras& extras, const QString& name = {},
                         QString* notice = nullptr);

// The most pixels a compressed picture of this many bytes is opened with: 4 M pixels, and
// 4096 more for each byte (a photograph takes about a bit a pixel). WebP and HEIF can pack
// a flat picture of any size into a few bytes; a picture that claims more is refused
// before it is decoded, so that a small file cannot take gigabytes.
inline int64_t PixelsTheDataCouldHold(size_t fileSize) {
  return (int64_t{4} << 20) + int64_t(std::min<size_t>(fileSize, size_t{1} << 40)) * 4096;
}
