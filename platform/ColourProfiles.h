#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/Surface.h"

// Colour management through Little CMS. The program works in sRGB: a picture that carries
// an ICC profile (a camera's Adobe RGB, a phone's Display P3) is converted to sRGB when it
// is opened, with the perceptual intent at 8 bits a channel; a picture without one is
// taken as sRGB and keeps its bytes.

// Converts the picture's pixels from the profile's colours to sRGB. The profile must be an
// RGB or a grey profile that Little CMS accepts (a grey picture holds its grey in all three
// channels). Returns false, the picture unchanged, for a profile that cannot be used:
// *reason (when given) then says why, in Japanese. The fourth byte of every pixel stays.
bool ConvertToSrgb(Surface& picture, const uint8_t* profile, size_t size,
                   QString* reason = nullptr);

// The sRGB profile (Little CMS's own, a few hundred bytes, dated 2026-01-01 so that it is
// the same bytes in every run), for saved pictures that carry their colour space.
const std::vector<uint8_t>& SrgbProfile();
