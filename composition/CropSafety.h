#pragma once

#include <string>
#include <vector>

#include "composition/EntryBoxes.h"

// An aspect ratio that some place cuts a header picture to, keeping its centre.
struct CropRatio {
  std::string Name;  // as the user reads it, "16:9"
  double Width = 1;
  double Height = 1;
  bool operator==(const CropRatio&) const = default;
};

// Phones, social cards and link previews: 16:9, 4:3, 1:1 and 1.91:1.
std::vector<CropRatio> CommonCropRatios();

// A ratio as a Japanese keyboard may type it, in code page 932: the full-width digits, colon,
// full stop, comma, ideographic comma and ideographic space become their ASCII forms
// ("３：２" -> "3:2"); every other character stays as it is.
std::string NormaliseRatioText(const std::string& text);

// The user's own ratios as the settings file keeps them under kCropRatiosKey: items "W:H"
// (decimals allowed, "2.35:1") separated by blanks or commas, read after NormaliseRatioText
// and named in their normalised form. Items that are no such ratio (a zero, a negative or a
// missing side) are skipped and named in rejected; the others are kept.
inline constexpr const char* kCropRatiosKey = "Composition.CropRatios";
std::vector<CropRatio> ParseCropRatios(const std::string& text,
                                       std::vector<std::string>* rejected = nullptr);

// The centre crop of a picture to the ratio: the whole height of a picture that is wider than
// the ratio, the whole width of one that is taller, centred (an odd pixel left over goes to
// the right or the bottom). Sides are rounded to whole pixels and are at least 1 pixel.
PixelBox CentreCrop(int pictureWidth, int pictureHeight, const CropRatio& ratio);

// Whether ink reaches into the part of the picture that the crop cuts away. Ink off the
// picture is cut by every crop and by the picture alike, so only its part on the picture counts.
bool ReachesIntoShade(const PixelBox& ink, int pictureWidth, int pictureHeight,
                      const PixelBox& crop);
