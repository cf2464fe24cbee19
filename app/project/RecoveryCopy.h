#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "project/CaptionProject.h"

class CaptionDocument;
class QLockFile;
class QTimer;
class WorkHistory;

// The recovery copy of unsaved work: a project file in Folder() ($XDG_STATE_HOME/hakubeta/,
// ~/.local/state/hakubeta/ by default) written a while after a change, so that a run that
// crashes leaves its work behind and the next start can offer it back. A lock beside the
// copy tells a later start that this run is still alive.
class RecoveryCopy : public QObject {
  Q_OBJECT
 public:
  // The work as a project, as it would be saved now.
  using ProjectNow = std::function<CaptionProject()>;

  // Writes the copy delayMs after the first change since the last copy (so that a steady
  // stream of changes still writes one every so often), when the work is unsaved then.
  RecoveryCopy(CaptionDocument& document, WorkHistory& history, ProjectNow projectNow, int delayMs,
               QObject* parent = nullptr);
  ~RecoveryCopy() override;

  static QString Folder();
  // This run's copy.
  QString Path() const;
  // Writes the copy now.
  void Write();
  // Removes this run's copy (a clean exit, saved work).
  void Remove();
  // Removes the copies declined at a start (once a project is saved).
  void RemoveDeclined();
  // Offers to restore the work a crashed run left, naming its project and time. A copy
  // declined once is kept aside until the next project save, and offered again at the next
  // start; declined a second time, it is removed. True when work was restored.
  bool Offer();

 signals:
  // Work was restored into the document; it belonged to projectFile (empty: never saved).
  void workRestored(const QString& projectFile);

 private:
  void Timeout();

  CaptionDocument& document_;
  WorkHistory& history_;
  ProjectNow projectNow_;
  QTimer* timer_ = nullptr;
  std::unique_ptr<QLockFile> sessionLock_;
};
