#include "platform/PictureFiles.h"

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <vector>

#include "platform/BmpReader.h"
#include "platform/JpegCodec.h"
#include "platform/PictureErrors.h"
#include "platform/PngReader.h"
#include "platform/SurfaceImages.h"
#include "platform/WholeFiles.h"
#include "support/AppError.h"

namespace {

QString LowerExtension(const QString& path) { return FileExtension(path).toLower(); }

}  // namespace

void DecodeBitmap(const uint8_t* data, size_t size, Surface& picture, const QString& name) {
  static const uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
    DecodeBmp(data, size, picture, name);
  } else if (size >= sizeof kPngSignature &&
             std::equal(kPngSignature, kPngSignature + sizeof kPngSignature, data)) {
    DecodePng(data, size, picture, name);
  } else {
    ThrowUnreadablePicture(name, QStringLiteral("BMP でも PNG でもありません。"));
  }
}

void LoadBitmapFile(const QString& path, Surface& picture) {
  const QByteArray bytes = ReadWholeFile(path);
  DecodeBitmap(reinterpret_cast<const uint8_t*>(bytes.constData()),
               static_cast<size_t>(bytes.size()), picture, path);
}

bool LoadPictureFile(const QString& path, Surface& picture) {
  const QString ext = LowerExtension(path);
  // A picture is read whole into a surface of its own first, so that a file that cannot be
  // read leaves the caller's picture as it was.
  Surface loaded;
  if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg")) {
    LoadJpegFile(path, loaded);
  } else if (ext == QLatin1String(".bmp") || ext == QLatin1String(".png")) {
    LoadBitmapFile(path, loaded);
  } else {
    return false;
  }
  picture = std::move(loaded);
  return true;
}

PictureFormat SaveFormatForPath(const QString& path) {
  const QString ext = LowerExtension(path);
  if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg")) return PictureFormat::Jpeg;
  if (ext == QLatin1String(".png")) return PictureFormat::Png;
  return PictureFormat::Bmp;
}

void SavePicture(const Surface& picture, const QString& path, const JpegOptions& jpeg) {
  SavePictureAs(picture, path, SaveFormatForPath(path), jpeg);
}

void SavePictureAs(const Surface& picture, const QString& path, PictureFormat format,
                   const JpegOptions& jpeg) {
  if (format == PictureFormat::Jpeg) {
    SaveJpegFile(picture, path, jpeg);
    return;
  }
  QByteArray bytes;
  try {
    bytes = EncodePicture(picture, format);
  } catch (const EPlatformError& error) {
    ThrowCannotCreate(path, QString::fromUtf8(error.what()));
  }
  ReplaceFileContents(path, bytes);
}

QByteArray EncodePicture(const Surface& picture, PictureFormat format) {
  if (format == PictureFormat::Jpeg) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(picture);
    return QByteArray(reinterpret_cast<const char*>(jpeg.data()),
                      static_cast<qsizetype>(jpeg.size()));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format == PictureFormat::Png ? "png" : "bmp");
  if (!writer.write(ToQImage(picture))) {
    throw EPlatformError(picture.Empty() ? "画像の大きさが 0 です。"
                                         : "画像を書き出せません（メモリーが足りません）。");
  }
  buffer.close();
  return bytes;
}
