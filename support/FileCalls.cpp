#include "support/FileCalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

bool WriteAll(int fd, const void* data, std::size_t size,
              ssize_t (*write)(int, const void*, std::size_t)) {
  if (write == nullptr) write = ::write;
  const auto* bytes = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = RetryOnInterrupt([&] { return write(fd, bytes + done, size - done); });
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteAllAt(int fd, const void* data, std::size_t size, off_t offset,
                ssize_t (*pwrite)(int, const void*, std::size_t, off_t)) {
  if (pwrite == nullptr) pwrite = ::pwrite;
  const auto* bytes = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = RetryOnInterrupt(
        [&] { return pwrite(fd, bytes + done, size - done, offset + static_cast<off_t>(done)); });
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

namespace {

int OpenFile(const char* path, int flags, mode_t mode) {
  return RetryOnInterrupt([&] { return ::open(path, flags, mode); });
}

int CloseFile(int fd) {
  // Linux frees the descriptor even when close is interrupted, so it is never called again.
  return ::close(fd);
}

// Gives the open unnamed file (O_TMPFILE) the name, through its /proc/self/fd entry, which
// needs no privilege (linkat's AT_EMPTY_PATH does).
int NameUnnamedFile(int fd, const char* name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name, AT_SYMLINK_FOLLOW);
}

// renameat2 does it in one step; where the file system lacks it, a hard link does the same
// (it fails on an existing name), and the old name is dropped after.
int RenameWithoutReplacing(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
#endif
  if (::link(from, to) != 0) return -1;
  ::unlink(from);
  return 0;
}

}  // namespace

const FileCalls& FileCalls::System() {
  static const FileCalls calls{
      OpenFile,
      ::mkostemp,
      ::write,
      ::pwrite,
      ::fallocate,
      ::ftruncate,
      ::fsync,
      CloseFile,
      ::fchown,
      ::fchmod,
      NameUnnamedFile,
      ::rename,
      RenameWithoutReplacing,
      ::unlink,
  };
  return calls;
}
