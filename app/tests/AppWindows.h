#pragma once

// Both windows of the program, made and wired the way main() makes them, with the settings
// file in a folder of the test's own.

#include <QApplication>
#include <QMouseEvent>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "app/FontSettingWindow.h"
#include "app/PreviewWindow.h"
#include "settings/ZQIniFile.h"

class TAppWindows {
 public:
  // Starts the program with the settings file at settingsPath.
  explicit TAppWindows(const QString& settingsPath) {
    Main = std::make_unique<TfrmFontSetting>();
    Preview = std::make_unique<TForm1>(*Main);
    Preview->Settings->FileName = settingsPath.toStdString();
    Main->StartUp(*Preview);
    Main->show();
  }
  ~TAppWindows() {
    // As main() does: the preview window, created last, goes first.
    Preview.reset();
    Main.reset();
  }
  TAppWindows(const TAppWindows&) = delete;
  TAppWindows& operator=(const TAppWindows&) = delete;

  std::unique_ptr<TfrmFontSetting> Main;
  std::unique_ptr<TForm1> Preview;
};

// Sends a mouse event to a widget at a point of its own, as the window system delivers it.
inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}
