#include "project/CaptionProject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSet>
#include <QStringConverter>
#include <QStringList>
#include <cerrno>

#include "entries/EntryLine.h"
#include "entries/EntryStyle.h"
#include "platform/Cp932.h"
#include "platform/RegularFile.h"
#include "platform/UnmappableText.h"
#include "platform/WholeFiles.h"

namespace {

// The largest project file this program reads: a project of a few hundred entries takes a
// few hundred kB, so a larger file is no project, or a device that never ends.
constexpr qint64 kMaxProjectBytes = qint64{256} << 20;

constexpr char kMagic[] = "HakubetaProject";
constexpr char kBaseKey[] = "Base";
constexpr char kBaseRelativeKey[] = "BaseRelative";
constexpr char kEntryKey[] = "Entry";
constexpr char kEditingKey[] = "Editing";
constexpr char kStyleLineKey[] = "Style";

[[noreturn]] void Fail(const QString& message, const QString& fileName) {
  throw EProjectError((message + QStringLiteral("\r\n\r\n[") + fileName + QStringLiteral("]"))
                          .toUtf8()
                          .toStdString());
}

QString LineText(int lineNumber) { return QStringLiteral("%1 行目").arg(lineNumber); }

// The value of a line as program text: UTF-8 in the file, code page 932 in the program.
std::string EntryLineOf(const QByteArray& value, int lineNumber, const QString& fileName) {
  // ConvertInitialBom: a BOM inside the file is a character like any other, not skipped.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
  const QString text = decoder.decode(value);
  if (decoder.hasError()) {
    Fail(LineText(lineNumber) + QStringLiteral("に UTF-8 ではないバイトがあります"), fileName);
  }
  std::vector<UnmappableChar> unmappable;
  std::string line = ToCp932(text, &unmappable);
  if (!unmappable.empty()) {
    Fail(LineText(lineNumber) + QStringLiteral("に使えない文字があります: ") +
             ListUnmappable(unmappable),
         fileName);
  }
  try {
    CheckEntryLine(line);
  } catch (const EAppError& error) {
    Fail(LineText(lineNumber) + QStringLiteral("の文字列設定が読めません: ") +
             FromCp932(error.what()),
         fileName);
  }
  // A style comes only from its own Style line: text after the 46th field that looks like
  // one is no style.
  return SplitStyledLine(line).EntryLine;
}

// The value of a Style line as program text, read and with its numbers clamped (each clamp
// a notice); written back in the entry style's own order.
std::string StyleOf(const QByteArray& value, int lineNumber, const QString& fileName,
                    std::vector<QString>& notices) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
  const QString text = decoder.decode(value);
  if (decoder.hasError()) {
    Fail(LineText(lineNumber) + QStringLiteral("に UTF-8 ではないバイトがあります"), fileName);
  }
  std::vector<UnmappableChar> unmappable;
  const std::string pairs = ToCp932(text, &unmappable);
  if (!unmappable.empty()) {
    Fail(LineText(lineNumber) + QStringLiteral("に使えない文字があります: ") +
             ListUnmappable(unmappable),
         fileName);
  }
  std::vector<StyleClamp> clamps;
  EntryStyle style;
  try {
    style = ParseEntryStyle(pairs, &clamps);
  } catch (const EAppError& error) {
    Fail(
        LineText(lineNumber) + QStringLiteral("の書式設定が読めません: ") + FromCp932(error.what()),
        fileName);
  }
  for (const StyleClamp& clamp : clamps) {
    notices.push_back(LineText(lineNumber) +
                      QStringLiteral(": %1=%2 は範囲外のため %3 にしました [%4]")
                          .arg(FromCp932(clamp.Key), FromCp932(clamp.Given))
                          .arg(clamp.Used)
                          .arg(fileName));
  }
  return FormatEntryStyle(style);
}

QString PathValueOf(const QByteArray& value, int lineNumber, const QString& fileName) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
  const QString text = decoder.decode(value);
  if (decoder.hasError()) {
    Fail(LineText(lineNumber) + QStringLiteral("に UTF-8 ではないバイトがあります"), fileName);
  }
  return text;
}

