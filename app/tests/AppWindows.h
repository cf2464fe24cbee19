#pragma once

// Both windows of the program, made and wired the way main() makes them, with the settings
// file in a folder of the test's own and the dialogs answered by the test.

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QMouseEvent>
#include <QPushButton>
#include <QString>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <memory>
#include <vector>

#include "app/MainWindow.h"
#include "app/document/CaptionDocument.h"
#include "app/document/WorkHistory.h"
#include "app/preview/PreviewWindow.h"
#include "app/tests/TestDialogs.h"
#include "app/widgets/ColorBox.h"
#include "app/widgets/ColorPanel.h"
#include "app/widgets/Editor.h"
#include "app/widgets/EntryTableView.h"
#include "app/widgets/ImageView.h"
#include "app/widgets/RadioGroup.h"
#include "app/widgets/SpinEdit.h"
#include "entries/EntryList.h"
#include "settings/SettingsFile.h"

// A child of the window found by its object name, as the tests drive the windows; a missing
// one ends the test run at once.
template <class T = QWidget>
T* Named(const QObject& window, const char* name) {
  T* found = window.findChild<T*>(QString::fromLatin1(name));
  if (found == nullptr) qFatal("no child named %s", name);
  return found;
}

// Presses the button of that name as a click does.
inline void Click(const QObject& window, const char* name) {
  Named<QAbstractButton>(window, name)->click();
}

// Triggers the tool bar command (or other action) of that name.
inline void Trigger(const QObject& window, const char* name) {
  Named<QAction>(window, name)->trigger();
}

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
  CaptionDocument& Document() { return Windows.Document; }
  SettingsFile& Settings() { return Windows.Settings; }
  TextLayer& Entry(int index) { return Document().Entries().GetLayer(index); }
  QString Path(const QString& name) const { return Folder.filePath(name); }

  int Rows() { return Named<QTableView>(Main(), "lvStrs")->model()->rowCount(); }
  QString Cell(int row, int column) {
    return Named<QTableView>(Main(), "lvStrs")->model()->index(row, column).data().toString();
  }
  // Registers the text being edited at the display position (x, y).
  void Register(int x, int y) {
    Named<SpinEdit>(Main(), "seStrPosX")->setValue(x);
    Named<SpinEdit>(Main(), "seStrPosY")->setValue(y);
    Click(Main(), "btRegist");
  }
};

// A picture of one colour.
inline Surface Filled(int width, int height, Pixel pixel) {
  Surface picture(width, height);
  picture.Fill(pixel);
  return picture;
}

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

// Double-clicks the entry list on the row (below the last row for -1), as the user loads an
// entry into the style panel.
inline void DoubleClickList(const QObject& window, int row) {
  auto* view = Named<QTableView>(window, "lvStrs");
  QWidget* viewport = view->viewport();
  const QPoint at = row >= 0 ? view->visualRect(view->model()->index(row, 0)).center()
                             : QPoint(4, viewport->height() - 4);
  SendMouse(viewport, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
}

// The entry list's selected row as the list reports it (the first selected row), -1 for none.
inline int SelectedRow(const QObject& window) {
  auto* view = Named<QTableView>(window, "lvStrs");
  int first = -1;
  if (view->selectionModel() == nullptr) return first;
  for (const QModelIndex& index : view->selectionModel()->selectedRows()) {
    if (first < 0 || index.row() < first) first = index.row();
  }
  return first;
}

// The controls of one outline copy on the detailed tab, found by their object names.
struct FrameCellControls {
  QCheckBox* Check = nullptr;
  SpinEdit* OfsX = nullptr;
  SpinEdit* OfsY = nullptr;
  ColorPanel* ColorSwatch = nullptr;
};

// The eight outline copies' controls in FrameIndex order.
inline std::vector<FrameCellControls> FrameCellsOf(const QObject& window) {
  static const char* const kDirections[8] = {"LeftUp", "Up",         "RightUp", "Left",
                                             "Right",  "LeftBottom", "Bottom",  "RightBottom"};
  std::vector<FrameCellControls> cells;
  for (const char* direction : kDirections) {
    const QByteArray d(direction);
    cells.push_back({Named<QCheckBox>(window, ("cbFrame" + d).constData()),
                     Named<SpinEdit>(window, ("seFrame" + d + "OfsX").constData()),
                     Named<SpinEdit>(window, ("seFrame" + d + "OfsY").constData()),
                     Named<ColorPanel>(window, ("pnFrame" + d).constData())});
  }
  return cells;
}
