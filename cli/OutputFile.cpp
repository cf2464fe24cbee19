#include "cli/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

[[noreturn]] void Fail(const QString& path, const QString& reason) {
  throw OutputError(QStringLiteral("\"%1\" を書き出せません。%2").arg(Shown(path), reason));
}

// Names the finished file without replacing one that exists. renameat2 does it in one
// step; where the file system lacks it, a hard link does the same (and fails on an
// existing name), and the temporary name is dropped after.
int RenameNoReplace(const QByteArray& from, const QByteArray& to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
#endif
  if (link(from.constData(), to.constData()) != 0) return -1;
  unlink(from.constData());
  return 0;
}

std::atomic<unsigned> temporaryCounter{0};

}  // namespace

void WriteWholeFile(const QString& path, const QByteArray& bytes, bool overwrite) {
  const QFileInfo target(path);
  if (target.fileName().isEmpty()) Fail(path, QStringLiteral("ファイル名がありません"));
  const QString folder = target.absolutePath();
  if (!QDir().mkpath(folder)) {
    Fail(path, QStringLiteral("フォルダー \"%1\" を作れません").arg(Shown(folder)));
  }
  if (!overwrite && target.exists()) {
    Fail(path, QStringLiteral("同じ名前のファイルがすでにあります（上書きするには --overwrite）"));
  }
  if (target.isDir()) Fail(path, QStringLiteral("同じ名前のフォルダーがあります"));

  const QByteArray finalName = QFile::encodeName(target.absoluteFilePath());
  QByteArray temporaryName;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    // A short name of its own, so that a final name near the length limit still fits.
    temporaryName = QFile::encodeName(folder + QStringLiteral("/.hakubeta-render.%1.%2.part")
                                                   .arg(getpid())
                                                   .arg(temporaryCounter.fetch_add(1)));
    fd = open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt > 100)) Fail(path, SystemReason(errno));
  }

  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  int writeError = 0;
  while (left > 0) {
    const ssize_t written = write(fd, data, static_cast<size_t>(left));
    if (written < 0) {
      if (errno == EINTR) continue;
      writeError = errno;
      break;
    }
    data += written;
    left -= written;
  }
  if (close(fd) != 0 && writeError == 0) writeError = errno;
  if (writeError != 0) {
    unlink(temporaryName.constData());
    Fail(path, SystemReason(writeError));
  }

  const int named = overwrite ? std::rename(temporaryName.constData(), finalName.constData())
                              : RenameNoReplace(temporaryName, finalName);
  if (named != 0) {
    const int error = errno;
    unlink(temporaryName.constData());
    if (error == EEXIST) {
      Fail(path,
           QStringLiteral("同じ名前のファイルがすでにあります（上書きするには --overwrite）"));
    }
    Fail(path, SystemReason(error));
  }
}
