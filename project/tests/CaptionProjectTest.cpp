/*
 * Checks the project file format from both sides: projects written and read back, hand-made bytes
 * parsed in memory, and real files that fail to open, read or save. Most suites run a table of
 * cases through one test body, while single tests pin the exact file layout and the error texts.
 * Tests that touch the disk share a fixture with a temporary folder of its own; the parser tests
 * name a fixed /work folder that need not exist. Entry lines mostly come from MakeEntryLine, so
 * results are compared as whole lines, not field by field.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/Cp932.h"
#include "project/CaptionProject.h"
#include "project/tests/ProjectTestLines.h"

namespace {

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  // A file that cannot be opened gives the same empty array as an empty file, so a caller
  // comparing two reads has to know that the file exists.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// The message of the error a read throws, or "" when it reads.
QString ParseMessage(const QByteArray& bytes) {
  try {
    // Only EProjectError is caught, so an exception of another type fails the test. The fixed name
    // is why each expected message ends in [/work/a.hbproj].
    ParseProject(bytes, QStringLiteral("/work"), QStringLiteral("/work/a.hbproj"));
  } catch (const EProjectError& error) {
    return QString::fromUtf8(error.what());
  }
  return QString();
}

// The test framework builds a new fixture for each test and each table row, so no case sees
// another's files. The folder is removed with its contents when the fixture is destroyed.
class ProjectFileTest : public ::testing::Test {
 protected:
  // Only joins the name to the folder and creates nothing: a test that needs a subfolder makes it
  // first.
  QString Path(const QString& name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
};

// --- Round trips ---

struct RoundTripCase {
  // Becomes the last part of the test's name, so it has to be unique within the table and made of
  // letters, digits and underscores.
  const char* Name;
  std::vector<SampleEntry> Entries;
  bool WithEditing;
};

// The rows hold what a format of lines and TABs could easily lose: CR LF and TAB inside a text,
// Japanese characters, and colours given as names, hex or decimal numbers. Positions such as "abc"
// and "" are kept as they are, because reading an entry line rejects bad colours, not bad
// positions.
const RoundTripCase kRoundTrips[] = {
    {"NoEntries", {}, false},
    {"OneEntryWithPanel", {{QStringLiteral("Hello")}}, true},
    {"MultiLineText", {{QStringLiteral("line one\r\nline two\r\n\r\nline four")}}, true},
    {"TabsInText", {{QStringLiteral("a\tb\t\tc")}}, false},
    {"JapaneseText",
     {{QStringLiteral("ヘッダー画像に文字を入れる"), "clRed"},
      {QStringLiteral("半角ｶﾅと①～⑳、髙﨑"), "clYellow"}},
     true},
    {"EveryColourForm",
     {{QStringLiteral("ident"), "clWhite", "clBlack", "clSkyBlue"},
      {QStringLiteral("hex"), "$00123456", "$0000FF00", "$FF00000F"},
      {QStringLiteral("system"), "clBtnFace", "clWindowText", "clNone"},
      {QStringLiteral("decimal"), "255", "0", "16711680"},
      {QStringLiteral("lower case"), "clwhite", "CLBLACK", "$00abcdef"}},
     false},
    {"FarOffThePicture",
     {{QStringLiteral("left"), "clWhite", "clBlack", "clRed", "-100000", "-5"},
      {QStringLiteral("right"), "clWhite", "clBlack", "clRed", "2147483647", "99999"},
      {QStringLiteral("garbage position"), "clWhite", "clBlack", "clRed", "abc", ""}},
     true},
    {"MarkersLookAlike", {{QStringLiteral("##CRLF## and ##TAB## typed")}}, false},
};

class ProjectRoundTripTest : public ProjectFileTest,
                             public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(ProjectRoundTripTest, SavedProjectReadsBackTheSameLines) {
  CaptionProject project;
  for (const SampleEntry& entry : GetParam().Entries)
    project.Entries.push_back(MakeEntryLine(entry));
  if (GetParam().WithEditing) {
    // WriteProjectFile refuses a raw line break in a value, so this works only because the entry
    // line carries the break in encoded form.
    project.Editing = MakeEntryLine({QStringLiteral("パネル\r\n二行目"), "clAqua"});
  }
  const QString path = Path(QStringLiteral("work.hbproj"));
  WriteProjectFile(project, path);
  EXPECT_EQ(ReadProjectFile(path), project);
  // Saving what was read gives the file again, byte for byte.
  const QByteArray first = ReadBytes(path);
  WriteProjectFile(ReadProjectFile(path), path);
  // Stricter than comparing two projects: equal bytes also cover the order of the records, the key
  // names and the line ends, and operator== leaves Notices out.
  EXPECT_EQ(ReadBytes(path), first);
}

INSTANTIATE_TEST_SUITE_P(Entries, ProjectRoundTripTest, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.Name); });

// Compares with a layout spelled out by hand, so a writer and reader that changed the format
// together would still fail here. The picture lies below the project's folder, so Base is relative
// and no BaseRelative line follows it.
TEST_F(ProjectFileTest, FileHoldsTheRecordsInUtf8) {
  CaptionProject project;
  project.BasePath = Path(QStringLiteral("pics/空 の.jpg"));
  project.Entries = {MakeEntryLine({QStringLiteral("文字"), "clRed"}), MakeEntryLine({"B"})};
  project.Editing = MakeEntryLine({QStringLiteral("x")});
  const QString path = Path(QStringLiteral("p.hbproj"));
  WriteProjectFile(project, path);
  // Entries[0] holds Japanese text in code page 932 and is converted to UTF-8. The other two lines
  // are copied as they stand, which is right only while their bytes are the same in both
  // encodings, as for plain ASCII.
  const QByteArray expected = QByteArray("HakubetaProject\t1\n") + "Base\tpics/" +
                              QStringLiteral("空 の").toUtf8() + ".jpg\n" + "Entry\t" +
                              FromCp932(project.Entries[0]).toUtf8() + "\n" + "Entry\t" +
                              QByteArray::fromStdString(project.Entries[1]) + "\n" + "Editing\t" +
                              QByteArray::fromStdString(*project.Editing) + "\n";
  EXPECT_EQ(ReadBytes(path), expected);
  // The expected bytes depend on FromCp932. This looks for the text encoded straight from the
  // source, so a conversion that is wrong on both sides is still noticed.
  EXPECT_TRUE(ReadBytes(path).contains(QStringLiteral("文字").toUtf8()));
}

// --- Accepted variants ---

struct ReadCase {
  const char* Name;
  QByteArray Bytes;
  size_t EntryCount;
  bool HasEditing;
};

// Objects at namespace scope in one file are built in the order they are defined, so kLine has to
// stand before kLineBytes, and both before the tables that join them into file contents.
const std::string kLine = MakeEntryLine({QStringLiteral("abc")});
const QByteArray kLineBytes = QByteArray::fromStdString(kLine);

// In the Bom row the escape \xBF ends at H because H is no hex digit; a first letter from A to F
// would be read as part of the escape. The Guide row has a second TAB in its value, and the entry
// after it must still be counted, so an unknown key costs only its own line. Version 01 reads as
// 1.
const ReadCase kAccepted[] = {
    {"Plain", "HakubetaProject\t1\nBase\t\nEntry\t" + kLineBytes + "\n", 1, false},
    {"Bom", "\xEF\xBB\xBFHakubetaProject\t1\nEntry\t" + kLineBytes + "\n", 1, false},
    {"CrLf", "HakubetaProject\t1\r\nEntry\t" + kLineBytes + "\r\nEditing\t" + kLineBytes + "\r\n",
     1, true},
    {"NoFinalLineEnd", "HakubetaProject\t1\nEntry\t" + kLineBytes, 1, false},
    {"OnlyTheFirstLine", "HakubetaProject\t1", 0, false},
    {"UnknownKeysSkipped",
     "HakubetaProject\t1\nZoom\t200\nEntry\t" + kLineBytes + "\nGuide\tx\ty\nEntry\t" + kLineBytes +
         "\n",
     2, false},
    {"EmptyLinesSkipped", "HakubetaProject\t1\n\nEntry\t" + kLineBytes + "\n\n", 1, false},
    {"LeadingZeroVersion", "HakubetaProject\t01\n", 0, false},
};

class ProjectReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProjectReadTest, Reads) {
  const CaptionProject project =
      ParseProject(GetParam().Bytes, QStringLiteral("/work"), QStringLiteral("/work/a.hbproj"));
  ASSERT_EQ(project.Entries.size(), GetParam().EntryCount);
  // A CR left over from a CR LF, or a last line cut short because no LF ends it, would show as a
  // difference from kLine.
  for (const std::string& line : project.Entries) {
    if (!line.empty()) {
      EXPECT_EQ(line, kLine);
    }
  }
  EXPECT_EQ(project.Editing.has_value(), GetParam().HasEditing);
  // Covers both ways to ask for the default picture: an empty Base value in the first row, no Base
  // line in the others.
  EXPECT_TRUE(project.BasePath.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Variants, ProjectReadTest, ::testing::ValuesIn(kAccepted),
                         [](const auto& info) { return std::string(info.param.Name); });

// --- Bad files ---

struct BadCase {
  const char* Name;
  QByteArray Bytes;
  QString Message;  // the start of the message; it always ends with the file's name
};

const QString kNotProject = QStringLiteral("プロジェクトファイルではありません");
// The message repeats the file's version without leading zeros: 0004294967297 is shown as
// 4294967297. That number is 2^32 + 1, so cutting it to 32 bits would leave 1 and the file would
// pass as readable.
const QString kNewer = QStringLiteral("このプロジェクトファイルは新しい版 (2) のもので");

const BadCase kBadFiles[] = {
    {"Empty", "", kNotProject},
    {"OnlyABom", "\xEF\xBB\xBF", kNotProject},
    {"OtherText", "hello\tworld\n", kNotProject},
    {"MagicWithoutTab", "HakubetaProject 1\n", kNotProject},
    {"MagicInOtherCase", "hakubetaproject\t1\n", kNotProject},
    {"VersionNotANumber", "HakubetaProject\tone\n", kNotProject},
    {"VersionZero", "HakubetaProject\t0\n", kNotProject},
    {"VersionWithSign", "HakubetaProject\t+1\n", kNotProject},
    {"PictureFile", "\xFF\xD8\xFF\xE0\x00\x10JFIF", kNotProject},
    {"NewerVersion", "HakubetaProject\t2\nEntry\t" + kLineBytes + "\n", kNewer},
    {"HugeVersion", "HakubetaProject\t99999999999999999999\n",
     QStringLiteral("このプロジェクトファイルは新しい版 (99999999999999999999)")},
    // Ten digits no longer fit an int: still a newer version, not "no project".
    {"TenDigitVersion", "HakubetaProject\t9999999999\n",
     QStringLiteral("このプロジェクトファイルは新しい版 (9999999999)")},
    {"TenDigitVersionWithLeadingZeros", "HakubetaProject\t0004294967297\n",
     QStringLiteral("このプロジェクトファイルは新しい版 (4294967297)")},
    {"LineWithoutTab", "HakubetaProject\t1\nEntry\t" + kLineBytes + "\nEntry\n",
     QStringLiteral("3 行目にタブがありません")},
    {"EmptyEntryLine", "HakubetaProject\t1\nEntry\t\n",
     QStringLiteral("2 行目の文字列設定が読めません: '' は整数ではありません")},
    {"BadColour", "HakubetaProject\t1\nBase\t\nEntry\tabc\tclNoSuchColour\t10\n",
     QStringLiteral("3 行目の文字列設定が読めません: 'clNoSuchColour' は整数ではありません")},
    {"BadFrameColour",
     "HakubetaProject\t1\nEditing\t" +
         QByteArray::fromStdString(
             MakeEntryLine({QStringLiteral("x"), "clWhite", "clBlack", "red"})) +
         "\n",
     QStringLiteral("2 行目の文字列設定が読めません: 'red' は整数ではありません")},
    {"NotUtf8", "HakubetaProject\t1\nEntry\t\x95\xB6\x8E\x9A\tclWhite\n",
     QStringLiteral("2 行目に UTF-8 ではないバイトがあります")},
    {"NotUtf8InBase", "HakubetaProject\t1\nBase\t/pics/\xC3\x28.jpg\n",
     QStringLiteral("2 行目に UTF-8 ではないバイトがあります")},
    {"Unmappable", "HakubetaProject\t1\nEntry\t" + QStringLiteral("絵文字😀とé😀").toUtf8() + "\n",
     QStringLiteral("2 行目に使えない文字があります: 😀 é")},
    {"CrInsideAnEntryLine", "HakubetaProject\t1\nEntry\tHakubeta##CRLF##\rclBlack\t9\n",
     QStringLiteral("2 行目の途中に改行文字 (CR) があります")},
    {"CrInsideTheEditingLine", "HakubetaProject\t1\nEditing\tx\r\r\n",
     QStringLiteral("2 行目の途中に改行文字 (CR) があります")},
    {"CrInsideTheBase", "HakubetaProject\t1\r\n\r\nBase\tpics/a\r.jpg\r\n",
     QStringLiteral("3 行目の途中に改行文字 (CR) があります")},
    {"TwoEditingLines",
     "HakubetaProject\t1\nEditing\t" + kLineBytes + "\nEditing\t" + kLineBytes + "\n",
     QStringLiteral("3 行目: Editing の行は１つだけです")},
};

class ProjectBadFileTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(ProjectBadFileTest, TellsWhatIsWrongAndNamesTheFile) {
  // Bytes that parse give an empty message, which starts with none of the expected texts, so a
  // file accepted by mistake fails here as well.
  const QString message = ParseMessage(GetParam().Bytes);
  EXPECT_TRUE(message.startsWith(GetParam().Message)) << message.toStdString();
  EXPECT_TRUE(message.endsWith(QStringLiteral("\r\n\r\n[/work/a.hbproj]")))
      << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, ProjectBadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ProjectFileTest, MissingFileIsAnErrorNamingIt) {
  const QString path = Path(QStringLiteral("無い ファイル.hbproj"));
  try {
    ReadProjectFile(path);
    FAIL() << "no error";
  } catch (const EProjectError& error) {
    EXPECT_TRUE(QString::fromUtf8(error.what()).endsWith(QStringLiteral("[") + path + "]"));
  }
  // A folder exists but is no file to read, so this takes another way to the error than the
  // missing file does.
  EXPECT_THROW(ReadProjectFile(dir_.path()), EProjectError);
}

// A file that cannot be opened or read: what happened, in the program's own words.
TEST_F(ProjectFileTest, FileErrorsSayWhatHappened) {
  const QString file = Path(QStringLiteral("file"));
  // An empty regular file, which one case uses as if it were a folder: file/a.hbproj fails for
  // another reason than a name that does not exist, and the message has to say so.
  QFile made(file);
  ASSERT_TRUE(made.open(QIODevice::WriteOnly));
  made.close();
  struct FileErrorCase {
    QString Path;
    QString Message;
  };
  const FileErrorCase cases[] = {
      {Path(QStringLiteral("無い.hbproj")),
       QStringLiteral("プロジェクトファイルを開けません: ファイルまたはフォルダーがありません。")},
      {file + QStringLiteral("/a.hbproj"),
       QStringLiteral(
           "プロジェクトファイルを開けません: パスの途中にフォルダーでないものがあります。")},
      {dir_.path(), QStringLiteral("プロジェクトファイルを読めません: フォルダーです。")},
      // Past the size a project can have: refused once that much is read. A device that
      // never ends is refused before anything is read.
      {Path(QStringLiteral("huge.hbproj")),
       QStringLiteral("プロジェクトファイルが大きすぎます（256 MB まで）")},
      {QStringLiteral("/dev/zero"),
       QStringLiteral("プロジェクトファイルを開けません: キャラクターデバイスです。")},
      {QStringLiteral("/dev/urandom"),
       QStringLiteral("プロジェクトファイルを開けません: キャラクターデバイスです。")},
  };
  {
    // The file is closed at the end of this block, before the loop reads it, so its buffered first
    // line is on disk by then.
    QFile huge(Path(QStringLiteral("huge.hbproj")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // A correct first line, so that the refusal can only be about the size and not about the file
    // being no project.
    ASSERT_TRUE(huge.write("HakubetaProject\t1\n") > 0);
    // 256 << 20 is 268435456 bytes, and one more is the smallest size past the limit. resize sets
    // the whole length, the first line included.
    ASSERT_TRUE(huge.resize((qint64{256} << 20) + 1));  // sparse: no disk space taken
  }
  for (const FileErrorCase& c : cases) {
    SCOPED_TRACE(c.Path.toStdString());
    try {
      ReadProjectFile(c.Path);
      ADD_FAILURE() << "no error";
    } catch (const EProjectError& error) {
      // Compares the whole message, so the reason, the empty line and the path in brackets are all
      // fixed.
      EXPECT_EQ(QString::fromUtf8(error.what()),
                c.Message + QStringLiteral("\r\n\r\n[") + c.Path + QStringLiteral("]"));
    }
  }
}

TEST_F(ProjectFileTest, FailedSaveKeepsTheOldFileWhole) {
  const QString path = Path(QStringLiteral("keep.hbproj"));
  CaptionProject project;
  project.Entries = {kLine};
  WriteProjectFile(project, path);
  const QByteArray before = ReadBytes(path);
  // A line break, or a CR alone, in any value would end or corrupt its line: refused.
  CaptionProject baseWithLf;
  // Unix-like systems allow a line break in a file name, so a picture's path can really bring one
  // in. The picture need not exist to be refused.
  baseWithLf.BasePath = Path(QStringLiteral("odd\nname.jpg"));
  CaptionProject baseWithCr;
  baseWithCr.BasePath = Path(QStringLiteral("odd\rname.jpg"));
  CaptionProject entryWithCr;
  // The first entry is valid: one bad value further down is enough to refuse the whole project.
  entryWithCr.Entries = {kLine, MakeEntryLine({QStringLiteral("lone\rCR")})};
  CaptionProject editingWithCr;
  editingWithCr.Editing = MakeEntryLine({QStringLiteral("CR at the end\r")});
  for (const CaptionProject& unsavable : {baseWithLf, baseWithCr, entryWithCr, editingWithCr}) {
    try {
      WriteProjectFile(unsavable, path);
      ADD_FAILURE() << "no error";
    } catch (const EPlatformError& error) {
      const QString message = QString::fromUtf8(error.what());
      EXPECT_TRUE(
          message.startsWith(QStringLiteral("改行を含む値はプロジェクトファイルに保存できません")))
          << error.what();
      EXPECT_TRUE(message.endsWith(QStringLiteral("\r\n\r\n[") + path + QStringLiteral("]")))
          << error.what();
    }
    // Checked after each refusal and not just at the end, so the case that damaged the file is the
    // one that fails.
    EXPECT_EQ(ReadBytes(path), before);
  }
  // This project could be saved, but its folder is missing, and saving does not create folders.
  EXPECT_THROW(WriteProjectFile(project, Path(QStringLiteral("no folder/x.hbproj"))),
               EPlatformError);
  // The failed saves leave no partial file beside the project. QDir::Files does not list hidden
  // files, so this speaks for visible ones.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.hbproj")});
}

// --- Base picture paths ---

struct BaseCase {
  const char* Name;
  QString Picture;  // relative to the test folder, or absolute when it starts with "/"
  QString Project;  // relative to the test folder
  QString Value;    // the Base value written; "<abs>" for the picture's absolute path
};

// proj2/a.jpg is outside proj although its path begins with the same letters: comparing the paths
// as text without the closing slash would take it for inside. The folder in "作業 中/../p.hbproj" is
// never made, because the test cleans the path to p.hbproj before using it.
const BaseCase kBases[] = {
    {"SameFolder", QStringLiteral("a.jpg"), QStringLiteral("p.hbproj"), QStringLiteral("a.jpg")},
    {"Below", QStringLiteral("pics/2024/a.jpg"), QStringLiteral("p.hbproj"),
     QStringLiteral("pics/2024/a.jpg")},
    {"JapaneseAndSpaces", QStringLiteral("写真 フォルダ/見出し 画像.png"),
     QStringLiteral("作業 中/../p.hbproj"), QStringLiteral("写真 フォルダ/見出し 画像.png")},
    {"Sibling", QStringLiteral("pics/a.jpg"), QStringLiteral("projects/p.hbproj"),
     QStringLiteral("<abs>")},
    {"Above", QStringLiteral("a.bmp"), QStringLiteral("deep/er/p.hbproj"), QStringLiteral("<abs>")},
    {"NameStartsLikeTheFolder", QStringLiteral("proj2/a.jpg"), QStringLiteral("proj/p.hbproj"),
     QStringLiteral("<abs>")},
    {"ElsewhereAbsolute", QStringLiteral("/usr/share/pictures/a b.jpg"), QStringLiteral("p.hbproj"),
     QStringLiteral("/usr/share/pictures/a b.jpg")},
    {"DefaultPicture", QString(), QStringLiteral("p.hbproj"), QString()},
};

class ProjectBaseTest : public ProjectFileTest, public ::testing::WithParamInterface<BaseCase> {};

TEST_P(ProjectBaseTest, BaseIsRelativeOnlyInsideTheProjectFolder) {
  const BaseCase& c = GetParam();
  // BasePath has to be absolute and cleaned, or empty. The empty row is kept apart because joining
  // it to the temporary folder would name that folder as the picture.
  const QString picture = c.Picture.isEmpty()         ? QString()
                          : c.Picture.startsWith('/') ? c.Picture
                                                      : QDir::cleanPath(Path(c.Picture));
  const QString projectPath = QDir::cleanPath(Path(c.Project));
  // Some rows put the project in a subfolder, which has to exist before the save.
  QDir().mkpath(QFileInfo(projectPath).absolutePath());
  CaptionProject project;
  project.BasePath = picture;
  project.Entries = {kLine};
  WriteProjectFile(project, projectPath);

  const QByteArray bytes = ReadBytes(projectPath);
  const QString value = c.Value == QStringLiteral("<abs>") ? picture : c.Value;
  // The LF on both sides ties the match to one whole record. Without the last one the empty value
  // of DefaultPicture would match any Base line.
  EXPECT_TRUE(bytes.contains("\nBase\t" + value.toUtf8() + "\n")) << bytes.toStdString();
  // The test creates none of the pictures, so where a BaseRelative line was written it is not
  // expected to lead to a file, and the absolute Base is taken.
  EXPECT_EQ(ReadProjectFile(projectPath).BasePath, picture);
}

INSTANTIATE_TEST_SUITE_P(Paths, ProjectBaseTest, ::testing::ValuesIn(kBases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The file holds Base as 画像/見出し.jpg, so reading it in the new folder gives a path there. The
// picture is never created: a relative Base is resolved without asking whether the file exists.
TEST_F(ProjectFileTest, ProjectMovedWithItsPictureFindsIt) {
  const QString oldFolder = Path(QStringLiteral("旧 作業"));
  const QString newFolder = Path(QStringLiteral("新しい 場所/下"));
  CaptionProject project;
  project.BasePath = oldFolder + QStringLiteral("/画像/見出し.jpg");
  ASSERT_TRUE(QDir().mkpath(oldFolder));
  WriteProjectFile(project, oldFolder + QStringLiteral("/p.hbproj"));
  ASSERT_TRUE(QDir().mkpath(newFolder));
  ASSERT_TRUE(QFile::rename(oldFolder + QStringLiteral("/p.hbproj"),
                            newFolder + QStringLiteral("/p.hbproj")));
  EXPECT_EQ(ReadProjectFile(newFolder + QStringLiteral("/p.hbproj")).BasePath,
            newFolder + QStringLiteral("/画像/見出し.jpg"));
}

// A picture outside the project's folder: both moved together to another place, the project
// alone, or copied with the old one still there.
struct MovedCase {
  const char* Name;
  bool MovePicture;     // the pictures' folder moves with the project's
  bool KeepOldPicture;  // a copy of the picture stays at the old place
  bool FoundAtNewPlace;
};

// The last row settles the order: both pictures exist, so the answer depends on which place is
// tried first. In the first row only the new picture is there, in the second only the old one.
const MovedCase kMoves[] = {
    {"BothMoved", true, false, true},
    {"ProjectAloneKeepsTheAbsolutePath", false, true, false},
    {"CopiedTheNewPlaceFirst", true, true, true},
};

class ProjectMovedTest : public ProjectFileTest, public ::testing::WithParamInterface<MovedCase> {};

TEST_P(ProjectMovedTest, ThePictureBesideTheProjectIsTriedFirst) {
  const MovedCase& c = GetParam();
  const QString oldRoot = Path(QStringLiteral("旧 場所"));
  const QString newRoot = Path(QStringLiteral("新しい 場所/下"));
  // Starts with a slash so that it can be added to either root. The picture then stands in the
  // same place relative to the project in both, which is what BaseRelative relies on.
  const QString picture = QStringLiteral("/画像/見出し.jpg");
  ASSERT_TRUE(QDir().mkpath(oldRoot + QStringLiteral("/作業")));
  ASSERT_TRUE(QDir().mkpath(oldRoot + QStringLiteral("/画像")));
  // An empty file is enough, since reading a project only looks whether the picture is there and
  // does not decode it.
  QFile file(oldRoot + picture);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  CaptionProject project;
  project.BasePath = oldRoot + picture;
  WriteProjectFile(project, oldRoot + QStringLiteral("/作業/p.hbproj"));
  const QByteArray bytes = ReadBytes(oldRoot + QStringLiteral("/作業/p.hbproj"));
  EXPECT_TRUE(bytes.contains("\nBase\t" + (oldRoot + picture).toUtf8() + "\n"));
  // The project is in 作業 and the picture in 画像 beside it, so the relative path climbs one level
  // before going down.
  EXPECT_TRUE(bytes.contains(QStringLiteral("\nBaseRelative\t../画像/見出し.jpg\n").toUtf8()));

  ASSERT_TRUE(QDir().mkpath(newRoot + QStringLiteral("/作業")));
  ASSERT_TRUE(QFile::copy(oldRoot + QStringLiteral("/作業/p.hbproj"),
                          newRoot + QStringLiteral("/作業/p.hbproj")));
  if (c.MovePicture) {
    ASSERT_TRUE(QDir().mkpath(newRoot + QStringLiteral("/画像")));
    ASSERT_TRUE(QFile::copy(oldRoot + picture, newRoot + picture));
  }
  if (!c.KeepOldPicture) {
    ASSERT_TRUE(QFile::remove(oldRoot + picture));
  }
  // From newRoot/作業 the value ../画像/見出し.jpg leads to newRoot/画像/見出し.jpg. When no file lies there,
  // the absolute Base still names the picture under oldRoot.
  EXPECT_EQ(ReadProjectFile(newRoot + QStringLiteral("/作業/p.hbproj")).BasePath,
            c.FoundAtNewPlace ? newRoot + picture : oldRoot + picture);
}

INSTANTIATE_TEST_SUITE_P(Moves, ProjectMovedTest, ::testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ProjectBaseValue, AbsoluteValueInTheFileIsKept) {
  const CaptionProject project = ParseProject("HakubetaProject\t1\nBase\t/pics/./x/../a.jpg\n",
                                              QStringLiteral("/work"), QStringLiteral("a"));
  // Kept means not tied to /work; the path is still cleaned, so "./" and "x/../" drop out.
  EXPECT_EQ(project.BasePath, QStringLiteral("/pics/a.jpg"));
  // A relative Base may climb out of the project's folder when read, although saving writes an
  // absolute path for such a picture: /work/p with ../pics/a.jpg gives /work/pics/a.jpg.
  const CaptionProject relative = ParseProject("HakubetaProject\t1\nBase\t../pics/a.jpg\n",
                                               QStringLiteral("/work/p"), QStringLiteral("a"));
  EXPECT_EQ(relative.BasePath, QStringLiteral("/work/pics/a.jpg"));
}

TEST(ProjectPath, KnownByItsExtension) {
  EXPECT_TRUE(IsProjectPath(QStringLiteral("/a/作業.hbproj")));
  EXPECT_TRUE(IsProjectPath(QStringLiteral("A.HBPROJ")));
  // Only the last part of the path counts, so a folder with the extension does not make the
  // picture inside it a project.
  EXPECT_FALSE(IsProjectPath(QStringLiteral("/a.hbproj/pic.jpg")));
  // Without a dot the name has no extension, even if it spells the same letters.
  EXPECT_FALSE(IsProjectPath(QStringLiteral("hbproj")));
}

}  // namespace
