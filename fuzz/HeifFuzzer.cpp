// The HEIF reader on any bytes, with its colour profile applied: a picture, or the
// program's own error; nothing else, and a refused file leaves the target as it was.

#include <QString>

#include "fuzz/FuzzSupport.h"
#include "platform/HeifReader.h"
#include "platform/PictureExtras.h"
#include "support/AppError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Surface picture;
  PictureExtras extras;
  try {
    DecodeHeif(data, size, picture, QStringLiteral("fuzz.heic"), &extras);
  } catch (const EPlatformError&) {
    FUZZ_CHECK(picture.Width() == 0 && picture.Height() == 0);
    return 0;
  }
  FUZZ_CHECK(int64_t{picture.Width()} * picture.Height() <= PixelsTheDataCouldHold(size));
  QString notice;
  FinishOpenedPicture(picture, extras, {}, &notice);
  return 0;
}
