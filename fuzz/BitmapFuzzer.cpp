// The BMP and PNG reader on any bytes (read from a file, as the open command and a drop do):
// a picture, or the program's own error; nothing else.

#include <QString>

#include "fuzz/FuzzSupport.h"
#include "platform/PictureFiles.h"
#include "support/AppError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScratchFile file(".bmp");
  file.Write(data, size);
  Surface picture;
  try {
    LoadBitmapFile(QString::fromStdString(file.Path()), picture);
  } catch (const EPlatformError&) {
    FUZZ_CHECK(picture.Width() == 0 && picture.Height() == 0);
  }
  return 0;
}
