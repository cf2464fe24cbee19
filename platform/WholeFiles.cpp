/*
 * Carries whole files between disk and memory, and turns an errno into an EPlatformError with
 * Japanese words. A read goes from ReadWholeFile to ReadFileBytes, which throws nothing of its own
 * for a failed system call but hands back the errno; a write goes through ReplaceFileContent and,
 * on failure, ThrowSaveError. Both paths take their reason from FileErrorReason and the displayed
 * name from ShownPath. System calls get the path through QFile::encodeName instead, so the
 * displayed form stays in messages.
 */
#include "platform/WholeFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <string>

#include "support/AppError.h"
#include "support/FileCalls.h"
#include "support/TextFiles.h"

QString ShownPath(const QString& path) { return QDir::toNativeSeparators(path); }

QString FileExtension(const QString& path) {
  // The folders are cut off first, so a dot in a folder name does not count: "/a.b/name" gives an
  // empty result.
  const QString fileName = QFileInfo(path).fileName();
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  // The dot itself is kept: "a.tar.gz" gives ".gz", and ".profile" comes back whole.
  return dot < 0 ? QString() : fileName.mid(dot);
}

void ThrowCannotCreate(const QString& path, const QString& reason) {
  // Both values go into one arg call, which fills the places in a single pass; with chained calls,
  // a "%2" inside the path would be replaced by the reason.
  throw EPlatformError(QStringLiteral("ファイル \"%1\" を作成できません。%2")
                           .arg(ShownPath(path), reason)
                           .toStdString());
}

void ReplaceFileContents(const QString& path, const QByteArray& bytes) {
  int error = 0;
  if (!ReplaceFileContent(QFile::encodeName(path).toStdString(),
                          std::string(bytes.constData(), static_cast<size_t>(bytes.size())),
                          &error)) {
    ThrowSaveError(path, error);
  }
}

QString FileErrorReason(int error) {
  // Every error that opening, reading, writing, flushing, linking or renaming a file can
  // give, in the user's words; the number alone only for one the system never gives there.
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return QStringLiteral("ディスクに空きがありません。");
    // ReadFileBytes also sets this number itself, for a file over its limit.
    case EFBIG:
      return QStringLiteral("ファイルの大きさの上限を超えます。");
    case EOVERFLOW:
      return QStringLiteral("ファイルが大きすぎて扱えません。");
    case EROFS:
      return QStringLiteral("読み取り専用のファイルシステムです。");
    case EACCES:
    case EPERM:
      return QStringLiteral("アクセスが拒否されました。");
    case ENOENT:
      return QStringLiteral("ファイルまたはフォルダーがありません。");
    case EEXIST:
      return QStringLiteral("同じ名前のファイルがすでにあります。");
    case EISDIR:
      return QStringLiteral("フォルダーです。");
    case ENOTDIR:
      return QStringLiteral("パスの途中にフォルダーでないものがあります。");
    case ENOTEMPTY:
      return QStringLiteral("フォルダーが空ではありません。");
    case ENAMETOOLONG:
      return QStringLiteral("パスが長すぎます。");
    case ELOOP:
      return QStringLiteral("シンボリックリンクが循環しているか、たどるリンクが多すぎます。");
    case EINVAL:
      return QStringLiteral("通常のファイルではありません。");
    case EIO:
      return QStringLiteral("入出力エラーが発生しました。");
    case ENOMEM:
      return QStringLiteral("メモリーが足りません。");
    case EBUSY:
      return QStringLiteral("ファイルまたはフォルダーが使用中です。");
    case ETXTBSY:
      return QStringLiteral("実行中のプログラムのファイルです。");
    case EMFILE:
    case ENFILE:
      return QStringLiteral("開いているファイルが多すぎます。");
    case EMLINK:
      return QStringLiteral("リンクの数が上限に達しています。");
    case EXDEV:
      return QStringLiteral("別のファイルシステムへは移せません。");
    case ENXIO:
    case ENODEV:
      return QStringLiteral("装置がないか、使えない装置です。");
    // On Linux ENOTSUP has this same value, so a separate case for it would be a duplicate label
    // and not compile.
    case EOPNOTSUPP:
      return QStringLiteral("このファイルシステムではできない操作です。");
    case ENOSYS:
      return QStringLiteral("このシステムではできない操作です。");
    case EAGAIN:
      return QStringLiteral("一時的に使えません。時間をおいてやり直してください。");
    case EINTR:
      return QStringLiteral("操作が中断されました。");
    case EBADF:
      return QStringLiteral("ファイルが開かれていません。");
    case ESPIPE:
      return QStringLiteral("位置を移動できないファイルです。");
    case EPIPE:
      return QStringLiteral("書き込み先が閉じられました。");
    case ENOLCK:
      return QStringLiteral("ファイルをロックできません。");
    case ESTALE:
      return QStringLiteral("ネットワーク上のファイルが古くなっています。開き直してください。");
    case ETIMEDOUT:
      return QStringLiteral("応答がなく時間切れになりました。");
    case ENOTCONN:
    case ECONNRESET:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
      return QStringLiteral("ネットワーク上のファイルにつながりません。");
    case EFAULT:
      return QStringLiteral("プログラムの内部エラーです。");
    case ECANCELED:
      return QStringLiteral("操作が取り消されました。");
    default:
      // One the system gives nowhere else: what can be done, and the number for whoever
      // looks into it.
      return QStringLiteral(
                 "思いがけないエラーです。もう一度試し、続くときは別の場所を選んで"
                 "ください（エラー番号 %1）。")
          .arg(error);
  }
}

