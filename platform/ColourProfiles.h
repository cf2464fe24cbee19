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

// Converts the picture's pixels from the profile's colours to sRGB. The profile must be an
// RGB or a grey profile that Little CMS accepts (a grey picture holds its grey in all three
// channels). Returns false, the picture unchanged, for a profile that cannot be used:
// *reason (when given) then says why, in Japanese. The fourth byte of every pixel stays.
bool ConvertToSrgb(Surface& picture, const uint8_t* profile, size_t size,
                   QString* reason = nullptr);

// The conversion ConvertToSrgb makes, made once for a profile so that rows can be converted
// as they come: the JPEG reader converts the rows it has decoded on a second thread while it
// decodes the rest. ConvertRows may run on several threads at once, on different rows.
class SrgbConversion {
 public:
  // Nothing for a profile ConvertToSrgb refuses; *reason (when given) then says why.
  static std::unique_ptr<SrgbConversion> ForProfile(const uint8_t* profile, size_t size,
                                                    QString* reason = nullptr);
  ~SrgbConversion();
  SrgbConversion(const SrgbConversion&) = delete;
  SrgbConversion& operator=(const SrgbConversion&) = delete;

  // Converts rows first .. last - 1 of the picture in place; the fourth bytes stay.
  void ConvertRows(Surface& picture, int first, int last) const;

 private:
  struct Handles;
  explicit SrgbConversion(std::unique_ptr<Handles> handles);
  std::unique_ptr<Handles> handles_;
};

// The sRGB profile (Little CMS's own, a few hundred bytes, dated 2026-01-01 so that it is
// the same bytes in every run), for saved pictures that carry their colour space.
const std::vector<uint8_t>& SrgbProfile();
