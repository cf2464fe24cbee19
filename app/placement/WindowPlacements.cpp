#include "app/placement/WindowPlacements.h"

#include <QEvent>
#include <QObject>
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
      if (frame != window_.geometry()) {
        // Moved by the window manager's frame: the place the watch gave is still meant.
        placedAt_ = window_.geometry().topLeft();
        Apply();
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
