#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "platform/PictureFiles.h"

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
