#include "app/preview/PreviewWindow.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/GuardedActions.h"
#include "app/dialogs/Dialogs.h"
#include "app/placement/WindowPlacements.h"
#include "app/preview/ImageFrame.h"
#include "platform/PictureFiles.h"
#include "project/CaptionProject.h"

PreviewWindow::PreviewWindow(CaptionDocument& document, QWidget* parent)
    : QWidget(parent, Qt::Tool) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("プレビュー画面"));
  // Closing this window hides it; only the main window ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Frame = new ImageFrame(document, this);
  layout->addWidget(Frame);
  connect(Frame, &ImageFrame::clientSizeWanted, this,
          [this](QSize size) { SetClientSize(size.width(), size.height()); });
  resize(650, 153);
  // Placed by the main window's StartUp, beside the main window on a first run
  // (WindowPlacements.h).
  setAcceptDrops(true);
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::SetClientSize(int width, int height) {
  // Never larger than the screen's available area, and inside it, clear of the main window.
  ResizePreviewClearOfMain(*this, QSize(width, height));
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
  if (IsProjectPath(name)) {
    emit projectDropped(name);
    return;
  }
  // A picture, by its name or its bytes, goes straight in; any other file asks first.
  if (!IsPictureFile(name)) {
    raise();
    activateWindow();
    if (ConfirmDeclined(
            QStringLiteral("画像ファイルではないかもしれません。このファイルを開きますか？"
                           "\r\n\r\n[%1]")
                .arg(name))) {
      return;
    }
  }
  emit pictureDropped(name);
}
