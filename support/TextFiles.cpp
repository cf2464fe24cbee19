#include "support/TextFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

// Every line of text followed by CR LF. A line ends at CR LF, a lone CR or a lone LF, a
// NUL byte ends the text, and a break at the very end starts no further line.
std::string WithCrLfLines(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  std::size_t p = 0;
  while (p < text.size() && text[p] != '\0') {
    const std::size_t begin = p;
    while (p < text.size() && text[p] != '\0' && text[p] != '\r' && text[p] != '\n') ++p;
    out.append(text, begin, p - begin);
    out += "\r\n";
    if (p < text.size() && text[p] == '\r') ++p;
    if (p < text.size() && text[p] == '\n') ++p;
  }
  return out;
}

bool Fail(int* errorNumber, int error) {
  if (errorNumber != nullptr) *errorNumber = error;
  return false;
}

// The process's file creation mask, read without changing it (umask() can only be read
// by setting it, which would race with other threads creating files).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0)
      return static_cast<mode_t>(std::strtol(line.c_str() + 6, nullptr, 8));
  }
  return 022;
}

// A write past the file size limit raises SIGXFSZ, whose default action ends the process
// and would leave the temporary file behind. Ignored, the write fails with EFBIG instead.
// A handler the program has set on purpose is kept.
void IgnoreFileSizeSignal() {
  struct sigaction current {};
  if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
      (current.sa_flags & SA_SIGINFO) == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
  }
}

// Whether an unnamed file can be named at all: /proc is mounted.
bool CanNameUnnamedFiles() { return ::access("/proc/self/fd", X_OK) == 0; }

// How old a hidden temporary file of a save must be before another save takes it for the
// leftover of a killed one: long past the moment between its creation and its lock.
constexpr time_t kLeftoverAge = 60;

// Whether the name is the temporary name of a save of the file: the pattern's "." + name +
// "." followed by six letters or digits (what mkostemp and NameUnnamed put in for XXXXXX).
bool IsTemporaryNameOf(const std::string& entry, const std::string& prefix) {
  if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
    const char c = entry[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
      return false;
    }
  }
  return true;
}

// Whether the name has the form of any save's temporary name: ".", the file's name, "." and
// six letters or digits.
bool LooksTemporary(const std::string& entry) {
  const std::size_t dot = entry.size() >= 9 ? entry.size() - 7 : 0;
  return dot > 0 && entry[0] == '.' && entry[dot] == '.' &&
         IsTemporaryNameOf(entry, entry.substr(0, dot + 1));
}

// The temporary names each folder held when this run first saved into it, less those a save
// has since looked at.
struct TemporaryNames {
  std::mutex Mutex;
  std::map<std::string, std::vector<std::string>> ByFolder;
};

TemporaryNames& TemporaryNamesFound() {
  static TemporaryNames names;
  return names;
}

}  // namespace

bool FileReplacer::UnnamedTemporaryFiles = true;
const FileCalls* FileReplacer::Calls = nullptr;

bool SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

void FolderSyncs::Add(const std::string& folder) {
  std::lock_guard lock(mutex_);
  folders_.insert(folder);
}

std::size_t FolderSyncs::Pending() {
  std::lock_guard lock(mutex_);
  return folders_.size();
}

bool FolderSyncs::SyncAll() {
  std::set<std::string> folders;
  {
    std::lock_guard lock(mutex_);
    folders.swap(folders_);
  }
  bool all = true;
  for (const std::string& folder : folders) all = SyncFolder(folder) && all;
  return all;
}

std::string LoadTextFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kFileLoadError;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = RetryOnInterrupt([&] { return ::read(fd, buffer, sizeof buffer); });
    if (n == 0) break;
    if (n < 0) {
      ::close(fd);
      return kFileLoadError;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return WithCrLfLines(bytes);
}

bool SaveTextFile(const std::string& path, const std::string& text) {
  return ReplaceFileContent(path, WithCrLfLines(text));
}

bool ReplaceFileContent(const std::string& path, const std::string& bytes, int* errorNumber) {
  FileReplacer file(path);
  if (file.Begin() && file.Write(bytes.data(), bytes.size()) && file.Commit()) return true;
  return Fail(errorNumber, file.Error());
}

FileReplacer::FileReplacer(std::string path, bool replace)
    : path_(std::move(path)),
      replace_(replace),
      calls_(Calls != nullptr ? *Calls : FileCalls::System()) {}

FileReplacer::~FileReplacer() { Abandon(); }

