#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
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

// Runs body in a child process and returns its exit status, or -1 when a signal ended it.
int InChildProcess(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The file size limit ends a process by SIGXFSZ unless the signal is ignored: the save
// must fail cleanly instead, remove its temporary file and keep the old one.
TEST_F(TextFilesTest, FileSizeLimitFailsTheSaveInsteadOfEndingTheProcess) {
  const std::string path = Folder.Path("settings.ini");
  TempFolder::Write(path, "old\r\n");
  const int status = InChildProcess([&] {
    signal(SIGXFSZ, SIG_DFL);
    rlimit small{};
    getrlimit(RLIMIT_FSIZE, &small);
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);
    int error = 0;
    if (ReplaceFileContent(path, std::string(5000, 'x'), &error)) return 100;
    return error;
  });
  EXPECT_EQ(status, EFBIG) << "-1: the signal ended the process; 100: no failure";
  EXPECT_EQ(TempFolder::Read(path), "old\r\n");
  EXPECT_EQ(Folder.Names(), std::vector<std::string>{"settings.ini"});
}

// A hard link is another name of the same file. Writing it in place would risk the only copy
// (a crash midway leaves neither content), so the saved name gets a new file and the other
// name keeps the old content.
TEST_F(TextFilesTest, ASavedNameWithAnotherLinkGetsANewFile) {
  const std::string path = Folder.Path("a.ini");
  TempFolder::Write(path, "old content, longer than the new");
  ASSERT_EQ(link(path.c_str(), Folder.Path("b.ini").c_str()), 0);
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  ASSERT_TRUE(SaveTextFile(path, "new"));
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 1u);
  EXPECT_EQ(TempFolder::Read(path), "new\r\n");
  EXPECT_EQ(TempFolder::Read(Folder.Path("b.ini")), "old content, longer than the new");
  EXPECT_EQ(Folder.Names(), (std::vector<std::string>{"a.ini", "b.ini"}));
}

// ---- the system calls failed or stopped on purpose, through FileReplacer::Calls ----

// The calls a test can fail or stop at.
enum class Call { None, Open, Write, Sync, Name, Rename, RenameNoReplace, Close, Truncate };

// What the calls do in a test: fail with an errno, or end the process there as a kill would
// (a write first writing half of its bytes), and the order in which they came.
struct Injected {
  Call At = Call::None;
  int Error = 0;           // the errno the call fails with
  bool Kill = false;       // the process ends (_exit) at the call instead
  std::vector<Call> Made;  // the calls made, in order
  int WrittenFd = -1;      // the descriptor the bytes went to
  std::vector<int> Synced;
};
Injected injected;

Injected Failing(Call at, int error) {
  Injected calls;
  calls.At = at;
  calls.Error = error;
  return calls;
}

Injected Killing(Call at) {
  Injected calls;
  calls.At = at;
  calls.Kill = true;
  return calls;
}

constexpr int kKilled = 77;

// Fails or stops the call when it is the chosen one; true when the real call is to be made.
bool Go(Call call) {
  injected.Made.push_back(call);
  if (injected.At != call) return true;
  if (injected.Kill) _exit(kKilled);
  errno = injected.Error;
  return false;
}

const FileCalls kInjectedCalls = [] {
  FileCalls calls = FileCalls::System();
  calls.Open = [](const char* path, int flags, mode_t mode) {
    // Only the unnamed temporary file: a file system without them refuses it.
    if ((flags & O_TMPFILE) == O_TMPFILE && !Go(Call::Open)) return -1;
    return FileCalls::System().Open(path, flags, mode);
  };
  calls.Write = [](int fd, const void* data, std::size_t size) -> ssize_t {
    injected.WrittenFd = fd;
    if (injected.At == Call::Write && injected.Kill) {
      FileCalls::System().Write(fd, data, size / 2);
    }
    if (!Go(Call::Write)) return -1;
    return FileCalls::System().Write(fd, data, size);
  };
  calls.WriteAt = [](int fd, const void* data, std::size_t size, off_t offset) -> ssize_t {
    injected.WrittenFd = fd;
    if (injected.At == Call::Write && injected.Kill) {
      FileCalls::System().WriteAt(fd, data, size / 2, offset);
    }
    if (!Go(Call::Write)) return -1;
    return FileCalls::System().WriteAt(fd, data, size, offset);
  };
  calls.Sync = [](int fd) {
    injected.Synced.push_back(fd);
    return Go(Call::Sync) ? FileCalls::System().Sync(fd) : -1;
  };
  calls.Truncate = [](int fd, off_t length) {
    return Go(Call::Truncate) ? FileCalls::System().Truncate(fd, length) : -1;
  };
  calls.Close = [](int fd) {
    const bool go = Go(Call::Close);
    const int closed = FileCalls::System().Close(fd);  // the descriptor is gone either way
    return go ? closed : -1;
  };
  calls.NameOpenFile = [](int fd, const char* name) {
    return Go(Call::Name) ? FileCalls::System().NameOpenFile(fd, name) : -1;
  };
  calls.Rename = [](const char* from, const char* to) {
    return Go(Call::Rename) ? FileCalls::System().Rename(from, to) : -1;
  };
  calls.RenameNoReplace = [](const char* from, const char* to) {
    return Go(Call::RenameNoReplace) ? FileCalls::System().RenameNoReplace(from, to) : -1;
  };
  return calls;
}();

