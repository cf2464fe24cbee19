#pragma once

#include <cstddef>
#include <cstdint>

#include "render/Surface.h"

// The orientation a camera or phone writes into a picture's EXIF data, read with libexif,
// and the turn that makes the stored pixels upright.
//
//   1 upright               2 mirrored left-right     3 turned 180 degrees
//   4 mirrored top-bottom   5 mirrored along the main diagonal (transposed)
//   6 stored turned 90 degrees anticlockwise: shown turned 90 degrees clockwise
//   7 mirrored along the other diagonal (transverse)
//   8 stored turned 90 degrees clockwise: shown turned 90 degrees anticlockwise
//
// A turn of 5 to 8 swaps the picture's width and height.

// The orientation in an EXIF block: the payload of a JPEG APP1 marker ("Exif\0\0" and the
// TIFF data) or the TIFF data alone. A block without the tag, a truncated or broken block
// and a value outside 1..8 give 1: the picture is taken as stored.
int ReadExifOrientation(const uint8_t* data, size_t size);

// Turns the picture the way a viewer shows a file of the orientation. Values outside 2..8
// leave it as it is. The turned copy is made beside the picture, so it needs the memory of
// a second picture for the moment of the turn.
void TurnUpright(Surface& picture, int orientation);
