#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>

#include "platform/JpegOptions.h"
#include "platform/PictureExtras.h"
#include "platform/PictureFormat.h"
#include "render/Surface.h"

// Picture files by format: which reader opens a file and which writer saves one. The readers
// and writers themselves are JpegCodec, BmpReader, PngReader and Qt's image writers; whole
// files come and go through WholeFiles. Every function throws EPlatformError (UTF-8 message
// naming the file and the reason) and leaves its target, surface or file, unchanged when it
// fails.

// How a saved picture is coded beyond its format: the save dialog's choices and
// hakubeta-render's options.
struct SaveChoices {
  int Quality = 0;         // 1..100 for JPEG, WebP and AVIF; 0: the format's default
  bool Lossless = false;   // WebP without loss (Quality is then not used)
  bool EmbedSrgb = false;  // JPEG, PNG, WebP and AVIF carry the sRGB profile
  JpegOptions::Sampling JpegSampling = JpegOptions::Sampling::Yuv420;

  // The choices that give a JPEG these options.
  static SaveChoices FromJpeg(const JpegOptions& jpeg);
  bool operator==(const SaveChoices&) const = default;
};

// The quality a format is saved at when none is chosen: JPEG 100 (the program's classic
// files), WebP 90, AVIF 70 (about JPEG 100's look at a small part of its size); 0 for the
// formats without one.
int DefaultQuality(PictureFormat format);

// Reads a bitmap file, BMP (BmpReader.h) or PNG (PngReader.h) by its content, into the
// 32-bit surface. Pictures with an alpha channel are laid on white, the colour of a new
// picture. Pictures over Surface::kMaxPixels, or larger than their data could hold, are
// refused before their pixels are read.
void LoadBitmapFile(const QString& path, Surface& picture);

// Decodes BMP or PNG data held in memory, as LoadBitmapFile does; name, when given, is the
// file's name shown in a message. With extras, a PNG's colour profile goes there.
void DecodeBitmap(const uint8_t* data, size_t size, Surface& picture, const QString& name = {},
                  PictureExtras* extras = nullptr);

// Whether the file name's extension, without regard to case, is one pictures go by: ".jpg",
// ".jpeg", ".jpe", ".jfif", ".jif", ".bmp", ".dib", ".png", ".webp", ".heic", ".heif", ".hif"
// or ".avif". LoadPictureFile opens other names too, by content.
bool IsPictureName(const QString& path);

// Whether the file is a picture by its name, or else by its first bytes (a JPEG named
// ".jfif.bak", a photo without an extension). A file that cannot be read is none.
bool IsPictureFile(const QString& path);

// Those extensions as file dialog patterns ("*.jpg", ...), JPEG first.
QStringList PictureNamePatterns();

// Opens a picture the way the window, the renderer and projects do. The content says what
// the file is and how it is read (JPEG, BMP, PNG, WebP, HEIF and AVIF), whatever its name: a
// WebP saved as ".jpg", a ".jfif" or a file without an extension opens too. A file of none of
// them is refused with the message of the format its extension promises (IsPictureName), and
// returns false, read no further than its first bytes, when the name promises none. The
// picture is turned upright by its EXIF orientation and converted to sRGB from its colour
// profile (PictureExtras.h); a profile that cannot be used leaves the colours as they are and
// says so in *notice (when given; cleared otherwise). A file that cannot be read throws and
// leaves picture as it was.
bool LoadPictureFile(const QString& path, Surface& picture, QString* notice = nullptr);

// The stages of opening a picture file, in order: reading its bytes, decoding them, turning
// the picture upright and into sRGB.
enum class PictureOpenStage { Reading, Decoding, Finishing };

// Asked before each stage whether the open goes on; false stops it.
using PictureOpenSteps = std::function<bool(PictureOpenStage)>;

// Thrown by LoadPictureFile when its steps stopped it: the caller's picture is as it was, and
// there is nothing wrong to tell anyone about.
class EPictureOpenStopped : public std::exception {
 public:
  const char* what() const noexcept override { return "picture open stopped"; }
};

// LoadPictureFile with a say between its stages (a window opening a picture on a worker
// thread stops it when the user cancels). An extension that is no picture's returns false
// before any stage.
bool LoadPictureFile(const QString& path, Surface& picture, QString* notice,
                     const PictureOpenSteps& steps);

// Reads a picture as LoadPictureFile does; the window's document opens its pictures through
// one of these, so that it can read them on a worker thread.
using PictureFileReader =
    std::function<bool(const QString& path, Surface& picture, QString* notice)>;

// The format a saved picture is written in, by the extension without regard to case:
// ".jpg" and ".jpeg" JPEG, ".png" PNG, ".webp" WebP, ".avif" AVIF, every other extension
// (and none) BMP. So the file is what its name says and other programs open it.
PictureFormat SaveFormatForPath(const QString& path);

// Saves the picture in the format SaveFormatForPath chooses; a JPEG with the options.
void SavePicture(const Surface& picture, const QString& path, const JpegOptions& jpeg = {});
void SavePicture(const Surface& picture, const QString& path, const SaveChoices& choices);

// Saves the picture in the given format, whatever the extension. BMP files are 24-bit.
void SavePictureAs(const Surface& picture, const QString& path, PictureFormat format,
                   const JpegOptions& jpeg = {});
void SavePictureAs(const Surface& picture, const QString& path, PictureFormat format,
                   const SaveChoices& choices);

// The bytes of the picture file SavePictureAs writes, without writing it.
QByteArray EncodePicture(const Surface& picture, PictureFormat format,
                         const SaveChoices& choices = {});
