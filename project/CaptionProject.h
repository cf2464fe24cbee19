#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "support/AppError.h"

// A caption project: the base picture's path, the registered entries and the style panel's
// settings, kept in a ".hbproj" file. The main window and the command-line renderer both read
// and write projects here, and compose and save pictures through ProjectPicture.h, so both
// give the same bytes.
//
// The file is UTF-8 text (a leading BOM is accepted), lines ending LF (CR LF accepted),
// one record a line, a key and a TAB before the value:
//
//   HakubetaProject<TAB>1
//   Base<TAB><path of the base picture>
//   BaseRelative<TAB><the same, relative>  when Base is absolute
//   Entry<TAB><entry line>          one per registered entry, in list order
//   Style<TAB><key=value>...        optional, right after an Entry or Editing line: that
//                                   entry's typesetting (entries/EntryStyle.h)
//   Editing<TAB><entry line>        optional, at most one: the style panel
//
// Base is relative to the project file's folder when the picture lies in that folder or
// below it, else absolute; empty (or no Base line) means the default white picture. An
// absolute Base comes with BaseRelative, the picture's path relative to the project's folder
// ("../pics/a.jpg"): a reader takes it when a file lies there (the project moved together
// with its picture), else Base.
// Entry lines are the entry line format's bytes (code page 932) converted to UTF-8; reading
// them back gives the same bytes. Keys this version does not know are skipped. Empty lines
// are skipped too. In the program an entry's style travels with its entry line after the
// 46th field (JoinStyledLine); the file keeps the Entry line exactly the entry line.

// A project file that cannot be read: the message is UTF-8 and names the file.
class EProjectError : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

// The format version this program writes and the newest it reads.
inline constexpr int kProjectFormatVersion = 1;

// The file name extension of project files, the dot included.
inline constexpr char kProjectExtension[] = ".hbproj";

struct CaptionProject {
  // The base picture: an absolute, cleaned path, or empty for the default white picture.
  QString BasePath;
  // The registered entries' entry lines (code page 932), in list order.
  std::vector<std::string> Entries;
  // The style panel's settings and text as an entry line, when the file holds them.
  std::optional<std::string> Editing;
  // What the reader changed to read the file, one message a change (UTF-8, naming the line):
  // numbers of a Style line outside their ranges, clamped. Not written.
  std::vector<QString> Notices;

  // The project's content: the notices are how it was read, not part of it.
  bool operator==(const CaptionProject& other) const {
    return BasePath == other.BasePath && Entries == other.Entries && Editing == other.Editing;
  }
};

// Reads a project file. Throws EProjectError, naming the file, when the file cannot be read
// or is no project this program reads: not a project file, a newer version, a line without
// a TAB, an entry line the entry line reader rejects (with the line number and the reader's
// message), a Style line that cannot be read or follows no Entry or Editing line (with its
// line number), bytes that are not UTF-8, characters code page 932 cannot hold; a device or a
// socket at the path is refused before it is opened. A base picture that does not exist is
// no error here (see LoadProjectBase).
CaptionProject ReadProjectFile(const QString& path);

// Refuses, with EProjectError "プロジェクトファイルを開けません: FIFO（名前付きパイプ）です。"
// naming the file, a path that exists and is no regular file. The window checks this before
// ReadProjectFile: opening a FIFO would wait for a writer for ever (the renderer may read its
// project from a pipe, the window never).
void RequireRegularProjectFile(const QString& path);

// Reads a project from the file's bytes. projectFolder resolves a relative Base; fileName
// is only named in messages. Throws as ReadProjectFile does. Never reads other files; looks
// only whether the picture BaseRelative names is there.
CaptionProject ParseProject(const QByteArray& bytes, const QString& projectFolder,
                            const QString& fileName);

// The file's bytes for the project, as it is saved in projectFolder.
// Entry lines are code page 932; a byte pair code page 932 does not assign becomes U+FFFD.
QByteArray FormatProject(const CaptionProject& project, const QString& projectFolder);

// Saves the project atomically: the old file stays whole on any failure
// (EPlatformError naming the file).
void WriteProjectFile(const CaptionProject& project, const QString& path);

// The Base value for a picture path as saved in projectFolder: relative ("pics/a.jpg") when
// the picture lies in the folder or below it, else the absolute path; empty for empty.
QString BaseValueFor(const QString& basePath, const QString& projectFolder);

// Checks that an entry line (code page 932) is one the entry line reader takes: every colour
// field is a colour. Throws EAppError with the reader's own message otherwise.
void CheckEntryLine(const std::string& line);

// True when the path names a project file (its extension is ".hbproj", any letter case).
bool IsProjectPath(const QString& path);
