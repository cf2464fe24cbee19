// Tool bar commands of the main window: new, open, save, show the preview, about; the menu
// bar that holds them for the keyboard.
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include "app/GuardedActions.h"
#include "app/JapaneseUi.h"
#include "app/MainWindow.h"
#include "app/composition/CompositionTools.h"
#include "app/dialogs/Dialogs.h"
#include "app/dialogs/SavedPictureSettings.h"
#include "app/document/CaptionDocument.h"
#include "app/document/WorkHistory.h"
#include "app/preview/ImageFrame.h"
#include "app/preview/PreviewWindow.h"
#include "app/project/ProjectCommands.h"
#include "app/widgets/ImageView.h"
#include "platform/PictureFiles.h"
#include "platform/WholeFiles.h"
#include "render/Downscale.h"

void MainWindow::tbNewFileClick() {
  RunGuarded([&] {
    // Unsaved work is asked about once ("変更を保存しますか？", whose answers say what
    // happens to it); saved work gets the plain question.
    if (Projects != nullptr && Projects->Unsaved()) {
      if (!Projects->ConfirmDiscard()) return;
    } else if (ConfirmDeclined(QStringLiteral("新規作成をします"))) {
      return;
    }
    WorkStep step(&history_, QStringLiteral("新規作成"));
    document_.NewWork();
  });
}

void MainWindow::tbOpenImageClick() {
  RunGuarded([&] {
    LoadBasePicture(QString());
    tbDisplayPreviewClick();
  });
}

bool MainWindow::ChoosePictureToOpen() {
  PictureMemory& pictures = document_.Pictures();
  const std::optional<QString> chosen = UserDialogs().OpenPicture(
      pictures.LastPicture.isEmpty() ? pictures.FileName : pictures.LastPicture);
  if (!chosen) return false;
  pictures.FileName = *chosen;
  return true;
}

void MainWindow::LoadBasePicture(const QString& name) {
  PictureMemory& pictures = document_.Pictures();
  if (!name.isEmpty()) {
    pictures.FileName = name;
  } else if (!ChoosePictureToOpen()) {
    return;
  }
  const QString fileName = pictures.FileName;
  // A file that cannot be read leaves the base picture, the window and the entries as they
  // were; a file of another type loads nothing. The preview window takes the picture's size,
  // and every entry renders its mask anew.
  WorkStep step(&history_, QStringLiteral("画像を開く"));
  QString notice;
  if (document_.OpenBasePicture(fileName, &notice)) pictures.LastPicture = fileName;
  // A colour profile that could not be used: the picture is open, its colours as stored.
  if (!notice.isEmpty()) UserDialogs().InfoBox(kApplicationTitle, notice);
}

void MainWindow::tbSaveImageClick() {
  RunGuarded([&] {
    IUserDialogs::SaveRequest request;
    PictureMemory& pictures = document_.Pictures();
    request.SuggestedName = SuggestedSaveName(pictures.LastSaved, pictures.LastPicture);
    request.Jpeg = StoredJpegOptions(settings_);
    request.Web = StoredWebSaveOptions(settings_);
    Frame->FlushRedraw();
    request.Picture = std::make_shared<const Surface>(Frame->PictureView->Bitmap());
    const std::optional<IUserDialogs::SaveChoice> choice = UserDialogs().SavePicture(request);
    if (!choice) return;
    QString name = choice->FileName;
    QString ext = FileExtension(name);
    if (ext.isEmpty()) {
      ext = SaveFilterExtension(choice->FilterIndex);
      name += ext;
    }
    const QString oneX = OneXName(name);
    for (const QString& target :
         choice->Web.AlsoOneX ? QStringList{name, oneX} : QStringList{name}) {
      if (QFileInfo::exists(target) &&
          ConfirmDeclined(
              QStringLiteral("すでに同じファイル名が存在しますが保存しますか？\r\n\r\n[") + target +
              QStringLiteral("]"))) {
        return;
      }
    }
    // The format follows the extension (".jpg"/".jpeg" JPEG, ".png" PNG, ".webp" WebP,
    // ".avif" AVIF, else BMP), so that the file is what its name says.
    const PictureFormat format = SaveFormatForPath(name);
    const SaveChoices choices = ChoicesFor(format, choice->Jpeg, choice->Web);
    // The picture the dialog was shown: nothing redraws while it is open.
    const Surface& composed = *request.Picture;
    SavePicture(composed, name, choices);
    pictures.LastPicture = name;
    pictures.LastSaved = name;
    if (format == PictureFormat::Jpeg) StoreJpegOptions(settings_, choice->Jpeg);
    StoreWebSaveOptions(settings_, choice->Web);
    // The 1x copy: half the size, averaged, never picked pixel by pixel.
    if (choice->Web.AlsoOneX) {
      const Surface half = Downscale(composed, ScaledSide(composed.Width(), 0.5),
                                     ScaledSide(composed.Height(), 0.5));
      SavePicture(half, oneX, choices);
    }
  });
}

