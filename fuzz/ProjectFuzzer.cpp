// The project file reader on any bytes: a project, or the reader's own error naming the
// file; a project read is written and read back to the same project.

#include <QByteArray>
#include <QString>

#include "fuzz/FuzzSupport.h"
#include "project/CaptionProject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString folder = QStringLiteral("/hakubeta-fuzz/projects");
  const QString name = QStringLiteral("fuzz.hbproj");
  CaptionProject project;
  try {
    project =
        ParseProject(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                     folder, name);
  } catch (const EPlatformError&) {
    return 0;
  }
  const QByteArray written = FormatProject(project, folder);
  FUZZ_CHECK(ParseProject(written, folder, name) == project);
  return 0;
}
