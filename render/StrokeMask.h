#pragma once

#include <vector>

#include "render/SmoothText.h"

// Strokes around letters (袋文字): the coverage of everything within a distance of a
// caption's ink, anti-aliased, with round joins and corners.
//
// The distance of every pixel to the nearest inked pixel comes from one exact Euclidean
// distance transform (two linear passes, Felzenszwalb and Huttenlocher), so the cost follows
// the raster's size, not the stroke's width. The edge of the ink lies inside its nearest
// pixel by as much as that pixel's ink: a pixel at distance d from a pixel of ink k (0..255)
// lies d - k / 255 beyond the letter's edge, give or take half a pixel, and a stroke of
// width w covers it by w + k / 255 - d, clamped to 0..1.

// For each width (pixels, 1 or more), the coverage of the stroke of that width around the
// raster's ink, as a raster of the same size and place (the ink's room around it is the
// caller's: ink nearer the edge than the width is cut there). Inked pixels are covered fully.
// An empty width list or a raster without pixels gives empty rasters of the same size.
std::vector<TextRaster> StrokeCoverage(const TextRaster& ink, const std::vector<int>& widths);
