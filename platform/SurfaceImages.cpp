/*
 * Copies pictures between Surface and QImage row by row, as the two may pad their rows
 * differently. The fourth byte is opaque on the Qt side and 0 on the surface side.
 */
#include "platform/SurfaceImages.h"

#include "support/AppError.h"

namespace {

// The 64-bit parameters keep the product from overflowing an int.
bool TooLarge(qint64 width, qint64 height) { return width * height > Surface::kMaxPixels; }

// Lays a colour byte with the given opacity on white.
uint32_t OnWhite(uint32_t colour, uint32_t alpha) {
  // Adding 127 rounds to the nearest value: colour 100 at alpha 128 gives 45312 / 255 = 177. Alpha
  // 0 gives 255, alpha 255 the colour unchanged.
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
  // ARGB32 is not premultiplied, so OnWhite gets colours at full strength.
  const QImage source =
      image.convertToFormat(hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (source.isNull()) {
    throw EPlatformError("画像のメモリーを確保できません");
  }
  // Filled apart and moved at the end, so a throw before that leaves picture as it was.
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
