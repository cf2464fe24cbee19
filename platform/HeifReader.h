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

// Decodes the file's primary picture, turned, mirrored and cropped as the file says, at 8
// bits a channel; transparent pixels are laid on white, and a grey picture coded in limited
// range is spread to full range as colour pictures are. The embedded ICC profile, when there
// is one, goes to *extras (the caller applies it, see PictureExtras.h). Refused before it is
// decoded: a picture wider or higher than 16,384 pixels (told with its size), over
// Surface::kMaxPixels or over what the data could hold (PixelsTheDataCouldHold); a grid is
// stopped once it has more tiles than 256 x 256 tiles would cover it with, and 16. So is a
// file that is not HEIF, is cut short or broken. Throws EPlatformError with a Japanese
// message naming the file when name is given; the picture is changed only on success.
void DecodeHeif(const uint8_t* data, size_t size, Surface& picture, const QString& name = {},
                PictureExtras* extras = nullptr);
