/*
 * Finds a file name's extension: "a.b/c" gives none, "c.tar.gz" gives ".gz".
 */
#include "app/FileNames.h"

#include <QFileInfo>

QString ExtensionOf(const QString& path) {
  const QString fileName = QFileInfo(path).fileName();
  const int dot = fileName.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : fileName.mid(dot);
}
