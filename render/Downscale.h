#pragma once

#include "render/Surface.h"

// Makes a picture smaller by area averaging: every new pixel is the mean of the old pixels
// it covers, each counted by how much of it lies inside (a box filter over the exact
// footprint, so thin lines and text edges blend instead of vanishing as they would by
// picking pixels). Exact integer arithmetic, rounded to the nearest level; at half size
// every new pixel is (a + b + c + d + 2) / 4 of its four old ones. The fourth byte of the
// result is 0.
//
// width and height must be at least 1 and at most the picture's; a larger size or an empty
// picture returns a copy of the picture.
Surface Downscale(const Surface& picture, int width, int height);

// The size a picture gets at the scale (0 < scale <= 1): each side times the scale,
// rounded half up, at least 1.
int ScaledSide(int side, double scale);
