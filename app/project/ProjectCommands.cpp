#include "app/project/ProjectCommands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QMenu>
#include <QStringList>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QUrl>
#include <cstring>

#include "app/GuardedActions.h"
#include "app/dialogs/Dialogs.h"
#include "app/document/CaptionDocument.h"
#include "app/document/WorkHistory.h"
#include "entries/EntryList.h"
#include "platform/WholeFiles.h"
#include "settings/SettingsFile.h"

namespace {

// The settings file's key of the recent projects: one path a line, percent-encoded UTF-8,
// so that no byte of a path can be taken for a code page 932 lead byte or a line break.
constexpr char kRecentKey[] = "RecentProjects";
// The line of a recovery copy that names the project file the work belonged to.
constexpr char kRecoveryFileKey[] = "ProjectFile";

QString DecodeRecent(const std::string& line) {
  return QUrl::fromPercentEncoding(QByteArray::fromStdString(line));
}

std::string EncodeRecent(const QString& path) {
  return QUrl::toPercentEncoding(path, "/").toStdString();
}

}  // namespace

ProjectCommands::ProjectCommands(CaptionDocument& document, WorkHistory& history,
                                 SettingsFile& settings, QToolBar& toolBar, QWidget& window,
                                 PanelLine panelLine)
    : QObject(&window),
      document_(document),
      history_(history),
      settings_(settings),
      window_(window),
      panelLine_(std::move(panelLine)),
      plainTitle_(window.windowTitle()) {
  QToolBar* bar = &toolBar;
  auto action = [&](const char* name, QStyle::StandardPixmap icon, const QString& hint) {
    QAction* created = bar->addAction(window_.style()->standardIcon(icon), hint);
    created->setObjectName(QString::fromLatin1(name));
    created->setToolTip(hint);
    // The keys work from the preview window too, where entries are dragged.
    created->setShortcutContext(Qt::ApplicationShortcut);
    return created;
  };
  bar->addSeparator();
  tbOpenProject =
      action("tbOpenProject", QStyle::SP_DirOpenIcon, QStringLiteral("プロジェクトを開く"));
  tbOpenProject->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+O")));
  tbSaveProject =
      action("tbSaveProject", QStyle::SP_DriveFDIcon, QStringLiteral("プロジェクトを保存"));
  tbSaveProject->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
  tbSaveProjectAs = action("tbSaveProjectAs", QStyle::SP_FileDialogNewFolder,
                           QStringLiteral("名前を付けてプロジェクトを保存"));
  tbSaveProjectAs->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
  bar->addSeparator();
  tbUndo = action("tbUndo", QStyle::SP_ArrowBack, QStringLiteral("元に戻す"));
  tbUndo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
  tbRedo = action("tbRedo", QStyle::SP_ArrowForward, QStringLiteral("やり直し"));
  tbRedo->setShortcuts(
      {QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});

  // Each hint names its key, as the tool bar's other buttons do.
  for (QAction* command : {tbOpenProject, tbSaveProject, tbSaveProjectAs, tbUndo, tbRedo}) {
    command->setToolTip(command->toolTip() + QStringLiteral(" (") +
                        command->shortcut().toString(QKeySequence::NativeText) +
                        QStringLiteral(")"));
  }

  RecentMenu = new QMenu(QStringLiteral("最近使ったプロジェクト"), &window_);
  RecentMenu->setObjectName(QStringLiteral("RecentMenu"));
  tbOpenProject->setMenu(RecentMenu);
  if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(tbOpenProject))) {
    button->setPopupMode(QToolButton::MenuButtonPopup);
  }

  connect(tbOpenProject, &QAction::triggered, this, [this] { OpenProject(); });
  connect(tbSaveProject, &QAction::triggered, this, [this] { SaveProject(); });
  connect(tbSaveProjectAs, &QAction::triggered, this, [this] { SaveProjectAs(); });

  QUndoStack& stack = history_.Stack();
  tbUndo->setEnabled(stack.canUndo());
  tbRedo->setEnabled(stack.canRedo());
  connect(&stack, &QUndoStack::canUndoChanged, tbUndo, &QAction::setEnabled);
  connect(&stack, &QUndoStack::canRedoChanged, tbRedo, &QAction::setEnabled);
  connect(tbUndo, &QAction::triggered, this, [&stack] { RunGuarded([&] { stack.undo(); }); });
  connect(tbRedo, &QAction::triggered, this, [&stack] { RunGuarded([&] { stack.redo(); }); });
  connect(&document_, &CaptionDocument::modifiedChanged, this, [this] { UpdateTitle(); });
  connect(&document_, &CaptionDocument::fileNameChanged, this, [this] { UpdateTitle(); });

  // Recovery: a change starts the timer, so a run of changes writes once; never during a drag.
  recoveryTimer_ = new QTimer(this);
  recoveryTimer_->setSingleShot(true);
  recoveryTimer_->setInterval(RecoveryDelayMs);
  connect(recoveryTimer_, &QTimer::timeout, this, [this] { RecoveryTimeout(); });
  connect(&history_, &WorkHistory::workChanged, this, [this] {
    if (!recoveryTimer_->isActive()) recoveryTimer_->start();
  });

  ReadRecent();
  // Another running copy of the program may have added projects since.
  connect(RecentMenu, &QMenu::aboutToShow, this, [this] { ReloadRecent(); });
  FillRecentMenu();
  UpdateTitle();
}

