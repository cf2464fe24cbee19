/*
 * Turns a surface into the bytes of a picture file, in memory. A caller can take the format from
 * SavedFormatForPath and pass it with the choices to EncodePictureAs, which settles the quality
 * and hands the pixels to the JPEG, WebP or AVIF encoder, to EncodePng here, or to EncodePicture
 * for BMP. The result is a QByteArray whatever the format, and no state is kept between calls.
 */
#include "platform/PictureEncoding.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFileInfo>
#include <QImageWriter>
#include <vector>

#include "platform/ColourProfiles.h"
#include "platform/JpegCodec.h"
#include "platform/PictureFiles.h"
#include "support/AppError.h"

namespace {

// Copies the data, so the result outlives the vector, which is a temporary in EncodePictureAs.
QByteArray Bytes(const std::vector<uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// A PNG through Qt's writer; with the sRGB profile as its iCCP chunk when asked.
QByteArray EncodePng(const Surface& picture, bool embedSrgb) {
  QImage image = ToQImage(picture);
  if (embedSrgb) {
    const std::vector<uint8_t>& srgb = SrgbProfile();
    // Setting the colour space only labels the image and converts no pixel; the writer takes the
    // iCCP chunk from this label, so it must be set before write.
    image.setColorSpace(QColorSpace::fromIccProfile(Bytes(srgb)));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) {
    throw EPlatformError(picture.Empty() ? "画像の大きさが 0 です。"
                                         : "画像を書き出せません（メモリーが足りません）。");
  }
  buffer.close();
  return bytes;
}

}  // namespace

SavedFormat SavedFormatForPath(const QString& path) {
  // Only what follows the last dot counts: "a.png.JPG" gives "jpg" and so JPEG.
  const QString ext = QFileInfo(path).suffix().toLower();
  if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return SavedFormat::Jpeg;
  if (ext == QLatin1String("png")) return SavedFormat::Png;
  if (ext == QLatin1String("webp")) return SavedFormat::Webp;
  if (ext == QLatin1String("avif")) return SavedFormat::Avif;
  return SavedFormat::Bmp;
}

int DefaultQuality(SavedFormat format) {
  switch (format) {
    case SavedFormat::Jpeg:
      return JpegOptions{}.Quality;
    case SavedFormat::Webp:
      return WebpOptions::kDefaultQuality;
    case SavedFormat::Avif:
      return AvifOptions::kDefaultQuality;
    default:
      return 0;
  }
}

QByteArray EncodePictureAs(const Surface& picture, SavedFormat format, const SaveChoices& choices) {
  // A quality of 0 or less means the format's default, so 0 gives 90 for WebP and 70 for AVIF; PNG
  // and BMP ignore the value.
  const int quality = choices.Quality > 0 ? choices.Quality : DefaultQuality(format);
  switch (format) {
    case SavedFormat::Jpeg: {
      JpegOptions options;
      options.Quality = quality;
      options.ColourSampling = choices.JpegSampling;
      options.EmbedSrgb = choices.EmbedSrgb;
      return Bytes(EncodeJpeg(picture, options));
    }
    case SavedFormat::Png:
      return EncodePng(picture, choices.EmbedSrgb);
    case SavedFormat::Webp:
      return Bytes(EncodeWebp(picture, WebpOptions{quality, choices.Lossless, choices.EmbedSrgb}));
    case SavedFormat::Avif: {
      AvifOptions options;
      options.Quality = quality;
      options.EmbedSrgb = choices.EmbedSrgb;
      return Bytes(EncodeAvif(picture, options));
    }
    case SavedFormat::Bmp:
    default:
      return EncodePicture(picture, PictureFormat::Bmp);
  }
}
