// hakubeta-render under the inputs and events of a hostile run: signals, tables through
// pipes, base pictures that are no files, output names that are no plain names, pictures too
// large for their format, a machine with little memory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <optional>
#include <string>
#include <vector>

#include "cli/JobMemory.h"
#include "cli/tests/RenderProgram.h"
#include "platform/PictureFiles.h"
#include "project/CaptionProject.h"
#include "project/tests/ProjectTestLines.h"

namespace {

class HostileInputsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Surface base(120, 40);
    base.Fill(0x00306090);
    basePath_ = Path("base.bmp");
    SavePicture(base, basePath_);
    project_ = WriteProject("p.hbproj", basePath_);
  }

  QString Path(const QString& name) const { return folder_.filePath(name); }
  QString Path(const char* name) const { return Path(QString::fromUtf8(name)); }

  // A project of one entry "{title}" on the base picture.
  QString WriteProject(const char* name, const QString& basePath) {
    CaptionProject project;
    project.BasePath = basePath;
    project.Entries = {MakeEntryLine({QStringLiteral("{title}")})};
    WriteProjectFile(project, Path(name));
    return Path(name);
  }

  void WriteFile(const char* name, const QByteArray& bytes) {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // A table of rows titled "t1", "t2", ...
  static QByteArray Titles(int rows) {
    QByteArray table = "title\n";
    for (int i = 1; i <= rows; ++i) table += "t" + QByteArray::number(i) + "\n";
    return table;
  }

  QTemporaryDir folder_;
  QString basePath_;
  QString project_;
};

// Every name under the folder is a whole picture of the batch: "<row>.bmp" that reads.
void ExpectOnlyWholePictures(const QString& folder) {
  for (const QString& name : EverythingUnder(folder)) {
    EXPECT_TRUE(name.endsWith(QStringLiteral(".bmp")) && !name.startsWith(QLatin1Char('.')))
        << name.toStdString();
    Surface picture;
    EXPECT_NO_THROW(LoadBitmapFile(folder + QLatin1Char('/') + name, picture))
        << name.toStdString();
  }
}

// Waits until the run has written its first picture (or ended).
void WaitForFirstPicture(QProcess& process, const QString& folder) {
  for (int i = 0; i < 6000 && process.state() == QProcess::Running; ++i) {
    if (!EverythingUnder(folder).isEmpty()) return;
    QThread::msleep(10);
  }
}

struct SignalCase {
  const char* Name;
  int Signal;
  bool StartedIgnored;  // the run inherits the signal ignored (nohup, a background job)
};

class RenderSignalTest : public HostileInputsTest,
                         public ::testing::WithParamInterface<SignalCase> {};

// A signal the run was started with ignored changes nothing: every row is written. Any other
// stop signal lets the rows in progress finish and ends with status 1 and a message,
// leaving only whole pictures.
TEST_P(RenderSignalTest, IgnoredSignalsStayIgnoredOthersStopCleanly) {
  const SignalCase& c = GetParam();
  const int rows = c.StartedIgnored ? 30 : 3000;
  WriteFile("t.csv", Titles(rows));
  QProcess process;
  SetUpRenderProcess(process, {});
  const int signal = c.Signal;
  const bool ignored = c.StartedIgnored;
  process.setChildProcessModifier([signal, ignored] {
    struct sigaction action {};
    action.sa_handler = ignored ? SIG_IGN : SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  });
  process.start(QStringLiteral(HAKUBETA_RENDER),
                {project_, QStringLiteral("--data"), Path("t.csv"), QStringLiteral("-o"),
                 Path("out/{row}.bmp"), QStringLiteral("-j"), QStringLiteral("1")});
  ASSERT_TRUE(process.waitForStarted());
  process.closeWriteChannel();
  WaitForFirstPicture(process, Path("out"));
  ::kill(static_cast<pid_t>(process.processId()), c.Signal);
  const ProgramRun run = FinishRenderProgram(process);

  const qsizetype written = EverythingUnder(Path("out")).size();
  if (c.StartedIgnored) {
    EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
    EXPECT_EQ(written, rows);
  } else {
    EXPECT_EQ(run.Status, 1) << run.Err.toStdString();
    EXPECT_NE(run.Err.indexOf(QStringLiteral("（中断しました）")), -1) << run.Err.toStdString();
    EXPECT_LT(written, rows);
  }
  ExpectOnlyWholePictures(Path("out"));
}

