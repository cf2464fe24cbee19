#include "cli/OutputEncoding.h"

#include "platform/PictureFiles.h"
#include "render/Downscale.h"

QByteArray EncodeOutput(const Surface& picture, const QString& path,
                        const OutputEncoding& encoding) {
  SaveChoices choices;
  choices.Quality = encoding.Quality;
  choices.Lossless = encoding.Lossless;
  choices.EmbedSrgb = encoding.EmbedSrgb;
  const PictureFormat format = SaveFormatForPath(path);
  if (encoding.Scale < 1.0) {
    const Surface smaller = Downscale(picture, ScaledSide(picture.Width(), encoding.Scale),
                                      ScaledSide(picture.Height(), encoding.Scale));
    return EncodePicture(smaller, format, choices);
  }
  return EncodePicture(picture, format, choices);
}
