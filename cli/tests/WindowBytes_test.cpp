// hakubeta-render against the window: the same project gives the same picture file bytes as
// the main window's save, and every bad input ends with its status, its message and no
// stray file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "app/JapaneseUi.h"
#include "app/preview/ImageFrame.h"
#include "app/tests/AppWindows.h"
#include "cli/tests/RenderProgram.h"
#include "entries/EntryLine.h"
#include "platform/Cp932.h"
#include "platform/JpegCodec.h"
#include "platform/PictureFiles.h"
#include "platform/QtTextRasterizer.h"
#include "project/CaptionProject.h"
#include "project/ProjectPicture.h"
#include "render/TextRasterizer.h"

namespace {

// Renders the same project twice, once through the application's window in this process and once
// through hakubeta-render, and compares the two files byte for byte. Entry styles become project
// lines, which go both into the window's document and into a project file for the renderer.
// Further tests cover text options, tables, row ranges, warnings and overwriting, and a list of
// unusable inputs must leave the folder's listing unchanged. Because the window draws in this
// process, main installs the font and the text rasterizer before the tests run.
enum class Base { Default, Jpeg, Bmp, Png };

// One entry's style: text, outline copies, shadow.
struct EntryStyle {
  // The case tables fill these fields by position, so moving or inserting one silently changes the
  // meaning of the cases below. For example, {text, 30, 30, 30, false, false} sets X, Y and Size
  // and turns off outline and shadow.
  QString Text;
  int X = 10;
  int Y = 10;
  int Size = 24;
  bool Outline = true;  // all eight copies, 2 pixels out
  bool Shadow = true;
  int Blur = 3;
  int Blend = 0;  // 0 multiply, 1 negative
  int ShadowX = 3;
  int ShadowY = 3;
  bool Vertical = false;
  // The entry's typesetting: the pairs of its Style line, "" for none.
  std::string Typesetting = {};
};

// Writes the numbers and flags as the strings an entry line holds. Renderer and window both get
// this same line, so a difference in their output can't come from the entries.
std::string EntryLineOf(const EntryStyle& style) {
  EntryRecord rec;
  rec.Text = ToCp932(style.Text);
  rec.FontColor = "clWhite";
  rec.FontSize = std::to_string(style.Size);
  rec.FontName = ToCp932(QStringLiteral("IPAPGothic"));
  rec.LineSpacing = "2";
  rec.Vertical = style.Vertical ? "1" : "0";
  rec.ShadowVisible = style.Shadow ? "1" : "0";
  rec.ShadowColor = "$00402010";
  rec.ShadowOffsetX = std::to_string(style.ShadowX);
  rec.ShadowOffsetY = std::to_string(style.ShadowY);
  rec.BlurLevel = std::to_string(style.Blur);
  rec.BlendStyle = std::to_string(style.Blend);
  rec.PosX = std::to_string(style.X);
  rec.PosY = std::to_string(style.Y);
  // Walks the square around the text row by row and leaves out its centre. rec.Frames is indexed
  // in step with this list, so it may not hold more than these eight elements.
  const int offsets[8][2] = {{-2, -2}, {0, -2}, {2, -2}, {-2, 0}, {2, 0}, {-2, 2}, {0, 2}, {2, 2}};
  for (size_t k = 0; k < rec.Frames.size(); ++k) {
    // Without an outline the copies keep their colour and offset, and only the last field turns to
    // 0.
    rec.Frames[k] = {"clNavy", std::to_string(offsets[k][0]), std::to_string(offsets[k][1]),
                     style.Outline ? "1" : "0"};
  }
  rec.Style = style.Typesetting;
  return ToLine(rec);
}

// A base picture with gradients, written in the given format; empty for the default.
QString WriteBase(const QString& folder, Base base) {
  // The empty path is passed on as it is: the project then names no base picture and SavedByWindow
  // loads none, so both sides fall back to their default.
  if (base == Base::Default) return {};
  Surface picture(480, 120);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      // Both gradients stay within a byte: red reaches 479 * 255 / 480 = 254 and green 119 * 2 =
      // 238. A taller picture than 128 rows would let green spill into red.
      picture.ScanLine(y)[x] = static_cast<Pixel>(((x * 255 / 480) << 16) | ((y * 2) << 8) | 0x60);
    }
  }
  // Indexed by the value of Base, so the names have to keep the order of its enumerators. The
  // first one is never used, because Default has returned above.
  const char* names[] = {"", "base.jpg", "base.bmp", "base.png"};
  const QString path =
      folder + QLatin1Char('/') + QString::fromLatin1(names[static_cast<int>(base)]);
  // No format is passed, so the name's extension decides it. The loss of a JPEG base does no harm
  // to the comparison, as both sides read this one file.
  SavePicture(picture, path);
  return path;
}

