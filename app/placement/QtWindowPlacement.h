#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <string>

#include "settings/SettingsFile.h"

class QWidget;

// A top-level window as the settings file sees it: its component name and its normal
// rectangle. The rectangle is the client area (QWidget::geometry), not the frame: Qt learns
// a window's frame only once the window manager has shown it, so a frame rectangle would
// differ between a shown and a never-shown window, and every store and restore would move
// the window by the frame. The client area comes back exactly as it was stored, whether or
// not the window was shown in the run that stored it (the program places its windows by
// their client area too, never by the frame's corner, so that a never-shown window's
// geometry is its client area as well).
class QtWindowPlacement : public IFormPlacement {
 public:
  QtWindowPlacement(QWidget& window, std::string name);

  std::string Name() const override;
  // The rectangle the window has when neither maximised nor full screen, also while it is
  // maximised, minimised or hidden.
  void NormalRect(int& left, int& top, int& width, int& height) const override;
  // Moves and sizes the window in one step. A rectangle that lies wholly outside every
  // screen (a stored place from a screen that is gone) is not applied: the window stays
  // where it is. Otherwise the window is kept inside the available area of the screen it
  // is on, with its frame as far as that is known yet: a rectangle that reaches out of it
  // is moved in, and one larger than the area is made smaller. (KeepInsideScreenWhenShown
  // finishes the job once the window manager has told the frame.)
  void SetBounds(int left, int top, int width, int height) override;

  // True when the rectangle shares at least one pixel with the available area of a
  // screen, or when there is no screen to judge by.
  static bool IsOnScreen(int left, int top, int width, int height);

 private:
  QWidget& FWindow;
  std::string FName;
};

// The frame a window manager puts around a top-level window: the window's own once it has
// been shown, else that of another shown window of the program, else an estimate (a title
// bar of 30 pixels), or no frame when `estimate` is false.
QMargins FrameMarginsOf(const QWidget& window, bool estimate = true);

// The available area (desktop without panels) of the screen that holds most of the
// rectangle, or of the primary screen when none does. Empty without screens.
QRect AvailableAreaFor(const QRect& rect);

// The client rectangle moved and, when it must be, made smaller so that the window with
// its frame lies inside the area. A rectangle that fits comes back unchanged.
QRect FitIntoArea(const QRect& client, const QMargins& frame, const QRect& area);

// Fits a top-level window into the available area of its screen (see FitIntoArea).
void KeepInsideScreen(QWidget& window);

// Keeps a window's title bar inside its screen on its first showing, when the window
// manager has told the window its real frame: a place fitted before with an estimated frame
// is corrected once. Installs an event filter owned by the window.
void KeepInsideScreenWhenShown(QWidget& window);

// Where a window of the given client size goes beside another window (its frame rectangle,
// `anchor`) so that it covers none of it and lies inside the area: below it, else to its
// right, its left or above it; where none has room, the side where the window keeps the most
// of its shape (a portrait picture to the right, a wide one below), made smaller to fit.
// Returns the client rectangle.
QRect PlaceBeside(const QRect& anchor, const QSize& client, const QMargins& frame,
                  const QRect& area);
