#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "platform/JpegOptions.h"
#include "render/Surface.h"

// Picture files other than JPEG go through Qt's image readers and writers. Every function
// throws EPlatformError (UTF-8 message naming the file and the reason) and leaves its
// target, surface or file, unchanged when it fails.

enum class PictureFormat { Jpeg, Bmp, Png };

// Reads a bitmap file, BMP (BmpReader.h) or PNG (PngReader.h) by its content, into the
// 32-bit surface. Pictures with an alpha channel are laid on white, the colour of a new
// picture. Pictures over Surface::kMaxPixels, or larger than their data could hold, are
// refused before their pixels are read.
void LoadBitmapFile(const QString& path, Surface& picture);

// Decodes BMP or PNG data held in memory, as LoadBitmapFile does; name, when given, is the
// file's name shown in a message.
void DecodeBitmap(const uint8_t* data, size_t size, Surface& picture, const QString& name = {});

// Opens a picture the way the open command does, by the file name's extension without
// regard to case: ".jpg" and ".jpeg" as JPEG, ".bmp" as a bitmap. Any other extension
// loads nothing and returns false.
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

// Replaces the file's contents the way FileReplacer (support/TextFiles.h) does: a failed save
// never destroys a file nor leaves a temporary one, a saved file keeps its owner, group and
// permission bits, hard links stay together, and the folder is flushed after the rename.
void ReplaceFileContents(const QString& path, const QByteArray& bytes);

// The whole content of a file, for the picture readers.
QByteArray ReadPictureFile(const QString& path);

// Reads a whole file of less than 2 GB. False when it cannot: error is the errno, and opened
// tells a file that could not be opened from one that could not be read (a folder: EISDIR).
bool ReadFileBytes(const QString& path, QByteArray& bytes, int& error, bool& opened);

// Japanese words for a file system error number (errno): a full disk, the file size limit,
// a read-only file system and the other usual reasons.
QString FileErrorReason(int error);

// Throws the error of a picture that cannot be read: "画像ファイル "<name>" を読み込めません。"
// and the reason, or without a name "画像を読み込めません。" and the reason.
[[noreturn]] void ThrowUnreadablePicture(const QString& name, const QString& reason);

// Throws the error of a picture over Surface::kMaxPixels.
[[noreturn]] void ThrowPictureTooLarge(const QString& name, qint64 width, qint64 height);

// Throws the error of a save of the file that failed with the given errno.
[[noreturn]] void ThrowSaveError(const QString& path, int error);

// A copy of the surface for display: Format_RGB32, the fourth byte set to 0xFF as QImage
// expects. An empty surface gives a null image.
QImage ToQImage(const Surface& picture);

// Copies an image of any format into the surface: blue, green and red, the fourth byte 0.
// An alpha channel is laid on white. A null image gives an empty surface.
void FromQImage(const QImage& image, Surface& picture);