void ProjectCommands::ReadRecent() {
  recent_.clear();
  std::string rest = settings_.ReadValue(kRecentKey);
  while (!rest.empty()) {
    const size_t end = rest.find("\r\n");
    const std::string line = rest.substr(0, end);
    rest = end == std::string::npos ? std::string() : rest.substr(end + 2);
    const QString path = DecodeRecent(line);
    if (!path.isEmpty() && !recent_.contains(path) && recent_.size() < kRecentCount) {
      recent_ << path;
    }
  }
}

void ProjectCommands::ReloadRecent() {
  if (!settings_.ReloadValue(kRecentKey)) return;
  ReadRecent();
  FillRecentMenu();
}

ProjectCommands::~ProjectCommands() = default;

bool ProjectCommands::Unsaved() const { return document_.Modified(); }

CaptionProject ProjectCommands::CurrentProject() const {
  return document_.ToProject(panelLine_ ? panelLine_() : std::nullopt);
}

bool ProjectCommands::OpenProject(const QString& path) {
  if (!ConfirmDiscard()) return false;
  QString name = path;
  if (name.isEmpty()) {
    const std::optional<QString> chosen = UserDialogs().OpenProject(document_.FileName());
    if (!chosen) return false;
    name = *chosen;
  }
  bool opened = false;
  RunGuarded([&] {
    // The whole file is read and checked before anything of the open work changes.
    RequireRegularProjectFile(name);
    const CaptionProject project = ReadProjectFile(name);
    QString baseMessage;
    document_.LoadProject(project, &baseMessage);
    history_.Reset();
    document_.SetFileName(QFileInfo(name).absoluteFilePath());
    diskStamp_ = DiskStamp(document_.FileName());
    AddRecent(document_.FileName());
    UpdateTitle();
    RemoveRecovery();
    opened = true;
    emit previewWanted();
    if (!baseMessage.isEmpty()) ShowError(baseMessage);
    // Numbers of Style lines that were out of range and were clamped.
    if (!project.Notices.empty()) {
      QStringList notices(project.Notices.begin(), project.Notices.end());
      ShowError(notices.join(QStringLiteral("\r\n")));
    }
  });
  return opened;
}

