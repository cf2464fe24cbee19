#pragma once

#include <QString>
#include <cstdint>

#include "platform/PictureFormat.h"

// The largest picture each file format holds, so that a picture too wide or too tall for its
// format is refused before any encoding starts, with the limit and the file named.
struct PictureFormatLimit {
  const char* Name;   // the format's name as messages show it
  int64_t MaxWidth;   // pixels
  int64_t MaxHeight;  // pixels
};

// The limit of one format: JPEG 65,500 pixels a side (libjpeg's largest picture), PNG
// 1,000,000 (libpng writes no larger picture unless told to), BMP 2,147,483,647 (the
// header's signed 32-bit size; a surface never comes near it), WebP 16,383 (the format's
// 14-bit sizes), AVIF 65,536 (AV1's 16-bit frame sizes).
PictureFormatLimit LimitOfFormat(PictureFormat format);

// Empty when a picture of this size fits the format; otherwise the reason in Japanese, naming
// the format, its limit and the picture's size (the caller names the file).
QString PictureSizeProblem(int64_t width, int64_t height, PictureFormat format);

// Throws EPlatformError "ファイル "<path>" を作成できません。" and the reason when the
// picture does not fit the format.
void CheckPictureFitsFormat(int64_t width, int64_t height, PictureFormat format,
                            const QString& path);

// A count of pixels or bytes with a comma every three digits ("65,500").
QString WithThousandsSeparators(int64_t value);
