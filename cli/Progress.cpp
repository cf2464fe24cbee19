/*
 * Draws a one-line progress bar that is rewritten in place, and prints messages between its
 * redraws. RowDone, Message and Finish take mutex_ and then call the Locked helpers, which rely on
 * it being held and must not lock it again.
 */
#include "cli/Progress.h"

#include <cmath>

namespace {

constexpr int kBarWidth = 24;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

QString Duration(double seconds) {
  // Rounded up, so 59.2 seconds print as "1:00"; 3661 print as "1:01:01".
  const int64_t whole = static_cast<int64_t>(std::ceil(seconds));
  const int64_t hours = whole / 3600;
  const int64_t minutes = whole / 60 % 60;
  const int64_t secs = whole % 60;
  if (hours > 0) {
    return QStringLiteral("%1:%2:%3")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(secs, 2, 10, QLatin1Char('0'));
  }
  return QStringLiteral("%1:%2").arg(minutes).arg(secs, 2, 10, QLatin1Char('0'));
}

}  // namespace

Progress::Progress(int64_t total, bool showBar, std::FILE* out)
    : out_(out), total_(total), showBar_(showBar), start_(std::chrono::steady_clock::now()) {}

QString Progress::BarText(int64_t done, int64_t total, double seconds) {
  // Rounding down keeps the bar from looking full early: 99 of 100 gives 23 of the 24 marks. A
  // total of zero shows a full bar and avoids the division.
  const int filled = total > 0 ? static_cast<int>(done * kBarWidth / total) : kBarWidth;
  QString text = QStringLiteral("[") + QString(filled, QLatin1Char('#')) +
                 QString(kBarWidth - filled, QLatin1Char('-')) +
                 QStringLiteral("] %1/%2 行").arg(done).arg(total);
  if (done > 0 && seconds > 0) {
    const double rate = static_cast<double>(done) / seconds;
    text += QStringLiteral("  %1 行/秒  残り %2")
                .arg(rate, 0, 'f', 1)
                .arg(Duration(static_cast<double>(total - done) / rate));
  }
  return text;
}

void Progress::RowDone() {
  std::lock_guard lock(mutex_);
  ++done_;
  // The last row is drawn even inside the redraw interval, so the bar ends at the full count.
  DrawLocked(done_ == total_);
}

void Progress::Message(const QString& text) {
  std::lock_guard lock(mutex_);
  ClearLocked();
  std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), out_);
  DrawLocked(true);
}

void Progress::Finish() {
  std::lock_guard lock(mutex_);
  ClearLocked();
  // Later RowDone calls still count but draw nothing; Message still prints.
  showBar_ = false;
}

void Progress::DrawLocked(bool force) {
  if (!showBar_) return;
  const auto now = std::chrono::steady_clock::now();
  // The interval holds back only a bar still on screen; a cleared one is redrawn at once.
  if (!force && barShown_ && now - lastDraw_ < kRedrawInterval) return;
  lastDraw_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  // Carriage return, the bar, then "erase to the end of the line".
  std::fputs(
      ("\r" + BarText(done_, total_, seconds) + QStringLiteral("\x1b[K")).toUtf8().constData(),
      out_);
  std::fflush(out_);
  barShown_ = true;
}

void Progress::ClearLocked() {
  if (!barShown_) return;
  std::fputs("\r\x1b[K", out_);
  std::fflush(out_);
  barShown_ = false;
}
