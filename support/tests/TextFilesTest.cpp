#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "support/TextFiles.h"

namespace {

class TextFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Folder.Valid()); }
  TempFolder Folder;
};

struct LineCase {
  const char* name;
  std::string bytes;  // file content, or text to save
  std::string text;   // text loaded, or file content saved
};

// Reading and writing split lines by the same rule: CR LF, lone CR and lone LF end a line,
// NUL ends the text, a final break adds no line.
const LineCase kLineCases[] = {
    {"empty", "", ""},
    {"LF", "a\nb", "a\r\nb\r\n"},
    {"CR LF kept", "a\r\nb\r\n", "a\r\nb\r\n"},
    {"lone CR", "a\rb", "a\r\nb\r\n"},
    {"empty line between", "a\n\nb", "a\r\n\r\nb\r\n"},
    {"LF CR is two breaks", "a\n\rb", "a\r\n\r\nb\r\n"},
    {"only a break", "\r\n", "\r\n"},
    {"NUL ends the text", std::string("a\nb\0c\n", 6), "a\r\nb\r\n"},
    {"double-byte bytes unchanged", "表\\\nア|", "表\\\r\nア|\r\n"},
};

TEST_F(TextFilesTest, LoadTextFile) {
  for (const auto& c : kLineCases) {
    SCOPED_TRACE(c.name);
    const std::string path = Folder.Path("in.txt");
    TempFolder::Write(path, c.bytes);
    EXPECT_EQ(LoadTextFile(path), c.text);
  }
}

TEST_F(TextFilesTest, SaveTextFile) {
  for (const auto& c : kLineCases) {
    SCOPED_TRACE(c.name);
    const std::string path = Folder.Path("out.txt");
    ASSERT_TRUE(SaveTextFile(path, c.bytes));
    EXPECT_EQ(TempFolder::Read(path), c.text);
    EXPECT_EQ(LoadTextFile(path), c.text);
  }
  EXPECT_EQ(Folder.Names(), std::vector<std::string>{"out.txt"});
}

TEST_F(TextFilesTest, LoadTextFileFailures) {
  TempFolder::Write(Folder.Path("file"), "x");
  ASSERT_EQ(mkdir(Folder.Path("folder").c_str(), 0755), 0);
  const std::string paths[] = {Folder.Path("missing.txt"), Folder.Path("folder"),
                               Folder.Path("file/below.txt"), ""};
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(LoadTextFile(path), "#FileLoadError#");
  }
}

TEST_F(TextFilesTest, PathBytesGoToTheFileSystemUnchanged) {
  const std::string path = Folder.Path("表ア.ini");
  ASSERT_TRUE(SaveTextFile(path, "k=v"));
  EXPECT_EQ(Folder.Names(), std::vector<std::string>{"\x95\x5C\x83\x41.ini"});
  EXPECT_EQ(LoadTextFile(path), "k=v\r\n");
}

// Paths that cannot be written, also for root: no folder, a regular file used as a
// folder, a folder as the target, no file name.
TEST_F(TextFilesTest, SaveTextFileFailsAndLeavesNothingBehind) {
  TempFolder::Write(Folder.Path("file"), "old");
  ASSERT_EQ(mkdir(Folder.Path("folder").c_str(), 0755), 0);
  const std::string paths[] = {Folder.Path("missing/x.txt"), Folder.Path("file/x.txt"),
                               Folder.Path("folder"), Folder.Path("folder/"), ""};
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(SaveTextFile(path, "new"));
  }
  EXPECT_EQ(Folder.Names(), (std::vector<std::string>{"file", "folder"}));
  EXPECT_TRUE(std::filesystem::is_empty(Folder.Path("folder")));
  EXPECT_EQ(TempFolder::Read(Folder.Path("file")), "old");
}

// A write that fails half-way (here the file size limit, which binds root as well, as a
// full disk would) leaves the old file as it was.
TEST_F(TextFilesTest, SaveTextFileWriteErrorKeepsOldContent) {
  const std::string path = Folder.Path("settings.ini");
  TempFolder::Write(path, "old\r\n");

  struct LimitGuard {
    rlimit saved{};
    sighandler_t handler = SIG_DFL;
    LimitGuard() {
      getrlimit(RLIMIT_FSIZE, &saved);
      handler = signal(SIGXFSZ, SIG_IGN);
      rlimit small = saved;
      small.rlim_cur = 1000;
      setrlimit(RLIMIT_FSIZE, &small);
    }
    ~LimitGuard() {
      setrlimit(RLIMIT_FSIZE, &saved);
      signal(SIGXFSZ, handler);
    }
  };
  bool saved;
  {
    LimitGuard guard;
    saved = SaveTextFile(path, std::string(5000, 'x'));
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(TempFolder::Read(path), "old\r\n");
  EXPECT_EQ(Folder.Names(), std::vector<std::string>{"settings.ini"});
}

TEST_F(TextFilesTest, SaveTextFileKeepsPermissionBits) {
  const std::string path = Folder.Path("private.ini");
  TempFolder::Write(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(SaveTextFile(path, "new"));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(TempFolder::Read(path), "new\r\n");
}

TEST_F(TextFilesTest, SaveTextFileNewFileFollowsUmask) {
  const mode_t previous = umask(027);
  const bool saved = SaveTextFile(Folder.Path("new.ini"), "x");
  umask(previous);
  ASSERT_TRUE(saved);
  struct stat st {};
  ASSERT_EQ(stat(Folder.Path("new.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(TextFilesTest, SaveTextFileThroughLinkReplacesTheLinkedFile) {
  TempFolder::Write(Folder.Path("real.ini"), "old");
  ASSERT_EQ(symlink("real.ini", Folder.Path("link.ini").c_str()), 0);
  ASSERT_TRUE(SaveTextFile(Folder.Path("link.ini"), "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(Folder.Path("link.ini")));
  EXPECT_EQ(TempFolder::Read(Folder.Path("real.ini")), "new\r\n");
}

TEST_F(TextFilesTest, SaveTextFileRefusesAFileTheUserMayNotWrite) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  const std::string path = Folder.Path("readonly.ini");
  TempFolder::Write(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_FALSE(SaveTextFile(path, "new"));
  EXPECT_EQ(TempFolder::Read(path), "old");
}

// What the settings file relies on: a non-empty text comes back with CR LF breaks and one
// CR LF at the end.
TEST_F(TextFilesTest, SaveThenLoadRoundTrip) {
  const std::string path = Folder.Path("round.ini");
  const std::string text =
      "Form1.Pos=40\t620\t658\t187\r\nfrmFontSetting.Pos=200\t150\t560\t479\t#_ZQDivKeyValues_#\t"
      "<!--k\t_ZQTags_\t-->表\r\nア\n|<!--/k\t_ZQTags_\t-->\t#_ZQDivMultiLine_#\t"
      "\t#_ZQDivComponent_#\t";
  ASSERT_TRUE(SaveTextFile(path, text));
  std::string expected = text;
  expected.replace(expected.find("ア\n"), 3, "ア\r\n");
  expected += "\r\n";
  EXPECT_EQ(LoadTextFile(path), expected);
}

}  // namespace
