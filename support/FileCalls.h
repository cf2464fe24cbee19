#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

// The system calls that writing a file goes through, and the loops that every file writer and
// reader would otherwise write again: a call interrupted by a signal (EINTR) is made again, and
// a write goes on until every byte is out.

// Calls call() again for as long as it fails with EINTR; its last result.
template <typename Call>
auto RetryOnInterrupt(Call call) {
  auto result = call();
  while (result < 0 && errno == EINTR) result = call();
  return result;
}

// Writes all size bytes through write (::write by default), again after a short write or an
// interruption; false with errno set when a write fails.
bool WriteAll(int fd, const void* data, std::size_t size,
              ssize_t (*write)(int, const void*, std::size_t) = nullptr);

// Writes all size bytes at the offset through pwrite (::pwrite by default), as WriteAll does.
bool WriteAllAt(int fd, const void* data, std::size_t size, off_t offset,
                ssize_t (*pwrite)(int, const void*, std::size_t, off_t) = nullptr);

// The calls FileReplacer (TextFiles.h) makes to create, write, flush and name a file. Each
// field defaults to the system's own call; a test puts one of its own in place to fail a call
// on purpose (a full disk, a file system without unnamed files) or to stop the process at a
// chosen step, as a kill would.
struct FileCalls {
  int (*Open)(const char* path, int flags, mode_t mode);
  int (*MakeTemporary)(char* pattern, int flags);  // mkostemp
  ssize_t (*Write)(int fd, const void* data, std::size_t size);
  ssize_t (*WriteAt)(int fd, const void* data, std::size_t size, off_t offset);
  int (*Allocate)(int fd, int mode, off_t offset, off_t length);  // fallocate
  int (*Truncate)(int fd, off_t length);                          // ftruncate
  int (*Sync)(int fd);                                            // fsync
  int (*Close)(int fd);
  int (*ChangeOwner)(int fd, uid_t owner, gid_t group);  // fchown
  int (*ChangeMode)(int fd, mode_t mode);                // fchmod
  // Names an open unnamed file (O_TMPFILE); fails with EEXIST when the name is taken.
  int (*NameOpenFile)(int fd, const char* name);
  int (*Rename)(const char* from, const char* to);
  // Renames without replacing an existing name (EEXIST then).
  int (*RenameNoReplace)(const char* from, const char* to);
  int (*Unlink)(const char* path);

  // The system's own calls.
  static const FileCalls& System();
};
