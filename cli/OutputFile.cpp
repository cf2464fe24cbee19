#include "cli/OutputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <string>
#include <vector>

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

// The folders an output file needs that are missing, made one by one from the top; those the
// call made are listed, so that a file that is not written after all leaves none of them.
class MadeFolders {
 public:
  // 0, or the errno of the folder that cannot be made (its path in *failed).
  int Make(const std::string& folder, std::string* failed) {
    std::vector<std::string> missing;
    std::string path = folder;
    struct stat status {};
    while (!path.empty() && path != "/" && path != "." && ::stat(path.c_str(), &status) != 0) {
      if (errno != ENOENT) break;  // the mkdir below says why
      missing.push_back(path);
      const size_t slash = path.find_last_of('/');
      path = slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      if (::mkdir(it->c_str(), 0777) == 0) {
        made_.push_back(*it);
      } else if (errno != EEXIST) {
        *failed = *it;
        return errno;
      }
    }
    return 0;
  }
  // Flushes the name of each folder made in its parent, now or with the batch's syncs.
  void SyncParents(FolderSyncs* deferredSyncs) const {
    for (const std::string& folder : made_) {
      const size_t slash = folder.find_last_of('/');
      const std::string parent = slash == std::string::npos ? std::string(".")
                                 : slash == 0               ? std::string("/")
                                                            : folder.substr(0, slash);
      if (deferredSyncs != nullptr) {
        deferredSyncs->Add(parent);
      } else {
        SyncFolder(parent);
      }
    }
  }
  // Removes the folders made, the deepest first; one that holds something meanwhile (a
  // picture of another row) stays.
  void Undo() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) ::rmdir(it->c_str());
    made_.clear();
  }

 private:
  std::vector<std::string> made_;
};

}  // namespace

void WriteWholeFile(const QString& path, const QByteArray& bytes, bool overwrite,
                    FolderSyncs* deferredSyncs) {
  // The name is taken apart by plain string work and handed to the file system as it is:
  // Qt's file classes would read a name that starts with ":" as one of the program's own
  // resources (and make a folder ":" for ":x.jpg").
  const std::string target = QFile::encodeName(path).toStdString();
  const size_t slash = target.find_last_of('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") {
    Fail(path, QStringLiteral("ファイル名がありません"));
  }
  const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? std::string("/")
                                                        : target.substr(0, slash);
  struct stat status {};
  if (::stat(target.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) Fail(path, QStringLiteral("同じ名前のフォルダーがあります"));
    if (!overwrite) FailOnExistingFile(path);
  }

  // Another row's failure may take away a folder this row found, between the look and the
  // making of the folder inside it or of the file (it removes only empty ones it made): the
  // folders are then made again. Each time takes another row failing at that very moment.
  constexpr int kAttempts = 8;
  int error = 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    MadeFolders folders;
    std::string failed;
    if (const int made = folders.Make(folder, &failed); made != 0) {
      folders.Undo();
      if (made == ENOENT && attempt + 1 < kAttempts) continue;
      Fail(path, QStringLiteral("フォルダー \"%1\" を作れません。%2")
                     .arg(Shown(QFile::decodeName(failed.c_str())), FileErrorReason(made)));
    }
    // The program's one safe save: a temporary file beside the target, flushed, renamed and
    // the folder flushed (now or with the batch); a full disk or the file size limit fails cleanly
    // and leaves nothing.
    FileReplacer file(slash == std::string::npos ? "./" + target : target, overwrite);
    file.DeferFolderSync(deferredSyncs);
    if (file.Begin() && file.Write(bytes.constData(), static_cast<size_t>(bytes.size())) &&
        file.Commit()) {
      folders.SyncParents(deferredSyncs);
      return;
    }
    error = file.Error();
    folders.Undo();
    if (error != ENOENT) break;
  }
  if (error == EEXIST) FailOnExistingFile(path);
  Fail(path, FileErrorReason(error));
}