// Gives an empty array for a file that can't be opened. Two such files would compare equal, so a
// comparison needs another check that something was written.
QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The main window with these entries on this base, saved through its save command.
// A name without an extension gets the one of the save dialog's filter.
QByteArray SavedByWindow(const QString& basePath, const std::vector<std::string>& lines,
                         const QString& savePath, int filterIndex = 1) {
  // A new application for each call, so no entries or base picture carry over from an earlier
  // save.
  RunningApp app;
  if (!basePath.isEmpty()) app.Main().LoadBasePicture(basePath);
  // The base has to be loaded first, since the lines are set together with the document's current
  // base picture.
  app.Document().Entries().SetLines(lines, app.Document().BasePicture());
  app.Document().EntriesEdited();
  // The answer has to be waiting before the command is triggered, because the save asks for a name
  // while it runs.
  app.Dialogs.SaveAnswers.push_back(IUserDialogs::SaveChoice{savePath, filterIndex, {}, {}});
  Trigger(app.Main(), "tbSaveImage");
  // The window adds an extension that the caller did not name: w with filter 2 is read back from
  // w.bmp, and with another filter from w.jpg.
  if (QFileInfo(savePath).suffix().isEmpty()) {
    return ReadBytes(savePath +
                     (filterIndex == 2 ? QStringLiteral(".bmp") : QStringLiteral(".jpg")));
  }
  return ReadBytes(savePath);
}

// Returns the path it was given, so a caller can write the project and keep its name in one step.
QString WriteProject(const QString& path, const QString& basePath,
                     const std::vector<std::string>& lines) {
  CaptionProject project;
  project.BasePath = basePath;
  project.Entries = lines;
  WriteProjectFile(project, path);
  return path;
}

// Name becomes part of the test's name. Output and WindowSave may differ in their base name, but
// have to lead to the same format for the bytes to agree.
struct WindowCase {
  const char* Name;
  Base BaseKind;
  std::vector<EntryStyle> Entries;
  const char* Output;      // hakubeta-render's output name
  const char* WindowSave;  // the name given to the window's save
  // Matters for a window name without an extension, so the cases that give one leave it at 1.
  int FilterIndex = 1;
};

class WindowBytesTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowBytesTest, RendererWritesTheWindowsBytes) {
  const WindowCase& c = GetParam();
  QTemporaryDir folder;
  const QString basePath = WriteBase(folder.path(), c.BaseKind);
  std::vector<std::string> lines;
  for (const EntryStyle& style : c.Entries) lines.push_back(EntryLineOf(style));
  // The space and the Japanese letters in the project's name also check that such a path survives
  // the command line.
  const QString project =
      WriteProject(folder.filePath(QStringLiteral("見出し 1.hbproj")), basePath, lines);

  const QByteArray window = SavedByWindow(
      basePath, lines, folder.filePath(QString::fromUtf8(c.WindowSave)), c.FilterIndex);
  // Without this, a window that saved nothing and a renderer that wrote nothing would both give
  // empty arrays and pass as equal.
  ASSERT_FALSE(window.isEmpty());

  // Nothing here creates the out folder, so the renderer has to make it.
  const QString output = folder.filePath(QStringLiteral("out/") + QString::fromUtf8(c.Output));
  const ProgramRun run = RunRenderProgram({project, QStringLiteral("-o"), output});
  EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
  // A clean run is silent: a warning or a progress display on the error stream fails the test even
  // when the picture is right.
  EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
  // Compared inside EXPECT_TRUE so that a failure prints the short message, not two whole
  // pictures.
  EXPECT_TRUE(ReadBytes(output) == window) << "the renderer's file differs from the window's";
  // The listing must hold exactly the requested name, which catches temporary files left behind.
  // For the case without an extension it also requires banner to stay banner, although the window
  // adds .bmp.
  EXPECT_EQ(EverythingUnder(folder.filePath(QStringLiteral("out"))),
            QStringList{QString::fromUtf8(c.Output)});
}

