/*
 * Sorts paths by what they name and reads picture bytes from regular files alone. ReadPictureBytes
 * gets its descriptor from OpenRegularFile, which asks KindOfPath before opening and looks again
 * at the opened file, since the path may name something else by then. Kind and errno travel back
 * together, and the message functions turn them into the reason shown to the user.
 */
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "platform/PictureErrors.h"
#include "platform/WholeFiles.h"
#include "support/AppError.h"
#include "support/FileCalls.h"

namespace {

PathKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return PathKind::Regular;
  if (S_ISDIR(mode)) return PathKind::Folder;
  if (S_ISFIFO(mode)) return PathKind::Fifo;
  if (S_ISCHR(mode)) return PathKind::CharacterDevice;
  if (S_ISBLK(mode)) return PathKind::BlockDevice;
  if (S_ISSOCK(mode)) return PathKind::Socket;
  return PathKind::Other;
}

}  // namespace

PathKind KindOfPath(const QString& path, int* error) {
  if (error != nullptr) *error = 0;
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
    const int reason = errno;
    // ENOTDIR means that a leading part of the path is not a folder, so nothing can exist there.
    // Missing leaves *error at 0, unlike the failures below.
    if (reason == ENOENT || reason == ENOTDIR) return PathKind::Missing;
    if (error != nullptr) *error = reason;
    return PathKind::Other;
  }
  return KindOfMode(status.st_mode);
}

QString PathKindName(PathKind kind) {
  switch (kind) {
    case PathKind::Missing:
      return QStringLiteral("存在しないファイル");
    case PathKind::Regular:
      return QStringLiteral("通常のファイル");
    case PathKind::Folder:
      return QStringLiteral("フォルダー");
    case PathKind::Fifo:
      return QStringLiteral("FIFO（名前付きパイプ）");
    case PathKind::CharacterDevice:
      return QStringLiteral("キャラクターデバイス");
    case PathKind::BlockDevice:
      return QStringLiteral("ブロックデバイス");
    case PathKind::Socket:
      return QStringLiteral("ソケット");
    case PathKind::Other:
      break;
  }
  return QStringLiteral("通常のファイルではないもの");
}

QString NotARegularFileReason(PathKind kind, int error) {
  if (kind == PathKind::Regular) return {};
  if (kind == PathKind::Missing) return QStringLiteral("ファイルが見つかりません。");
  // Other covers two cases: with an errno the path could not be examined and the errno gives the
  // reason, without one the file is of an unlisted type.
  if (kind == PathKind::Other && error != 0) return FileErrorReason(error);
  return PathKindName(kind) + QStringLiteral("です。画像は通常のファイルから読みます。");
}

int OpenRegularFile(const QString& path, PathKind& kind, int& error) {
  error = 0;
  kind = KindOfPath(path, &error);
  if (kind != PathKind::Regular) return -1;
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    // The file can vanish after the look above; it is then Missing, here with error set to ENOENT.
    kind = error == ENOENT ? PathKind::Missing : PathKind::Other;
    return -1;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    error = errno;
    kind = PathKind::Other;
    ::close(fd);
    return -1;
  }
  // fstat judges the opened file itself, which a later change of the path cannot alter. On success
  // the caller owns the descriptor and must close it.
  kind = KindOfMode(status.st_mode);
  if (kind != PathKind::Regular) {
    ::close(fd);
    return -1;
  }
  // Reads of a regular file never wait anyway; the flag is cleared all the same, so that the
  // descriptor behaves as any other.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

QByteArray ReadPictureBytes(const QString& path, qint64 most) {
  PathKind kind = PathKind::Other;
  int error = 0;
  const int fd = OpenRegularFile(path, kind, error);
  if (fd < 0) {
    // No errno and not Missing: the path names another kind of thing. A path missing at the first
    // look also has error 0, so ENOENT stands in for it below.
    if (error == 0 && kind != PathKind::Missing) {
      ThrowUnreadablePicture(path, NotARegularFileReason(kind));
    }
    throw EPlatformError(QStringLiteral("ファイル \"%1\" を開けません。%2")
                             .arg(ShownPath(path), FileErrorReason(error != 0 ? error : ENOENT))
                             .toStdString());
  }
  constexpr qint64 kLimit = qint64{1} << 31;
  QByteArray bytes;
  struct stat status {};
  // The size only spares reallocations; the loop reads until the end, so a file that grows or
  // shrinks meanwhile is still read correctly.
  if (most < 0 && ::fstat(fd, &status) == 0 && status.st_size < kLimit) {
    bytes.reserve(static_cast<qsizetype>(status.st_size));
  }
  char buffer[65536];
  while (most < 0 || bytes.size() < most) {
    const ssize_t n = RetryOnInterrupt([&] { return ::read(fd, buffer, sizeof buffer); });
    if (n == 0) break;
    // errno is kept before close can change it. The limit is tested before appending, so bytes
    // stays below 2^31.
    error = n < 0 ? errno : (bytes.size() + n >= kLimit ? EFBIG : 0);
    if (error != 0) break;
    bytes.append(buffer, static_cast<qsizetype>(n));
  }
  ::close(fd);
  // Whole blocks are appended, so the last may overshoot: with most 100000, two full reads give
  // 131072 bytes, cut here to 100000.
  if (most >= 0 && bytes.size() > most) bytes.truncate(most);
  if (error != 0) {
    throw EPlatformError(QStringLiteral("ファイル \"%1\" を読み込めません。%2")
                             .arg(ShownPath(path), FileErrorReason(error))
                             .toStdString());
  }
  return bytes;
}
