#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/Surface.h"

// Colour management through Little CMS. The program works in sRGB: a picture that carries
// an ICC profile (a camera's Adobe RGB, a phone's Display P3) is converted to sRGB when it
// is opened, with the perceptual intent at 8 bits a channel; a picture without one is
// taken as sRGB and keeps its bytes.

// What the pixels of a decoded picture hold, which the colour space of its profile must
// match: a profile of another colour space (a grey one on a colour picture) is passed over,
// as browsers do.
enum class PictureColours {
  Rgb,           // colour: blue, green, red and a fourth byte
  Grey,          // grey, the same in blue, green and red
  Cmyk,          // ink amounts, 0 none: cyan, magenta, yellow and black, one byte each
  InvertedCmyk,  // the same stored as 255 less the amount (the JPEGs of Adobe's programs)
};

// Converts the picture's pixels from the profile's colours to sRGB. The profile's colour
// space must be the picture's: RGB for colours, grey for grey (a colour picture whose every
// pixel is grey counts as grey), CMYK for ink amounts. Returns false, the picture unchanged,
// for a profile that cannot be used: *reason (when given) then says why, in Japanese. The
// fourth byte of every pixel stays, but for ink amounts, whose fourth byte (black) becomes 0.
bool ConvertToSrgb(Surface& picture, const uint8_t* profile, size_t size, QString* reason = nullptr,
                   PictureColours colours = PictureColours::Rgb);

// The conversion ConvertToSrgb makes, made once for a profile so that rows can be converted
// as they come: the JPEG reader converts the rows it has decoded on a second thread while it
// decodes the rest. ConvertRows may run on several threads at once, on different rows.
class SrgbConversion {
 public:
  // Nothing for a profile ConvertToSrgb refuses; *reason (when given) then says why.
  static std::unique_ptr<SrgbConversion> ForProfile(const uint8_t* profile, size_t size,
                                                    QString* reason = nullptr,
                                                    PictureColours colours = PictureColours::Rgb);
  ~SrgbConversion();
  SrgbConversion(const SrgbConversion&) = delete;
  SrgbConversion& operator=(const SrgbConversion&) = delete;

  // Converts rows first .. last - 1 of the picture in place; the fourth bytes stay (but for
  // ink amounts, whose fourth byte becomes 0).
  void ConvertRows(Surface& picture, int first, int last) const;

 private:
  struct Handles;
  explicit SrgbConversion(std::unique_ptr<Handles> handles);
  std::unique_ptr<Handles> handles_;
};

// The sRGB profile (Little CMS's own, a few hundred bytes, dated 2026-01-01 so that it is
// the same bytes in every run), for saved pictures that carry their colour space.
const std::vector<uint8_t>& SrgbProfile();

// A colour space named by code points (ITU-T H.273) instead of an ICC profile, as HEIF
// pictures may name theirs in an "nclx" colour box: the primaries and the white as CIE xy
// chromaticities, and the transfer characteristics' code.
struct CodedColourSpace {
  double RedX = 0, RedY = 0, GreenX = 0, GreenY = 0, BlueX = 0, BlueY = 0;
  double WhiteX = 0, WhiteY = 0;
  int Transfer = 2;  // 2: unspecified
};

// The H.273 transfer codes whose curves are built: 1, 6, 14, 15 (BT.709 and its kin), 2
// (unspecified, taken as sRGB's) and 13 (sRGB), 4 (gamma 2.2), 5 (gamma 2.8) and 8 (linear).
// The others (the HDR curves PQ and HLG among them) are not converted.
bool IsConvertibleTransfer(int transfer);

// An RGB ICC profile of the colour space, for ConvertToSrgb; empty when the transfer is not
// convertible, a chromaticity lies outside (0, 1) or the primaries make no RGB space.
std::vector<uint8_t> ProfileForCodedColourSpace(const CodedColourSpace& space);
