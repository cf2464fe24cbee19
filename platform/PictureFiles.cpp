#include "platform/PictureFiles.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <algorithm>
#include <exception>
#include <vector>

#include "platform/AvifEncoder.h"
#include "platform/BmpReader.h"
#include "platform/ColourProfiles.h"
#include "platform/HeifReader.h"
#include "platform/JpegCodec.h"
#include "platform/PictureErrors.h"
#include "platform/PictureExtras.h"
#include "platform/PictureLimits.h"
#include "platform/PngReader.h"
#include "platform/RegularFile.h"
#include "platform/SurfaceImages.h"
#include "platform/WebpCodec.h"
#include "platform/WholeFiles.h"
#include "support/AppError.h"

namespace {

QString LowerExtension(const QString& path) { return FileExtension(path).toLower(); }

const uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

enum class Content { Jpeg, Bitmap, Webp, Heif, Unknown };

// The bytes a file's content is told by: HEIF's first box with its brands, the others far less.
constexpr qint64 kContentHead = 4096;

// Whether the data starts as a BMP file does: "BM" and, at byte 14, the size of one of the
// info headers BMP files have, so that a text starting with "BM" is no picture.
bool LooksLikeBmp(const uint8_t* data, size_t size) {
  if (size < 18 || data[0] != 'B' || data[1] != 'M') return false;
  const uint32_t header = uint32_t(data[14]) | uint32_t(data[15]) << 8 | uint32_t(data[16]) << 16 |
                          uint32_t(data[17]) << 24;
  for (const uint32_t known : {12u, 16u, 40u, 52u, 56u, 64u, 108u, 124u}) {
    if (header == known) return true;
  }
  return false;
}

// What the data is, by its first bytes (libheif's own check for HEIF).
Content ContentOf(const uint8_t* data, size_t size) {
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return Content::Jpeg;
  if (LooksLikeBmp(data, size)) return Content::Bitmap;
  if (size >= sizeof kPngSignature &&
      std::equal(kPngSignature, kPngSignature + sizeof kPngSignature, data)) {
    return Content::Bitmap;
  }
  if (LooksLikeWebp(data, size)) return Content::Webp;
  if (LooksLikeHeif(data, size)) return Content::Heif;
  return Content::Unknown;
}

// The extensions pictures of each content go by, lower-cased with the dot: the open dialog's
// filter, and the reader a file of unknown content goes to, so that its refusal speaks of the
// format the name promises.
struct NamedContent {
  const char* Extension;
  Content Kind;
};
constexpr NamedContent kPictureExtensions[] = {
    {".jpg", Content::Jpeg},   {".jpeg", Content::Jpeg},  {".jpe", Content::Jpeg},
    {".jfif", Content::Jpeg},  {".jif", Content::Jpeg},   {".bmp", Content::Bitmap},
    {".dib", Content::Bitmap}, {".png", Content::Bitmap}, {".webp", Content::Webp},
    {".heic", Content::Heif},  {".heif", Content::Heif},  {".hif", Content::Heif},
    {".avif", Content::Heif},
};

Content ContentByExtension(const QString& ext) {
  for (const NamedContent& named : kPictureExtensions) {
    if (ext == QLatin1String(named.Extension)) return named.Kind;
  }
  return Content::Unknown;
}

QByteArray BytesOf(const std::vector<uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

JpegOptions JpegOptionsOf(const SaveChoices& choices) {
  JpegOptions jpeg;
  if (choices.Quality > 0) jpeg.Quality = choices.Quality;
  jpeg.ColourSampling = choices.JpegSampling;
  jpeg.EmbedSrgb = choices.EmbedSrgb;
  return jpeg;
}

}  // namespace

SaveChoices SaveChoices::FromJpeg(const JpegOptions& jpeg) {
  SaveChoices choices;
  choices.Quality = jpeg.Quality;
  choices.JpegSampling = jpeg.ColourSampling;
  choices.EmbedSrgb = jpeg.EmbedSrgb;
  return choices;
}

int DefaultQuality(PictureFormat format) {
  switch (format) {
    case PictureFormat::Jpeg:
      return JpegOptions{}.Quality;
    case PictureFormat::Webp:
      return WebpOptions::kDefaultQuality;
    case PictureFormat::Avif:
      return AvifOptions::kDefaultQuality;
    default:
      return 0;
  }
}

void DecodeBitmap(const uint8_t* data, size_t size, Surface& picture, const QString& name,
                  PictureExtras* extras) {
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
    DecodeBmp(data, size, picture, name);
  } else if (size >= sizeof kPngSignature &&
             std::equal(kPngSignature, kPngSignature + sizeof kPngSignature, data)) {
    DecodePng(data, size, picture, name, extras);
  } else {
    ThrowUnreadablePicture(name, QStringLiteral("BMP でも PNG でもありません。"));
  }
}

