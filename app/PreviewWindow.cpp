#include "app/PreviewWindow.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

#include "app/AppGlobals.h"
#include "app/Dialogs.h"
#include "app/ImageFrame.h"
#include "app/ImageView.h"
#include "app/MainWindow.h"
#include "app/ProjectCommands.h"
#include "entries/EntryList.h"
#include "platform/DefaultPicture.h"
#include "settings/SettingsFile.h"

DefaultPictureHolder::DefaultPictureHolder() : picture_(DefaultBasePicture()) {}

bool OpenPictureDialog::Execute() {
  const std::optional<QString> chosen = UserDialogs().OpenPicture(FileName);
  if (!chosen) return false;
  FileName = *chosen;
  return true;
}

PreviewWindow::PreviewWindow(MainWindow& mainWindow, QWidget* parent)
    : QWidget(parent, Qt::Tool), mainWindow_(mainWindow) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("プレビュー画面"));
  // Closing this window hides it; only the main window ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Frame = new ImageFrame(this);
  layout->addWidget(Frame);
  SetClientSize(650, 153);
  move(0, 0);

  // Creation handler.
  BasePicture = Surface();
  Settings = std::make_unique<SettingsFile>();
  setAcceptDrops(true);
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::SetClientSize(int width, int height) { resize(width, height); }

void PreviewWindow::ResetBasePicture() {
  BasePicture = WhitePicture.Picture();
  // ShowPicture hands the picture to the entry list as well; once is enough.
  Frame->ShowPicture(BasePicture);
  mainWindow_.Image1->repaint();
}

void PreviewWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void PreviewWindow::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    paths << (url.isLocalFile() ? url.toLocalFile() : url.toString());
  }
  event->acceptProposedAction();
  RunGuarded([&] { FilesDropped(paths); });
}

void PreviewWindow::FilesDropped(const QStringList& paths) {
  if (paths.size() != 1) {
    raise();
    activateWindow();
    ShowError(QStringLiteral("ファイルは１つだけドロップしてください"));
    return;
  }
  // The path is used whole, whatever its length or characters.
  const QString name = paths.front();
  // A project file opens like the open project command.
  if (IsProjectPath(name) && mainWindow_.Projects != nullptr) {
    mainWindow_.Projects->OpenProject(name);
    return;
  }
  const QString ext = ExtensionOf(name).toLower();
  // ".png" opens like the open command opens it.
  if (ext != QLatin1String(".jpg") && ext != QLatin1String(".jpeg") &&
      ext != QLatin1String(".bmp") && ext != QLatin1String(".png")) {
    raise();
    activateWindow();
    if (ConfirmDeclined(
            QStringLiteral("画像ファイルではないかもしれません。このファイルを開きますか？"
                           "\r\n\r\n[%1]")
                .arg(name))) {
      return;
    }
  }
  mainWindow_.LoadBasePicture(name);
}
