#pragma once

#include <cstddef>

// What the pictures of the program cost: the bytes of the large pixel blocks (PixelMemory's
// huge-page blocks, Surface.h) held now, and the most held at once since the last
// ResetLargePixelPeak. The tests hold the window to the copies of a picture it needs with it.
size_t LargePixelBytesHeld();
size_t LargePixelBytesPeak();
void ResetLargePixelPeak();
