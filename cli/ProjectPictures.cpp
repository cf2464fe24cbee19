#include "cli/ProjectPictures.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "cli/InputError.h"
#include "cli/RowComposer.h"
#include "entries/EntryLine.h"
#include "platform/Cp932.h"
#include "platform/DefaultPicture.h"
#include "platform/PictureFiles.h"
#include "platform/RegularFile.h"
#include "platform/WholeFiles.h"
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
  LoadedProject(Surface base, std::vector<std::string> lines, std::vector<QString> notices)
      : base_(std::move(base)), lines_(std::move(lines)), notices_(std::move(notices)) {}

  std::vector<std::string> EntryTexts() const override {
    std::vector<std::string> texts;
    for (const std::string& line : lines_) {
      EntryRecord record;
      FromLine(record, line);
      texts.push_back(record.Text);
    }
    return texts;
  }
  int BaseWidth() const override { return base_.Width(); }
  int BaseHeight() const override { return base_.Height(); }
  std::unique_ptr<PictureMaker> NewMaker() const override {
    return std::make_unique<EntryTextPainter>(base_, lines_);
  }
  std::vector<QString> Notices() const override { return notices_; }

 private:
  const Surface base_;  // read by every worker, written by none
  const std::vector<std::string> lines_;
  const std::vector<QString> notices_;
};

// The base picture, or InputError: where the window would open the project on the white
// picture and say so, a renderer asked for the project's pictures has nothing right to make.
Surface ReadBase(const QString& projectPath, const QString& basePath) {
  if (basePath.isEmpty()) return DefaultBasePicture();
  const QString where = QStringLiteral("プロジェクト \"%1\" の元の画像 \"%2\"")
                            .arg(Shown(projectPath), Shown(basePath));
  // Only a regular file is opened: a FIFO would wait for a writer for ever, and a folder or a
  // device holds no picture. A table or a project may come through a pipe, a picture never.
  int error = 0;
  const PathKind kind = KindOfPath(basePath, &error);
  if (kind == PathKind::Missing) throw InputError(where + QStringLiteral(" が見つかりません"));
  if (kind == PathKind::Other && error != 0) {
    throw InputError(where + QStringLiteral(" を読めません。") + FileErrorReason(error));
  }
  if (kind != PathKind::Regular) {
    throw InputError(
        where +
        QStringLiteral(" は%1です（画像は通常のファイルから読みます）").arg(PathKindName(kind)));
  }
  Surface picture;
  try {
    QString notice;
    if (!LoadPictureFile(basePath, picture, &notice)) {
      throw InputError(
          where +
          QStringLiteral(" は読める画像ではありません（JPEG、BMP、PNG、WebP、HEIF、AVIF の画像を"
                         "中身で見分けて読みます）"));
    }
    // A colour profile that cannot be used: the picture is drawn with its colours as stored.
    if (!notice.isEmpty()) {
      std::fputs(QStringLiteral("hakubeta-render: 警告: %1\n").arg(notice).toUtf8().constData(),
                 stderr);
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
  return std::make_unique<LoadedProject>(std::move(base), std::move(project.Entries),
                                         std::move(project.Notices));
}
