#pragma once

#include "render/Surface.h"

// In-place box blur: each pixel, visited in raster order, becomes the truncated average of
// the (2 level + 1)^2 window around it, clipped to the surface, reading the already blurred
// pixels before it and the original pixels from itself on. All four bytes alike.
//
// Levels the program's controls cannot produce (a later entry format can carry any number):
// a level of 0 or below does nothing, since a window of one pixel is the pixel itself and a
// negative window has no meaning. Any level above 0 blurs with its true window, whose sums
// are kept wide enough for every surface, so a large level is a strong blur and never an
// overflow; a window larger than the surface is the whole surface.
void BoxBlur(Surface& surface, int level);