// The cases pair base formats with output formats and vary line breaks, outlines, both shadow
// blends, vertical text and typesetting. The off-picture case really crosses the edges: four
// letters of size 36 starting at x = 430 reach about 430 + 144 = 574 in a picture 480 wide, and
// the other entry starts at -20,-10.
const WindowCase kWindowCases[] = {
    {"DefaultBaseJpeg", Base::Default, {{QStringLiteral("ヘッダー")}}, "a.jpg", "w.jpg"},
    {"JpegBaseMultiLineMultiplyToJpeg",
     Base::Jpeg,
     {{QStringLiteral("一行目\r\n二行目 Line 2"), 20, 8, 28, true, true, 4, 0},
      {QStringLiteral("右下"), 380, 80, 18, true, true, 2, 0}},
     "a.jpeg",
     "w.jpeg"},
    {"BmpBaseNegativeShadowToPng",
     Base::Bmp,
     {{QStringLiteral("反転の影\r\n\r\n三行目"), 12, 6, 22, true, true, 7, 1, -2, 4}},
     "a.png",
     "w.png"},
    {"PngBaseNoShadowNoOutlineToBmp",
     Base::Png,
     {{QStringLiteral("影なし"), 30, 30, 30, false, false},
      {QStringLiteral("縁だけ"), 200, 40, 24, true, false}},
     "a.bmp",
     "w.bmp"},
    {"SharpShadowOffPictureUpperCaseJpg",
     Base::Jpeg,
     {{QStringLiteral("はみ出し"), 430, 100, 36, true, true, 0, 0, 5, 5},
      {QStringLiteral("左上"), -20, -10, 24, true, true, 1, 1}},
     "A.JPG",
     "w.JPG"},
    {"VerticalEntriesToPng",
     Base::Default,
     {{QStringLiteral("縦書き「見出し」。\r\nHakubeta 12号"), 760, 4, 18, true, true, 3, 0, 3, 3,
       true},
      {QStringLiteral("横書き"), 20, 20, 24, true, true, 2, 1, 2, 2, false}},
     "v.png",
     "w.png"},
    {"TypesetEntriesToPng",
     Base::Jpeg,
     {{QStringLiteral("袋文字\r\n中央"), 20, 10, 28, true, true, 3, 0, 3, 3, false,
       "palt=1\ttracking=100\tstroke1=6,$00FFFFFF\tstroke2=4,$00800000\talign=center\t"
       "weight=700"},
      {QStringLiteral("縦の縁"), 400, 4, 20, false, true, 2, 1, 2, 2, true,
       "stroke1=3,$000000FF\talign=right"}},
     "t.png",
     "w.png"},
    {"NoExtensionIsBmp", Base::Default, {{QStringLiteral("拡張子なし")}}, "banner", "w", 2},
    {"NoEntries", Base::Jpeg, {}, "empty.jpg", "w.jpg"},
};

