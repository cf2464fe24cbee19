/*
 * Refuses a picture whose sides exceed what its file format can hold. The size check looks up the
 * format's row in one constant table and returns an empty string or a Japanese sentence; the
 * throwing check puts the file's path before that sentence.
 */
#include "platform/PictureLimits.h"

#include <QDir>

#include "support/AppError.h"

namespace {

// One row per format the program writes.
struct FormatRow {
  PictureFormat Format;
  PictureFormatLimit Limit;
};

constexpr FormatRow kFormatLimits[] = {
    {PictureFormat::Jpeg, {"JPEG", 65500, 65500}},
    {PictureFormat::Png, {"PNG", 1000000, 1000000}},
    {PictureFormat::Bmp, {"BMP", 2147483647, 2147483647}},
    {PictureFormat::Webp, {"WebP", 16383, 16383}},
    {PictureFormat::Avif, {"AVIF", 65536, 65536}},
};

}  // namespace

PictureFormatLimit LimitOfFormat(PictureFormat format) {
  for (const FormatRow& row : kFormatLimits) {
    if (row.Format == format) return row.Limit;
  }
  // A format without a row gets zero limits, so any positive width or height is refused.
  return {"?", 0, 0};
}

QString WithThousandsSeparators(int64_t value) {
  QString digits = QString::number(value < 0 ? -value : value);
  // Working from the right keeps the positions still to come valid: 1000000 gets commas at 4, then
  // 1. Stopping above 0 keeps 100 from becoming ",100".
  for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
  return value < 0 ? QLatin1Char('-') + digits : digits;
}

QString PictureSizeProblem(int64_t width, int64_t height, PictureFormat format) {
  const PictureFormatLimit limit = LimitOfFormat(format);
  // Limits are inclusive: a JPEG 65,500 wide fits, 65,501 does not.
  if (width <= limit.MaxWidth && height <= limit.MaxHeight) return {};
  const QString name = QString::fromLatin1(limit.Name);
  const QString size = QStringLiteral("%1 × %2 ピクセル")
                           .arg(WithThousandsSeparators(width), WithThousandsSeparators(height));
  if (limit.MaxWidth == limit.MaxHeight) {
    return QStringLiteral("%1 の画像は幅も高さも %2 ピクセルまでです（この画像は %3）。")
        .arg(name, WithThousandsSeparators(limit.MaxWidth), size);
  }
  return QStringLiteral("%1 の画像は幅 %2 ピクセル、高さ %3 ピクセルまでです（この画像は %4）。")
      .arg(name, WithThousandsSeparators(limit.MaxWidth), WithThousandsSeparators(limit.MaxHeight),
           size);
}

void CheckPictureFitsFormat(int64_t width, int64_t height, PictureFormat format,
                            const QString& path) {
  const QString problem = PictureSizeProblem(width, height, format);
  if (problem.isEmpty()) return;
  // One arg call fills both places, so a "%2" inside the path stays as it is.
  throw EPlatformError(QStringLiteral("ファイル \"%1\" を作成できません。%2")
                           .arg(QDir::toNativeSeparators(path), problem)
                           .toStdString());
}
