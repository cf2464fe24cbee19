#include "app/document/WorkHistory.h"

#include <QTableView>
#include <QUndoCommand>
#include <QUndoStack>

#include "app/MainWindow.h"
#include "app/preview/ImageFrame.h"
#include "app/preview/PreviewWindow.h"
#include "app/widgets/EntryTableView.h"
#include "entries/EntryLine.h"
#include "entries/EntryList.h"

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

bool WorkState::SameWork(const WorkState& other) const {
  if (Lines != other.Lines || BasePath != other.BasePath) return false;
  if (Base == other.Base) return true;
  return Base && other.Base && *Base == *other.Base;
}

WorkHistory::WorkHistory(MainWindow& window)
    : QObject(&window), window_(window), stack_(new QUndoStack(this)) {
  base_ = std::make_shared<const Surface>(*window_.BasePicture);
  ImageFrame* frame = window_.Frame;
  // A whole drag is one step: the work at the press against the work at the release.
  connect(frame, &ImageFrame::dragStarted, this, [this] { dragBefore_ = Capture(); });
  connect(frame, &ImageFrame::dragFinished, this,
          [this] { Record(QStringLiteral("ドラッグで移動"), dragBefore_); });
  connect(stack_, &QUndoStack::indexChanged, this, &WorkHistory::workChanged);
}

WorkHistory::~WorkHistory() = default;

WorkState WorkHistory::Capture() const {
  WorkState state;
  const LightStrings& lines = window_.Entries->Lines;
  state.Lines.reserve(lines.Count());
  for (int i = 0; i < lines.Count(); ++i) state.Lines.push_back(lines.Get(i));
  state.Selection = window_.lvStrs != nullptr ? window_.lvStrs->SelectedIndex() : -1;
  state.Base = base_;
  state.BasePath = basePath_;
  return state;
}

void WorkHistory::Restore(const WorkState& state) {
  restoring_ = true;
  EntryList& entries = *window_.Entries;
  entries.Dragging = false;
  entries.Selected = -1;

  const bool newBase = state.Base != base_;
  if (newBase) {
    *window_.BasePicture = *state.Base;
    base_ = state.Base;
    basePath_ = state.BasePath;
  }

  // An entry whose line is unchanged keeps its layer; the others are read from their lines.
  entries.SetLines(state.Lines, *window_.BasePicture);

  if (newBase) {
    window_.Preview->SetClientSize(window_.BasePicture->Width() + 4,
                                   window_.BasePicture->Height() + 4);
    // ShowPicture re-bases every entry and redraws.
    window_.Frame->ShowPicture(*window_.BasePicture);
  } else {
    window_.Frame->RedrawEntries();
  }

  if (window_.lvStrs != nullptr) {
    if (state.Selection >= 0 && state.Selection < entries.Count()) {
      window_.lvStrs->SelectAndFocus(state.Selection);
    } else if (window_.lvStrs->View() != nullptr) {
      window_.lvStrs->View()->clearSelection();
    }
  }
  restoring_ = false;
}

void WorkHistory::Record(const QString& text, const WorkState& before, int mergeId) {
  if (restoring_) return;
  WorkState after = Capture();
  if (after.SameWork(before)) return;
  // A picture read again from the same file with the same pixels stays one shared picture.
  if (after.Base != before.Base && after.BasePath == before.BasePath && before.Base &&
      *after.Base == *before.Base) {
    after.Base = before.Base;
    base_ = before.Base;
  }
  stack_->push(new WorkCommand(*this, text, before, std::move(after), mergeId));
  // A step merged into the last one moves no index, but the work changed all the same.
  emit workChanged();
}

void WorkHistory::BasePictureChanged(const QString& path) {
  base_ = std::make_shared<const Surface>(*window_.BasePicture);
  basePath_ = path;
}

void WorkHistory::Reset() {
  stack_->clear();
  stack_->setClean();
  emit workChanged();
}

WorkStep::WorkStep(WorkHistory* history, const QString& text, int mergeId)
    : history_(history), text_(text), mergeId_(mergeId) {
  if (history_ != nullptr) before_ = history_->Capture();
}

WorkStep::~WorkStep() {
  if (history_ == nullptr) return;
  try {
    history_->Record(text_, before_, mergeId_);
  } catch (...) {
    // A step that cannot be recorded leaves the work as the command made it.
  }
}