bool ProjectCommands::WriteTo(const QString& path) {
  bool saved = false;
  RunGuarded([&] {
    WriteProjectFile(CurrentProject(), path);
    document_.SetFileName(QFileInfo(path).absoluteFilePath());
    diskStamp_ = DiskStamp(document_.FileName());
    history_.Stack().setClean();
    AddRecent(document_.FileName());
    UpdateTitle();
    RemoveRecovery();
    // Work declined at a start is kept until the next save.
    RemoveDeclinedCopies();
    saved = true;
  });
  return saved;
}

QByteArray ProjectCommands::DiskStamp(const QString& path) {
  // The file's bytes as a hash: a time stamp may not move when two saves come within its
  // resolution, and a size may stay the same.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) return {};
  return hash.result();
}

bool ProjectCommands::ChangedOnDisk() const {
  const QString fileName = document_.FileName();
  if (fileName.isEmpty() || !QFileInfo::exists(fileName)) return false;
  return DiskStamp(fileName) != diskStamp_;
}

bool ProjectCommands::SaveProject() {
  const QString fileName = document_.FileName();
  if (fileName.isEmpty()) return SaveProjectAs();
  // Another window or program wrote the file since: asked, as editors do.
  if (ChangedOnDisk()) {
    switch (UserDialogs().AskChangedOnDisk(fileName)) {
      case ChangedOnDiskAnswer::Overwrite:
        break;
      case ChangedOnDiskAnswer::SaveAs:
        return SaveProjectAs();
      case ChangedOnDiskAnswer::Cancel:
        return false;
    }
  }
  return WriteTo(fileName);
}

bool ProjectCommands::SaveProjectAs() {
  const std::optional<QString> chosen = UserDialogs().SaveProject(document_.FileName());
  if (!chosen || chosen->isEmpty()) return false;
  QString name = *chosen;
  if (FileExtension(name).isEmpty()) name += QLatin1String(kProjectExtension);
  const QString absolute = QFileInfo(name).absoluteFilePath();
  // The work's own file is asked about only when someone else changed it.
  if ((absolute != document_.FileName() || ChangedOnDisk()) && QFileInfo::exists(name) &&
      ConfirmDeclined(QStringLiteral("すでに同じファイル名が存在しますが保存しますか？\r\n\r\n[") +
                      name + QStringLiteral("]"))) {
    return false;
  }
  return WriteTo(name);
}

bool ProjectCommands::ConfirmDiscard() {
  if (!Unsaved()) return true;
  switch (UserDialogs().AskSaveChanges()) {
    case SaveChangesAnswer::Save:
      return SaveProject();
    case SaveChangesAnswer::Discard:
      return true;
    case SaveChangesAnswer::Cancel:
      break;
  }
  return false;
}

void ProjectCommands::AddRecent(const QString& path) {
  // Re-read, add, write: the list is shared with every running copy of the program.
  ReloadRecent();
  recent_.removeAll(path);
  recent_.prepend(path);
  while (recent_.size() > kRecentCount) recent_.removeLast();
  StoreRecent();
}

void ProjectCommands::RemoveRecent(const QString& path) {
  ReloadRecent();
  recent_.removeAll(path);
  StoreRecent();
}

void ProjectCommands::StoreRecent() {
  std::string value;
  for (const QString& path : recent_) {
    if (!value.empty()) value += "\r\n";
    value += EncodeRecent(path);
  }
  settings_.WriteValue(kRecentKey, value);
  // Kept at once: a crash later on does not lose the list.
  settings_.Save();
  FillRecentMenu();
}

void ProjectCommands::FillRecentMenu() {
  RecentMenu->clear();
  for (const QString& path : recent_) {
    // The name and its folder: projects of several banners are often all "banner.hbproj".
    const QFileInfo file(path);
    QAction* item =
        RecentMenu->addAction(file.fileName() + QStringLiteral(" [") +
                              QDir::toNativeSeparators(file.absolutePath()) + QStringLiteral("]"));
    item->setToolTip(path);
    item->setData(path);
    connect(item, &QAction::triggered, this, [this, path] {
      if (!QFileInfo::exists(path)) {
        RemoveRecent(path);
        ShowError(
            QStringLiteral("プロジェクトファイルが見つかりません。一覧から外します\r\n\r\n[") +
            path + QStringLiteral("]"));
        return;
      }
      OpenProject(path);
    });
  }
  RecentMenu->setEnabled(!recent_.isEmpty());
}

