#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>

// What the renderer tells the user on standard error while it works: a progress bar (rows
// done of all, rate, time left) when standard error is a terminal and it is not silenced,
// and the failures and warnings of the rows, which are never silenced. Every method may be
// called from any worker thread.
class Progress {
 public:
  Progress(int64_t total, bool showBar, std::FILE* out = stderr);

  void RowDone();
  // Prints one message on a line of its own (the bar is cleared and drawn again after it).
  void Message(const QString& text);
  // Clears the bar for good.
  void Finish();

  // The bar as it is drawn for these figures, without the terminal's control characters.
  static QString BarText(int64_t done, int64_t total, double seconds);

 private:
  void DrawLocked(bool force);
  void ClearLocked();

  std::mutex mutex_;
  std::FILE* out_;
  const int64_t total_;
  int64_t done_ = 0;
  bool showBar_;
  bool barShown_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_;
};
