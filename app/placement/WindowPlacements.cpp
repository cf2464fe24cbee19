#include "app/placement/WindowPlacements.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>

#include "app/placement/QtWindowPlacement.h"
#include "settings/SettingsFile.h"

namespace {

// Takes a designed place again when the window is shown, and once more when the window
// manager has told the window its real frame; then removes itself. A window the user has
// placed before is not touched: the watch only lives until the window's first showing.
class DesignedPlaceWatch : public QObject {
 public:
  DesignedPlaceWatch(QWidget& window, std::function<QRect()> place)
      : QObject(&window),
        window_(window),
        place_(std::move(place)),
        placedAt_(window.geometry().topLeft()) {
    setObjectName(QStringLiteral("DesignedPlaceWatch"));
  }

  // Takes the designed place again, unless the window has been moved elsewhere meanwhile
  // (by the program or the user): then the watch ends.
  void Apply() {
    if (window_.geometry().topLeft() != placedAt_) {
      Retire();
      return;
    }
    const QRect place = place_();
    if (place != window_.geometry()) window_.setGeometry(place);
    placedAt_ = window_.geometry().topLeft();
  }

  void Retire() {
    window_.removeEventFilter(this);
    deleteLater();
    setObjectName(QString());
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &window_) return false;
    if (event->type() == QEvent::Show) {
      Apply();
    } else if (event->type() == QEvent::Move && window_.isVisible()) {
      const QRect frame = window_.frameGeometry();
      const QRect client = window_.geometry();
      if (frame != client) {
        // The frame is known: the watch's last move. Moved by the frame alone (the client
        // where the watch put it, or pushed down and right by the frame), the place the
        // watch gave is still meant; moved anywhere else, the user has put the window there
        // (the window manager may tell the frame only with the user's first drag).
        const QPoint byFrame = placedAt_ + (client.topLeft() - frame.topLeft());
        if (client.topLeft() == placedAt_ || client.topLeft() == byFrame) {
          placedAt_ = client.topLeft();
          Apply();
        }
        Retire();
      }
    }
    return false;
  }

 private:
  QWidget& window_;
  std::function<QRect()> place_;
  QPoint placedAt_;
};

// Tells the preview window which window it keeps clear of; a child of the preview window.
class ClearOf : public QObject {
 public:
  ClearOf(QWidget& window, QWidget& other) : QObject(&window), Other(&other) {
    setObjectName(QStringLiteral("PlacementClearOf"));
  }
  // The window's own, if it has one (found by name: the class has no meta-object of its own).
  static ClearOf* Of(const QWidget& window) {
    return dynamic_cast<ClearOf*>(
        window.findChild<QObject*>(QStringLiteral("PlacementClearOf"), Qt::FindDirectChildrenOnly));
  }
  QPointer<QWidget> Other;
};

// The main window's designed place: its frame in the top-left corner of the screen.
QRect MainDesignedPlace(const QWidget& main) {
  const QRect area = AvailableAreaFor(QRect(QPoint(0, 0), main.size()));
  const QMargins frame = FrameMarginsOf(main);
  return FitIntoArea(QRect(area.topLeft() + QPoint(frame.left(), frame.top()), main.size()), frame,
                     area);
}

// The preview window's first place: beside or below the main window's frame.
QRect PreviewDesignedPlace(const QWidget& main, const QWidget& preview) {
  const QMargins mainFrame = FrameMarginsOf(main);
  const QRect anchor = main.geometry().marginsAdded(mainFrame);
  return PlaceBeside(anchor, preview.size(), FrameMarginsOf(preview), AvailableAreaFor(anchor));
}

// Restores one window; true when a stored place moved it (a place wholly off every screen
// is not taken; one equal to the designed place needs nothing more).
bool Restore(SettingsFile& settings, QWidget& window, const char* name) {
  const QRect before = window.geometry();
  QtWindowPlacement placement(window, name);
  settings.RestoreFormPlacement(placement);
  return window.geometry() != before;
}

}  // namespace

void RestoreWindowPlacements(SettingsFile& settings, QWidget& main, QWidget& preview) {
  if (ClearOf::Of(preview) == nullptr) new ClearOf(preview, main);
  main.setGeometry(MainDesignedPlace(main));
  if (!Restore(settings, main, "frmFontSetting")) {
    main.installEventFilter(
        new DesignedPlaceWatch(main, [&main] { return MainDesignedPlace(main); }));
  }
  preview.setGeometry(PreviewDesignedPlace(main, preview));
  if (!Restore(settings, preview, "Form1")) {
    preview.installEventFilter(new DesignedPlaceWatch(
        preview, [&main, &preview] { return PreviewDesignedPlace(main, preview); }));
  }
  KeepInsideScreenWhenShown(main);
  KeepInsideScreenWhenShown(preview);
}

void SettleWindowPlacements(QWidget& main, QWidget& preview) {
  for (QWidget* window : {static_cast<QWidget*>(&main), static_cast<QWidget*>(&preview)}) {
    auto* watch = window->findChild<DesignedPlaceWatch*>(QStringLiteral("DesignedPlaceWatch"),
                                                         Qt::FindDirectChildrenOnly);
    if (watch != nullptr && !window->isVisible()) watch->Apply();
  }
}

void ResizePreviewClearOfMain(QWidget& preview, const QSize& client) {
  const ClearOf* clearOf = ClearOf::Of(preview);
  const QWidget* main = clearOf != nullptr ? clearOf->Other.data() : nullptr;
  if (main == nullptr || preview.isMaximized() || preview.isFullScreen()) {
    preview.resize(client);
    KeepInsideScreen(preview);
    return;
  }
  const QMargins frame = FrameMarginsOf(preview);
  const QRect wanted(preview.geometry().topLeft(), client);
  const QRect area = AvailableAreaFor(wanted);
  const QRect anchor = main->geometry().marginsAdded(FrameMarginsOf(*main));
  QRect place = area.isEmpty() ? wanted : FitIntoArea(wanted, frame, area);
  if (place.marginsAdded(frame).intersects(anchor)) {
    place = PlaceBeside(anchor, client, frame, AvailableAreaFor(anchor));
  }
  preview.setGeometry(place);
}
