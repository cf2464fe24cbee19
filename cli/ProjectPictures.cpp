#include "cli/ProjectPictures.h"

#include <QDir>
#include <QFileInfo>

#include "cli/InputError.h"
#include "cli/RowComposer.h"
#include "entries/EntryLine.h"
#include "platform/Cp932.h"
#include "platform/DefaultPicture.h"
#include "platform/PictureFiles.h"
#include "project/CaptionProject.h"
#include "project/ProjectPicture.h"
#include "render/EntryRecord.h"
#include "support/AppError.h"

namespace {

QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

// A worker's pictures: the entries made once, their texts changed row by row.
class EntryTextPainter final : public PictureMaker {
 public:
  EntryTextPainter(const Surface& base, const std::vector<std::string>& lines)
      : composer_(base, lines) {}
  const Surface& Make(const std::vector<std::string>& entryTexts) override {
    return composer_.Compose(entryTexts);
  }

 private:
  RowComposer composer_;
};

class LoadedProject final : public ProjectPictures {
 public:
  LoadedProject(Surface base, std::vector<std::string> lines)
      : base_(std::move(base)), lines_(std::move(lines)) {}

  std::vector<std::string> EntryTexts() const override {
    std::vector<std::string> texts;
    for (const std::string& line : lines_) {
      EntryRecord record;
      FromLine(record, line);
      texts.push_back(record.Text);
    }
    return texts;
  }
  std::unique_ptr<PictureMaker> NewMaker() const override {
    return std::make_unique<EntryTextPainter>(base_, lines_);
  }

 private:
  const Surface base_;  // read by every worker, written by none
  const std::vector<std::string> lines_;
};

// The base picture, or InputError: where the window would open the project on the white
// picture and say so, a renderer asked for the project's pictures has nothing right to make.
Surface ReadBase(const QString& projectPath, const QString& basePath) {
  if (basePath.isEmpty()) return DefaultBasePicture();
  const QString where = QStringLiteral("プロジェクト \"%1\" の元の画像 \"%2\"")
                            .arg(Shown(projectPath), Shown(basePath));
  if (!QFileInfo(basePath).isFile()) throw InputError(where + QStringLiteral(" が見つかりません"));
  Surface picture;
  try {
    if (!LoadPictureFile(basePath, picture)) {
      throw InputError(where +
                       QStringLiteral(" の種類が分かりません（.jpg .jpeg .bmp .png を読めます）"));
    }
  } catch (const EPlatformError& error) {
    throw InputError(where + QStringLiteral(" を読めません。") + QString::fromUtf8(error.what()));
  }
  return picture;
}

}  // namespace

std::unique_ptr<ProjectPictures> LoadProjectPictures(const QString& path) {
  CaptionProject project;
  try {
    project = ReadProjectFile(path);
  } catch (const EPlatformError& error) {
    throw InputError(QString::fromUtf8(error.what()));
  } catch (const EAppError& error) {
    throw InputError(QStringLiteral("プロジェクト \"%1\" を読めません。%2")
                         .arg(Shown(path), FromCp932(error.what())));
  }
  Surface base = ReadBase(path, project.BasePath);
  return std::make_unique<LoadedProject>(std::move(base), std::move(project.Entries));
}
