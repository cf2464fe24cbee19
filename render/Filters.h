#pragma once

#include "render/Surface.h"
#include "render/blur/BoxBlur.h"  // the blur, in its own folder

// The pixel operations of the text layer. Integer arithmetic only: the same surfaces and
// arguments give the same bytes. Every operation clips to its surfaces; positions partly or
// wholly off a surface are fine.

// Clips a blend rectangle against a destination of destWidth x destHeight. Returns false
// when nothing is left to draw; otherwise the rectangle and its source position are moved
// and shrunk so that it lies inside the destination. The source position moves with the
// left and top edges, so the source pixel of every destination pixel stays the same.
bool ClipBlendRect(int& sourceX, int& sourceY, int& width, int& height, int& destX, int& destY,
                   int destWidth, int destHeight);

// For each byte of each pixel (all four alike): d = min(255, d + ((s * opacity) >> 8)).
// The opacity is clamped to 0..255. The source rectangle (sourceX, sourceY, width, height)
// is drawn with its top-left at (destX, destY); the part outside either surface is skipped.
void AddBlend(const Surface& source, Surface& dest, int destX, int destY, int sourceX, int sourceY,
              int width, int height, int opacity);

// For each byte of each pixel (all four alike): d = (s * d) >> 8 where s < 250, and d is
// left alone where s >= 250, so a near-white source leaves the picture exactly as it was.
// The opacity is accepted to match AddBlend and has no effect.
void MultiplyBlend(const Surface& source, Surface& dest, int destX, int destY, int sourceX,
                   int sourceY, int width, int height, int opacity);

// Blue, green and red become 255 - value in the rectangle (clipped to the surface); the
// fourth byte stays.
void NegateRect(Surface& surface, int x, int y, int width, int height);
