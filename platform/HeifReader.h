#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

#include "platform/PictureExtras.h"
#include "render/Surface.h"

// HEIF pictures (an iPhone's HEIC, and AVIF) through libheif.

// Whether libheif takes the data for a HEIF file it can read (its own check of the file
// type box).
bool LooksLikeHeif(const uint8_t* data, size_t size);

// Decodes the file's primary picture, turned as the file's rotation and mirror say, at 8
// bits a channel; transparent pixels are laid on white. The embedded ICC profile, when there
// is one, goes to *extras (the caller applies it, see PictureExtras.h). A picture over
// Surface::kMaxPixels or over what the data could hold (PixelsTheDataCouldHold) is refused
// before it is decoded; so is a file that is cut short or broken. Throws EPlatformError
// with a Japanese message naming the file when name is given; the picture is changed only
// on success.
void DecodeHeif(const uint8_t* data, size_t size, Surface& picture, const QString& name = {},
                PictureExtras* extras = nullptr);
