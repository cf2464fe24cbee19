#include "app/placement/QtWindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

// A window manager's frame as an estimate before any window has been shown.
const QMargins kEstimatedFrame(4, 30, 4, 4);

QMargins ShownFrame(const QWidget& window) {
  if (!window.isVisible()) return {};
  const QRect frame = window.frameGeometry();
  const QRect client = window.geometry();
  return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                  frame.right() - client.right(), frame.bottom() - client.bottom());
}

bool Known(const QMargins& margins) { return !margins.isNull(); }

// Fits the window once its real frame is known; then removes itself.
class ShownFrameWatch : public QObject {
 public:
  explicit ShownFrameWatch(QWidget& window) : QObject(&window), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && (event->type() == QEvent::Show || event->type() == QEvent::Move)) {
      const bool frameKnown = Known(ShownFrame(window_));
      if (frameKnown || event->type() == QEvent::Show) KeepInsideScreen(window_);
      if (frameKnown) deleteLater();
    }
    return false;
  }

 private:
  QWidget& window_;
};

}  // namespace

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
  // Sizes below one pixel are no window; the numbers may be anything a file holds.
  const QRect stored(left, top, std::max(width, 1), std::max(height, 1));
  const QRect area = AvailableAreaFor(stored);
  // A stored place is moved by no estimate: only by a frame that is known.
  FWindow.setGeometry(area.isEmpty() ? stored
                                     : FitIntoArea(stored, FrameMarginsOf(FWindow, false), area));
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

QMargins FrameMarginsOf(const QWidget& window, bool estimate) {
  if (const QMargins own = ShownFrame(window); Known(own)) return own;
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (other == &window || other->windowType() == Qt::Popup) continue;
    if (const QMargins shown = ShownFrame(*other); Known(shown)) return shown;
  }
  return estimate ? kEstimatedFrame : QMargins();
}

QRect AvailableAreaFor(const QRect& rect) {
  QRect best;
  std::int64_t bestShare = 0;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->availableGeometry();
    const QRect shared = area.intersected(rect);
    const std::int64_t share = std::int64_t{shared.width()} * shared.height();
    if (!shared.isEmpty() && share > bestShare) {
      best = area;
      bestShare = share;
    }
  }
  if (best.isEmpty() && QGuiApplication::primaryScreen() != nullptr) {
    best = QGuiApplication::primaryScreen()->availableGeometry();
  }
  return best;
}

QRect FitIntoArea(const QRect& client, const QMargins& frame, const QRect& area) {
  const int horizontal = frame.left() + frame.right();
  const int vertical = frame.top() + frame.bottom();
  const int width = std::clamp(client.width(), 1, std::max(area.width() - horizontal, 1));
  const int height = std::clamp(client.height(), 1, std::max(area.height() - vertical, 1));
  // The frame's left and top edges first, so that the title bar stays reachable when even
  // the smallest window is larger than the area.
  const std::int64_t maxLeft = std::int64_t{area.x()} + area.width() - width - frame.right();
  const std::int64_t maxTop = std::int64_t{area.y()} + area.height() - height - frame.bottom();
  std::int64_t left = std::min<std::int64_t>(client.x(), maxLeft);
  std::int64_t top = std::min<std::int64_t>(client.y(), maxTop);
  left = std::max<std::int64_t>(left, std::int64_t{area.x()} + frame.left());
  top = std::max<std::int64_t>(top, std::int64_t{area.y()} + frame.top());
  return QRect(static_cast<int>(left), static_cast<int>(top), width, height);
}

void KeepInsideScreen(QWidget& window) {
  const bool maximised = window.isMaximized() || window.isFullScreen() || window.isMinimized();
  if (maximised) return;
  const QRect client = window.geometry();
  const QRect area = AvailableAreaFor(client);
  if (area.isEmpty()) return;
  const QRect fitted = FitIntoArea(client, FrameMarginsOf(window), area);
  if (fitted != client) window.setGeometry(fitted);
}

void KeepInsideScreenWhenShown(QWidget& window) {
  window.installEventFilter(new ShownFrameWatch(window));
}

QRect PlaceBeside(const QRect& anchor, const QSize& client, const QMargins& frame,
                  const QRect& area) {
  const QSize outer(client.width() + frame.left() + frame.right(),
                    client.height() + frame.top() + frame.bottom());
  // The room on each side of the anchor within the area, and where the window's frame goes
  // in it: next to the anchor, lined up with its left or top edge.
  struct Side {
    QRect room;
    QPoint corner;
  };
  const Side sides[] = {
      {QRect(QPoint(area.left(), anchor.bottom() + 1), area.bottomRight()),
       QPoint(anchor.left(), anchor.bottom() + 1)},
      {QRect(QPoint(anchor.right() + 1, area.top()), area.bottomRight()),
       QPoint(anchor.right() + 1, anchor.top())},
      {QRect(area.topLeft(), QPoint(anchor.left() - 1, area.bottom())),
       QPoint(anchor.left() - outer.width(), anchor.top())},
      {QRect(area.topLeft(), QPoint(area.right(), anchor.top() - 1)),
       QPoint(anchor.left(), anchor.top() - outer.height())},
  };
  // Where no side has room, the side that shows the picture largest: the one whose window
  // keeps the most of the wanted size in its narrower direction, then the larger.
  QRect best;
  double bestScale = -1;
  std::int64_t bestArea = -1;
  for (const Side& side : sides) {
    if (side.room.width() <= frame.left() + frame.right() ||
        side.room.height() <= frame.top() + frame.bottom()) {
      continue;
    }
    QRect placed(side.corner, outer.boundedTo(side.room.size()));
    // Moved into the room, the anchor side first.
    placed.moveLeft(
        std::clamp(placed.left(), side.room.left(), side.room.right() - placed.width() + 1));
    placed.moveTop(
        std::clamp(placed.top(), side.room.top(), side.room.bottom() - placed.height() + 1));
    if (placed.size() == outer) return placed.marginsRemoved(frame);
    const double scale =
        std::min(double(placed.width()) / outer.width(), double(placed.height()) / outer.height());
    const std::int64_t size = std::int64_t{placed.width()} * placed.height();
    if (scale > bestScale || (scale == bestScale && size > bestArea)) {
      best = placed;
      bestScale = scale;
      bestArea = size;
    }
  }
  if (bestArea < 0) return FitIntoArea(QRect(area.topLeft(), client), frame, area);
  return best.marginsRemoved(frame);
}
