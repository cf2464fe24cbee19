#pragma once

// Shared pieces of the fuzz targets.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// The input as a byte string.
inline std::string InputText(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Stops the run with a finding: libFuzzer keeps the input that led here.
[[noreturn]] inline void FuzzFailure(const char* what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what);
  std::abort();
}

#define FUZZ_CHECK(condition)                                   \
  do {                                                          \
    if (!(condition)) FuzzFailure("check failed: " #condition); \
  } while (false)

// One scratch file per process, for readers that take a path; removed at exit.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& suffix) {
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                          "/hb-fuzz-XXXXXX" + suffix;
    const int fd = ::mkstemps(pattern.data(), static_cast<int>(suffix.size()));
    if (fd < 0) FuzzFailure("no scratch file");
    ::close(fd);
    path_ = pattern;
  }
  ~ScratchFile() { ::unlink(path_.c_str()); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& Path() const { return path_; }

  // Replaces the file's content by the bytes.
  void Write(const uint8_t* data, size_t size) const {
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    if (file == nullptr) FuzzFailure("scratch file not writable");
    if (size > 0 && std::fwrite(data, 1, size, file) != size) FuzzFailure("scratch write failed");
    std::fclose(file);
  }
  void Write(const std::string& bytes) const {
    Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }

  std::string Read() const {
    std::string bytes;
    std::FILE* file = std::fopen(path_.c_str(), "rb");
    if (file == nullptr) return bytes;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
  }

 private:
  std::string path_;
};