// The names become part of GoogleTest's test names, so they have to be unique and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Projects, WindowBytesTest, ::testing::ValuesIn(kWindowCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Gives the tests a JPEG base, three entries and their project. The first entry is fixed text, the
// second needs a column title and the third a column no, so a table used with it has to supply
// both.
class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    basePath_ = WriteBase(folder_.path(), Base::Jpeg);
    lines_ = {EntryLineOf({QStringLiteral("固定の見出し"), 10, 6, 20}),
              EntryLineOf({QStringLiteral("{title}"), 20, 40, 28, true, true, 3, 0}),
              EntryLineOf({QStringLiteral("第{no}回"), 300, 80, 18, true, true, 2, 1})};
    project_ = WriteProject(Path("p.hbproj"), basePath_, lines_);
  }
  QString Path(const char* name) const { return folder_.filePath(QString::fromUtf8(name)); }
  // The entry lines with entry n's text replaced (1-based), as the window would hold them.
  std::vector<std::string> WithTexts(std::vector<std::pair<int, QString>> texts) const {
    // Works on a copy, so lines_ stays as the project file has it and can be used for several
    // rows.
    std::vector<std::string> lines = lines_;
    for (const auto& [n, text] : texts) {
      EntryRecord rec;
      // Reads the line back into a record and changes the text alone, which keeps position, font
      // and shadow as they were. n counts from 1, as --text does, and has to lie within the three
      // entries, because the index is not checked.
      FromLine(rec, lines[static_cast<size_t>(n - 1)]);
      rec.Text = ToCp932(text);
      lines[static_cast<size_t>(n - 1)] = ToLine(rec);
    }
    return lines;
  }
  // Writes any bytes under a name, replacing an existing file; tests also use it for a false
  // project or picture. It does not create folders. The file is closed on return, so a run started
  // afterwards reads it whole.
  void WriteTable(const char* name, const QByteArray& bytes) {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  QTemporaryDir folder_;
  QString basePath_;
  std::vector<std::string> lines_;
  QString project_;
};

TEST_F(RendererTest, TextOptionsReplaceEntriesWithLineBreaks) {
  // The doubled backslash puts a backslash and the letter n into the argument, not a line break.
  // The renderer has to turn the pair into the CR LF that the window's entry is given below.
  const ProgramRun run =
      RunRenderProgram({project_, QStringLiteral("--text"), QStringLiteral("2=新しい\\n見出し"),
                        QStringLiteral("--text"), QStringLiteral("3=第1回"), QStringLiteral("-o"),
                        Path("out/t.png")});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  const QByteArray window = SavedByWindow(
      basePath_, WithTexts({{2, QStringLiteral("新しい\r\n見出し")}, {3, QStringLiteral("第1回")}}),
      Path("w.png"));
  EXPECT_TRUE(ReadBytes(Path("out/t.png")) == window);
}

TEST_F(RendererTest, BatchWritesOnePicturePerRowNamedByThePattern) {
  // Quoted fields carry a comma and a line break that must not split the row. The slugs try a path
  // upwards, a leading dot and an empty value.
  WriteTable("titles.csv",
             "title,no,slug\n"
             "\"春の, 特集\",1,spring\n"
             "\"二行の\n見出し\",2,../up\n"
             "夏,3,.hidden\n"
             "秋,4,\n");
  // One job and two jobs must give the same files, so the order in which rows finish may not show
  // in names or contents.
  for (int jobs : {1, 2}) {
    const QString out = QStringLiteral("out%1").arg(jobs);
    const ProgramRun run = RunRenderProgram(
        {project_, QStringLiteral("--data"), Path("titles.csv"), QStringLiteral("-o"),
         folder_.filePath(out + QStringLiteral("/{row}-{slug}.png")), QStringLiteral("-j"),
         QString::number(jobs)});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();  // no progress bar off a terminal
    // A value can't leave the folder or hide the file: a leading dot and a slash each become an
    // underscore, so ../up turns into _._up and .hidden into _hidden. An empty slug becomes a
    // single underscore.
    EXPECT_EQ(EverythingUnder(folder_.filePath(out)),
              (QStringList{QStringLiteral("1-spring.png"), QStringLiteral("2-_._up.png"),
                           QStringLiteral("3-_hidden.png"), QStringLiteral("4-_.png")}));
  }
  // The texts as the window would hold them for each row. The bare LF inside the table's quoted
  // field appears here as CR LF.
  const std::pair<const char*, std::vector<std::pair<int, QString>>> rows[] = {
      {"1-spring.png", {{2, QStringLiteral("春の, 特集")}, {3, QStringLiteral("第1回")}}},
      {"2-_._up.png", {{2, QStringLiteral("二行の\r\n見出し")}, {3, QStringLiteral("第2回")}}},
      {"3-_hidden.png", {{2, QStringLiteral("夏")}, {3, QStringLiteral("第3回")}}},
      {"4-_.png", {{2, QStringLiteral("秋")}, {3, QStringLiteral("第4回")}}},
  };
  for (const auto& [name, texts] : rows) {
    const QString file = QString::fromUtf8(name);
    // The window's files go beside the out folders, not into them, and their w- prefix keeps them
    // apart from the renderer's.
    const QByteArray window =
        SavedByWindow(basePath_, WithTexts(texts), folder_.filePath(QStringLiteral("w-") + file));
    EXPECT_TRUE(ReadBytes(folder_.filePath(QStringLiteral("out1/") + file)) == window) << name;
    EXPECT_TRUE(ReadBytes(folder_.filePath(QStringLiteral("out2/") + file)) == window) << name;
  }
}