void LoadBitmapFile(const QString& path, Surface& picture) {
  const QByteArray bytes = ReadPictureBytes(path);
  DecodeBitmap(reinterpret_cast<const uint8_t*>(bytes.constData()),
               static_cast<size_t>(bytes.size()), picture, path);
}

bool IsPictureName(const QString& path) {
  return ContentByExtension(LowerExtension(path)) != Content::Unknown;
}

bool IsPictureFile(const QString& path) {
  if (IsPictureName(path)) return true;
  // Only a regular file is looked into: a FIFO would keep the look waiting for a writer.
  if (KindOfPath(path) != PathKind::Regular) return false;
  try {
    const QByteArray head = ReadPictureBytes(path, kContentHead);
    return ContentOf(reinterpret_cast<const uint8_t*>(head.constData()),
                     static_cast<size_t>(head.size())) != Content::Unknown;
  } catch (const std::exception&) {
    return false;  // what cannot be read is no picture to the look; the open says why
  }
}

QStringList PictureNamePatterns() {
  QStringList patterns;
  for (const NamedContent& named : kPictureExtensions) {
    patterns << QStringLiteral("*") + QLatin1String(named.Extension);
  }
  return patterns;
}

bool LoadPictureFile(const QString& path, Surface& picture, QString* notice) {
  return LoadPictureFile(path, picture, notice, {});
}

bool LoadPictureFile(const QString& path, Surface& picture, QString* notice,
                     const PictureOpenSteps& steps) {
  const auto next = [&](PictureOpenStage stage) {
    if (steps && !steps(stage)) throw EPictureOpenStopped();
  };
  if (notice != nullptr) notice->clear();
  // A FIFO, a device or a folder is named for what it is, whatever its name says, and never
  // opened (a FIFO would keep the open waiting for a writer for ever).
  int error = 0;
  const PathKind kind = KindOfPath(path, &error);
  if (kind != PathKind::Regular && kind != PathKind::Missing && error == 0) {
    ThrowUnreadablePicture(path, NotARegularFileReason(kind));
  }
  // The content says what a file is; the name only which format's words refuse a file of
  // none. A file whose name promises no picture is looked at by its first bytes before a
  // large one that is none is read whole.
  const Content promised = ContentByExtension(LowerExtension(path));
  if (promised == Content::Unknown) {
    const QByteArray head = ReadPictureBytes(path, kContentHead);
    if (ContentOf(reinterpret_cast<const uint8_t*>(head.constData()),
                  static_cast<size_t>(head.size())) == Content::Unknown) {
      return false;
    }
  }
  next(PictureOpenStage::Reading);
  const QByteArray bytes = ReadPictureBytes(path);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
  const auto size = static_cast<size_t>(bytes.size());
  Content content = ContentOf(data, size);
  if (content == Content::Unknown) content = promised;
  if (content == Content::Unknown) return false;  // changed since its first bytes were read
  // A picture is read whole into a surface of its own first, so that a file that cannot be
  // read leaves the caller's picture as it was.
  Surface loaded;
  PictureExtras extras;
  next(PictureOpenStage::Decoding);
  switch (content) {
    case Content::Jpeg:
      DecodeJpeg(data, size, loaded, &extras, path);
      break;
    case Content::Webp:
      DecodeWebp(data, size, loaded, path, &extras);
      break;
    case Content::Heif:
      DecodeHeif(data, size, loaded, path, &extras);
      break;
    default:
      DecodeBitmap(data, size, loaded, path, &extras);
      break;
  }
  next(PictureOpenStage::Finishing);
  FinishOpenedPicture(loaded, extras, path, notice);
  picture = std::move(loaded);
  return true;
}

