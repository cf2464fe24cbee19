// The BMP and PNG reader on any bytes: a picture, or the program's own error; nothing else,
// and a refused file leaves the target picture as it was.

#include <QString>

#include "fuzz/FuzzSupport.h"
#include "platform/PictureFiles.h"
#include "support/AppError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Surface picture;
  try {
    DecodeBitmap(data, size, picture, QStringLiteral("fuzz.bmp"));
  } catch (const EPlatformError&) {
    FUZZ_CHECK(picture.Width() == 0 && picture.Height() == 0);
  }
  return 0;
}