// Puts the injected calls in place for a test and the system's back after it.
class InjectedCallsTest : public TextFilesTest {
 protected:
  void SetUp() override {
    TextFilesTest::SetUp();
    injected = Injected{};
    FileReplacer::Calls = &kInjectedCalls;
    savedUnnamed_ = FileReplacer::UnnamedTemporaryFiles;
  }
  void TearDown() override {
    FileReplacer::Calls = nullptr;
    FileReplacer::UnnamedTemporaryFiles = savedUnnamed_;
  }

 private:
  bool savedUnnamed_ = true;
};

struct FailedCallCase {
  const char* Name;
  Call At;
  int Error;
  bool Unnamed;  // unnamed temporary files are tried
  bool Exists;   // an old file is replaced
  int Expected;  // the save's errno; 0: it succeeds
};

// Where the file system refuses unnamed temporary files, the save goes on through a named
// one; any other failure fails the save and leaves the old file (or none) and nothing else.
const FailedCallCase kFailedCallCases[] = {
    {"no unnamed files, new", Call::Open, EOPNOTSUPP, true, false, 0},
    {"no unnamed files, replacing", Call::Open, EOPNOTSUPP, true, true, 0},
    {"unnamed files refused otherwise", Call::Open, EISDIR, true, true, 0},
    {"disk full while writing", Call::Write, ENOSPC, true, true, ENOSPC},
    {"disk full while writing, named", Call::Write, ENOSPC, false, true, ENOSPC},
    {"flush fails", Call::Sync, EIO, true, true, EIO},
    {"flush fails, new", Call::Sync, EIO, true, false, EIO},
    {"flush fails, named", Call::Sync, EIO, false, true, EIO},
    {"naming fails", Call::Name, EMLINK, true, true, EMLINK},
    {"naming a new file fails", Call::Name, EMLINK, true, false, EMLINK},
    {"close fails", Call::Close, EIO, true, true, EIO},
    {"close fails, new", Call::Close, EIO, true, false, EIO},
    {"rename fails", Call::Rename, EXDEV, true, true, EXDEV},
    {"rename fails, named", Call::Rename, EXDEV, false, true, EXDEV},
};

TEST_F(InjectedCallsTest, AFailedCallKeepsTheOldFileAndLeavesNothing) {
  for (const FailedCallCase& c : kFailedCallCases) {
    SCOPED_TRACE(c.Name);
    const std::string path = Folder.Path("banner.jpg");
    if (c.Exists) TempFolder::Write(path, "old");
    FileReplacer::UnnamedTemporaryFiles = c.Unnamed;
    injected = Failing(c.At, c.Error);
    int error = 0;
    EXPECT_EQ(ReplaceFileContent(path, "new bytes", &error), c.Expected == 0);
    EXPECT_EQ(error, c.Expected);
    EXPECT_NE(std::find(injected.Made.begin(), injected.Made.end(), c.At), injected.Made.end())
        << "the call was never made";
    if (c.Expected == 0) {
      EXPECT_EQ(TempFolder::Read(path), "new bytes");
    } else if (c.Exists) {
      EXPECT_EQ(TempFolder::Read(path), "old");
    }
    EXPECT_EQ(Folder.Names(), c.Exists || c.Expected == 0 ? std::vector<std::string>{"banner.jpg"}
                                                          : std::vector<std::string>{});
    std::filesystem::remove(path);
  }
}

