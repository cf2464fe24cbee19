#include "platform/PictureExtras.h"

#include <QDir>

#include "platform/ColourProfiles.h"
#include "platform/ExifOrientation.h"

void FinishOpenedPicture(Surface& picture, const PictureExtras& extras, const QString& name,
                         QString* notice) {
  if (!extras.IccProfile.empty() && !extras.InSrgb) {
    QString reason;
    if (!ConvertToSrgb(picture, extras.IccProfile.data(), extras.IccProfile.size(), &reason) &&
        notice != nullptr) {
      const QString start =
          name.isEmpty()
              ? QStringLiteral("画像の")
              : QStringLiteral("画像ファイル \"%1\" の").arg(QDir::toNativeSeparators(name));
      *notice = start + QStringLiteral("色のプロファイルを使えないため、sRGB として開きました。") +
                reason;
    }
  }
  TurnUpright(picture, extras.Orientation);
}
