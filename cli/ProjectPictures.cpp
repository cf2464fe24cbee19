#include "cli/ProjectPictures.h"

#include <QDir>

#include "cli/InputError.h"

// Until the project file can be read, no project can be used.
std::unique_ptr<ProjectPictures> LoadProjectPictures(const QString& path) {
  throw InputError(QStringLiteral("プロジェクト \"%1\" を読めません").arg(QDir::toNativeSeparators(path)));
}
