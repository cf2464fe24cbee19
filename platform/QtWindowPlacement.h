#pragma once

#include <string>

#include "settings/SettingsFile.h"

class QWidget;

// A top-level window as the settings file sees it: its component name and its normal
// rectangle. The rectangle is the client area (QWidget::geometry), not the frame: Qt learns
// a window's frame only once the window manager has shown it, so a frame rectangle would
// differ between a shown and a never-shown window, and every store and restore would move
// the window by the frame. The client area comes back exactly as it was stored.
class QtWindowPlacement : public IFormPlacement {
 public:
  QtWindowPlacement(QWidget& window, std::string name);

  std::string Name() const override;
  // The rectangle the window has when neither maximised nor full screen, also while it is
  // maximised, minimised or hidden.
  void NormalRect(int& left, int& top, int& width, int& height) const override;
  // Moves and sizes the window in one step, unless the rectangle lies wholly outside
  // every screen (a stored place from a screen that is gone): then the window stays where
  // it is, so it can never be lost off-screen.
  void SetBounds(int left, int top, int width, int height) override;

  // True when the rectangle shares at least one pixel with the available area of a
  // screen, or when there is no screen to judge by.
  static bool IsOnScreen(int left, int top, int width, int height);

 private:
  QWidget& FWindow;
  std::string FName;
};
