/*
 * Holds the work's state and announces its changes by signals. A base picture is replaced by
 * pointing base_ at another surface and handing that to the entries before any signal goes out, so
 * listeners find both in agreement. Capture and Restore carry the work as a WorkState, and
 * LoadProject builds such a state and puts it in place through Restore. The modified flag changes
 * only through SetModified, so loading, restoring or starting anew leaves it to the caller.
 */
#include "app/document/CaptionDocument.h"

#include <utility>

#include "platform/DefaultPicture.h"
#include "platform/PictureFiles.h"
#include "project/ProjectPicture.h"

// Steps usually share one surface, so the pointer test spares comparing pixels; a missing picture
// equals only another missing one.
bool WorkState::SameWork(const WorkState& other) const {
  if (Lines != other.Lines || BasePath != other.BasePath) return false;
  if (Base == other.Base) return true;
  return Base && other.Base && *Base == *other.Base;
}

CaptionDocument::CaptionDocument(QObject* parent)
    : QObject(parent),
      white_(DefaultBasePicture()),
      base_(std::make_shared<const Surface>(white_)) {
  entries_.SetBase(base_);
}

CaptionDocument::~CaptionDocument() = default;

void CaptionDocument::SetBasePicture(Surface picture, const QString& path) {
  // A new surface rather than a change in place: captured states that hold the old pointer keep
  // the old picture.
  base_ = std::make_shared<const Surface>(std::move(picture));
  basePath_ = path;
  // Every entry renders its mask anew for the picture.
  entries_.SetBase(base_);
  emit basePictureChanged(true);
}

bool CaptionDocument::OpenBasePicture(const QString& path, QString* notice) {
  Surface loaded;
  // Reading into a local keeps base_ untouched when the reader throws or returns false.
  const bool read = ReadPictureInBackground(path, loaded, notice, readPicture_);
  if (read) {
    SetBasePicture(std::move(loaded), path);
  } else {
    emit basePictureChanged(true);
  }
  return read;
}

void CaptionDocument::ResetBasePicture() {
  // A copy, so white_ remains for later resets.
  base_ = std::make_shared<const Surface>(white_);
  basePath_.clear();
  entries_.SetBase(base_);
  emit basePictureChanged(false);
}

void CaptionDocument::NewWork() {
  // Cleared before the picture changes, so no entry is rendered for a base it is about to lose.
  entries_.Clear();
  ResetBasePicture();
  SetFileName(QString());
}

void CaptionDocument::SetFileName(const QString& path) {
  fileName_ = path;
  emit fileNameChanged();
}

void CaptionDocument::SetModified(bool modified) {
  if (modified == modified_) return;
  modified_ = modified;
  emit modifiedChanged(modified_);
}

WorkState CaptionDocument::Capture() const {
  WorkState state;
  const LightStrings& lines = entries_.Lines;
  state.Lines.reserve(lines.Count());
  for (int i = 0; i < lines.Count(); ++i) state.Lines.push_back(lines.Get(i));
  state.Selection = entries_.ListView != nullptr ? entries_.ListView->SelectedIndex() : -1;
  state.Base = base_;
  state.BasePath = basePath_;
  return state;
}

void CaptionDocument::Restore(const WorkState& state) {
  entries_.Dragging = false;
  entries_.Selected = -1;
  // Compares pointers, not pixels: an equal picture in another surface counts as new. state.Base
  // must not be null, as it is dereferenced below.
  const bool newBase = state.Base != base_;
  // The entries first: a line that cannot be read leaves the picture as it is too.
  entries_.SetLines(state.Lines, newBase ? *state.Base : *base_);
  if (newBase) {
    base_ = state.Base;
    basePath_ = state.BasePath;
    entries_.SetBase(base_);
    emit basePictureChanged(true);
  } else {
    emit entriesChanged();
  }
  // Checked against the restored list: with 3 entries, row 2 is selected again and row 3 becomes
  // -1.
  const bool selectable = state.Selection >= 0 && state.Selection < entries_.Count();
  emit selectionRestored(selectable ? state.Selection : -1);
}

void CaptionDocument::ShareBase(const std::shared_ptr<const Surface>& same) {
  base_ = same;
  // The entries let go of the other copy too; same pixels, so no entry is drawn anew.
  entries_.SetBase(base_);
}

CaptionProject CaptionDocument::ToProject(const std::optional<std::string>& editing) const {
  CaptionProject project;
  project.BasePath = basePath_;
  const LightStrings& lines = entries_.Lines;
  for (int i = 0; i < lines.Count(); ++i) project.Entries.push_back(lines.Get(i));
  project.Editing = editing;
  return project;
}

void CaptionDocument::LoadProject(const CaptionProject& project, QString* baseMessage) {
  WorkState state;
  // Selection stays at -1, so Restore clears the list's selection.
  state.Lines = project.Entries;
  // A cancelled picture throws before anything of the work changes.
  state.Base = std::make_shared<const Surface>(LoadProjectBase(
      project.BasePath, baseMessage, [this](const QString& path, Surface& picture, QString*) {
        return ReadPictureInBackground(path, picture, nullptr, readPicture_);
      }));
  // A missing picture's path is kept for the next save.
  state.BasePath = project.BasePath;
  // The surface was just made, so Restore always takes its new-picture branch. If it throws on a
  // bad line, the remembered file name below stays as it was.
  Restore(state);
  if (!project.BasePath.isEmpty()) pictures_.FileName = project.BasePath;
  if (project.Editing) emit entryForPanel(*project.Editing);
}