void FileReplacer::Abandon() {
  if (fd_ >= 0) calls_.Close(fd_);
  fd_ = -1;
  if (!temp_.empty()) calls_.Unlink(temp_.c_str());
  temp_.clear();
  unnamed_ = false;
  pending_.clear();
}

bool FileReplacer::Fail(int error) {
  error_ = error != 0 ? error : EIO;
  Abandon();
  return false;
}

bool FileReplacer::Begin() {
  IgnoreFileSizeSignal();
  if (path_.empty()) return Fail(ENOENT);

  target_ = path_;
  struct stat old {};
  if (::lstat(path_.c_str(), &old) == 0) {
    if (!replace_) return Fail(EEXIST);
    if (S_ISLNK(old.st_mode)) {
      std::unique_ptr<char, decltype(&std::free)> real(::realpath(path_.c_str(), nullptr),
                                                       &std::free);
      // A dangling link is refused rather than replaced by a plain file.
      if (!real) return Fail(errno);
      target_ = real.get();
      if (::stat(target_.c_str(), &old) != 0) return Fail(errno);
    }
    exists_ = true;
  } else if (errno != ENOENT) {
    return Fail(errno);
  }
  if (exists_) {
    if (S_ISDIR(old.st_mode)) return Fail(EISDIR);
    if (!S_ISREG(old.st_mode)) return Fail(EINVAL);
    // Renaming needs only the folder's permission; a file the user may not write is left
    // alone, as opening it for writing would have failed.
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return Fail(errno);
  }

  const std::size_t slash = target_.rfind('/');
  folder_ =
      slash == std::string::npos ? std::string(".") : target_.substr(0, slash == 0 ? 1 : slash);
  const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  if (name.empty()) return Fail(EISDIR);
  mode_ = exists_ ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());

  // The temporary name is the target's, hidden and kept short enough for NAME_MAX.
  tempPrefix_.assign(1, '.').append(name, 0, 200).push_back('.');
  tempPattern_ = folder_;
  tempPattern_.append(1, '/').append(tempPrefix_).append("XXXXXX");
  RemoveLeftovers();
  // Written unnamed where the file system allows it, so that a process killed before the
  // commit leaves nothing behind; else under a hidden name beside the target.
  unnamed_ = UnnamedTemporaryFiles && CanNameUnnamedFiles();
  if (unnamed_) {
    fd_ = calls_.Open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    unnamed_ = fd_ >= 0;
  }
  if (!unnamed_) {
    std::string pattern = tempPattern_;
    fd_ = calls_.MakeTemporary(pattern.data(), O_CLOEXEC);
    if (fd_ >= 0) temp_ = pattern;
  }
  if (fd_ < 0) {
    if (!exists_ || (errno != EACCES && errno != EPERM)) return Fail(errno);
    inPlace_ = true;  // the folder refuses; the file itself may be written
  } else {
    // Held while the file is written and named, so that another save of the same name sees
    // that its hidden name is in use, not left over (the lock ends with the process).
    ::flock(fd_, LOCK_EX | LOCK_NB);
    // Only root, or the owner for a group of their own, may keep the old owner and group.
    if (exists_ && calls_.ChangeOwner(fd_, old.st_uid, old.st_gid) != 0) {
      Abandon();
      inPlace_ = true;
    } else if (calls_.ChangeMode(fd_, static_cast<mode_t>(mode_)) != 0) {
      return Fail(errno);
    }
  }
  if (inPlace_) {
    fd_ = calls_.Open(target_.c_str(), O_WRONLY | O_CLOEXEC, 0);
    if (fd_ < 0) return Fail(errno);
  }
  return true;
}

void FileReplacer::RemoveLeftovers() {
  // A save killed between naming its file and the rename leaves the hidden name behind; the
  // next save of the name removes it. Only a regular file of this user with no other name,
  // not written for a while and locked by no running save, is such a leftover.
  std::vector<std::string> candidates;
  {
    TemporaryNames& names = TemporaryNamesFound();
    std::lock_guard lock(names.Mutex);
    auto [found, first] = names.ByFolder.try_emplace(folder_);
    if (first) {
      // Listed once a run: a batch of thousands of saves into one folder reads it once.
      if (DIR* folder = ::opendir(folder_.c_str())) {
        while (const dirent* entry = ::readdir(folder)) {
          if (LooksTemporary(entry->d_name)) found->second.emplace_back(entry->d_name);
        }
        ::closedir(folder);
      }
    }
    std::vector<std::string>& listed = found->second;
    for (auto name = listed.begin(); name != listed.end();) {
      if (IsTemporaryNameOf(*name, tempPrefix_)) {
        candidates.push_back(std::move(*name));
        name = listed.erase(name);
      } else {
        ++name;
      }
    }
  }
  const time_t now = ::time(nullptr);
  for (const std::string& name : candidates) {
    const std::string path = folder_ + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1 &&
        status.st_uid == ::geteuid() && now - status.st_mtime >= kLeftoverAge &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      struct stat named {};
      // The name still holds the file that was looked at.
      if (::lstat(path.c_str(), &named) == 0 && named.st_ino == status.st_ino &&
          named.st_dev == status.st_dev) {
        calls_.Unlink(path.c_str());
      }
    }
    ::close(fd);
  }
}

