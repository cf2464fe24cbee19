/*
 * Words the refusals the picture readers share and checks a picture's claimed size against them.
 * CheckDecodedSize ends in one of the two throwing functions or returns with nothing changed.
 */
#include "platform/PictureErrors.h"

#include "platform/WholeFiles.h"
#include "render/Surface.h"
#include "support/AppError.h"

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
  // The numbers are filled in before start is joined on, so a "%1" in a file's name is not taken
  // for a placeholder.
  throw EPlatformError(
      (start + QStringLiteral("大きすぎて開けません（%1 × %2 ピクセル、上限は %3 ピクセル）")
                   .arg(width)
                   .arg(height)
                   .arg(Surface::kMaxPixels))
          .toStdString());
}

void CheckDecodedSize(const QString& name, qint64 width, qint64 height, qint64 mostPixels) {
  if (width <= 0 || height <= 0) {
    ThrowUnreadablePicture(name, QStringLiteral("画像の大きさが不正です。"));
  }
  // Each side fits in 32 bits in every format read, so the product cannot overflow.
  if (width * height > Surface::kMaxPixels) ThrowPictureTooLarge(name, width, height);
  // With a bound from PixelsTheDataCouldHold, a 1000-byte file may claim 4194304 + 4096000 =
  // 8290304 pixels: 2000 × 2000 passes, 4000 × 3000 does not.
  if (width * height > mostPixels) {
    ThrowUnreadablePicture(name, QStringLiteral("ファイルの大きさに見合わない大きな画像です。"));
  }
}
