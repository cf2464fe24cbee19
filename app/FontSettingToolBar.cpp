// Tool bar commands of the main window: new, open, save, show the preview, about.
#include <QFileInfo>

#include "app/AppGlobals.h"
#include "app/FontSettingWindow.h"
#include "app/ImageFrame.h"
#include "app/ImageView.h"
#include "app/PreviewWindow.h"
#include "app/ZQDialogPack.h"
#include "entries/EntryList.h"
#include "platform/JpegCodec.h"
#include "platform/PictureFiles.h"

void TfrmFontSetting::tbNewFileClick() {
  RunGuarded([&] {
    if (ConfirmDeclined(QStringLiteral("新規作成をします"))) return;
    Entries->Clear();
    PreviewWindow->ResetBasePicture();
  });
}

void TfrmFontSetting::tbOpenImageClick() {
  RunGuarded([&] {
    LoadBasePicture(QString());
    tbDisplayPreviewClick();
  });
}

void TfrmFontSetting::LoadBasePicture(const QString& name) {
  if (!name.isEmpty()) {
    OpenDialog->FileName = name;
  } else if (!OpenDialog->Execute()) {
    return;
  }
  const QString fileName = OpenDialog->FileName;
  const QString ext = ExtensionOf(fileName).toLower();
  // A picture is read whole into a surface of its own first, so that a file that cannot be
  // read leaves the base picture, the window and the entries as they were.
  if (ext == QLatin1String(".jpeg") || ext == QLatin1String(".jpg")) {
    Surface picture;
    LoadJpegFile(fileName, picture);
    *BasePicture = std::move(picture);
  } else if (ext == QLatin1String(".bmp") || ext == QLatin1String(".png")) {
    Surface picture;
    LoadBitmapFile(fileName, picture);
    *BasePicture = std::move(picture);
  }
  PreviewWindow->SetClientSize(BasePicture->Width() + 4, BasePicture->Height() + 4);
  // ShowPicture hands the picture to the entry list, which renders every entry's mask anew.
  ImageFrame->ShowPicture(*BasePicture);
}

void TfrmFontSetting::tbSaveImageClick() {
  RunGuarded([&] {
    const std::optional<IUserDialogs::TSaveChoice> choice = UserDialogs().SavePicture();
    if (!choice) return;
    QString name = choice->FileName;
    QString ext = ExtensionOf(name);
    if (ext.isEmpty()) {
      if (choice->FilterIndex == 1) ext = QStringLiteral(".jpg");
      if (choice->FilterIndex == 2) ext = QStringLiteral(".bmp");
      name += ext;
    }
    if (QFileInfo::exists(name) &&
        ConfirmDeclined(
            QStringLiteral("すでに同じファイル名が存在しますが保存しますか？\r\n\r\n[") + name +
            QStringLiteral("]"))) {
      return;
    }
    // The format follows the extension (".jpg"/".jpeg" JPEG, ".png" PNG, else BMP), so that
    // the file is what its name says.
    SavePicture(ImageFrame->Image1->Bitmap(), name);
  });
}

void TfrmFontSetting::tbDisplayPreviewClick() {
  if (PreviewWindow->isMinimized()) PreviewWindow->showNormal();
  PreviewWindow->show();
  PreviewWindow->raise();
  PreviewWindow->activateWindow();
}

void TfrmFontSetting::ToolButton5Click() {
  UserDialogs().InfoBox(
      kApplicationTitle,
      kApplicationTitle +
          QStringLiteral("\n\nヘッダー画像に縁取りと影の付いた文字を入れるツールです。"
                         "\nJPEG と BMP の画像を開いて保存できます。"));
}
