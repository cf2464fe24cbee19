#pragma once

#include <cstddef>
#include <mutex>
#include <set>
#include <string>

#include "support/FileCalls.h"

// Whole text files. Paths are byte paths of the local file system and go to the OS as
// they are; file contents are bytes, written and read without any conversion.

// What LoadTextFile returns when the file cannot be read.
inline constexpr char kFileLoadError[] = "#FileLoadError#";

// The file's lines, each followed by CR LF. A line ends at CR LF, a lone CR or a lone LF;
// a NUL byte ends the text; an empty file gives an empty text. Any failure (missing file,
// no access, a folder) gives kFileLoadError; nothing is shown.
std::string LoadTextFile(const std::string& path);

// Writes the lines of text (split as LoadTextFile splits them), each followed by CR LF.
// Returns false when the file cannot be written; the file then keeps its old content
// (see ReplaceFileContent). Nothing is shown.
bool SaveTextFile(const std::string& path, const std::string& text);

// Replaces the file's content by bytes without ever leaving a half-written file (see
// FileReplacer for how). On failure the old file stays exactly as it was, errno's value is
// stored in *errorNumber (when given) and the result is false.
bool ReplaceFileContent(const std::string& path, const std::string& bytes,
                        int* errorNumber = nullptr);

// Replaces a file's content by bytes written piece by piece, so that a failure at any point
// leaves the old file as it was and nothing else behind.
//
// Normally the bytes go straight to a temporary file beside the target, which is flushed to
// disk, given the old file's permission bits, owner and group, and renamed over the target;
// the folder is then flushed too, so the new name survives a crash. The temporary file has
// no name while it is written (O_TMPFILE), so a process killed before the commit leaves
// nothing behind; it is named only at the commit, the target's own name for a new file, a
// hidden one beside an old file for the rename. A file system without unnamed files gets a
// hidden temporary file ".<name>.XXXXXX" from the start. A link is followed and
// its target replaced. A new file gets the permission bits 0666 less the umask.
//
// A file with other names (hard links) is replaced like any other: the saved name gets the new
// file, the other names keep the old content, so that no crash can destroy the only copy.
// A save killed between naming its temporary file and the rename leaves that hidden file;
// the next save of the same name removes it (only a file of the save's own pattern, of this
// user, without other names, not written for a minute and not locked by a running save). A
// folder is listed for such files once a run, at the first save into it.
//
// A rename would change what other users see, so the file is written in place instead when
//   - its owner or its group cannot be given to a new file (a file of another user that the
//     process may write, or a group the process does not belong to);
//   - the folder refuses a temporary file while the file itself may be written.
// Then the bytes are gathered in memory, and only when they are complete is the file's room
// reserved, its content overwritten, cut to length and flushed. A write that fails for want
// of room fails before the old content is touched; a crash during the overwrite can still
// leave it half-written, as with any program that writes in place.
//
// A target that exists but is no regular file, or that the process may not write, is
// refused. The file size limit's signal (SIGXFSZ), which would end the process, is ignored
// while the program runs, so an oversized write fails with EFBIG like any other.
//
// A replacer made with replace false writes a new file only: an existing file (or link) at
// the path is kept and the save fails with EEXIST. The temporary file takes the name in one
// step that refuses an existing name, so a file that appears meanwhile is kept too.
class FolderSyncs;

class FileReplacer {
 public:
  explicit FileReplacer(std::string path, bool replace = true);
  ~FileReplacer();  // an unfinished replacement is abandoned
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;

  // Checks the target and prepares the writing; false on failure.
  bool Begin();
  // Adds bytes to the new content; false on failure, after which only the destructor is left.
  bool Write(const void* data, std::size_t size);
  // Puts the new content in place; false on failure, the old file then unchanged.
  bool Commit();

  // Leaves the folder's flush after the rename to syncs (see FolderSyncs), which a batch of
  // saves runs once at its end; the file itself is still flushed before it takes its name.
  void DeferFolderSync(FolderSyncs* syncs) { deferredSyncs_ = syncs; }

  // Whether unnamed temporary files are tried first (true); tests turn it off to see the
  // named files a file system without them gets.
  static bool UnnamedTemporaryFiles;
  // The system calls replacers made from now on go through; nullptr: the system's own. Tests
  // fail or stop a chosen call through it.
  static const FileCalls* Calls;

  // errno's value of the failure (0 while none).
  int Error() const { return error_; }
  // The content is written in place (known after Begin()).
  bool InPlace() const { return inPlace_; }

 private:
  bool Fail(int error);
  void Abandon();
  bool CommitInPlace();
  bool NameUnnamed();
  void FlushFolder();
  void RemoveLeftovers();

  std::string path_;
  bool replace_ = true;
  std::string target_;  // the path with a link resolved
  std::string folder_;
  std::string temp_;         // the temporary file's name, while it exists
  std::string tempPattern_;  // a temporary name beside the target, "...XXXXXX"
  std::string tempPrefix_;   // the temporary name without folder and XXXXXX
  bool unnamed_ = false;     // fd_ is a file without a name (O_TMPFILE)
  int fd_ = -1;
  bool exists_ = false;
  bool inPlace_ = false;
  std::string pending_;  // the content gathered for writing in place
  unsigned mode_ = 0;
  int error_ = 0;
  FolderSyncs* deferredSyncs_ = nullptr;
  const FileCalls& calls_;
};

// The folders whose flush a batch of saves has left for later: each file is flushed before
// it takes its name, and the names reach the disk when SyncAll flushes every folder once,
// instead of once per file. Any thread may add; SyncAll is called when the batch ends or
// is interrupted, and the destructor calls it for what is left.
class FolderSyncs {
 public:
  FolderSyncs() = default;
  ~FolderSyncs() { SyncAll(); }
  FolderSyncs(const FolderSyncs&) = delete;
  FolderSyncs& operator=(const FolderSyncs&) = delete;

  void Add(const std::string& folder);
  // Flushes every folder added since the last call; false when one could not be flushed.
  bool SyncAll();
  // The folders waiting for their flush.
  std::size_t Pending();

 private:
  std::mutex mutex_;
  std::set<std::string> folders_;
};

// Flushes the folder itself (its names); false when it cannot be opened or flushed.
bool SyncFolder(const std::string& folder);
