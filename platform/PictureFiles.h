#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "platform/JpegOptions.h"
#include "render/Surface.h"

// Picture files by format: which reader opens a file and which writer saves one. The readers
// and writers themselves are JpegCodec, BmpReader, PngReader and Qt's image writers; whole
// files come and go through WholeFiles. Every function throws EPlatformError (UTF-8 message
// naming the file and the reason) and leaves its target, surface or file, unchanged when it
// fails.

enum class PictureFormat { Jpeg, Bmp, Png };

// Reads a bitmap file, BMP (BmpReader.h) or PNG (PngReader.h) by its content, into the
// 32-bit surface. Pictures with an alpha channel are laid on white, the colour of a new
// picture. Pictures over Surface::kMaxPixels, or larger than their data could hold, are
// refused before their pixels are read.
void LoadBitmapFile(const QString& path, Surface& picture);

// Decodes BMP or PNG data held in memory, as LoadBitmapFile does; name, when given, is the
// file's name shown in a message.
void DecodeBitmap(const uint8_t* data, size_t size, Surface& picture, const QString& name = {});

// Opens a picture by the file name's extension without regard to case: ".jpg" and ".jpeg" as
// JPEG, ".bmp" and ".png" as bitmaps. Any other extension reads nothing and returns false. A
// file that cannot be read throws and leaves picture as it was.
bool LoadPictureFile(const QString& path, Surface& picture);

// The format a saved picture is written in, by the extension without regard to case:
// ".jpg" and ".jpeg" JPEG, ".png" PNG, every other extension (and none) BMP. So the file is
// what its name says and other programs open it.
PictureFormat SaveFormatForPath(const QString& path);

// Saves the picture in the format SaveFormatForPath chooses; a JPEG with the options.
void SavePicture(const Surface& picture, const QString& path, const JpegOptions& jpeg = {});

// Saves the picture in the given format, whatever the extension. BMP files are 24-bit.
void SavePictureAs(const Surface& picture, const QString& path, PictureFormat format,
                   const JpegOptions& jpeg = {});

// The bytes of the picture file SavePictureAs writes, without writing it.
QByteArray EncodePicture(const Surface& picture, PictureFormat format);