const SignalCase kSignalCases[] = {
    {"HangUpUnderNohup", SIGHUP, true},  {"InterruptInBackground", SIGINT, true},
    {"TerminateIgnored", SIGTERM, true}, {"HangUp", SIGHUP, false},
    {"Terminate", SIGTERM, false},       {"Interrupt", SIGINT, false},
};

INSTANTIATE_TEST_SUITE_P(Signals, RenderSignalTest, ::testing::ValuesIn(kSignalCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A table that can be read only once (standard input, a pipe from the shell) gives the same
// pictures as the file it came from.
TEST_F(HostileInputsTest, TableThroughAPipeIsReadOnce) {
  WriteFile("t.csv", Titles(12));
  ProgramRun run = RunRenderProgram({project_, QStringLiteral("--data"), Path("t.csv"),
                                     QStringLiteral("-o"), Path("file/{row}.bmp")});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  const QStringList expected = EverythingUnder(Path("file"));
  ASSERT_EQ(expected.size(), 12);

  struct PipeCase {
    const char* Name;
    bool Shell;  // through bash's <(...), else on standard input as "-"
  };
  for (const PipeCase& c : {PipeCase{"stdin", false}, PipeCase{"shell", true}}) {
    const QString out = QString::fromUtf8(c.Name);
    if (c.Shell) {
      QProcess process;
      SetUpRenderProcess(process, {});
      process.start(QStringLiteral("bash"),
                    {QStringLiteral("-c"),
                     QStringLiteral("exec \"$0\" \"$1\" --data <(cat \"$2\") "
                                    "-o \"$3\" -j 2"),
                     QStringLiteral(HAKUBETA_RENDER), project_, Path("t.csv"),
                     Path(out + QStringLiteral("/{row}.bmp"))});
      run = FinishRenderProgram(process);
    } else {
      QFile table(Path("t.csv"));
      ASSERT_TRUE(table.open(QIODevice::ReadOnly));
      run = RunRenderProgram({project_, QStringLiteral("--data"), QStringLiteral("-"),
                              QStringLiteral("-o"), Path(out + QStringLiteral("/{row}.bmp"))},
                             ProgramInput{{}, {}, table.readAll()});
    }
    ASSERT_EQ(run.Status, 0) << c.Name << ": " << run.Err.toStdString();
    EXPECT_EQ(EverythingUnder(Path(out)), expected) << c.Name;
    for (const QString& name : expected) {
      QFile a(Path(QStringLiteral("file/") + name));
      QFile b(Path(out + QLatin1Char('/') + name));
      ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
      EXPECT_TRUE(a.readAll() == b.readAll()) << c.Name << " " << name.toStdString();
    }
  }
}

TEST_F(HostileInputsTest, HelpNamesStandardInputAsATable) {
  const ProgramRun run = RunRenderProgram({QStringLiteral("--help")});
  EXPECT_NE(run.Out.indexOf(QStringLiteral("「--data -」は標準入力から")), -1);
  EXPECT_NE(run.Out.indexOf(QStringLiteral("HAKUBETA_RENDER_MEMORY")), -1);
}

// A base picture that is no regular file is named for what it is, and the run never waits
// on it.
TEST_F(HostileInputsTest, BasePictureThatIsNoFileIsNamedForWhatItIs) {
  ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe.jpg")).constData(), 0600), 0);
  ASSERT_TRUE(QDir().mkpath(Path("folder.png")));
  struct KindCase {
    const char* Base;
    const char* Kind;
  };
  const KindCase cases[] = {{"pipe.jpg", "FIFO（名前付きパイプ）"},
                            {"folder.png", "フォルダー"},
                            {"/dev/null", "キャラクターデバイス"}};
  for (const KindCase& c : cases) {
    const QString base = c.Base[0] == '/' ? QString::fromUtf8(c.Base) : Path(c.Base);
    const QString project = WriteProject("kind.hbproj", base);
    const ProgramRun run = RunRenderProgram({project, QStringLiteral("-o"), Path("out/x.bmp")});
    EXPECT_EQ(run.Status, 2) << c.Base << ": " << run.Err.toStdString();
    EXPECT_NE(run.Err.indexOf(QStringLiteral("は%1です").arg(QString::fromUtf8(c.Kind))), -1)
        << run.Err.toStdString();
    EXPECT_EQ(run.Err.indexOf(QStringLiteral("見つかりません")), -1) << run.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path("out")));
  }
}

