#pragma once

// Both windows of the program, made and wired the way main() makes them, with the settings
// file in a folder of the test's own and the dialogs answered by the test.

#include <QAbstractItemModel>
#include <QApplication>
#include <QMouseEvent>
#include <QString>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

#include "app/MainWindow.h"
#include "app/document/CaptionDocument.h"
#include "app/document/WorkHistory.h"
#include "app/preview/PreviewWindow.h"
#include "app/tests/TestDialogs.h"
#include "app/widgets/EntryTableView.h"
#include "app/widgets/SpinEdit.h"
#include "entries/EntryList.h"
#include "settings/SettingsFile.h"

class AppWindows {
 public:
  // Starts the program with the settings file at settingsPath.
  explicit AppWindows(const QString& settingsPath)
      : Settings(settingsPath.toStdString()),
        History(Document),
        Main(std::make_unique<MainWindow>(Document, History, Settings)),
        Preview(std::make_unique<PreviewWindow>(Document)) {
    Main->StartUp(*Preview);
    Main->show();
  }
  AppWindows(const AppWindows&) = delete;
  AppWindows& operator=(const AppWindows&) = delete;

  SettingsFile Settings;
  CaptionDocument Document;
  WorkHistory History;
  std::unique_ptr<MainWindow> Main;
  std::unique_ptr<PreviewWindow> Preview;
};

// A running program for one test function: scripted dialogs, a settings folder of its own,
// and the steps the tests take again and again.
class RunningApp {
 public:
  RunningApp() : Windows(Folder.filePath(QStringLiteral("hakubeta.ini"))) {}

  QTemporaryDir Folder;
  TestDialogs Dialogs;
  AppWindows Windows;

  MainWindow& Main() { return *Windows.Main; }
  PreviewWindow& Preview() { return *Windows.Preview; }
  SettingsFile& Settings() { return Windows.Settings; }
  TextLayer& Entry(int index) { return Main().Document().Entries().GetLayer(index); }
  QString Path(const QString& name) const { return Folder.filePath(name); }

  int Rows() { return Main().lvStrs->View()->model()->rowCount(); }
  QString Cell(int row, int column) {
    return Main().lvStrs->View()->model()->index(row, column).data().toString();
  }
  // Registers the text being edited at the display position (x, y).
  void Register(int x, int y) {
    Main().seStrPosX->setValue(x);
    Main().seStrPosY->setValue(y);
    Main().btRegistClick();
  }
};

// Whether every pixel is white (the fourth byte aside).
inline bool AllWhite(const Surface& bitmap) {
  for (int y = 0; y < bitmap.Height(); ++y) {
    const Pixel* row = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      if ((row[x] & 0xFFFFFF) != 0xFFFFFF) return false;
    }
  }
  return true;
}

// Sends a mouse event to a widget at a point of its own, as the window system delivers it.
inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}
