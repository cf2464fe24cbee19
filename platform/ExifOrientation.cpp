/*
 * Reads the orientation tag out of an EXIF block with libexif, and rearranges a surface's pixels
 * to match such a value. The two functions share no state: the caller passes the number from one
 * to the other. The turn works backwards, visiting the pixels of the upright picture and asking
 * SourceOf which stored pixel belongs there.
 */
#include "platform/ExifOrientation.h"

#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

#include <climits>

int ReadExifOrientation(const uint8_t* data, size_t size) {
  // libexif takes the length as an unsigned int, so a larger size would be cut short by the cast
  // below.
  if (data == nullptr || size == 0 || size > UINT_MAX) return 1;
  ExifData* exif = exif_data_new();
  if (exif == nullptr) return 1;
  // Read only what is there: following the standard would add the tags it requires,
  // an orientation among them, with made-up values.
  exif_data_unset_option(exif, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(exif, data, static_cast<unsigned int>(size));
  int orientation = 1;
  const ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  // The format and size are checked first because exif_get_short reads two bytes whatever the
  // entry holds.
  if (entry != nullptr && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 &&
      entry->data != nullptr && entry->size >= 2) {
    orientation = exif_get_short(entry->data, exif_data_get_byte_order(exif));
  }
  exif_data_unref(exif);
  return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

namespace {

// The stored pixel shown at (x, y) of the upright picture, for a stored picture of
// width w and height h.
struct SourceOf {
  int orientation;
  int w;
  int h;
  // For orientation 6 and a stored picture 4 wide and 3 high, the upright one is 3 by 4: its (0,
  // 0) comes from stored (0, 2) and its (2, 3) from (3, 0).
  void operator()(int x, int y, int& sx, int& sy) const {
    switch (orientation) {
      case 2:
        sx = w - 1 - x;
        sy = y;
        break;
      case 3:
        sx = w - 1 - x;
        sy = h - 1 - y;
        break;
      case 4:
        sx = x;
        sy = h - 1 - y;
        break;
      case 5:
        sx = y;
        sy = x;
        break;
      case 6:
        sx = y;
        sy = h - 1 - x;
        break;
      case 7:
        sx = w - 1 - y;
        sy = h - 1 - x;
        break;
      case 8:
        sx = w - 1 - y;
        sy = x;
        break;
      default:
        sx = x;
        sy = y;
        break;
    }
  }
};

}  // namespace

void TurnUpright(Surface& picture, int orientation) {
  if (orientation < 2 || orientation > 8 || picture.Empty()) return;
  const int w = picture.Width();
  const int h = picture.Height();
  const bool swaps = orientation >= 5;
  Surface upright(swaps ? h : w, swaps ? w : h);
  const SourceOf source{orientation, w, h};
  for (int y = 0; y < upright.Height(); ++y) {
    Pixel* out = upright.ScanLine(y);
    for (int x = 0; x < upright.Width(); ++x) {
      int sx = 0;
      int sy = 0;
      source(x, y, sx, sy);
      out[x] = picture.ScanLine(sy)[sx];
    }
  }
  // Replaced only now, since every pixel is read from the unturned picture.
  picture = std::move(upright);
}