// A project argument that names no file to read is refused at once with what it is: a
// device is never read (up to the size limit, as it once was), an empty argument names the
// mistake.
TEST_F(HostileInputsTest, ProjectThatIsNoFileIsRefusedAtOnce) {
  struct ProjectCase {
    const char* Project;
    const char* Message;
  };
  const ProjectCase cases[] = {
      {"/dev/zero", "プロジェクトファイルを開けません: キャラクターデバイスです。"},
      {"/dev/urandom", "プロジェクトファイルを開けません: キャラクターデバイスです。"},
      {"", "プロジェクトファイルの名前が空です"},
  };
  for (const ProjectCase& c : cases) {
    const ProgramRun run =
        RunRenderProgram({QString::fromUtf8(c.Project), QStringLiteral("-o"), Path("out/x.bmp")});
    EXPECT_EQ(run.Status, 2) << c.Project << ": " << run.Err.toStdString();
    EXPECT_NE(run.Err.indexOf(QString::fromUtf8(c.Message)), -1) << run.Err.toStdString();
    EXPECT_EQ(run.Err.indexOf(QStringLiteral("[]")), -1) << run.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path("out")));
  }
}

struct NameCase {
  const char* Name;
  const char* Table;   // empty: no table
  const char* Output;  // relative to the working folder
  int Status;
  std::vector<const char*> Left;  // what the run leaves in the working folder's "w"
};

class OutputNameTest : public HostileInputsTest, public ::testing::WithParamInterface<NameCase> {};

// The names come out as the help says, and a row that writes nothing leaves no folder.
TEST_P(OutputNameTest, NamesAreSafeAndFailedRowsLeaveNoFolder) {
  const NameCase& c = GetParam();
  ASSERT_TRUE(QDir().mkpath(Path("w")));
  QStringList arguments{project_, QStringLiteral("-o"), QString::fromUtf8(c.Output)};
  if (c.Table[0] != '\0') {
    WriteFile("t.csv", c.Table);
    arguments << QStringLiteral("--data") << Path("t.csv");
  }
  const ProgramRun run = RunRenderProgram(arguments, Path("w"));
  EXPECT_EQ(run.Status, c.Status) << run.Err.toStdString();
  QStringList left;
  for (const char* name : c.Left) left << QString::fromUtf8(name);
  EXPECT_EQ(EverythingUnder(Path("w")), left) << run.Err.toStdString();
}

const std::string kLongName(300, 'x');
const std::string kLongRow = "title,b\nsub," + kLongName + "\nok,fine\n";

const NameCase kNameCases[] = {
    {"ColonValue", "title\n:x\n", "{title}.bmp", 0, {"_x.bmp"}},
    {"ColonInTheGivenName", "", ":a.bmp", 0, {":a.bmp"}},
    {"ColonFolderGiven", "", ":d/a.bmp", 0, {":d", ":d/a.bmp"}},
    {"NameTooLongLeavesNoFolder",
     kLongRow.c_str(),
     "out/{title}/{b}.bmp",
     1,
     {"out", "out/ok", "out/ok/fine.bmp"}},
};

INSTANTIATE_TEST_SUITE_P(Names, OutputNameTest, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A picture wider than its format allows fails before encoding, naming the limit and the
// file; the same picture in a format that holds it is written.
TEST_F(HostileInputsTest, PictureTooLargeForTheFormatNamesTheLimitAndTheFile) {
  Surface wide(65501, 2);
  SavePicture(wide, Path("wide.bmp"));
  const QString project = WriteProject("wide.hbproj", Path("wide.bmp"));
  ProgramRun run = RunRenderProgram({project, QStringLiteral("-o"), Path("out/wide.jpg")});
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.indexOf(QStringLiteral("\"%1\" を書き出せません。JPEG の画像は幅も高さも "
                                           "65,500 ピクセルまでです（この画像は 65,501 × 2 "
                                           "ピクセル）")
                                .arg(Path("out/wide.jpg"))),
            -1)
      << run.Err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(Path("out")));
  run = RunRenderProgram({project, QStringLiteral("-o"), Path("out/wide.png")});
  EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_EQ(EverythingUnder(Path("out")), QStringList{QStringLiteral("wide.png")});
}

