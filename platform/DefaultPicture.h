#pragma once

#include <cstdint>
#include <span>

#include "render/Surface.h"

// The picture a new work starts on: plain white, 850 x 150.
inline constexpr int kDefaultPictureWidth = 850;
inline constexpr int kDefaultPictureHeight = 150;

// The default picture as the program stores it: a baseline JPEG of three components.
std::span<const uint8_t> DefaultPictureJpeg();

// The default picture decoded into a new surface.
Surface DefaultBasePicture();
