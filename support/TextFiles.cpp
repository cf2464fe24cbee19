#include "support/TextFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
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

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // the rename is done; a folder that cannot be synced changes nothing
  ::close(fd);
}

}  // namespace

std::string LoadTextFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kFileLoadError;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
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
  if (path.empty()) return Fail(errorNumber, ENOENT);

  std::string target = path;
  struct stat old {};
  bool exists = false;
  if (::lstat(path.c_str(), &old) == 0) {
    if (S_ISLNK(old.st_mode)) {
      std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                       &std::free);
      // A dangling link is refused rather than replaced by a plain file.
      if (!real) return Fail(errorNumber, errno);
      target = real.get();
      if (::stat(target.c_str(), &old) != 0) return Fail(errorNumber, errno);
    }
    exists = true;
  } else if (errno != ENOENT) {
    return Fail(errorNumber, errno);
  }
  if (exists) {
    if (S_ISDIR(old.st_mode)) return Fail(errorNumber, EISDIR);
    if (!S_ISREG(old.st_mode)) return Fail(errorNumber, EINVAL);
    // Renaming needs only the folder's permission; a file the user may not write is left
    // alone, as opening it for writing would have failed.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      return Fail(errorNumber, errno);
    }
  }

  const std::size_t slash = target.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string(".") : target.substr(0, slash == 0 ? 1 : slash);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty()) return Fail(errorNumber, EISDIR);

  // The temporary name is the target's, hidden and kept short enough for NAME_MAX.
  std::string pattern = folder + "/." + name.substr(0, 200) + ".XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return Fail(errorNumber, errno);

  auto abandon = [&](int error) {
    ::close(fd);
    ::unlink(temp.data());
    return Fail(errorNumber, error);
  };
  if (!WriteAll(fd, bytes)) return abandon(errno);
  if (exists) {
    // Only root or the owner may keep the old owner; otherwise the file becomes ours.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // not allowed: the new file keeps the process's owner and group
    }
  }
  const mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
  if (::fchmod(fd, mode) != 0) return abandon(errno);
  if (::fsync(fd) != 0) return abandon(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.data());
    return Fail(errorNumber, error);
  }
  if (::rename(temp.data(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.data());
    return Fail(errorNumber, error);
  }
  SyncFolder(folder);
  return true;
}
