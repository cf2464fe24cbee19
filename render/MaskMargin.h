#pragma once

// The margin past the ink that a mask held short (TextLayer::WholeMaskPixels) holds first; it
// doubles until the blur has settled there. 64 has sufficed for every ink tried: at blur
// level 7 the blur settles within 32 pixels of the ink. Tests start it smaller.
inline int FirstStretchMargin = 64;
