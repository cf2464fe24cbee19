// The colour profile reader (Little CMS) and the EXIF orientation reader (libexif) on any
// bytes: for pixels of every kind, a conversion, or a refusal that leaves the picture as it
// was; an orientation 1..8.

#include <QString>

#include "fuzz/FuzzSupport.h"
#include "platform/ColourProfiles.h"
#include "platform/ExifOrientation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int orientation = ReadExifOrientation(data, size);
  FUZZ_CHECK(orientation >= 1 && orientation <= 8);

  // Every kind of pixels a reader hands over: the profile's colour space must be theirs.
  for (const PictureColours colours : {PictureColours::Rgb, PictureColours::Grey,
                                       PictureColours::Cmyk, PictureColours::InvertedCmyk}) {
    Surface picture(7, 3);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 7; ++x)
        picture.ScanLine(y)[x] = Pixel(0x80204060u + 0x00251307u * Pixel(x + 7 * y));
    }
    const Surface before = picture;
    QString reason;
    if (!ConvertToSrgb(picture, data, size, &reason, colours)) {
      FUZZ_CHECK(picture == before);
      FUZZ_CHECK(!reason.isEmpty());
    } else if (colours == PictureColours::Cmyk || colours == PictureColours::InvertedCmyk) {
      // The black ink is gone from the fourth byte.
      FUZZ_CHECK(picture.ScanLine(2)[6] >> 24 == 0);
    }
  }
  return 0;
}