// A write may take fewer bytes than it was given, or be interrupted by a signal before it
// takes any (EINTR): the save goes on until every byte is written, in place or not.
TEST_F(InjectedCallsTest, ShortAndInterruptedWritesStillWriteEveryByte) {
  static int calls = 0;
  FileCalls stingy = kInjectedCalls;
  stingy.Write = [](int fd, const void* data, std::size_t size) -> ssize_t {
    if (++calls % 2 == 0) {
      errno = EINTR;
      return -1;
    }
    return FileCalls::System().Write(fd, data, std::min<std::size_t>(size, 3));
  };
  stingy.WriteAt = [](int fd, const void* data, std::size_t size, off_t offset) -> ssize_t {
    if (++calls % 2 == 0) {
      errno = EINTR;
      return -1;
    }
    return FileCalls::System().WriteAt(fd, data, std::min<std::size_t>(size, 3), offset);
  };
  FileReplacer::Calls = &stingy;
  const std::string bytes = "twenty-six letters, a to z";
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    FileReplacer::UnnamedTemporaryFiles = unnamed;
    calls = 0;
    const std::string path = Folder.Path("banner.jpg");
    TempFolder::Write(path, "old");
    int error = 0;
    EXPECT_TRUE(ReplaceFileContent(path, bytes, &error)) << error;
    EXPECT_EQ(TempFolder::Read(path), bytes);
    EXPECT_GT(calls, 10);
  }
}

