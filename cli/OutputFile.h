#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

class FolderSyncs;

// A failure to write one picture. The message is UTF-8 and names the file and the reason.
class OutputError : public std::runtime_error {
 public:
  explicit OutputError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString Message() const { return QString::fromUtf8(what()); }
};

// Writes a whole file so that nobody ever sees a part of it, through FileReplacer (see
// support/TextFiles.h): the bytes go to a new hidden file in the same folder, which is
// flushed and takes the final name only when complete. The folder is created when missing.
// Without overwrite an existing file is kept and the write fails; the check and the naming
// are one step, so a file that appears meanwhile is kept too. On every failure (a full
// disk, the file size limit ...) the temporary file is removed and OutputError is thrown,
// with the reason in Japanese.
//
// The folders whose names changed (the file's, and the parent of each folder created) are
// flushed before the function returns, or, with deferredSyncs, left to it: a batch flushes
// each folder once at its end (see FolderSyncs in support/TextFiles.h). The file's own
// bytes are flushed before it takes its name either way.
void WriteWholeFile(const QString& path, const QByteArray& bytes, bool overwrite,
                    FolderSyncs* deferredSyncs = nullptr);