QString ResolveBase(const QString& value, const QString& projectFolder) {
  if (value.isEmpty()) return QString();
  if (QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
  return QDir::cleanPath(QDir(projectFolder).absoluteFilePath(value));
}

void AppendRecord(QByteArray& bytes, const char* key, const QByteArray& value) {
  bytes += key;
  bytes += '\t';
  bytes += value;
  bytes += '\n';
}

QByteArray ValueBytes(const QString& value) {
  if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))) {
    throw EProjectError(QStringLiteral("改行を含む値はプロジェクトファイルに保存できません: %1")
                            .arg(value)
                            .toUtf8()
                            .toStdString());
  }
  return value.toUtf8();
}

}  // namespace

void CheckEntryLine(const std::string& line) {
  // The entry line reader fails only on a colour field that is no colour, in this order.
  EntryRecord rec;
  FromLine(rec, line);
  StringToColor(rec.FontColor);
  StringToColor(rec.ShadowColor);
  for (const FrameStrings& frame : rec.Frames) StringToColor(frame.Color);
}

bool IsProjectPath(const QString& path) {
  return QFileInfo(path).fileName().endsWith(QLatin1String(kProjectExtension), Qt::CaseInsensitive);
}

QString BaseValueFor(const QString& basePath, const QString& projectFolder) {
  if (basePath.isEmpty()) return QString();
  const QString absolute = QDir::cleanPath(QFileInfo(basePath).absoluteFilePath());
  const QDir folder(QDir::cleanPath(QFileInfo(projectFolder).absoluteFilePath()));
  const QString relative = folder.relativeFilePath(absolute);
  if (relative.isEmpty() || relative == QLatin1String("..") ||
      relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative)) {
    return absolute;
  }
  return relative;
}

CaptionProject ParseProject(const QByteArray& bytes, const QString& projectFolder,
                            const QString& fileName) {
  QByteArray text = bytes;
  if (text.startsWith("\xEF\xBB\xBF")) text.remove(0, 3);
  QList<QByteArray> lines = text.split('\n');
  // The LF that ends the last line starts no line of its own.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  for (QByteArray& line : lines) {
    if (line.endsWith('\r')) line.chop(1);
  }

  const QString notProject = QStringLiteral("プロジェクトファイルではありません");
  if (lines.isEmpty()) Fail(notProject, fileName);
  {
    const QByteArray& first = lines.front();
    const qsizetype tab = first.indexOf('\t');
    if (tab < 0 || first.left(tab) != kMagic) Fail(notProject, fileName);
    const QByteArray version = first.mid(tab + 1);
    // Digits only: "+1", " 1" or "1.0" are no version this program wrote.
    bool digits = !version.isEmpty();
    for (char c : version) digits = digits && c >= '0' && c <= '9';
    if (!digits) Fail(notProject, fileName);
    QByteArray significant = version;
    while (significant.size() > 1 && significant.front() == '0') significant.remove(0, 1);
    const bool huge = significant.size() > 9;
    const int number = huge ? 0 : significant.toInt();
    if (!huge && number < 1) Fail(notProject, fileName);
    if (huge || number > kProjectFormatVersion) {
      Fail(QStringLiteral("このプロジェクトファイルは新しい版 (%1) のもので、この版のプログラムでは"
                          "読めません")
               .arg(QString::fromLatin1(significant)),
           fileName);
    }
  }

  CaptionProject project;
  // The entry line a Style line right after it belongs to; none after any other line.
  std::string* styled = nullptr;
  QString besideProject;  // the picture where BaseRelative puts it
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray& line = lines[i];
    const int lineNumber = static_cast<int>(i + 1);
    if (line.isEmpty()) continue;
    const qsizetype tab = line.indexOf('\t');
    if (tab < 0) Fail(LineText(lineNumber) + QStringLiteral("にタブがありません"), fileName);
    const QByteArray key = line.left(tab);
    const QByteArray value = line.mid(tab + 1);
    // A CR that does not end its line belongs to no value: this program could not save it.
    const bool known = key == kBaseKey || key == kBaseRelativeKey || key == kEntryKey ||
                       key == kEditingKey || key == kStyleLineKey;
    if (known && value.contains('\r')) {
      Fail(LineText(lineNumber) + QStringLiteral("の途中に改行文字 (CR) があります"), fileName);
    }
    std::string* previous = styled;
    styled = nullptr;
    if (key == kStyleLineKey) {
      if (previous == nullptr) {
        Fail(LineText(lineNumber) +
                 QStringLiteral(": Style の行は Entry か Editing の行のすぐ後に置きます"),
             fileName);
      }
      *previous = JoinStyledLine(*previous, StyleOf(value, lineNumber, fileName, project.Notices));
    } else if (key == kBaseKey) {
      project.BasePath = ResolveBase(PathValueOf(value, lineNumber, fileName), projectFolder);
    } else if (key == kBaseRelativeKey) {
      besideProject = ResolveBase(PathValueOf(value, lineNumber, fileName), projectFolder);
    } else if (key == kEntryKey) {
      project.Entries.push_back(EntryLineOf(value, lineNumber, fileName));
      styled = &project.Entries.back();
    } else if (key == kEditingKey) {
      if (project.Editing) {
        Fail(LineText(lineNumber) + QStringLiteral(": Editing の行は１つだけです"), fileName);
      }
      project.Editing = EntryLineOf(value, lineNumber, fileName);
      styled = &*project.Editing;
    }
    // Keys of later versions are skipped.
  }
  // A project folder moved together with the picture's folder finds the picture where it
  // lies now; the absolute path is the fallback (and what a missing picture is reported as).
  if (!besideProject.isEmpty() &&
      (project.BasePath.isEmpty() || QFileInfo(besideProject).isFile())) {
    project.BasePath = besideProject;
  }
  return project;
}

