// The JPEG reader on any bytes, with its EXIF orientation and colour profile applied: a
// picture, or the program's own error; nothing else.

#include "fuzz/FuzzSupport.h"
#include "platform/JpegCodec.h"
#include "platform/PictureExtras.h"
#include "support/AppError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Surface picture;
  PictureExtras extras;
  try {
    DecodeJpeg(data, size, picture, &extras);
  } catch (const EPlatformError&) {
    FUZZ_CHECK(picture.Width() == 0 && picture.Height() == 0);  // the target stays as it was
    return 0;
  }
  FUZZ_CHECK(extras.Orientation >= 1 && extras.Orientation <= 8);
  const int width = picture.Width();
  const int height = picture.Height();
  QString notice;
  FinishOpenedPicture(picture, extras, {}, &notice);
  const bool swapped = extras.Orientation >= 5;
  FUZZ_CHECK(picture.Width() == (swapped ? height : width));
  FUZZ_CHECK(picture.Height() == (swapped ? width : height));
  return 0;
}
