#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "render/Surface.h"

class MainWindow;
class QUndoStack;

// What an undo step brings back: the entries, the list's selection and the base picture.
struct WorkState {
  std::vector<std::string> Lines;       // the entries' entry lines, in list order
  int Selection = -1;                   // the selected row of the entry list
  std::shared_ptr<const Surface> Base;  // the base picture, shared between steps
  QString BasePath;                     // its file; empty for the default white picture

  // Same entries and same picture; the selection alone makes no change.
  bool SameWork(const WorkState& other) const;
};

// The undo history of the work, on Qt's undo stack. Every command that changes the work
// runs inside a WorkStep, which turns whatever the command did into one step:
//
//   void MainWindow::SomeCommand() {
//     WorkStep step(History, QStringLiteral("移動"));
//     ... change the entries through the entry list as any command does ...
//   }
//
// A step whose command changed nothing (cancelled, failed) is not recorded. Steps given the
// same merge id one after the other become one (for example a run of nudges by the arrow
// keys). Undo and redo put back the entries' lines byte for byte, the list's selection and
// the base picture, and redraw.
class WorkHistory : public QObject {
  Q_OBJECT
 public:
  explicit WorkHistory(MainWindow& window);
  ~WorkHistory() override;

  QUndoStack& Stack() { return *stack_; }

  // The work as it is now.
  WorkState Capture() const;
  // Puts the work back as the state holds it; the history itself is not changed.
  void Restore(const WorkState& state);
  // Records a step from before to the work as it is now, unless nothing changed.
  void Record(const QString& text, const WorkState& before, int mergeId = -1);

  // The window loaded a new base picture (path empty: the default picture).
  void BasePictureChanged(const QString& path);
  QString BasePath() const { return basePath_; }

  // Starts a fresh history on the work as it is now (a project was opened), marked saved.
  void Reset();
  // True while a step of the history puts back the work.
  bool Restoring() const { return restoring_; }

 signals:
  // The work changed: a command, an undo or a redo.
  void workChanged();

 private:
  MainWindow& window_;
  QUndoStack* stack_ = nullptr;
  std::shared_ptr<const Surface> base_;
  QString basePath_;
  bool restoring_ = false;
  WorkState dragBefore_;
};

// Makes everything the work goes through during its life one undoable step (see WorkHistory).
// A null history records nothing.
class WorkStep {
 public:
  WorkStep(WorkHistory* history, const QString& text, int mergeId = -1);
  ~WorkStep();
  WorkStep(const WorkStep&) = delete;
  WorkStep& operator=(const WorkStep&) = delete;

 private:
  WorkHistory* history_;
  QString text_;
  int mergeId_;
  WorkState before_;
};
