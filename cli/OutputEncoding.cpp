/*
 * Turns a drawn picture into the bytes of its file: the path's extension picks the format, an
 * optional reduction runs first, then the encoder. LosslessProblem only words the refusal of
 * lossless output; EncodeOutput does not call it, so a caller asks it beforehand.
 */
#include "cli/OutputEncoding.h"

#include <QDir>

#include "platform/PictureFiles.h"
#include "render/Downscale.h"

QByteArray EncodeOutput(const Surface& picture, const QString& path,
                        const OutputEncoding& encoding) {
  SaveChoices choices;
  choices.Quality = encoding.Quality;
  choices.Lossless = encoding.Lossless;
  choices.EmbedSrgb = encoding.EmbedSrgb;
  const PictureFormat format = SaveFormatForPath(path);
  // A scale of 1 or more falls through to the picture as it is, so nothing is enlarged.
  if (encoding.Scale < 1.0) {
    const Surface smaller = Downscale(picture, ScaledSide(picture.Width(), encoding.Scale),
                                      ScaledSide(picture.Height(), encoding.Scale));
    return EncodePicture(smaller, format, choices);
  }
  return EncodePicture(picture, format, choices);
}

QString LosslessProblem(PictureFormat format, const QString& path) {
  if (format != PictureFormat::Jpeg && format != PictureFormat::Avif) return {};
  return QStringLiteral(
             "--lossless は %1 には使えません（この形式は可逆圧縮で書き出せません。"
             "可逆圧縮なら拡張子を .webp か .png にしてください）: %2")
      .arg(format == PictureFormat::Jpeg ? QStringLiteral("JPEG") : QStringLiteral("AVIF"),
           QDir::toNativeSeparators(path));
}
