#pragma once

#include <QByteArray>
#include <QString>

// What a path names, found before a reader opens it: a picture is read only from a regular
// file, since opening a FIFO waits for a writer for ever and a device or a folder holds no
// picture (some devices even act on being opened).
enum class PathKind { Missing, Regular, Folder, Fifo, CharacterDevice, BlockDevice, Socket, Other };

// The kind of the file the path names, links followed. A path that cannot be looked at for
// another reason than its absence (no permission on a folder, a link loop) is Other, with
// the errno in *error.
PathKind KindOfPath(const QString& path, int* error = nullptr);

// What the kind is called in messages: "フォルダー", "FIFO（名前付きパイプ）", ...
QString PathKindName(PathKind kind);

// Opens a regular file for reading (O_CLOEXEC). Anything else is not opened: the result is
// -1 and kind says what the path is (Missing, Folder, Fifo, ...); error is the errno of a
// failure (0 when the path is simply of another kind). A FIFO put in the file's place
// between the look and the open is caught without waiting: the open does not block, and
// what was opened is looked at again.
int OpenRegularFile(const QString& path, PathKind& kind, int& error);

// The reason a path of this kind gives no picture ("FIFO（名前付きパイプ）です。画像は通常の
// ファイルから読みます。"); empty for Regular. Missing gives "ファイルが見つかりません。".
QString NotARegularFileReason(PathKind kind, int error = 0);

// The whole content of a picture file, read only when the path is a regular file (through
// OpenRegularFile). Anything else throws EPlatformError "画像ファイル "<name>" を読み込めません。"
// with what the path is; a missing file or one that cannot be read fails with the reason, as
// ReadWholeFile (WholeFiles.h) says it. Files of 2 GB and more are refused. With most >= 0,
// only the first most bytes are read (less when the file is shorter): enough to tell what
// the content is before a large file that is no picture is read whole.
QByteArray ReadPictureBytes(const QString& path, qint64 most = -1);
