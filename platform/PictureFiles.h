#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "render/Surface.h"

// Picture files other than JPEG go through Qt's image readers and writers. Every function
// throws EPlatformError (UTF-8 message naming the file and the reason) and leaves its
// target, surface or file, unchanged when it fails.

enum class PictureFormat { Jpeg, Bmp, Png };

// Reads a bitmap file (every BMP variant Qt reads, and PNG) into the 32-bit surface.
// Pictures with an alpha channel are laid on white, the colour of a new picture. Pictures
// over Surface::kMaxPixels are refused before their pixels are read.
void LoadBitmapFile(const QString& path, Surface& picture);

// Opens a picture the way the open command does, by the file name's extension without
// regard to case: ".jpg" and ".jpeg" as JPEG, ".bmp" as a bitmap. Any other extension
// loads nothing and returns false.
bool LoadPictureFile(const QString& path, Surface& picture);

// The format a saved picture is written in, by the extension without regard to case:
// ".jpg" and ".jpeg" JPEG, ".png" PNG, every other extension (and none) BMP. So the file is
// what its name says and other programs open it.
PictureFormat SaveFormatForPath(const QString& path);

// Saves the picture in the format SaveFormatForPath chooses.
void SavePicture(const Surface& picture, const QString& path);

// Saves the picture in the given format, whatever the extension. BMP files are 24-bit.
void SavePictureAs(const Surface& picture, const QString& path, PictureFormat format);

// The bytes of the picture file SavePictureAs writes, without writing it.
QByteArray EncodePicture(const Surface& picture, PictureFormat format);

// Replaces the file's contents. The bytes go to a temporary file in the same folder that is
// renamed over the old file only when complete, so a failed save never destroys a file.
void ReplaceFileContents(const QString& path, const QByteArray& bytes);

// A copy of the surface for display: Format_RGB32, the fourth byte set to 0xFF as QImage
// expects. An empty surface gives a null image.
QImage ToQImage(const Surface& picture);

// Copies an image of any format into the surface: blue, green and red, the fourth byte 0.
// An alpha channel is laid on white. A null image gives an empty surface.
void FromQImage(const QImage& image, Surface& picture);