bool FileReplacer::Write(const void* data, std::size_t size) {
  if (fd_ < 0) return Fail(error_ != 0 ? error_ : EBADF);
  if (inPlace_) {
    pending_.append(static_cast<const char*>(data), size);
    return true;
  }
  if (!WriteAll(fd_, data, size, calls_.Write)) return Fail(errno);
  return true;
}

bool FileReplacer::Commit() {
  if (fd_ < 0) return Fail(error_ != 0 ? error_ : EBADF);
  if (inPlace_) return CommitInPlace();
  // On the disk before it has a name, so that a crash never leaves the name on a file
  // whose bytes never arrived.
  if (RetryOnInterrupt([&] { return calls_.Sync(fd_); }) != 0) return Fail(errno);
  // An unnamed file takes the target's name at once when it is new, else a temporary name
  // that the rename below gives up (a kill between the two leaves that hidden file, which
  // the next save of the name removes).
  if (unnamed_ && !NameUnnamed()) return Fail(errno);
  if (unnamed_ && temp_.empty()) {
    const int fd = fd_;
    fd_ = -1;
    if (calls_.Close(fd) != 0) {
      const int error = errno;
      calls_.Unlink(target_.c_str());
      return Fail(error);
    }
    FlushFolder();
    return true;
  }
  const int fd = fd_;
  fd_ = -1;
  if (calls_.Close(fd) != 0) return Fail(errno);
  const int named = replace_ ? calls_.Rename(temp_.c_str(), target_.c_str())
                             : calls_.RenameNoReplace(temp_.c_str(), target_.c_str());
  if (named != 0) return Fail(errno);
  temp_.clear();
  FlushFolder();
  return true;
}

bool FileReplacer::NameUnnamed() {
  if (!exists_) {
    // A new file takes the target's own name. When another file took it meanwhile, a save
    // that may replace goes on through a temporary name; one that may not fails (EEXIST).
    if (calls_.NameOpenFile(fd_, target_.c_str()) == 0) return true;
    if (errno != EEXIST || !replace_) return false;
  }
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = tempPattern_;
    for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
      name[i] = kLetters[random() % (sizeof kLetters - 1)];
    }
    if (calls_.NameOpenFile(fd_, name.c_str()) == 0) {
      temp_ = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

void FileReplacer::FlushFolder() {
  // The name is in place; a folder that cannot be flushed changes nothing.
  if (deferredSyncs_ != nullptr) {
    deferredSyncs_->Add(folder_);
  } else {
    SyncFolder(folder_);
  }
}

bool FileReplacer::CommitInPlace() {
  struct stat now {};
  if (::fstat(fd_, &now) != 0) return Fail(errno);
  const off_t oldSize = now.st_size;
  const off_t newSize = static_cast<off_t>(pending_.size());
  // Room for the longer content first, so that a full disk or the size limit fails here,
  // before the old content is touched. File systems without reservation skip it.
  if (newSize > oldSize && calls_.Allocate(fd_, 0, oldSize, newSize - oldSize) != 0 &&
      errno != EOPNOTSUPP) {
    const int error = errno;
    if (calls_.Truncate(fd_, oldSize) != 0) {
      // the reservation made nothing longer
    }
    return Fail(error);
  }
  if (!WriteAllAt(fd_, pending_.data(), pending_.size(), 0, calls_.WriteAt) ||
      RetryOnInterrupt([&] { return calls_.Truncate(fd_, newSize); }) != 0 ||
      RetryOnInterrupt([&] { return calls_.Sync(fd_); }) != 0) {
    return Fail(errno);
  }
  const int fd = fd_;
  fd_ = -1;
  pending_.clear();
  if (calls_.Close(fd) != 0) return Fail(errno);
  return true;
}
