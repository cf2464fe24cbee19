#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include "project/CaptionProject.h"

class CaptionDocument;
class QAction;
class QMenu;
class RecoveryCopy;
class QToolBar;
class QWidget;
class SettingsFile;
class WorkHistory;

// The project commands of the document: open, save and save as of caption projects, the
// recent projects (kept in the settings file), the unsaved-changes question, undo and redo,
// the window title, and the recovery copy of unsaved work.
class ProjectCommands : public QObject {
  Q_OBJECT
 public:
  // The style panel's settings as an entry line, saved with the project (none: nothing).
  using PanelLine = std::function<std::optional<std::string>()>;

  // Adds the commands to the tool bar, after its own buttons; the window shows the project's
  // name in its title.
  ProjectCommands(CaptionDocument& document, WorkHistory& history, SettingsFile& settings,
                  QToolBar& toolBar, QWidget& window, PanelLine panelLine);
  ~ProjectCommands() override;

  QAction* tbOpenProject = nullptr;    // Ctrl+Shift+O; its menu holds the recent projects
  QAction* tbSaveProject = nullptr;    // Ctrl+S
  QAction* tbSaveProjectAs = nullptr;  // Ctrl+Shift+S
  QAction* tbUndo = nullptr;           // Ctrl+Z
  QAction* tbRedo = nullptr;           // Ctrl+Shift+Z, Ctrl+Y
  QMenu* RecentMenu = nullptr;

  // The work differs from what was last saved, opened or started with.
  bool Unsaved() const;

  // Opens a project, asking for its name when path is empty. Asks about unsaved work
  // first. A file that cannot be read is reported and changes nothing. True when opened.
  bool OpenProject(const QString& path = QString());
  // Saves to the project's file, or asks for a name the first time. When the file changed on
  // disk since it was opened or saved, asks first (上書き / 別名で保存 / キャンセル). True when
  // saved.
  bool SaveProject();
  bool SaveProjectAs();
  // Asks "変更を保存しますか？" when there is unsaved work. False when the user cancels (or
  // the save fails); the caller then leaves everything as it was.
  bool ConfirmDiscard();

  // The recent projects, newest first, at most kRecentCount.
  static constexpr int kRecentCount = 8;
  QStringList RecentProjects() const { return recent_; }
  // Takes the list as the settings file holds it now; every running copy of the program
  // writes it (re-read, add, write), so none loses what another added.
  void ReloadRecent();

  // Recovery of unsaved work after a crash (RecoveryCopy): its folder and this run's copy;
  // writes the copy now (the timer does it while the work is unsaved); removes this run's copy
  // (a clean exit, saved work); offers the work a crashed run left, true when restored.
  static QString RecoveryFolder();
  QString RecoveryPath() const;
  void WriteRecovery();
  void RemoveRecovery();
  bool OfferRecovery();
  // The delay between a change and the recovery copy: counted from the first change after
  // a copy, so that a steady stream of changes still writes one every so often. Read when
  // the commands are made (tests shorten it).
  static inline int RecoveryDelayMs = 3000;

 signals:
  // A project was opened: its picture is to be seen.
  void previewWanted();

 private:
  CaptionProject CurrentProject() const;
  bool WriteTo(const QString& path);
  void ReadRecent();
  void AddRecent(const QString& path);
  void RemoveRecent(const QString& path);
  void StoreRecent();
  void FillRecentMenu();
  void UpdateTitle();
  // The project file differs from what this program last read or wrote there.
  bool ChangedOnDisk() const;
  static QByteArray DiskStamp(const QString& path);

  CaptionDocument& document_;
  WorkHistory& history_;
  SettingsFile& settings_;
  QWidget& window_;
  PanelLine panelLine_;
  QByteArray diskStamp_;  // DiskStamp of the project file when it was opened or last saved
  QString plainTitle_;
  QStringList recent_;
  RecoveryCopy* recovery_ = nullptr;
};
