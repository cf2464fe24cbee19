#include "app/project/RecoveryCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QStringList>
#include <QTimer>
#include <QUndoStack>
#include <cstring>
#include <exception>

#include "app/GuardedActions.h"
#include "app/dialogs/Dialogs.h"
#include "app/document/CaptionDocument.h"
#include "app/document/WorkHistory.h"
#include "entries/EntryList.h"
#include "platform/WholeFiles.h"

namespace {

// The line of a recovery copy that names the project file the work belonged to.
constexpr char kRecoveryFileKey[] = "ProjectFile";

}  // namespace

RecoveryCopy::RecoveryCopy(CaptionDocument& document, WorkHistory& history, ProjectNow projectNow,
                           int delayMs, QObject* parent)
    : QObject(parent), document_(document), history_(history), projectNow_(std::move(projectNow)) {
  // A change starts the timer, so a run of changes writes once; never during a drag.
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  timer_->setInterval(delayMs);
  connect(timer_, &QTimer::timeout, this, [this] { Timeout(); });
  connect(&history_, &WorkHistory::workChanged, this, [this] {
    if (!timer_->isActive()) timer_->start();
  });
}

RecoveryCopy::~RecoveryCopy() = default;

QString RecoveryCopy::Folder() {
  QString base = qEnvironmentVariable("XDG_STATE_HOME");
  // A relative path is no state folder.
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
    base = QDir::homePath() + QStringLiteral("/.local/state");
  }
  return base + QStringLiteral("/hakubeta");
}

namespace {

QString RecoveryFileFor(const QString& folder, qint64 pid) {
  return folder + QStringLiteral("/recovery-%1").arg(pid) + QLatin1String(kProjectExtension);
}

QString SessionLockFor(const QString& folder, qint64 pid) {
  return folder + QStringLiteral("/session-%1.lock").arg(pid);
}

}  // namespace

QString RecoveryCopy::Path() const {
  return RecoveryFileFor(Folder(), QCoreApplication::applicationPid());
}

void RecoveryCopy::Timeout() {
  // Never in the middle of a drag: try again once it is over.
  if (document_.Entries().Dragging) {
    timer_->start();
    return;
  }
  if (document_.Modified()) {
    Write();
  } else {
    Remove();
  }
}

void RecoveryCopy::Write() {
  try {
    const QString folder = Folder();
    QDir().mkpath(folder);
    if (!sessionLock_) {
      // The lock tells a later start that this run is still alive, so its copy is not offered.
      sessionLock_ =
          std::make_unique<QLockFile>(SessionLockFor(folder, QCoreApplication::applicationPid()));
      sessionLock_->setStaleLockTime(0);
      if (!sessionLock_->tryLock(0)) sessionLock_.reset();
    }
    QByteArray bytes = FormatProject(projectNow_(), folder);
    bytes += kRecoveryFileKey;
    bytes += '\t';
    bytes += document_.FileName().toUtf8();
    bytes += '\n';
    ReplaceFileContents(Path(), bytes);
  } catch (const std::exception&) {
    // A recovery copy that cannot be written is no reason to interrupt the user.
  }
}

void RecoveryCopy::Remove() {
  timer_->stop();
  QFile::remove(Path());
  if (sessionLock_) {
    sessionLock_->unlock();
    sessionLock_.reset();
  }
}

namespace {

// The project file a recovery copy's work belonged to (empty: never saved).
QString ProjectFileOf(const QByteArray& bytes) {
  QString projectFile;
  for (const QByteArray& line : bytes.split('\n')) {
    if (line.startsWith(QByteArray(kRecoveryFileKey) + '\t')) {
      projectFile = QString::fromUtf8(line.mid(int(strlen(kRecoveryFileKey)) + 1)).trimmed();
    }
  }
  return projectFile;
}

// A copy declined once is kept under this name until a project is saved or it is declined
// again: "declined-<pid>.hbproj".
constexpr char kDeclinedPrefix[] = "declined-";
constexpr char kRecoveryPrefix[] = "recovery-";

}  // namespace

void RecoveryCopy::RemoveDeclined() {
  const QString folder = Folder();
  const QStringList declined = QDir(folder).entryList(
      {QLatin1String(kDeclinedPrefix) + QStringLiteral("*") + QLatin1String(kProjectExtension)},
      QDir::Files);
  for (const QString& copy : declined) QFile::remove(folder + QLatin1Char('/') + copy);
}

bool RecoveryCopy::Offer() {
  const QString folder = Folder();
  const QString extension = QLatin1String(kProjectExtension);
  const QStringList copies =
      QDir(folder).entryList({QLatin1String(kRecoveryPrefix) + QStringLiteral("*") + extension,
                              QLatin1String(kDeclinedPrefix) + QStringLiteral("*") + extension},
                             QDir::Files, QDir::Time);
  for (const QString& copy : copies) {
    const QString path = folder + QLatin1Char('/') + copy;
    if (path == Path()) continue;
    const bool declinedBefore = copy.startsWith(QLatin1String(kDeclinedPrefix));
    const int prefix = int(strlen(declinedBefore ? kDeclinedPrefix : kRecoveryPrefix));
    bool ok = false;
    const qint64 pid = copy.mid(prefix, copy.size() - prefix - extension.size()).toLongLong(&ok);
    if (!ok) continue;
    if (!declinedBefore) {
      // A copy whose run still holds its lock belongs to a program that is running.
      QLockFile lock(SessionLockFor(folder, pid));
      lock.setStaleLockTime(0);  // only a lock whose process is gone is stale
      if (!lock.tryLock(0)) continue;
      lock.unlock();
    }

    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
    file.close();
    const QString projectFile = ProjectFileOf(bytes);
    // Which work, and from when, so that the user can tell it from another.
    const QString which =
        (projectFile.isEmpty() ? QStringLiteral("無題") : QFileInfo(projectFile).fileName()) +
        QStringLiteral("　") +
        QLocale().toString(QFileInfo(path).lastModified(), QStringLiteral("yyyy/MM/dd HH:mm"));
    const QString after =
        declinedBefore
            ? QStringLiteral(
                  "（前回「いいえ」を選んだ作業です。もう一度「いいえ」を選ぶと削除します）")
            : QStringLiteral(
                  "（「いいえ」を選んでも、次にプロジェクトを保存するまでは残しておき、"
                  "次の起動でもう一度たずねます）");
    const ModalAnswer answer = UserDialogs().YesNoBox(
        QStringLiteral("前回、保存されないまま終了した作業があります。復元しますか？\r\n\r\n[") +
            which + QStringLiteral("]\r\n\r\n") + after,
        false);
    if (answer != ModalAnswer::Yes) {
      if (declinedBefore) {
        QFile::remove(path);
      } else {
        // Kept aside, not offered as a crashed run's again but as a declined one.
        const QString aside = folder + QLatin1Char('/') + QLatin1String(kDeclinedPrefix) +
                              QString::number(pid) + extension;
        QFile::remove(aside);
        QFile::rename(path, aside);
      }
      continue;
    }
    bool restored = false;
    RunGuarded([&] {
      const CaptionProject project = ParseProject(bytes, folder, path);
      QString baseMessage;
      document_.LoadProject(project, &baseMessage);
      history_.Reset();
      // The restored work is not saved anywhere yet.
      history_.Stack().resetClean();
      document_.SetFileName(projectFile);
      emit workRestored(projectFile);
      restored = true;
      if (!baseMessage.isEmpty()) ShowError(baseMessage);
    });
    QFile::remove(path);
    if (restored) {
      // Our own copy from now on.
      Write();
      return true;
    }
  }
  return false;
}
