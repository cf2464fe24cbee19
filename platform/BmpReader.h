#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

#include "render/Surface.h"

// The program's own reader of BMP files: Windows headers of 40, 52, 56, 108 and 124 bytes and
// OS/2 headers of 12 to 64 bytes; 1, 2, 4 and 8 bits per pixel through a palette, RLE8 and
// RLE4 compression, 16 and 32 bits with any colour masks, 24 bits.
//
// Every pixel of a loaded picture comes from the file, or is white where the format skips it
// (the delta and end-of-line codes of RLE data). A value of n bits is scaled to 0..255
// (rounded), so the white of a 5-bit channel is 255. A file whose data is short or broken
// (rows missing, RLE data that runs past the picture or ends early, colour numbers past the
// palette, masks that are not one run of bits) is refused before any picture-sized
// allocation; the data of an uncompressed file must fill the picture, and RLE data is read
// through once before the picture is made. As the codes that skip pixels make a huge white
// picture of a few bytes, an RLE picture may have at most 4 M pixels plus 1024 for each
// byte of its data.
//
// An alpha mask is used only when some pixel has a non-zero alpha: many programs write a
// mask but leave every alpha 0, meaning an opaque picture. Transparent pixels are laid on
// white.
//
// Throws EPlatformError with a Japanese message; name, when given, is the file's name shown
// in it. The picture is changed only on success.
void DecodeBmp(const uint8_t* data, size_t size, Surface& picture, const QString& name = {});