void MainWindow::tbDisplayPreviewClick() {
  if (Preview->isMinimized()) Preview->showNormal();
  Preview->show();
  Preview->raise();
  Preview->activateWindow();
}

void MainWindow::ShowAbout() {
  UserDialogs().InfoBox(
      kApplicationTitle,
      kApplicationTitle + QStringLiteral("\n版 ") + QStringLiteral(HB_VERSION) +
          QStringLiteral("\n\nヘッダー画像に縁取りと影の付いた文字を入れるツールです。"
                         "\n\n開ける画像: JPEG（.jpg .jpeg）、BMP（.bmp）、PNG（.png）、"
                         "WebP（.webp）、HEIF（.heic .heif .avif）"
                         "\n保存できる画像: JPEG（.jpg .jpeg）、PNG（.png）、WebP（.webp）、"
                         "AVIF（.avif）、BMP（.bmp、ほかの拡張子もこの形式）"));
}

void MainWindow::CreateMenuBar() {
  // The tool bar's buttons and their menus are out of the keyboard's reach; the menu bar
  // holds the same commands, opened by Alt and the letter in each title.
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu"));
  auto menu = [bar](const char* name, const QString& title) {
    QMenu* created = bar->addMenu(title);
    created->setObjectName(QString::fromLatin1(name));
    return created;
  };
  FileMenu = menu("FileMenu", QStringLiteral("ファイル(&F)"));
  FileMenu->addAction(tbNewFile);
  FileMenu->addAction(tbOpenImage);
  FileMenu->addAction(tbSaveImage);
  EditMenu = menu("EditMenu", QStringLiteral("編集(&E)"));
  ViewMenu = menu("ViewMenu", QStringLiteral("表示(&V)"));
  ViewMenu->addAction(tbDisplayPreview);
  HelpMenu = menu("HelpMenu", QStringLiteral("ヘルプ(&H)"));
  HelpMenu->addAction(tbAbout);
}

void MainWindow::FillMenuBar() {
  FileMenu->addSeparator();
  // An action with a menu would only open that menu from here: an item of its own runs it.
  QAction* openProject = Projects->tbOpenProject;
  QAction* openItem = FileMenu->addAction(
      openProject->text() + u'\t' + openProject->shortcut().toString(QKeySequence::NativeText));
  openItem->setObjectName(QStringLiteral("menuOpenProject"));
  connect(openItem, &QAction::triggered, openProject, &QAction::trigger);
  FileMenu->addMenu(Projects->RecentMenu);
  FileMenu->addAction(Projects->tbSaveProject);
  FileMenu->addAction(Projects->tbSaveProjectAs);
  FileMenu->addSeparator();
  FileMenu->addAction(actQuit);
  EditMenu->addAction(Projects->tbUndo);
  EditMenu->addAction(Projects->tbRedo);
  // The design aids' menu is the one its tool button opens, under a title of its own.
  QMenu* aids = Composition->Button->menu();
  aids->setTitle(QStringLiteral("デザイン補助(&D)"));
  menuBar()->insertMenu(HelpMenu->menuAction(), aids);
}