void ProjectCommands::UpdateTitle() {
  const QString mark = Unsaved() ? QStringLiteral(" *") : QString();
  const QString fileName = document_.FileName();
  if (fileName.isEmpty()) {
    // Work not saved anywhere yet is marked as well; an empty start (as after "new") is no
    // work to save.
    const bool something = document_.Entries().Count() > 0 || !document_.BasePath().isEmpty();
    window_.setWindowTitle(mark.isEmpty() || !something ? plainTitle_
                                                        : QStringLiteral("無題") + mark +
                                                              QStringLiteral(" - ") + plainTitle_);
    return;
  }
  window_.setWindowTitle(QFileInfo(fileName).fileName() + mark + QStringLiteral(" - ") +
                         plainTitle_);
}

// --- Recovery ---

QString ProjectCommands::RecoveryFolder() {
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

QString ProjectCommands::RecoveryPath() const {
  return RecoveryFileFor(RecoveryFolder(), QCoreApplication::applicationPid());
}

void ProjectCommands::RecoveryTimeout() {
  // Never in the middle of a drag: try again once it is over.
  if (document_.Entries().Dragging) {
    recoveryTimer_->start();
    return;
  }
  if (Unsaved()) {
    WriteRecovery();
  } else {
    RemoveRecovery();
  }
}

void ProjectCommands::WriteRecovery() {
  try {
    const QString folder = RecoveryFolder();
    QDir().mkpath(folder);
    if (!sessionLock_) {
      // The lock tells a later start that this run is still alive, so its copy is not offered.
      sessionLock_ =
          std::make_unique<QLockFile>(SessionLockFor(folder, QCoreApplication::applicationPid()));
      sessionLock_->setStaleLockTime(0);
      if (!sessionLock_->tryLock(0)) sessionLock_.reset();
    }
    QByteArray bytes = FormatProject(CurrentProject(), folder);
    bytes += kRecoveryFileKey;
    bytes += '\t';
    bytes += document_.FileName().toUtf8();
    bytes += '\n';
    ReplaceFileContents(RecoveryPath(), bytes);
  } catch (const std::exception&) {
    // A recovery copy that cannot be written is no reason to interrupt the user.
  }
}

void ProjectCommands::RemoveRecovery() {
  recoveryTimer_->stop();
  QFile::remove(RecoveryPath());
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

void ProjectCommands::RemoveDeclinedCopies() {
  const QString folder = RecoveryFolder();
  const QStringList declined = QDir(folder).entryList(
      {QLatin1String(kDeclinedPrefix) + QStringLiteral("*") + QLatin1String(kProjectExtension)},
      QDir::Files);
  for (const QString& copy : declined) QFile::remove(folder + QLatin1Char('/') + copy);
}

bool ProjectCommands::OfferRecovery() {
  const QString folder = RecoveryFolder();
  const QString extension = QLatin1String(kProjectExtension);
  const QStringList copies =
      QDir(folder).entryList({QLatin1String(kRecoveryPrefix) + QStringLiteral("*") + extension,
                              QLatin1String(kDeclinedPrefix) + QStringLiteral("*") + extension},
                             QDir::Files, QDir::Time);
  for (const QString& copy : copies) {
    const QString path = folder + QLatin1Char('/') + copy;
    if (path == RecoveryPath()) continue;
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
      // The file as it is now is what the restored work would replace.
      diskStamp_ = DiskStamp(projectFile);
      UpdateTitle();
      restored = true;
      if (!baseMessage.isEmpty()) ShowError(baseMessage);
    });
    QFile::remove(path);
    if (restored) {
      // Our own copy from now on.
      WriteRecovery();
      return true;
    }
  }
  return false;
}
