#pragma once

#include <stdexcept>
#include <string>

// An error raised by the program with a fixed message. The message is program text
// (code page 932 bytes); the application's error box converts it for display.
class EAppError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An error raised where the program meets files and pictures. Its message is UTF-8, since
// it can name a file whose path code page 932 cannot hold.
class EPlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