// With little memory for the jobs, -j is lowered (to one at the least), the run says so,
// and the pictures are the same.
TEST_F(HostileInputsTest, JobsAreBoundedByTheMemoryBudget) {
  WriteFile("t.csv", Titles(4));
  struct BudgetCase {
    const char* Budget;
    int Status;
    const char* Message;  // empty: none
  };
  const BudgetCase cases[] = {
      {"1M", 0, "メモリーに合わせて、同時に描く行の数を 3 から 1 にします"},
      {"100G", 0, ""},
      {"lots", 2, "環境変数 HAKUBETA_RENDER_MEMORY の値が正しくありません: lots"},
  };
  for (const BudgetCase& c : cases) {
    const QString out = Path(QStringLiteral("out-") + QString::fromUtf8(c.Budget));
    const ProgramRun run = RunRenderProgram(
        {project_, QStringLiteral("--data"), Path("t.csv"), QStringLiteral("-o"),
         out + QStringLiteral("/{row}.bmp"), QStringLiteral("-j"), QStringLiteral("3")},
        ProgramInput{{}, {QStringLiteral("HAKUBETA_RENDER_MEMORY=") + c.Budget}, {}});
    EXPECT_EQ(run.Status, c.Status) << c.Budget << ": " << run.Err.toStdString();
    if (c.Message[0] == '\0') {
      EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
    } else {
      EXPECT_NE(run.Err.indexOf(QString::fromUtf8(c.Message)), -1) << run.Err.toStdString();
    }
    EXPECT_EQ(EverythingUnder(out).size(), c.Status == 0 ? 4 : 0) << c.Budget;
  }
}

struct SizeCase {
  const char* Text;
  std::optional<int64_t> Bytes;
};

TEST(JobMemoryTest, MemorySizesRead) {
  const SizeCase cases[] = {
      {"1048576", 1048576},         {"512M", int64_t{512} << 20},
      {"2G", int64_t{2} << 30},     {"64k", 65536},
      {" 3 MB ", int64_t{3} << 20}, {"", std::nullopt},
      {"-1M", std::nullopt},        {"1.5G", std::nullopt},
      {"12T", std::nullopt},        {"999999999999999G", std::nullopt},
  };
  for (const SizeCase& c : cases) {
    EXPECT_EQ(ParseMemorySize(QString::fromUtf8(c.Text)), c.Bytes) << c.Text;
  }
}

struct JobsCase {
  int Wanted;
  int64_t Peak;
  std::optional<int64_t> Memory;
  int Jobs;
};

TEST(JobMemoryTest, JobsFitTheMemoryAndAtLeastOneRuns) {
  const JobsCase cases[] = {
      {8, 100, 1000, 8},                            // room for ten
      {8, 100, 350, 3},                             // room for three and a half
      {8, 100, 99, 1},                              // not even one: one all the same
      {8, 100, std::nullopt, 8},                    // nothing known: as asked
      {1, 100, 10, 1},           {4, 100, 400, 4},  // exactly four
  };
  for (const JobsCase& c : cases) {
    EXPECT_EQ(JobsForMemory(c.Wanted, c.Peak, c.Memory), c.Jobs)
        << c.Wanted << " " << c.Peak << " " << c.Memory.value_or(-1);
  }
}

// The sizes in the notice are whole megabytes rounded up, so a size is never shown smaller
// than it is; thousands are separated.
TEST(JobMemoryTest, MegabytesRoundUp) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0"},
      {1, "1"},
      {(int64_t{1} << 20) - 1, "1"},
      {int64_t{1} << 20, "1"},
      {(int64_t{1} << 20) + 1, "2"},
      {int64_t{1234} << 20, "1,234"},
      {(int64_t{1234567} << 20) + 1, "1,234,568"},
      {-5, "0"},
  };
  for (const auto& [bytes, shown] : cases) {
    EXPECT_EQ(Megabytes(bytes), QString::fromUtf8(shown)) << bytes;
  }
}

TEST(JobMemoryTest, PeakGrowsWithThePicture) {
  // A 16383 x 16383 picture: about 268 million pixels, two 32-bit copies and the encoder's.
  const int64_t jpeg = EstimatedJobPeak(16383, 16383, PictureFormat::Jpeg);
  EXPECT_GT(jpeg, int64_t{16383} * 16383 * 8);
  const int64_t bmp = EstimatedJobPeak(16383, 16383, PictureFormat::Bmp);
  EXPECT_GT(bmp, jpeg);
  // The WebP and AVIF encoders keep more of their own than the BMP writer.
  EXPECT_GT(EstimatedJobPeak(16383, 16383, PictureFormat::Webp), bmp);
  EXPECT_GT(EstimatedJobPeak(16383, 16383, PictureFormat::Avif), bmp);
  EXPECT_LT(EstimatedJobPeak(850, 150, PictureFormat::Jpeg), int64_t{100} << 20);
}

}  // namespace
