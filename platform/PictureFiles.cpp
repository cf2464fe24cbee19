#include "platform/PictureFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/BmpReader.h"
#include "platform/JpegCodec.h"
#include "platform/PictureLimits.h"
#include "platform/PngReader.h"
#include "platform/RegularFile.h"
#include "support/AppError.h"
#include "support/TextFiles.h"

namespace {

QString ShownPath(const QString& path) { return QDir::toNativeSeparators(path); }

[[noreturn]] void ThrowCannotCreate(const QString& path, const QString& reason) {
  throw EPlatformError(QStringLiteral("ファイル \"%1\" を作成できません。%2")
                           .arg(ShownPath(path), reason)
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

void ThrowUnreadablePicture(const QString& name, const QString& reason) {
  const QString start =
      name.isEmpty()
          ? QStringLiteral("画像を読み込めません。")
          : QStringLiteral("画像ファイル \"%1\" を読み込めません。").arg(ShownPath(name));
  throw EPlatformError((start + reason).toStdString());
}

void ThrowPictureTooLarge(const QString& name, qint64 width, qint64 height) {
  const QString start = name.isEmpty()
                            ? QStringLiteral("画像は")
                            : QStringLiteral("画像ファイル \"%1\" は").arg(ShownPath(name));
  throw EPlatformError(
      (start + QStringLiteral("大きすぎて開けません（%1 × %2 ピクセル、上限は %3 ピクセル）")
                   .arg(width)
                   .arg(height)
                   .arg(Surface::kMaxPixels))
          .toStdString());
}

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
  const QByteArray bytes = ReadPictureFile(path);
  DecodeBitmap(reinterpret_cast<const uint8_t*>(bytes.constData()),
               static_cast<size_t>(bytes.size()), picture, path);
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

void SavePicture(const Surface& picture, const QString& path, const JpegOptions& jpeg) {
  SavePictureAs(picture, path, SaveFormatForPath(path), jpeg);
}

void SavePictureAs(const Surface& picture, const QString& path, PictureFormat format,
                   const JpegOptions& jpeg) {
  CheckPictureFitsFormat(picture.Width(), picture.Height(), format, path);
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
  if (const QString problem = PictureSizeProblem(picture.Width(), picture.Height(), format);
      !problem.isEmpty()) {
    throw EPlatformError(problem.toStdString());
  }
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

void ReplaceFileContents(const QString& path, const QByteArray& bytes) {
  int error = 0;
  if (!ReplaceFileContent(QFile::encodeName(path).toStdString(),
                          std::string(bytes.constData(), static_cast<size_t>(bytes.size())),
                          &error)) {
    ThrowSaveError(path, error);
  }
}

QString FileErrorReason(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return QStringLiteral("ディスクに空きがありません。");
    case EFBIG:
      return QStringLiteral("ファイルの大きさの上限を超えます。");
    case EROFS:
      return QStringLiteral("読み取り専用のファイルシステムです。");
    case EACCES:
    case EPERM:
      return QStringLiteral("アクセスが拒否されました。");
    case ENOENT:
      return QStringLiteral("ファイルまたはフォルダーがありません。");
    case EISDIR:
      return QStringLiteral("フォルダーです。");
    case ENOTDIR:
      return QStringLiteral("パスの途中にフォルダーでないものがあります。");
    case ENAMETOOLONG:
      return QStringLiteral("パスが長すぎます。");
    case EINVAL:
      return QStringLiteral("通常のファイルではありません。");
    case EIO:
      return QStringLiteral("入出力エラーが発生しました。");
    case ENOMEM:
      return QStringLiteral("メモリーが足りません。");
    default:
      return QStringLiteral("エラー番号 %1").arg(error);
  }
}

void ThrowSaveError(const QString& path, int error) {
  ThrowCannotCreate(path, FileErrorReason(error));
}

bool ReadFileBytes(const QString& path, QByteArray& bytes, int& error, bool& opened) {
  bytes.clear();
  error = 0;
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  opened = fd >= 0;
  if (!opened) {
    error = errno;
    return false;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    error = errno;
  } else if (S_ISDIR(status.st_mode)) {
    error = EISDIR;
  } else if (status.st_size >= (qint64{1} << 31)) {
    error = EFBIG;
  } else {
    bytes.reserve(static_cast<qsizetype>(status.st_size));
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        error = errno;
        break;
      }
      if (bytes.size() + n >= (qint64{1} << 31)) {
        error = EFBIG;
        break;
      }
      bytes.append(buffer, static_cast<qsizetype>(n));
    }
  }
  ::close(fd);
  if (error != 0) bytes.clear();
  return error == 0;
}

QByteArray ReadPictureFile(const QString& path) {
  // A FIFO would keep the open waiting for a writer, and a device or a folder is no picture:
  // such a path is named for what it is and never opened.
  int kindError = 0;
  const PathKind kind = KindOfPath(path, &kindError);
  if (kind != PathKind::Regular && kind != PathKind::Missing && kindError == 0) {
    ThrowUnreadablePicture(path, NotARegularFileReason(kind));
  }
  QByteArray bytes;
  int error = 0;
  bool opened = false;
  if (!ReadFileBytes(path, bytes, error, opened)) {
    throw EPlatformError((opened ? QStringLiteral("ファイル \"%1\" を読み込めません。%2")
                                 : QStringLiteral("ファイル \"%1\" を開けません。%2"))
                             .arg(ShownPath(path), FileErrorReason(error))
                             .toStdString());
  }
  return bytes;
}
