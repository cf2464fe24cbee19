#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/PictureOpening.h"
#include "entries/EntryList.h"
#include "project/CaptionProject.h"
#include "render/Surface.h"

// What an undo step brings back: the entries, the list's selection and the base picture.
struct WorkState {
  std::vector<std::string> Lines;       // the entries' entry lines, in list order
  int Selection = -1;                   // the selected row of the entry list
  std::shared_ptr<const Surface> Base;  // the base picture, shared between steps
  QString BasePath;                     // its file; empty for the default white picture

  // Same entries and same picture; the selection alone makes no change.
  bool SameWork(const WorkState& other) const;
};

// The paths the picture dialogs remember.
struct PictureMemory {
  QString FileName;     // the picture last named to open: chosen, dropped or a project's
  QString LastPicture;  // the last picture opened (or dropped) or saved: dialogs start there
  QString LastSaved;    // the last picture saved, empty before the first save
};

// The work of the program, one per run: the base picture and its file, the registered
// entries, the project file and whether the work is saved. main() makes it before the
// windows and lets it go after them. The windows and the commands change the work through
// it and follow its signals; none of them holds a piece of the work of its own.
class CaptionDocument : public QObject {
  Q_OBJECT
 public:
  explicit CaptionDocument(QObject* parent = nullptr);
  ~CaptionDocument() override;

  // --- The base picture ---
  // The plain white 850 x 150 picture the work starts on.
  const Surface& WhitePicture() const { return white_; }
  // The one copy of it in the program: the entries and the undo steps share it.
  const Surface& BasePicture() const { return *base_; }
  // The base picture's file; empty for the default white picture.
  QString BasePath() const { return basePath_; }
  // Makes the picture the base picture, read from path (empty: none); the preview window
  // takes the picture's size and every entry is laid on it anew.
  void SetBasePicture(Surface picture, const QString& path);
  // Reads the file as a base picture by its extension (LoadPictureFile). A file that
  // cannot be read throws and changes nothing; an extension that is no picture's changes
  // nothing and returns false. Either way the preview window shows the base picture at its
  // size again. *notice (when given) tells of a colour profile that could not be used.
  bool OpenBasePicture(const QString& path, QString* notice = nullptr);
  // What reads a picture file, on a worker thread while the windows wait for it
  // (PictureOpening.h): the picture files' reader unless a test gives another. Opening a
  // picture or a project's picture that the user cancels throws EPictureOpenStopped and
  // changes nothing.
  void SetPictureReader(SteppedPictureReader read) { readPicture_ = std::move(read); }
  // The white picture again, without a file; the preview window keeps its size.
  void ResetBasePicture();

  // --- The entries ---
  EntryList& Entries() { return entries_; }
  const EntryList& Entries() const { return entries_; }
  // A command changed the entries through Entries(): the windows show them.
  void EntriesEdited() { emit entriesChanged(); }
  // No entries, the white picture and no project file: new work.
  void NewWork();

  // --- The project file and the saved state ---
  // The project file of the work; empty before any project is opened or saved.
  QString FileName() const { return fileName_; }
  void SetFileName(const QString& path);
  // The work differs from what was last saved, opened or started with.
  bool Modified() const { return modified_; }
  void SetModified(bool modified);

  PictureMemory& Pictures() { return pictures_; }

  // --- The work as a whole ---
  // The work as it is now.
  WorkState Capture() const;
  // Puts the work back as the state holds it: an entry whose line is unchanged keeps its
  // layer, a new picture is shown at its size, the list's selection comes back.
  void Restore(const WorkState& state);
  // The base picture of a recorded step that has the same pixels and file as the work's own:
  // kept as the work's, so both steps share one picture.
  void ShareBase(const std::shared_ptr<const Surface>& same);

  // The work as a project; editing is the style panel's entry line.
  CaptionProject ToProject(const std::optional<std::string>& editing) const;
  // The project's picture (or the white one, with *baseMessage saying why, when its file is
  // missing or cannot be read) and entries; its style panel line goes to entryForPanel. An
  // entry line that cannot be read throws and changes nothing.
  void LoadProject(const CaptionProject& project, QString* baseMessage);

 signals:
  // A new base picture (or the same one again) to show; fitWindow: the preview window takes
  // its size.
  void basePictureChanged(bool fitWindow);
  // The entries changed; the preview shows them again.
  void entriesChanged();
  // Restore put back the list's selection (-1: none).
  void selectionRestored(int index);
  // An entry line to load into the style panel (a project's panel settings).
  void entryForPanel(const std::string& line);
  void fileNameChanged();
  void modifiedChanged(bool modified);

 private:
  Surface white_;
  // The base picture, shared with the entries and the undo steps; replaced, never changed.
  std::shared_ptr<const Surface> base_;
  QString basePath_;
  SteppedPictureReader readPicture_ = ReadPictureFileInStages;
  EntryList entries_{nullptr};
  QString fileName_;
  bool modified_ = false;
  PictureMemory pictures_;
};
