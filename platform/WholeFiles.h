#pragma once

#include <QByteArray>
#include <QString>

// Whole files: reading one into memory, replacing one safely, and the Japanese words for what
// went wrong. Projects, tables and pictures all come and go through here.

// The path as the user's system writes it, for messages.
QString ShownPath(const QString& path);

// The extension of the file name, from its last "." on, as written (".JPG", ".hbproj"); empty
// when the name has no dot.
QString FileExtension(const QString& path);

// Reads a whole file of at most limit bytes (less than 2 GB). False when it cannot: error is
// the errno, and opened tells a file that could not be opened from one that could not be read
// (a folder: EISDIR; a file over the limit, or a device that never ends: EFBIG, once the limit
// is read).
bool ReadFileBytes(const QString& path, QByteArray& bytes, int& error, bool& opened,
                   qint64 limit = (qint64{1} << 31) - 1);

// The whole content of a file; EPlatformError "ファイル "<name>" を開けません。" or
// "... を読み込めません。" with the reason when it cannot be read.
QByteArray ReadWholeFile(const QString& path);

// Replaces the file's contents the way FileReplacer (support/TextFiles.h) does: a failed save
// never destroys a file nor leaves a temporary one, a saved file keeps its owner, group and
// permission bits, another name (hard link) of the file keeps the old content, and the
// folder is flushed after the rename.
void ReplaceFileContents(const QString& path, const QByteArray& bytes);

// Japanese words for a file system error number (errno): a full disk, the file size limit,
// a read-only file system and the other usual reasons.
QString FileErrorReason(int error);

// Throws the error of a file that cannot be written: "ファイル "<name>" を作成できません。" and
// the reason.
[[noreturn]] void ThrowCannotCreate(const QString& path, const QString& reason);

// Throws the error of a save of the file that failed with the given errno.
[[noreturn]] void ThrowSaveError(const QString& path, int error);
