/*
 * Applies what a file says beside its pixels once they are decoded: first the colours, then the
 * orientation. A reason from the reader or from ConvertToSrgb ends up in the same notice.
 */
#include "platform/PictureExtras.h"

#include <QDir>

#include "platform/ColourProfiles.h"
#include "platform/ExifOrientation.h"

void FinishOpenedPicture(Surface& picture, const PictureExtras& extras, const QString& name,
                         QString* notice) {
  QString passedOver = extras.ProfilePassedOver;
  // Pixels the reader has already converted are skipped, as a second conversion would shift their
  // colours.
  if (passedOver.isEmpty() && !extras.IccProfile.empty() && !extras.InSrgb) {
    ConvertToSrgb(picture, extras.IccProfile.data(), extras.IccProfile.size(), &passedOver,
                  extras.Colours);
  }
  if (!passedOver.isEmpty() && notice != nullptr) {
    const QString start =
        name.isEmpty()
            ? QStringLiteral("画像の")
            : QStringLiteral("画像ファイル \"%1\" の").arg(QDir::toNativeSeparators(name));
    *notice = start + QStringLiteral("色のプロファイルを使えないため、sRGB として開きました。") +
              passedOver;
  }
  TurnUpright(picture, extras.Orientation);
}
