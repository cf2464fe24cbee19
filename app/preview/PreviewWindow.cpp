#include "app/preview/PreviewWindow.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/GuardedActions.h"
#include "app/MainWindow.h"
#include "app/dialogs/Dialogs.h"
#include "app/placement/QtWindowPlacement.h"
#include "app/preview/ImageFrame.h"
#include "app/project/ProjectCommands.h"
#include "app/widgets/ImageView.h"
#include "entries/EntryList.h"
#include "platform/DefaultPicture.h"
#include "platform/WholeFiles.h"
#include "settings/SettingsFile.h"

DefaultPictureHolder::DefaultPictureHolder() : picture_(DefaultBasePicture()) {}

bool PictureMemory::ChooseToOpen() {
  const std::optional<QString> chosen =
      UserDialogs().OpenPicture(LastPicture.isEmpty() ? FileName : LastPicture);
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
  resize(650, 153);
  // Placed by StartUp, beside the main window on a first run (WindowPlacements.h).

  // Creation handler.
  BasePicture = Surface();
  Settings = std::make_unique<SettingsFile>();
  setAcceptDrops(true);
}

PreviewWindow::~PreviewWindow() {
  // The frame outlives the entry list by a little (children go after the members) and still
  // sees the events of its closing; it must not reach the list by then.
  Frame->Entries = nullptr;
}

void PreviewWindow::SetClientSize(int width, int height) {
  resize(width, height);
  // Never larger than the screen's available area, and inside it.
  KeepInsideScreen(*this);
}

void PreviewWindow::ResetBasePicture() {
  BasePicture = WhitePicture.Picture();
  // ShowPicture hands the picture to the entry list as well; once is enough.
  Frame->ShowPicture(BasePicture);
  mainWindow_.StylePreview->repaint();
}

void PreviewWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void PreviewWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  event->acceptProposedAction();
  // Questions, errors and the load come after the drop has returned: the program the drag
  // came from waits for the drop, and must not wait for a box.
  QTimer::singleShot(0, this, [this, urls] { RunGuarded([&] { UrlsDropped(urls); }); });
}

void PreviewWindow::UrlsDropped(const QList<QUrl>& urls) {
  if (urls.size() == 1 && !urls.front().isLocalFile()) {
    raise();
    activateWindow();
    ShowError(QStringLiteral("このコンピューターのファイルではないので開けません\r\n\r\n[%1]")
                  .arg(urls.front().toDisplayString()));
    return;
  }
  QStringList paths;
  for (const QUrl& url : urls) paths << url.toLocalFile();
  FilesDropped(paths);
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
  const QString ext = FileExtension(name).toLower();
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
