#pragma once

#include <QKeySequence>
#include <QString>

class MainWindow;
class QAction;

// The program's keyboard shortcuts:
//   Ctrl+N new, Ctrl+O open picture, Ctrl+E save picture, F5 show the preview window,
//   Ctrl+Q quit (from either window);
//   Delete on a row of the entry list deletes it (after the question), Enter or Return on a
//   row loads it into the controls, as a double-click does.
// Each tool button's tool tip names its key. (The project commands bring Ctrl+S,
// Ctrl+Shift+S, Ctrl+Shift+O and undo with Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y.)
void InstallShortcuts(MainWindow& window);

// Gives an action its key and shows the key in its tool tip: "新規作成 (Ctrl+N)".
void SetShortcutWithHint(QAction* action, const QKeySequence& key);