// The new bytes reach the disk before the file takes a name (its own or the temporary one
// the rename gives up), so a crash never leaves the name on a file whose bytes are lost.
TEST_F(InjectedCallsTest, TheNewFileIsFlushedBeforeItIsNamed) {
  struct Case {
    const char* Name;
    bool Unnamed;
    bool Exists;
    bool Replace;
    Call Naming;
  };
  const Case cases[] = {
      {"unnamed, new", true, false, true, Call::Name},
      {"unnamed, replacing", true, true, true, Call::Name},
      {"named, replacing", false, true, true, Call::Rename},
      {"named, new only", false, false, false, Call::RenameNoReplace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = Folder.Path("banner.jpg");
    std::filesystem::remove(path);
    if (c.Exists) TempFolder::Write(path, "old");
    FileReplacer::UnnamedTemporaryFiles = c.Unnamed;
    injected = Injected{};
    FileReplacer file(path, c.Replace);
    ASSERT_TRUE(file.Begin() && file.Write("new bytes", 9) && file.Commit()) << file.Error();
    const auto sync = std::find(injected.Made.begin(), injected.Made.end(), Call::Sync);
    const auto named = std::find(injected.Made.begin(), injected.Made.end(), c.Naming);
    ASSERT_NE(named, injected.Made.end());
    EXPECT_LT(sync, named) << "named before the flush, or never flushed";
    EXPECT_NE(std::find(injected.Synced.begin(), injected.Synced.end(), injected.WrittenFd),
              injected.Synced.end())
        << "the written file itself was not flushed";
  }
}

// A save killed at any step (here ended at the chosen call, a write after half its bytes)
// leaves each name with a whole content, old or new; a second name (hard link) of the file
// keeps the old one.
TEST_F(InjectedCallsTest, ASaveKilledAtAnyCallKeepsAWholeFile) {
  const Call steps[] = {Call::Write, Call::Truncate, Call::Sync,
                        Call::Name,  Call::Close,    Call::Rename};
  const std::string old = "the old picture's bytes, longer than the new ones";
  for (const bool linked : {false, true}) {
    for (const Call step : steps) {
      SCOPED_TRACE(testing::Message() << (linked ? "linked, " : "") << "call " << int(step));
      const std::string path = Folder.Path("banner.jpg");
      const std::string other = Folder.Path("copy.jpg");
      TempFolder::Write(path, old);
      if (linked) {
        ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
      }
      const int status = InChildProcess([&] {
        injected = Killing(step);
        return ReplaceFileContent(path, "new bytes") ? 0 : 1;
      });
      EXPECT_TRUE(status == kKilled || status == 0) << status;
      const std::string now = TempFolder::Read(path);
      EXPECT_TRUE(now == old || now == "new bytes") << now;
      if (linked) {
        EXPECT_EQ(TempFolder::Read(other), old);
      }
      std::filesystem::remove(path);
      std::filesystem::remove(other);
      // A kill between naming and renaming may leave a hidden file; nothing else is left.
      for (const std::string& name : Folder.Names()) {
        EXPECT_EQ(name.rfind(".banner.jpg.", 0), 0u) << name;
        std::filesystem::remove(Folder.Path(name));
      }
    }
  }
}

// A replace killed between naming its file and the rename leaves ".banner.jpg.XXXXXX"; the
// next save of banner.jpg removes it once it is a minute old, and nothing else: not a fresh
// one (a save may be running), not one a running save holds locked, not one with a second
// name, nor another file's or another pattern's.
TEST_F(InjectedCallsTest, TheNextSaveRemovesTheLeftoverOfAKilledOne) {
  const std::string path = Folder.Path("banner.jpg");
  TempFolder::Write(path, "old");
  const int status = InChildProcess([&] {
    injected = Killing(Call::Rename);
    return ReplaceFileContent(path, "new bytes") ? 0 : 1;
  });
  ASSERT_EQ(status, kKilled);
  std::vector<std::string> names = Folder.Names();
  ASSERT_EQ(names.size(), 2u);
  const std::string leftover = names[0];
  ASSERT_EQ(leftover.rfind(".banner.jpg.", 0), 0u) << leftover;
  ASSERT_EQ(leftover.size(), std::string(".banner.jpg.").size() + 6);

  const auto age = [&](const std::string& name) {
    const timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Folder.Path(name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  };
  age(leftover);
  const std::vector<std::string> kept = {
      ".banner.jpg.Fresh1", ".banner.jpg.Locked",  ".banner.jpg.Linked", ".other.jpg.Abc123",
      ".banner.jpg.Abc12",  ".banner.jpg.Abc1234", ".banner.jpg.Ab-123", "banner.jpg.Abc123",
      ".banner.jpg.Folder", ".banner.jpg.Symlnk",
  };
  for (const std::string& name : kept) {
    if (name == ".banner.jpg.Folder") {
      ASSERT_EQ(mkdir(Folder.Path(name).c_str(), 0755), 0);
    } else if (name == ".banner.jpg.Symlnk") {
      ASSERT_EQ(symlink(leftover.c_str(), Folder.Path(name).c_str()), 0);
    } else {
      TempFolder::Write(Folder.Path(name), "someone's");
    }
    if (name != ".banner.jpg.Fresh1") age(name);
  }
  ASSERT_EQ(link(Folder.Path(".banner.jpg.Linked").c_str(), Folder.Path("elsewhere").c_str()), 0);
  const int locked = open(Folder.Path(".banner.jpg.Locked").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(locked, 0);
  ASSERT_EQ(flock(locked, LOCK_EX), 0);

  ASSERT_TRUE(SaveTextFile(path, "saved again"));
  close(locked);
  std::vector<std::string> expected = kept;
  expected.push_back("banner.jpg");
  expected.push_back("elsewhere");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Folder.Names(), expected);
  EXPECT_EQ(TempFolder::Read(path), "saved again\r\n");

  // The folder was listed once; a save of another name in it still finds its own leftover.
  ASSERT_TRUE(SaveTextFile(Folder.Path("other.jpg"), "other"));
  expected.erase(std::find(expected.begin(), expected.end(), ".other.jpg.Abc123"));
  expected.push_back("other.jpg");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Folder.Names(), expected);
}

// Saves by another user than the file's or the folder's owner. The user "nobody" (65534)
// belongs to one more group, kSharedGroup, that shares some files.
constexpr uid_t kNobody = 65534;
constexpr gid_t kSharedGroup = 4242;

struct OtherUserCase {
  const char* name;
  bool fileExists;
  uid_t fileOwner;
  gid_t fileGroup;
  mode_t fileMode;
  mode_t folderMode;  // the folder belongs to root
  int error;          // 0: the save succeeds
  bool inPlace;       // the file keeps its inode
};

const OtherUserCase kOtherUserCases[] = {
    // No temporary file can be made, but the file may be written: written in place.
    {"writable file, folder refuses", true, kNobody, kNobody, 0644, 0755, 0, true},
    // A rename would give the file to the user who saved it: written in place, so the owner
    // and the group that shares it stay.
    {"group-shared file of another user", true, 0, kSharedGroup, 0664, 0777, 0, true},
    {"own file of a shared group", true, kNobody, kSharedGroup, 0664, 0777, 0, false},
    {"own file", true, kNobody, kNobody, 0600, 0777, 0, false},
    {"new file, folder refuses", false, 0, 0, 0, 0755, EACCES, false},
    {"read-only file", true, kNobody, kNobody, 0444, 0777, EACCES, false},
    {"file of another user, not shared", true, 0, 0, 0644, 0777, EACCES, false},
};

TEST_F(TextFilesTest, SaveByAnotherUserKeepsOwnerGroupAndPermissions) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  ASSERT_EQ(chmod(Folder.Path("").c_str(), 0755), 0);
  for (const auto& c : kOtherUserCases) {
    SCOPED_TRACE(c.name);
    const std::string folder = Folder.Path(c.name);
    ASSERT_EQ(mkdir(folder.c_str(), c.folderMode), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
    const std::string path = folder + "/shared.ini";
    struct stat before {};
    if (c.fileExists) {
      TempFolder::Write(path, "old content\r\n");
      ASSERT_EQ(chown(path.c_str(), c.fileOwner, c.fileGroup), 0);
      ASSERT_EQ(chmod(path.c_str(), c.fileMode), 0);
      ASSERT_EQ(stat(path.c_str(), &before), 0);
    }
    const int status = InChildProcess([&] {
      const gid_t groups[] = {kSharedGroup};
      if (setgroups(1, groups) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) return 101;
      int error = 0;
      return ReplaceFileContent(path, "new\r\n", &error) ? 0 : error;
    });
    EXPECT_EQ(status, c.error) << (status == 101 ? "could not change user" : "");
    struct stat after {};
    if (!c.fileExists) {
      EXPECT_NE(stat(path.c_str(), &after), 0);
    } else {
      ASSERT_EQ(stat(path.c_str(), &after), 0);
      EXPECT_EQ(TempFolder::Read(path), c.error == 0 ? "new\r\n" : "old content\r\n");
      EXPECT_EQ(after.st_uid, c.fileOwner);
      EXPECT_EQ(after.st_gid, c.fileGroup);
      EXPECT_EQ(after.st_mode & 07777, c.fileMode);
      if (c.error == 0) {
        EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
      }
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names,
              c.fileExists ? std::vector<std::string>{"shared.ini"} : std::vector<std::string>{});
  }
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

// A replacer that writes new files only keeps whatever takes the name between its start and
// its commit: a file, or a link (dangling here, so following it would create its target).
TEST_F(TextFilesTest, NewFileOnlyKeepsWhatAppearsBeforeTheCommit) {
  const bool savedUnnamed = FileReplacer::UnnamedTemporaryFiles;
  for (const bool unnamed : {true, false})
    for (const bool link : {false, true}) {
      SCOPED_TRACE(link ? "a link" : "a file");
      SCOPED_TRACE(unnamed ? "unnamed temporary file" : "named temporary file");
      FileReplacer::UnnamedTemporaryFiles = unnamed;
      const std::string path = Folder.Path("new.txt");
      FileReplacer file(path, false);
      ASSERT_TRUE(file.Begin());
      ASSERT_TRUE(file.Write("mine", 4));
      if (link) {
        ASSERT_EQ(symlink("elsewhere.txt", path.c_str()), 0);
      } else {
        TempFolder::Write(path, "theirs");
      }
      EXPECT_FALSE(file.Commit());
      EXPECT_EQ(file.Error(), EEXIST);
      EXPECT_EQ(Folder.Names(), std::vector<std::string>{"new.txt"});
      struct stat status {};
      ASSERT_EQ(lstat(path.c_str(), &status), 0);
      EXPECT_EQ(S_ISLNK(status.st_mode), link);
      if (!link) {
        EXPECT_EQ(TempFolder::Read(path), "theirs");
      }
      ASSERT_EQ(unlink(path.c_str()), 0);
    }
  FileReplacer::UnnamedTemporaryFiles = savedUnnamed;
  // Nothing in the way: the new file is written.
  FileReplacer file(Folder.Path("new.txt"), false);
  ASSERT_TRUE(file.Begin() && file.Write("mine", 4) && file.Commit());
  EXPECT_EQ(TempFolder::Read(Folder.Path("new.txt")), "mine");
  EXPECT_EQ(Folder.Names(), std::vector<std::string>{"new.txt"});
}

// While a save writes, its bytes have no name in the folder (O_TMPFILE), so a process killed
// before the commit leaves nothing; a file system without unnamed files gets the hidden
// temporary name. Either way the commit leaves the target alone in the folder.
TEST_F(TextFilesTest, TheTemporaryFileIsNamedOnlyAtTheCommit) {
  struct Case {
    const char* Name;
    bool Unnamed;
    bool Exists;
    bool Replace;
    bool Appears = false;  // another file takes the name while the bytes are written
  };
  const Case cases[] = {{"unnamed, replacing", true, true, true},
                        {"unnamed, new", true, false, true},
                        {"unnamed, new, replacing one that appears", true, false, true, true},
                        {"unnamed, new only", true, false, false},
                        {"named, replacing", false, true, true},
                        {"named, new only", false, false, false}};
  const bool saved = FileReplacer::UnnamedTemporaryFiles;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FileReplacer::UnnamedTemporaryFiles = c.Unnamed;
    const std::string path = Folder.Path("banner.jpg");
    if (c.Exists) TempFolder::Write(path, "old");
    const std::vector<std::string> before = Folder.Names();
    {
      FileReplacer file(path, c.Replace);
      ASSERT_TRUE(file.Begin());
      ASSERT_TRUE(file.Write("new bytes", 9));
      const std::vector<std::string> writing = Folder.Names();
      if (c.Unnamed) {
        EXPECT_EQ(writing, before);
      } else {
        ASSERT_EQ(writing.size(), before.size() + 1);
        EXPECT_TRUE(std::find_if(writing.begin(), writing.end(), [](const std::string& name) {
                      return name.rfind(".banner.jpg.", 0) == 0;
                    }) != writing.end());
      }
      if (c.Appears) TempFolder::Write(path, "theirs");
      ASSERT_TRUE(file.Commit()) << file.Error();
    }
    EXPECT_EQ(Folder.Names(), std::vector<std::string>{"banner.jpg"});
    EXPECT_EQ(TempFolder::Read(path), "new bytes");
    ASSERT_EQ(unlink(path.c_str()), 0);
  }
  FileReplacer::UnnamedTemporaryFiles = saved;
}

// A save killed outright (SIGKILL) in the middle of its writing leaves the old file as it
// was and nothing else.
TEST_F(TextFilesTest, ASaveKilledMidwayLeavesNothingBehind) {
  const std::string path = Folder.Path("banner.jpg");
  TempFolder::Write(path, "old");
  const pid_t child = fork();
  if (child == 0) {
    FileReplacer file(path);
    if (file.Begin() && file.Write("half of the new bytes", 21)) ::kill(::getpid(), SIGKILL);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(Folder.Names(), std::vector<std::string>{"banner.jpg"});
  EXPECT_EQ(TempFolder::Read(path), "old");
}

TEST_F(TextFilesTest, SaveTextFileRefusesAFileTheUserMayNotWrite) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  const std::string path = Folder.Path("readonly.ini");
  TempFolder::Write(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_FALSE(SaveTextFile(path, "new"));
  EXPECT_EQ(TempFolder::Read(path), "old");
}

// A batch's saves leave their folder's flush to one FolderSyncs: each folder waits once,
// however many files went into it, until SyncAll flushes it; a saved file is complete and
// named at once all the same.
TEST_F(TextFilesTest, DeferredFolderSyncWaitsForSyncAll) {
  FolderSyncs syncs;
  for (const char* name : {"a.jpg", "b.jpg"}) {
    FileReplacer file(Folder.Path(name), false);
    file.DeferFolderSync(&syncs);
    ASSERT_TRUE(file.Begin() && file.Write("bytes", 5) && file.Commit());
    EXPECT_EQ(TempFolder::Read(Folder.Path(name)), "bytes");
  }
  EXPECT_EQ(syncs.Pending(), 1u);
  EXPECT_TRUE(syncs.SyncAll());
  EXPECT_EQ(syncs.Pending(), 0u);

  // Without deferral nothing waits.
  FileReplacer plain(Folder.Path("c.jpg"));
  ASSERT_TRUE(plain.Begin() && plain.Write("c", 1) && plain.Commit());
  EXPECT_EQ(syncs.Pending(), 0u);

  // A folder that is gone by the end cannot be flushed, and says so.
  syncs.Add(Folder.Path("gone"));
  EXPECT_FALSE(syncs.SyncAll());
  EXPECT_EQ(syncs.Pending(), 0u);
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
