#include "cli/TableSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "cli/InputError.h"
#include "platform/WholeFiles.h"
#include "support/FileCalls.h"

namespace {

// An unnamed file in the temporary folder, or -1 with errno: a file made with O_TMPFILE has
// no name at all; where the file system does not know the flag, a named file is made and its
// name removed at once. Either way nothing is left behind, whatever ends the program.
int UnnamedTemporaryFile() {
  const QByteArray folder = QFile::encodeName(QDir::tempPath());
  int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  QByteArray name = folder + "/hakubeta-table-XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.constData());
  return fd;
}

}  // namespace

TableSource::TableSource(const QString& path)
    : path_(path),
      shown_(path == QLatin1String("-") ? QStringLiteral("標準入力")
                                        : QDir::toNativeSeparators(path)) {}

TableSource::~TableSource() {
  if (source_ >= 0) ::close(source_);
  if (copy_ >= 0) ::close(copy_);
}

void TableSource::Fail(const QString& what, int error) const {
  throw InputError(QStringLiteral("表 \"%1\" %2。%3").arg(shown_, what, FileErrorReason(error)));
}

void TableSource::OpenSource() {
  opened_ = true;
  if (path_ == QLatin1String("-")) {
    source_ = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  } else {
    source_ = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
  }
  if (source_ < 0) Fail(QStringLiteral("を開けません"), errno);
  struct stat status {};
  if (::fstat(source_, &status) != 0) Fail(QStringLiteral("を開けません"), errno);
  if (S_ISDIR(status.st_mode)) Fail(QStringLiteral("を開けません"), EISDIR);
  once_ = !S_ISREG(status.st_mode);
  if (!once_) {
    ::close(source_);
    source_ = -1;
    return;
  }
  copy_ = UnnamedTemporaryFile();
  if (copy_ < 0) Fail(QStringLiteral("を写す一時ファイルを作れません"), errno);
}

// What the first pass left unread goes into the copy too, so the copy holds the whole table.
void TableSource::DrainSource() {
  if (source_ < 0) return;
  if (::lseek(copy_, 0, SEEK_END) < 0) Fail(QStringLiteral("を一時ファイルに写せません"), errno);
  static constexpr size_t kChunk = 64 * 1024;
  auto buffer = std::make_unique<char[]>(kChunk);
  for (;;) {
    const ssize_t n = RetryOnInterrupt([&] { return ::read(source_, buffer.get(), kChunk); });
    if (n == 0) break;
    if (n < 0) Fail(QStringLiteral("を読み込めません"), errno);
    if (!WriteAll(copy_, buffer.get(), static_cast<size_t>(n))) {
      Fail(QStringLiteral("を一時ファイルに写せません"), errno);
    }
  }
  ::close(source_);
  source_ = -1;
}

TableSource::Pass TableSource::Open() {
  Pass pass;
  if (!opened_) {
    OpenSource();
    if (once_) {
      pass.Fd = ::fcntl(source_, F_DUPFD_CLOEXEC, 0);
      pass.CopyTo = ::fcntl(copy_, F_DUPFD_CLOEXEC, 0);
      if (pass.Fd < 0 || pass.CopyTo < 0) {
        const int error = errno;
        if (pass.Fd >= 0) ::close(pass.Fd);
        if (pass.CopyTo >= 0) ::close(pass.CopyTo);
        Fail(QStringLiteral("を開けません"), error);
      }
      return pass;
    }
  }
  if (!once_) {
    pass.Fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
    if (pass.Fd < 0) Fail(QStringLiteral("を開けません"), errno);
    return pass;
  }
  DrainSource();
  // A descriptor of its own, with its own position, through the process's view of the copy;
  // without /proc the copy is shared and rewound (the passes never overlap).
  pass.Fd = ::open(QByteArray("/proc/self/fd/" + QByteArray::number(copy_)).constData(),
                   O_RDONLY | O_CLOEXEC);
  if (pass.Fd < 0) {
    pass.Fd = ::fcntl(copy_, F_DUPFD_CLOEXEC, 0);
    if (pass.Fd < 0) Fail(QStringLiteral("を開けません"), errno);
    if (::lseek(pass.Fd, 0, SEEK_SET) < 0) {
      const int error = errno;
      ::close(pass.Fd);
      Fail(QStringLiteral("を開けません"), error);
    }
  }
  return pass;
}