PictureFormat SaveFormatForPath(const QString& path) {
  const QString ext = LowerExtension(path);
  if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg")) return PictureFormat::Jpeg;
  if (ext == QLatin1String(".png")) return PictureFormat::Png;
  if (ext == QLatin1String(".webp")) return PictureFormat::Webp;
  if (ext == QLatin1String(".avif")) return PictureFormat::Avif;
  return PictureFormat::Bmp;
}

void SavePicture(const Surface& picture, const QString& path, const JpegOptions& jpeg) {
  SavePictureAs(picture, path, SaveFormatForPath(path), jpeg);
}

void SavePicture(const Surface& picture, const QString& path, const SaveChoices& choices) {
  SavePictureAs(picture, path, SaveFormatForPath(path), choices);
}

void SavePictureAs(const Surface& picture, const QString& path, PictureFormat format,
                   const JpegOptions& jpeg) {
  SavePictureAs(picture, path, format, SaveChoices::FromJpeg(jpeg));
}

void SavePictureAs(const Surface& picture, const QString& path, PictureFormat format,
                   const SaveChoices& choices) {
  CheckPictureFitsFormat(picture.Width(), picture.Height(), format, path);
  if (format == PictureFormat::Jpeg) {
    SaveJpegFile(picture, path, JpegOptionsOf(choices));
    return;
  }
  QByteArray bytes;
  try {
    bytes = EncodePicture(picture, format, choices);
  } catch (const EPlatformError& error) {
    ThrowCannotCreate(path, QString::fromUtf8(error.what()));
  }
  ReplaceFileContents(path, bytes);
}

QByteArray EncodePicture(const Surface& picture, PictureFormat format, const SaveChoices& choices) {
  if (const QString problem = PictureSizeProblem(picture.Width(), picture.Height(), format);
      !problem.isEmpty()) {
    throw EPlatformError(problem.toStdString());
  }
  const int quality = choices.Quality > 0 ? choices.Quality : DefaultQuality(format);
  switch (format) {
    case PictureFormat::Jpeg:
      return BytesOf(EncodeJpeg(picture, JpegOptionsOf(choices)));
    case PictureFormat::Webp:
      return BytesOf(
          EncodeWebp(picture, WebpOptions{quality, choices.Lossless, choices.EmbedSrgb}));
    case PictureFormat::Avif: {
      AvifOptions avif;
      avif.Quality = quality;
      avif.EmbedSrgb = choices.EmbedSrgb;
      return BytesOf(EncodeAvif(picture, avif));
    }
    default:
      break;
  }
  QImage image = ToQImage(picture);
  if (choices.EmbedSrgb && format == PictureFormat::Png) {
    // Qt writes the profile of the image's colour space as the PNG's iCCP chunk.
    image.setColorSpace(QColorSpace::fromIccProfile(BytesOf(SrgbProfile())));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format == PictureFormat::Png ? "png" : "bmp");
  if (!writer.write(image)) {
    throw EPlatformError(picture.Empty() ? "画像の大きさが 0 です。"
                                         : "画像を書き出せません（メモリーが足りません）。");
  }
  buffer.close();
  return bytes;
}