void ThrowSaveError(const QString& path, int error) {
  ThrowCannotCreate(path, FileErrorReason(error));
}

bool ReadFileBytes(const QString& path, QByteArray& bytes, int& error, bool& opened, qint64 limit) {
  // A negative limit becomes 0, which admits only an empty file; anything above 2147483647 is
  // brought down to that.
  limit = std::clamp<qint64>(limit, 0, (qint64{1} << 31) - 1);
  bytes.clear();
  error = 0;
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  opened = fd >= 0;
  if (!opened) {
    error = errno;
    return false;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    error = errno;
  } else if (S_ISDIR(status.st_mode)) {
    // Opening a folder read-only succeeds, so opened stays true here and ReadWholeFile reports a
    // failed read, not a failed open.
    error = EISDIR;
  } else if (status.st_size > limit) {
    // Refused by its stated size, before any memory is reserved.
    error = EFBIG;
  } else {
    // The size is only a hint for the reservation: a device or a /proc file can state 0 and still
    // give data, so the loop reads until read returns 0.
    bytes.reserve(static_cast<qsizetype>(status.st_size));
    char buffer[65536];
    for (;;) {
      const ssize_t n = RetryOnInterrupt([&] { return ::read(fd, buffer, sizeof buffer); });
      if (n == 0) break;
      if (n < 0) {
        error = errno;
        break;
      }
      // Catches data beyond the stated size, as from a growing file. With a limit of 100000, a
      // first block of 65536 fits, but a second full one would make 131072 and is dropped. Exactly
      // limit bytes are still accepted.
      if (bytes.size() + n > limit) {
        error = EFBIG;
        break;
      }
      bytes.append(buffer, static_cast<qsizetype>(n));
    }
  }
  ::close(fd);
  // A failure partway leaves no partial content for the caller. The errno was copied into error
  // before close, which may change errno.
  if (error != 0) bytes.clear();
  return error == 0;
}

QByteArray ReadWholeFile(const QString& path) {
  QByteArray bytes;
  int error = 0;
  bool opened = false;
  if (!ReadFileBytes(path, bytes, error, opened)) {
    // opened is meaningful here because ReadFileBytes sets it before each of its returns.
    throw EPlatformError((opened ? QStringLiteral("ファイル \"%1\" を読み込めません。%2")
                                 : QStringLiteral("ファイル \"%1\" を開けません。%2"))
                             .arg(ShownPath(path), FileErrorReason(error))
                             .toStdString());
  }
  return bytes;
}
