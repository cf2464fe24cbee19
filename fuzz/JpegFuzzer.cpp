// The JPEG reader on any bytes: a picture, or the program's own error; nothing else.

#include "fuzz/FuzzSupport.h"
#include "platform/JpegCodec.h"
#include "support/AppError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Surface picture;
  try {
    DecodeJpeg(data, size, picture);
  } catch (const EPlatformError&) {
    FUZZ_CHECK(picture.Width() == 0 && picture.Height() == 0);  // the target stays as it was
  }
  return 0;
}
