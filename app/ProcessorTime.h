#pragma once

#include <ctime>

// Processor time this thread has used, in seconds. The window measures its own drawing with
// it, so that a machine busy with other work does not make a draw look slow.
inline double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
