#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

#include "platform/PictureExtras.h"
#include "render/Surface.h"

// PNG files through libspng: every colour type and bit depth, interlaced or not, with a
// transparent colour (tRNS) or an alpha channel laid on white. Samples of 16 bits are
// compared with the transparent colour at full depth and scaled to 8 bits with rounding.
//
// A picture larger than its compressed data could hold (deflate packs at most 1032 bytes
// into one) is refused before its pixels are allocated; a file whose data ends early or
// fails its checksums is refused. Throws EPlatformError with a Japanese message; name, when
// given, is the file's name shown in it. The picture is changed only on success. With
// extras, the embedded colour profile (iCCP) goes there for FinishOpenedPicture; one that
// cannot be inflated (larger than 16 MB, broken) is passed over and the picture read
// without it (extras->ProfilePassedOver says why).
void DecodePng(const uint8_t* data, size_t size, Surface& picture, const QString& name = {},
               PictureExtras* extras = nullptr);
