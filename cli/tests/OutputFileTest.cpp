#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <string>
#include <thread>

#include "cli/OutputFile.h"
#include "support/TextFiles.h"

namespace {

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Everything(const QString& folder) {
  return QDir(folder).entryList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(OutputFileTest, WritesAndCreatesFolders) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("a/b/見出し.jpg"));
  WriteWholeFile(path, "bytes", false);
  EXPECT_EQ(ReadFile(path), QByteArray("bytes"));
  EXPECT_EQ(Everything(folder.filePath(QStringLiteral("a/b"))),
            QStringList{QStringLiteral("見出し.jpg")});
  // The file gets the permissions every new file gets, not those of a private temporary.
  struct stat info {};
  ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

// A batch leaves the flushes to its FolderSyncs: the file's folder, and for each folder
// made on the way the folder that holds its name.
TEST(OutputFileTest, DeferredFlushesCoverTheFolderAndEveryFolderMade) {
  QTemporaryDir folder;
  FolderSyncs syncs;
  WriteWholeFile(folder.filePath(QStringLiteral("a/b/1.jpg")), "one", false, &syncs);
  WriteWholeFile(folder.filePath(QStringLiteral("a/b/2.jpg")), "two", false, &syncs);
  EXPECT_EQ(ReadFile(folder.filePath(QStringLiteral("a/b/2.jpg"))), QByteArray("two"));
  // folder (holds a), folder/a (holds b), folder/a/b (holds the files).
  EXPECT_EQ(syncs.Pending(), 3u);
  EXPECT_TRUE(syncs.SyncAll());
  WriteWholeFile(folder.filePath(QStringLiteral("a/b/3.jpg")), "three", false, &syncs);
  EXPECT_EQ(syncs.Pending(), 1u);
}

TEST(OutputFileTest, KeepsAnExistingFileUnlessOverwriting) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("out.png"));
  WriteWholeFile(path, "old", false);
  try {
    WriteWholeFile(path, "new", false);
    FAIL() << "replaced";
  } catch (const OutputError& error) {
    EXPECT_NE(error.Message().indexOf(QStringLiteral("同じ名前のファイルがすでにあります")), -1)
        << error.what();
    EXPECT_NE(error.Message().indexOf(path), -1) << error.what();
  }
  EXPECT_EQ(ReadFile(path), QByteArray("old"));
  WriteWholeFile(path, "new", true);
  EXPECT_EQ(ReadFile(path), QByteArray("new"));
  EXPECT_EQ(Everything(folder.path()), QStringList{QStringLiteral("out.png")});
}

struct FailureCase {
  const char* Name;
  const char* Relative;  // inside the test's folder, where a file "file" and a folder "dir" exist
  const char* Reason;
};

class OutputFileFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(OutputFileFailureTest, FailsWithReasonAndLeavesNothing) {
  QTemporaryDir folder;
  QFile(folder.filePath(QStringLiteral("file"))).open(QIODevice::WriteOnly);
  QDir(folder.path()).mkdir(QStringLiteral("dir"));
  const QStringList before = Everything(folder.path());
  const QString path = folder.filePath(QString::fromUtf8(GetParam().Relative));
  try {
    WriteWholeFile(path, "bytes", true);
    FAIL() << "written";
  } catch (const OutputError& error) {
    EXPECT_NE(error.Message().indexOf(QString::fromUtf8(GetParam().Reason)), -1) << error.what();
    EXPECT_NE(error.Message().indexOf(QStringLiteral("を書き出せません")), -1) << error.what();
  }
  EXPECT_EQ(Everything(folder.path()), before);
  EXPECT_TRUE(Everything(folder.filePath(QStringLiteral("dir"))).isEmpty());
}

const FailureCase kFailures[] = {
    {"FolderUnderAFile", "file/out.jpg", "フォルダー"},
    {"NameOfAFolder", "dir", "同じ名前のフォルダーがあります"},
    {"NoFileName", "dir/", "ファイル名がありません"},
};

INSTANTIATE_TEST_SUITE_P(Paths, OutputFileFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.Name); });