void RequireRegularProjectFile(const QString& path) {
  int error = 0;
  const PathKind kind = KindOfPath(path, &error);
  if (kind == PathKind::Regular || kind == PathKind::Missing || error != 0) return;
  Fail(QStringLiteral("プロジェクトファイルを開けません: %1です。").arg(PathKindName(kind)), path);
}

CaptionProject ReadProjectFile(const QString& path) {
  // A device is refused before it is opened: /dev/zero or /dev/urandom would be read up to
  // the size limit first, and opening some devices acts on them. A FIFO stays readable, so
  // that the renderer can take a project through a pipe; a folder fails at the read.
  if (const PathKind kind = KindOfPath(path); kind == PathKind::CharacterDevice ||
                                              kind == PathKind::BlockDevice ||
                                              kind == PathKind::Socket) {
    Fail(QStringLiteral("プロジェクトファイルを開けません: %1です。").arg(PathKindName(kind)),
         path);
  }
  QByteArray bytes;
  int error = 0;
  bool opened = false;
  if (!ReadFileBytes(path, bytes, error, opened, kMaxProjectBytes)) {
    if (opened && error == EFBIG) {
      Fail(QStringLiteral("プロジェクトファイルが大きすぎます（%1 MB まで）")
               .arg(kMaxProjectBytes >> 20),
           path);
    }
    Fail((opened ? QStringLiteral("プロジェクトファイルを読めません: ")
                 : QStringLiteral("プロジェクトファイルを開けません: ")) +
             FileErrorReason(error),
         path);
  }
  return ParseProject(bytes, QFileInfo(path).absolutePath(), path);
}

QByteArray FormatProject(const CaptionProject& project, const QString& projectFolder) {
  QByteArray bytes;
  AppendRecord(bytes, kMagic, QByteArray::number(kProjectFormatVersion));
  const QString base = BaseValueFor(project.BasePath, projectFolder);
  AppendRecord(bytes, kBaseKey, ValueBytes(base));
  // A picture outside the project's folder is also named relative to it, which is tried first.
  if (QDir::isAbsolutePath(base)) {
    const QString relative =
        QDir(QDir::cleanPath(QFileInfo(projectFolder).absoluteFilePath())).relativeFilePath(base);
    if (!QDir::isAbsolutePath(relative)) {
      AppendRecord(bytes, kBaseRelativeKey, ValueBytes(relative));
    }
  }
  // An entry line with a style is stored as its Entry (Editing) line and a Style line.
  const auto appendEntry = [&bytes](const char* key, const std::string& line) {
    const StyledLine styled = SplitStyledLine(line);
    AppendRecord(bytes, key, ValueBytes(FromCp932(styled.EntryLine)));
    if (!styled.Style.empty()) {
      AppendRecord(bytes, kStyleLineKey, ValueBytes(FromCp932(styled.Style)));
    }
  };
  for (const std::string& line : project.Entries) appendEntry(kEntryKey, line);
  if (project.Editing) appendEntry(kEditingKey, *project.Editing);
  return bytes;
}

void WriteProjectFile(const CaptionProject& project, const QString& path) {
  QByteArray bytes;
  try {
    bytes = FormatProject(project, QFileInfo(path).absolutePath());
  } catch (const EProjectError& error) {
    Fail(QString::fromUtf8(error.what()), path);
  }
  ReplaceFileContents(path, bytes);
}