TEST_F(RendererTest, RowNumbersArePaddedAndRangesSelectRows) {
  QByteArray table = "title,no\n";
  // Twelve rows are the point here: row numbers get two digits, so row 8 is written as 08. The
  // width follows the table and not the chosen range.
  for (int i = 1; i <= 12; ++i)
    table += "t" + QByteArray::number(i) + "," + QByteArray::number(i) + "\n";
  WriteTable("twelve.csv", table);
  // An end past the table is cut to its last row, so 11-99 gives rows 11 and 12. A range that
  // starts past the table is an error instead, which the bad inputs below cover.
  const struct {
    const char* Range;
    QStringList Written;
  } ranges[] = {
      {"8-10", {QStringLiteral("08.bmp"), QStringLiteral("09.bmp"), QStringLiteral("10.bmp")}},
      // From the table's last row on, and that row alone: one picture.
      {"12-", {QStringLiteral("12.bmp")}},
      {"12", {QStringLiteral("12.bmp")}},
      {"11-99", {QStringLiteral("11.bmp"), QStringLiteral("12.bmp")}},
  };
  for (const auto& range : ranges) {
    SCOPED_TRACE(range.Range);
    // A folder for each range, such as out8-10, so that the listing shows only what this run
    // wrote.
    const QString out = Path("out") + QString::fromUtf8(range.Range);
    const ProgramRun run =
        RunRenderProgram({project_, QStringLiteral("--data"), Path("twelve.csv"),
                          QStringLiteral("-o"), out + QStringLiteral("/{row}.bmp"),
                          QStringLiteral("--rows"), QString::fromUtf8(range.Range)});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    EXPECT_EQ(EverythingUnder(out), range.Written);
  }
}

// Only the rows of the run compete for a name: a row before the range that would have the
// same output name as a row inside it takes nothing from it.
TEST_F(RendererTest, RowsOutsideTheRangeTakeNoNames) {
  // Rows 1, 2 and 4 share a slug, but of these only row 2 is inside 2-3, so it gets the plain name
  // without a conflict.
  WriteTable("same.csv", "title,no,slug\nA,1,same\nB,2,same\nC,3,other\nD,4,same\n");
  const ProgramRun run =
      RunRenderProgram({project_, QStringLiteral("--data"), Path("same.csv"), QStringLiteral("-o"),
                        Path("out/{slug}.png"), QStringLiteral("--rows"), QStringLiteral("2-3")});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_EQ(EverythingUnder(Path("out")),
            (QStringList{QStringLiteral("other.png"), QStringLiteral("same.png")}));
  // The name alone would not tell which row was drawn; the bytes have to be those of row 2, with B
  // and its number.
  EXPECT_TRUE(ReadBytes(Path("out/same.png")) ==
              SavedByWindow(basePath_,
                            WithTexts({{2, QStringLiteral("B")}, {3, QStringLiteral("第2回")}}),
                            Path("w.png")));
}

TEST_F(RendererTest, UnmappableCharactersWarnAndDrawAsTheWindowDoes) {
  // The accented letter, the emoji and the snowman have no place in CP932. The run still succeeds,
  // with a warning that names the entry and the characters.
  const ProgramRun run =
      RunRenderProgram({project_, QStringLiteral("--text"), QStringLiteral("2=Café 😀 ☃"),
                        QStringLiteral("-o"), Path("out/u.bmp")});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_NE(run.Err.indexOf(QStringLiteral(
                "警告: 項目 2 に使えない文字があります（「?」で描かれます）: é 😀 ☃")),
            -1)
      << run.Err.toStdString();
  // One question mark stands for each character, also for the emoji, which takes two UTF-16 units
  // in a QString.
  const QByteArray window =
      SavedByWindow(basePath_, WithTexts({{2, QStringLiteral("Caf? ? ?")}}), Path("w.bmp"));
  EXPECT_TRUE(ReadBytes(Path("out/u.bmp")) == window);
}

