#pragma once

#include <stdexcept>
#include <string>

// An error raised by the program with a fixed message. The message is program text
// (code page 932 bytes); the application's error box converts it for display.
class EAppError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
