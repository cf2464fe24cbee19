/*
 * Loads the picture a project is drawn on and falls back to the default white picture, with a
 * reason for the user, when the path gives no picture. The short overload only supplies a plain
 * file reader, so both share the same fallback.
 */
#include "project/ProjectPicture.h"

#include <QFileInfo>

#include "platform/DefaultPicture.h"
#include "platform/PictureFiles.h"
#include "support/AppError.h"

Surface LoadProjectBase(const QString& path, QString* message) {
  return LoadProjectBase(path, message, [](const QString& file, Surface& picture, QString*) {
    return LoadPictureFile(file, picture);
  });
}

Surface LoadProjectBase(const QString& path, QString* message, const PictureFileReader& read) {
  if (message != nullptr) message->clear();
  if (path.isEmpty()) return DefaultBasePicture();
  QString problem;
  if (!QFileInfo::exists(path)) {
    problem = QStringLiteral("元の画像が見つかりません。白い画像で開きます");
  } else {
    try {
      Surface picture;
      // Success leaves *message as it was cleared above; the text below belongs to the fallback.
      if (read(path, picture, nullptr)) return picture;
      problem = QStringLiteral("元の画像の種類が分かりません。白い画像で開きます");
    } catch (const EPlatformError& error) {
      problem = QStringLiteral("元の画像を読めません。白い画像で開きます\r\n") +
                QString::fromUtf8(error.what());
    }
  }
  if (message != nullptr)
    *message = problem + QStringLiteral("\r\n\r\n[") + path + QStringLiteral("]");
  return DefaultBasePicture();
}