TEST_F(RendererTest, FailedRowsAreNamedTheOthersWrittenStatusOne) {
  // The second row has one value for two columns. It is a fault of that row alone, so the rows
  // around it are still rendered.
  WriteTable("short.csv", "title,no\na,1\nb\nc,3\n");
  const ProgramRun run = RunRenderProgram({project_, QStringLiteral("--data"), Path("short.csv"),
                                           QStringLiteral("-o"), Path("out/{row}.jpg")});
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.indexOf(
                QStringLiteral("hakubeta-render: 行 2: 値が 1 個しかありません（列は 2 個）")),
            -1)
      << run.Err.toStdString();
  EXPECT_NE(run.Err.indexOf(QStringLiteral("3 行のうち 1 行を書き出せませんでした")), -1)
      << run.Err.toStdString();
  // The rows keep their own numbers: the third is 3.jpg and does not move up into the place of the
  // failed one.
  EXPECT_EQ(EverythingUnder(Path("out")),
            (QStringList{QStringLiteral("1.jpg"), QStringLiteral("3.jpg")}));
}

TEST_F(RendererTest, ExistingFileIsKeptWithoutOverwrite) {
  // WriteTable can't open a file in a folder that does not exist, so out is made first.
  QDir().mkpath(Path("out"));
  WriteTable("out/x.jpg", "mine");
  ProgramRun run = RunRenderProgram({project_, QStringLiteral("-o"), Path("out/x.jpg")});
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.indexOf(QStringLiteral("同じ名前のファイルがすでにあります")), -1)
      << run.Err.toStdString();
  // The refused run must leave the old contents untouched, not merely report the conflict.
  EXPECT_EQ(ReadBytes(Path("out/x.jpg")), QByteArray("mine"));
  run = RunRenderProgram(
      {project_, QStringLiteral("-o"), Path("out/x.jpg"), QStringLiteral("--overwrite")});
  EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
  // This run has no table, so {title} and {no} stay in the entries, and the window is given the
  // same unfilled lines_.
  EXPECT_EQ(ReadBytes(Path("out/x.jpg")), SavedByWindow(basePath_, lines_, Path("w.jpg")));
  // The replaced file must be the only one left, with no backup or temporary file beside it.
  EXPECT_EQ(EverythingUnder(Path("out")), QStringList{QStringLiteral("x.jpg")});
}

}  // namespace

// Inputs that make the run unusable: status 2, the message, and nothing written at all.
class RendererBadInputTest : public RendererTest, public ::testing::WithParamInterface<int> {};

namespace {

// Name does double duty: it names the test and selects the branch that prepares the input. Message
// is a fragment that has to occur in the error output.
struct BadCase {
  const char* Name;
  const char* Message;
};

// A new case also needs its branch in the test below; without one the run would get the unchanged
// project and no bad input.
const BadCase kBadCases[] = {
    {"MissingProject", "missing.hbproj"},
    {"NotAProject", "not.hbproj"},
    {"MissingBasePicture", "が見つかりません"},
    {"UnreadableBasePicture", "を読めません"},
    {"UnknownColumnInText", "にない列名が項目の文字列にあります: {no}"},
    {"UnknownColumnInOutput", "にない列名が出力ファイル名にあります: {slug}"},
    {"TableNotUtf8", "UTF-8 ではない文字があります"},
    {"UnclosedQuote", "閉じられていません"},
    {"TextEntryOutOfRange", "--text 4: プロジェクトの項目は 3 個です"},
    {"RowsPastTheTable", "--rows 5-: 表"},
    {"EmptyTable", "に行がありません"},
};

}  // namespace

