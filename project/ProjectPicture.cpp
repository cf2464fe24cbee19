#include "project/ProjectPicture.h"

#include <QFileInfo>
#include <memory>

#include "entries/EntryLine.h"
#include "entries/EntryList.h"
#include "platform/DefaultPicture.h"
#include "platform/PictureFiles.h"
#include "support/AppError.h"

Surface LoadProjectBase(const QString& path, QString* message) {
  if (message != nullptr) message->clear();
  if (path.isEmpty()) return DefaultBasePicture();
  QString problem;
  if (!QFileInfo::exists(path)) {
    problem = QStringLiteral("元の画像が見つかりません。白い画像で開きます");
  } else {
    try {
      Surface picture;
      if (LoadPictureFile(path, picture)) return picture;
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
