#include "project/ProjectPicture.h"

#include <QFileInfo>
#include <memory>

#include "entries/EntryLine.h"
#include "entries/EntryList.h"
#include "platform/DefaultPicture.h"
#include "platform/JpegCodec.h"
#include "platform/PictureFiles.h"
#include "platform/RegularFile.h"
#include "support/AppError.h"

namespace {

QString LowerExtension(const QString& path) {
  const QString fileName = QFileInfo(path).fileName();
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : fileName.mid(dot).toLower();
}

}  // namespace

bool LoadPictureByExtension(const QString& path, Surface& picture) {
  // A FIFO, a device or a folder is named for what it is, whatever its name, and never
  // opened (a FIFO would keep the open waiting for ever).
  int error = 0;
  const PathKind kind = KindOfPath(path, &error);
  if (kind != PathKind::Regular && kind != PathKind::Missing && error == 0) {
    ThrowUnreadablePicture(path, NotARegularFileReason(kind));
  }
  const QString ext = LowerExtension(path);
  // A picture is read whole into a surface of its own first, so that a file that cannot be
  // read leaves the caller's picture as it was.
  Surface loaded;
  if (ext == QLatin1String(".jpeg") || ext == QLatin1String(".jpg")) {
    LoadJpegFile(path, loaded);
  } else if (ext == QLatin1String(".bmp") || ext == QLatin1String(".png")) {
    LoadBitmapFile(path, loaded);
  } else {
    return false;
  }
  picture = std::move(loaded);
  return true;
}

Surface LoadProjectBase(const QString& path, QString* message) {
  if (message != nullptr) message->clear();
  if (path.isEmpty()) return DefaultBasePicture();
  QString problem;
  if (!QFileInfo::exists(path)) {
    problem = QStringLiteral("元の画像が見つかりません。白い画像で開きます");
  } else {
    try {
      Surface picture;
      if (LoadPictureByExtension(path, picture)) return picture;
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

void AddEntryLines(EntryList& list, const Surface& base, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    auto layer = std::make_unique<TextLayer>(base);
    LineToLayer(layer->EntryRec, line, *layer);
    list.Add(std::move(layer));
  }
}

Surface ComposePicture(const Surface& base, const std::vector<std::string>& entryLines) {
  EntryList list(nullptr);
  list.SetBase(base);
  AddEntryLines(list, base, entryLines);
  list.Draw(nullptr);
  return list.Composite;
}

void SaveComposedPicture(const Surface& picture, const QString& path, const JpegOptions& jpeg) {
  SavePicture(picture, path, jpeg);
}
