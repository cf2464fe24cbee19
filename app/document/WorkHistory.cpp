#include "app/document/WorkHistory.h"

#include <QUndoCommand>
#include <QUndoStack>

namespace {

// One step: the work before and after a command.
class WorkCommand : public QUndoCommand {
 public:
  WorkCommand(WorkHistory& history, const QString& text, WorkState before, WorkState after,
              int mergeId)
      : QUndoCommand(text),
        history_(history),
        before_(std::move(before)),
        after_(std::move(after)),
        mergeId_(mergeId) {}

  void undo() override { history_.Restore(before_); }
  void redo() override {
    // The command itself has already done the work when the step is pushed.
    if (pushed_) {
      pushed_ = false;
      return;
    }
    history_.Restore(after_);
  }
  int id() const override { return mergeId_; }
  bool mergeWith(const QUndoCommand* other) override {
    if (other->id() != id()) return false;
    after_ = static_cast<const WorkCommand*>(other)->after_;
    return true;
  }

 private:
  WorkHistory& history_;
  WorkState before_;
  WorkState after_;
  int mergeId_;
  bool pushed_ = true;
};

}  // namespace

WorkHistory::WorkHistory(CaptionDocument& document, QObject* parent)
    : QObject(parent), document_(document), stack_(new QUndoStack(this)) {
  connect(stack_, &QUndoStack::indexChanged, this, &WorkHistory::workChanged);
  // The work is unsaved exactly while the stack is off its saved step.
  document_.SetModified(!stack_->isClean());
  connect(stack_, &QUndoStack::cleanChanged, this,
          [this](bool clean) { document_.SetModified(!clean); });
}

WorkHistory::~WorkHistory() = default;

void WorkHistory::Restore(const WorkState& state) {
  restoring_ = true;
  try {
    document_.Restore(state);
  } catch (...) {
    restoring_ = false;
    throw;
  }
  restoring_ = false;
}

void WorkHistory::Record(const QString& text, const WorkState& before, int mergeId) {
  if (restoring_) return;
  WorkState after = document_.Capture();
  if (after.SameWork(before)) return;
  // A picture read again from the same file with the same pixels stays one shared picture.
  if (after.Base != before.Base && after.BasePath == before.BasePath && before.Base &&
      *after.Base == *before.Base) {
    after.Base = before.Base;
    document_.ShareBase(before.Base);
  }
  stack_->push(new WorkCommand(*this, text, before, std::move(after), mergeId));
  // A step merged into the last one moves no index, but the work changed all the same.
  emit workChanged();
}

void WorkHistory::Reset() {
  stack_->clear();
  stack_->setClean();
  emit workChanged();
}

void WorkHistory::DragStarted() { dragBefore_ = document_.Capture(); }

void WorkHistory::DragFinished() { Record(QStringLiteral("ドラッグで移動"), dragBefore_); }

WorkStep::WorkStep(WorkHistory* history, const QString& text, int mergeId)
    : history_(history), text_(text), mergeId_(mergeId) {
  if (history_ != nullptr) before_ = history_->Document().Capture();
}

WorkStep::~WorkStep() {
  if (history_ == nullptr) return;
  try {
    history_->Record(text_, before_, mergeId_);
  } catch (...) {
    // A step that cannot be recorded leaves the work as the command made it.
  }
}