// The file size limit ends a process by SIGXFSZ unless the signal is ignored: the write
// must fail with its reason instead, and leave neither the picture nor a temporary file.
TEST(OutputFileTest, FileSizeLimitFailsTheWriteAndLeavesNothing) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("big.bmp"));
  const QString old = folder.filePath(QStringLiteral("old.bmp"));
  WriteWholeFile(old, "old", false);
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_DFL);
    rlimit small{};
    getrlimit(RLIMIT_FSIZE, &small);
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);
    int result = 0;
    for (const bool overwrite : {false, true}) {
      for (const QString& target : {path, old}) {
        if (!overwrite && target == old) continue;
        try {
          WriteWholeFile(target, QByteArray(5000, 'x'), overwrite);
          result |= 1;  // written past the limit
        } catch (const OutputError& error) {
          if (error.Message() !=
              QStringLiteral("\"%1\" を書き出せません。ファイルの大きさの上限を超えます。")
                  .arg(target)) {
            result |= 2;
          }
        }
      }
    }
    _exit(result);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the signal ended the process";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: written past the limit; 2: another message";
  EXPECT_EQ(ReadFile(old), QByteArray("old"));
  EXPECT_EQ(Everything(folder.path()), QStringList{QStringLiteral("old.bmp")});
}

// Reasons in the program's own words, not the system's.
TEST(OutputFileTest, ReasonsAreJapanese) {
  QTemporaryDir folder;
  const QString link = folder.filePath(QStringLiteral("dangling.png"));
  ASSERT_EQ(symlink("/nonexistent/target.png", QFile::encodeName(link).constData()), 0);
  try {
    WriteWholeFile(link, "bytes", true);
    FAIL() << "written";
  } catch (const OutputError& error) {
    EXPECT_EQ(error.Message(),
              QStringLiteral("\"%1\" を書き出せません。ファイルまたはフォルダーがありません。")
                  .arg(link));
  }
  try {
    WriteWholeFile(link, "bytes", false);
    FAIL() << "written";
  } catch (const OutputError& error) {
    EXPECT_NE(error.Message().indexOf(QStringLiteral("同じ名前のファイルがすでにあります")), -1)
        << error.what();
  }
  EXPECT_EQ(Everything(folder.path()), QStringList{QStringLiteral("dangling.png")});
}

TEST(OutputFileTest, UnwritableFolderLeavesNothing) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  QTemporaryDir folder;
  const QString locked = folder.filePath(QStringLiteral("locked"));
  QDir(folder.path()).mkdir(QStringLiteral("locked"));
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  EXPECT_THROW(WriteWholeFile(locked + QStringLiteral("/x.bmp"), "b", false), OutputError);
  QFile::setPermissions(locked,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_TRUE(Everything(locked).isEmpty());
}

// Rows run side by side: a row that fails removes the folders it made, which another row
// may have found a moment before and is about to make its own folder in. That row makes the
// folder again and writes its picture.
TEST(OutputFileTest, AFolderTakenAwayByAFailingRowIsMadeAgain) {
  const QByteArray longName(300, 'x');
  for (int round = 0; round < 300; ++round) {
    QTemporaryDir folder;
    const QString bad = folder.filePath(QStringLiteral("out/bad/") + longName + ".bmp");
    const QString good = folder.filePath(QStringLiteral("out/good/1.bmp"));
    std::atomic<int> ready{0};
    std::string goodError;
    std::thread failing([&] {
      ++ready;
      while (ready < 2) std::this_thread::yield();
      try {
        WriteWholeFile(bad, "bad", false);
      } catch (const OutputError&) {
      }
    });
    ++ready;
    while (ready < 2) std::this_thread::yield();
    try {
      WriteWholeFile(good, "good", false);
    } catch (const OutputError& error) {
      goodError = error.what();
    }
    failing.join();
    ASSERT_EQ(goodError, "") << "round " << round;
    ASSERT_EQ(ReadFile(good), QByteArray("good")) << "round " << round;
  }
}

}  // namespace
