#include "platform/QtWindowPlacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <utility>

QtWindowPlacement::QtWindowPlacement(QWidget& window, std::string name)
    : FWindow(window), FName(std::move(name)) {}

std::string QtWindowPlacement::Name() const { return FName; }

void QtWindowPlacement::NormalRect(int& left, int& top, int& width, int& height) const {
  // normalGeometry() is empty for a widget without top-level data, and equals geometry()
  // anyway unless the window is maximised or full screen.
  const QRect rect = FWindow.isMaximized() || FWindow.isFullScreen() ? FWindow.normalGeometry()
                                                                     : FWindow.geometry();
  left = rect.left();
  top = rect.top();
  width = rect.width();
  height = rect.height();
}

void QtWindowPlacement::SetBounds(int left, int top, int width, int height) {
  if (!IsOnScreen(left, top, width, height)) return;
  FWindow.setGeometry(left, top, width, height);
}

bool QtWindowPlacement::IsOnScreen(int left, int top, int width, int height) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.isEmpty()) return true;
  // The numbers come from a file, so they may be anything an int holds: the sums are
  // taken in 64 bits. A width or height below 1 still places the window's corner.
  const std::int64_t right = std::int64_t{left} + std::max(width, 1);
  const std::int64_t bottom = std::int64_t{top} + std::max(height, 1);
  return std::any_of(screens.begin(), screens.end(), [&](const QScreen* screen) {
    const QRect area = screen->availableGeometry();
    return left < std::int64_t{area.x()} + area.width() && right > area.x() &&
           top < std::int64_t{area.y()} + area.height() && bottom > area.y();
  });
}
