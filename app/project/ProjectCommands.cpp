#include "app/project/ProjectCommands.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QStringList>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QUrl>

#include "app/GuardedActions.h"
#include "app/dialogs/Dialogs.h"
#include "app/document/CaptionDocument.h"
#include "app/document/WorkHistory.h"
#include "app/project/RecoveryCopy.h"
#include "entries/EntryList.h"
#include "platform/WholeFiles.h"
#include "settings/SettingsFile.h"

namespace {

// The settings file's key of the recent projects: one path a line, percent-encoded UTF-8,
// so that no byte of a path can be taken for a code page 932 lead byte or a line break.
constexpr char kRecentKey[] = "RecentProjects";

QString DecodeRecent(const std::string& line) {
  return QUrl::fromPercentEncoding(QByteArray::fromStdString(line));
}

std::string EncodeRecent(const QString& path) {
  return QUrl::toPercentEncoding(path, "/").toStdString();
}

// The name the save-project dialog starts with: the project's own file; for work never saved,
// the base picture's name as a project beside the picture ("banner.jpg" -> "banner.hbproj"),
// since a banner's project usually lives with its picture; empty for neither.
QString SuggestedProjectName(const QString& projectFile, const QString& basePicture) {
  if (!projectFile.isEmpty()) return projectFile;
  if (basePicture.isEmpty()) return QString();
  const QFileInfo picture(basePicture);
  return picture.absoluteDir().filePath(picture.completeBaseName() +
                                        QLatin1String(kProjectExtension));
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

  recovery_ = new RecoveryCopy(
      document_, history_, [this] { return CurrentProject(); }, RecoveryDelayMs, this);
  connect(recovery_, &RecoveryCopy::workRestored, this, [this](const QString& projectFile) {
    // The file as it is now is what the restored work would replace.
    diskStamp_ = DiskStamp(projectFile);
    UpdateTitle();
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
    recovery_->RemoveDeclined();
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
  const std::optional<QString> chosen =
      UserDialogs().SaveProject(SuggestedProjectName(document_.FileName(), document_.BasePath()));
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

QString ProjectCommands::RecoveryFolder() { return RecoveryCopy::Folder(); }

QString ProjectCommands::RecoveryPath() const { return recovery_->Path(); }

void ProjectCommands::WriteRecovery() { recovery_->Write(); }

void ProjectCommands::RemoveRecovery() { recovery_->Remove(); }

bool ProjectCommands::OfferRecovery() { return recovery_->Offer(); }
