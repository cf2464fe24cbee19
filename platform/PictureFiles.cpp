#include "platform/PictureFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <string>
#include <vector>

#include "platform/JpegCodec.h"
#include "support/AppError.h"

namespace {

QString ShownPath(const QString& path) { return QDir::toNativeSeparators(path); }

[[noreturn]] void ThrowCannotCreate(const QString& path, const QString& reason) {
  throw EPlatformError(QStringLiteral("ファイル \"%1\" を作成できません。%2")
                           .arg(ShownPath(path), reason)
                           .toStdString());
}

[[noreturn]] void ThrowTooLarge(const QString& path, qint64 width, qint64 height) {
  throw EPlatformError(
      QStringLiteral(
          "画像ファイル \"%1\" は大きすぎて開けません（%2 × %3 ピクセル、上限は %4 ピクセル）")
          .arg(ShownPath(path))
          .arg(width)
          .arg(height)
          .arg(Surface::kMaxPixels)
          .toStdString());
}

bool TooLarge(qint64 width, qint64 height) { return width * height > Surface::kMaxPixels; }

// The extension from the last "." of the file name on, without the dot, lower-cased.
QString LowerExtension(const QString& path) { return QFileInfo(path).suffix().toLower(); }

// Lays a colour byte with the given opacity on white.
uint32_t OnWhite(uint32_t colour, uint32_t alpha) {
  return (colour * alpha + 255u * (255u - alpha) + 127u) / 255u;
}

}  // namespace

QImage ToQImage(const Surface& picture) {
  if (picture.Empty()) {
    return QImage();
  }
  QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
  if (image.isNull()) {
    throw EPlatformError("画像のメモリーを確保できません");
  }
  for (int y = 0; y < picture.Height(); ++y) {
    const Pixel* in = picture.ScanLine(y);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < picture.Width(); ++x) {
      out[x] = in[x] | 0xFF000000u;
    }
  }
  return image;
}

void FromQImage(const QImage& image, Surface& picture) {
  if (image.isNull()) {
    picture = Surface();
    return;
  }
  if (TooLarge(image.width(), image.height())) {
    throw EPlatformError(
        QStringLiteral("画像が大きすぎます（%1 × %2 ピクセル、上限は %3 ピクセル）")
            .arg(image.width())
            .arg(image.height())
            .arg(Surface::kMaxPixels)
            .toStdString());
  }
  const bool hasAlpha = image.hasAlphaChannel();
  const QImage source =
      image.convertToFormat(hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (source.isNull()) {
    throw EPlatformError("画像のメモリーを確保できません");
  }
  Surface copy(source.width(), source.height());
  for (int y = 0; y < source.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    Pixel* out = copy.ScanLine(y);
    for (int x = 0; x < source.width(); ++x) {
      const QRgb p = in[x];
      if (hasAlpha) {
        const uint32_t a = static_cast<uint32_t>(qAlpha(p));
        out[x] = (OnWhite(qRed(p), a) << 16) | (OnWhite(qGreen(p), a) << 8) | OnWhite(qBlue(p), a);
      } else {
        out[x] = p & 0x00FFFFFFu;
      }
    }
  }
  picture = std::move(copy);
}

void LoadBitmapFile(const QString& path, Surface& picture) {
  QImageReader reader(path);
  // Qt's own limit (256 MB) lies below ours; a picture of the largest allowed size and
  // 64-bit pixels still fits in this one.
  reader.setAllocationLimit(2048 + 64);
  const QSize size = reader.size();
  if (size.isValid() && TooLarge(size.width(), size.height())) {
    ThrowTooLarge(path, size.width(), size.height());
  }
  QImage image;
  if (!reader.read(&image)) {
    throw EPlatformError(QStringLiteral("画像ファイル \"%1\" を読み込めません。%2")
                             .arg(ShownPath(path), reader.errorString())
                             .toStdString());
  }
  if (TooLarge(image.width(), image.height())) {
    ThrowTooLarge(path, image.width(), image.height());
  }
  FromQImage(image, picture);
}

bool LoadPictureFile(const QString& path, Surface& picture) {
  const QString ext = LowerExtension(path);
  if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) {
    LoadJpegFile(path, picture);
    return true;
  }
  if (ext == QLatin1String("bmp")) {
    LoadBitmapFile(path, picture);
    return true;
  }
  return false;
}

PictureFormat SaveFormatForPath(const QString& path) {
  const QString ext = LowerExtension(path);
  if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return PictureFormat::Jpeg;
  if (ext == QLatin1String("png")) return PictureFormat::Png;
  return PictureFormat::Bmp;
}

void SavePicture(const Surface& picture, const QString& path) {
  SavePictureAs(picture, path, SaveFormatForPath(path));
}

void SavePictureAs(const Surface& picture, const QString& path, PictureFormat format) {
  if (format == PictureFormat::Jpeg) {
    SaveJpegFile(picture, path);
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
    throw EPlatformError(writer.errorString().toStdString());
  }
  buffer.close();
  return bytes;
}

void ReplaceFileContents(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    ThrowCannotCreate(path, file.errorString());
  }
  if (file.write(bytes) != bytes.size()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    ThrowCannotCreate(path, reason);
  }
  if (!file.commit()) {
    ThrowCannotCreate(path, file.errorString());
  }
}
