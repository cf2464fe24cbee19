#pragma once

#include <QObject>
#include <QString>

#include "app/document/CaptionDocument.h"

class QUndoStack;

// The undo history of the document, on Qt's undo stack. Every command that changes the work
// runs inside a WorkStep, which turns whatever the command did into one step:
//
//   void MainWindow::SomeCommand() {
//     WorkStep step(&history, QStringLiteral("移動"));
//     ... change the entries through the document as any command does ...
//   }
//
// A step whose command changed nothing (cancelled, failed) is not recorded. Steps given the
// same merge id one after the other become one (for example a run of nudges by the arrow
// keys). Undo and redo put the document back as the step holds it (CaptionDocument::Restore):
// the entries' lines byte for byte, the list's selection and the base picture. Whether the
// stack is at its saved step is the document's modified state.
class WorkHistory : public QObject {
  Q_OBJECT
 public:
  explicit WorkHistory(CaptionDocument& document, QObject* parent = nullptr);
  ~WorkHistory() override;

  QUndoStack& Stack() { return *stack_; }
  CaptionDocument& Document() { return document_; }

  // Puts the document back as the state holds it; the history itself is not changed.
  void Restore(const WorkState& state);
  // Records a step from before to the work as it is now, unless nothing changed.
  void Record(const QString& text, const WorkState& before, int mergeId = -1);

  // Starts a fresh history on the work as it is now (a project was opened), marked saved.
  void Reset();
  // True while a step of the history puts back the work.
  bool Restoring() const { return restoring_; }

  // A drag on the preview is one step: the work at the press against the work at the release.
  void DragStarted();
  void DragFinished();

 signals:
  // The work changed: a command, an undo or a redo.
  void workChanged();

 private:
  CaptionDocument& document_;
  QUndoStack* stack_ = nullptr;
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