TEST_P(RendererBadInputTest, StatusTwoMessageNothingWritten) {
  const BadCase& c = kBadCases[GetParam()];
  const std::string name = c.Name;
  // Starts from the fixture's good project, so a branch spoils one thing and the message can be
  // traced to it.
  QStringList arguments{project_};
  const QString output = Path("out/{row}.jpg");
  // Writes the table and adds it to the arguments in one step, for the branches where the table is
  // the bad input or is needed to reach it.
  auto table = [&](const QByteArray& bytes) {
    WriteTable("t.csv", bytes);
    arguments << QStringLiteral("--data") << Path("t.csv");
  };
  if (name == "MissingProject") {
    // Replaces the list instead of adding to it, so the good project is not passed along with the
    // bad one.
    arguments = {Path("missing.hbproj")};
  } else if (name == "NotAProject") {
    WriteTable("not.hbproj", "just text\n");
    arguments = {Path("not.hbproj")};
  } else if (name == "MissingBasePicture") {
    // The project was written in SetUp and still names the picture, which is gone from here on.
    QFile::remove(basePath_);
  } else if (name == "UnreadableBasePicture") {
    // base.jpg is the name WriteBase gave the fixture's picture, so this overwrites it and the
    // project leads to a file that exists but is no JPEG.
    WriteTable("base.jpg", "not a jpeg at all");
  } else if (name == "UnknownColumnInText") {
    // title is there but no is not, and the third entry asks for {no}.
    table("title\nx\n");
  } else if (name == "UnknownColumnInOutput") {
    // Both columns the entries need are present, so the unknown name in the output pattern is the
    // only thing wrong.
    table("title,no\nx,1\n");
    arguments << QStringLiteral("-o") << Path("out/{slug}.jpg");
  } else if (name == "TableNotUtf8") {
    // 0x8C can't begin a character in UTF-8, so the table is rejected at its first data row.
    table("title,no\n\x8C\xA9\x8F\x6F,1\n");
  } else if (name == "UnclosedQuote") {
    table("title,no\n\"open,1\n");
  } else if (name == "TextEntryOutOfRange") {
    // The project has three entries and --text counts from 1, so 4 is the first number out of
    // range.
    arguments << QStringLiteral("--text") << QStringLiteral("4=x");
  } else if (name == "RowsPastTheTable") {
    table("title,no\na,1\n");
    // The table has a single row, so the range begins after its end and selects nothing.
    arguments << QStringLiteral("--rows") << QStringLiteral("5-9");
  } else if (name == "EmptyTable") {
    // A header without rows is refused and does not count as a run that succeeded with no
    // pictures.
    table("title,no\n");
  }
  // Adds the usual output name unless the branch has set its own, so that -o is given only once.
  if (!arguments.contains(QStringLiteral("-o"))) arguments << QStringLiteral("-o") << output;
  // Taken after the branch has added or removed its files and just before the run, so that a
  // difference afterwards comes from the renderer.
  const QStringList before = EverythingUnder(folder_.path());
  const ProgramRun run = RunRenderProgram(arguments);
  EXPECT_EQ(run.Status, 2) << run.Err.toStdString();
  // Messages begin with the program's name, which also shows that the renderer itself reported the
  // error.
  EXPECT_TRUE(run.Err.startsWith(QStringLiteral("hakubeta-render: "))) << run.Err.toStdString();
  EXPECT_NE(run.Err.indexOf(QString::fromUtf8(c.Message)), -1) << run.Err.toStdString();
  EXPECT_EQ(EverythingUnder(folder_.path()), before);
}

// The parameter is an index into kBadCases. Range leaves out its end, so the last index is the
// size minus one and a new case is picked up by itself.
INSTANTIATE_TEST_SUITE_P(Inputs, RendererBadInputTest,
                         ::testing::Range(0, static_cast<int>(std::size(kBadCases))),
                         [](const auto& info) { return std::string(kBadCases[info.param].Name); });

int main(int argc, char** argv) {
  // Has to be set before QApplication is built, because the platform is chosen there. offscreen
  // lets the windows run without a display, and a value already in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Needs the QApplication above, as it changes the application's font.
  UseJapaneseApplicationFont();
  QtTextRasterizer rasterizer;
  // Only the address is handed over, so the rasterizer has to live as long as it is installed. It
  // is taken out again after the tests, before it goes out of scope.
  InstallTextRasterizer(&rasterizer);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  InstallTextRasterizer(nullptr);
  return result;
}
