#include "cli/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/WholeFiles.h"
#include "support/TextFiles.h"

namespace {

QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

[[noreturn]] void Fail(const QString& path, const QString& reason) {
  throw OutputError(QStringLiteral("\"%1\" を書き出せません。%2").arg(Shown(path), reason));
}

[[noreturn]] void FailOnExistingFile(const QString& path) {
  Fail(path, QStringLiteral("同じ名前のファイルがすでにあります（上書きするには --overwrite）"));
}

}  // namespace

void WriteWholeFile(const QString& path, const QByteArray& bytes, bool overwrite) {
  const QFileInfo target(path);
  if (target.fileName().isEmpty()) Fail(path, QStringLiteral("ファイル名がありません"));
  const QString folder = target.absolutePath();
  if (!QDir().mkpath(folder)) {
    Fail(path, QStringLiteral("フォルダー \"%1\" を作れません").arg(Shown(folder)));
  }
  if (!overwrite && target.exists()) FailOnExistingFile(path);
  if (target.isDir()) Fail(path, QStringLiteral("同じ名前のフォルダーがあります"));

  // The program's one safe save: a temporary file beside the target, flushed, renamed and
  // the folder flushed; a full disk or the file size limit fails cleanly and leaves nothing.
  FileReplacer file(QFile::encodeName(target.absoluteFilePath()).toStdString(), overwrite);
  if (file.Begin() && file.Write(bytes.constData(), static_cast<size_t>(bytes.size())) &&
      file.Commit()) {
    return;
  }
  if (file.Error() == EEXIST) FailOnExistingFile(path);
  Fail(path, FileErrorReason(file.Error()));
}
