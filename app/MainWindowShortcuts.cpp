#include "app/MainWindowShortcuts.h"

#include <QAction>
#include <QShortcut>
#include <QTableView>

#include "app/MainWindow.h"
#include "app/widgets/EntryTableView.h"

namespace {

// The tool tip without a key already shown in it.
QString PlainHint(const QAction* action) {
  QString hint = action->toolTip();
  const int open = hint.lastIndexOf(QStringLiteral(" ("));
  if (open > 0 && hint.endsWith(QLatin1Char(')'))) hint.truncate(open);
  return hint;
}

}  // namespace

void SetShortcutWithHint(QAction* action, const QKeySequence& key) {
  const QString hint = PlainHint(action);
  action->setShortcut(key);
  // The commands on the main window's tool bar work from the preview window as well.
  action->setShortcutContext(Qt::ApplicationShortcut);
  action->setToolTip(hint + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) +
                     QStringLiteral(")"));
}

void InstallShortcuts(MainWindow& window) {
  SetShortcutWithHint(window.tbNewFile, QKeySequence(Qt::CTRL | Qt::Key_N));
  SetShortcutWithHint(window.tbOpenImage, QKeySequence(Qt::CTRL | Qt::Key_O));
  SetShortcutWithHint(window.tbSaveImage, QKeySequence(Qt::CTRL | Qt::Key_E));
  SetShortcutWithHint(window.tbDisplayPreview, QKeySequence(Qt::Key_F5));

  auto* quit = new QAction(QStringLiteral("終了(&X)"), &window);
  window.actQuit = quit;
  quit->setObjectName(QStringLiteral("actQuit"));
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  quit->setShortcutContext(Qt::ApplicationShortcut);
  window.addAction(quit);
  // Closing the main window ends the program after storing the placements.
  QObject::connect(quit, &QAction::triggered, &window, [&window] { window.close(); });

  // Keys on a row of the entry list: only while the list has the focus, so that Delete and
  // Enter keep their meaning in the editors and spin boxes.
  QTableView* list = window.lvStrs->View();
  const auto onRow = [&window, list](const QKeySequence& key, void (MainWindow::*command)()) {
    auto* shortcut = new QShortcut(key, list);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &window, [&window, list, command] {
      if (list->selectionModel() == nullptr || !list->selectionModel()->hasSelection()) return;
      (window.*command)();
    });
  };
  onRow(QKeySequence(Qt::Key_Delete), &MainWindow::DeleteSelectedEntry);
  onRow(QKeySequence(Qt::Key_Return), &MainWindow::lvStrsDblClick);
  onRow(QKeySequence(Qt::Key_Enter), &MainWindow::lvStrsDblClick);
}
