/*
 * Shows the program's message boxes and its colour, picture and project dialogs with Qt widgets,
 * and turns the way each one ended into an enum value or an optional. Callers get an
 * implementation from UserDialogs(), which returns the installed one or, with none installed, a
 * single static Qt object; the error and question helpers take the same path, so an installed
 * replacement answers those too. The Qt class keeps no state between calls: each method builds its
 * dialog on the stack, runs it with exec() and reads the result before the dialog goes. exec()
 * keeps handling events while it waits, so other code of the GUI thread can run before the answer
 * comes back.
 */
#include "app/dialogs/Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

#include "app/dialogs/PictureFileDialogs.h"
#include "platform/PictureFiles.h"

// The path is appended by concatenation and not through arg(), so a percent sign in a file name
// stays as it is.
QString ChangedOnDiskMessage(const QString& path) {
  return QStringLiteral(
             "このプロジェクトファイルは、開いた後（または保存した後）にほかのウィンドウかプログラ"
             "ムが"
             "書き換えています。上書きしますか？\r\n\r\n[") +
         path + QStringLiteral("]");
}

namespace {

// A message box that tells apart a close by the title bar from a click on a button: both
// end with the escape button as the clicked one, but only the close sends a close event
// before any button was clicked.
class MessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;
  bool ClosedByTitleBar() const { return closedByTitleBar_; }

 protected:
  void closeEvent(QCloseEvent* event) override {
    // This has to be tested before the base class handles the event, because QMessageBox then
    // records the escape button as the clicked one and the two cases look alike.
    if (clickedButton() == nullptr) closedByTitleBar_ = true;
    QMessageBox::closeEvent(event);
  }

 private:
  bool closedByTitleBar_ = false;
};

// Asked anew for each dialog, so one opened over another window gets that window as its parent. It
// is null when no window of the program is active, and the dialog then has no parent.
QWidget* DialogParent() { return QApplication::activeWindow(); }

// A ColorValue keeps red in its lowest byte, then green, then blue: 0x336699 gives red 0x99, green
// 0x66 and blue 0x33. Bits above the lower 24 are ignored and the QColor is opaque.
QColor ToQColor(ColorValue color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// The inverse of ToQColor: red 0x99, green 0x66 and blue 0x33 give 0x336699 again. Alpha is
// dropped. The casts come before the shifts, so the shifting is done in ColorValue's type.
ColorValue FromQColor(const QColor& color) {
  return static_cast<ColorValue>(color.red()) | static_cast<ColorValue>(color.green()) << 8 |
         static_cast<ColorValue>(color.blue()) << 16;
}

// The filter of the open dialog: every picture type the program can be handed, each type
// on its own, JPEG and bitmap first as the types it loads.
QStringList OpenPictureFilters() {
  QStringList patterns = PictureNamePatterns();
  for (const QByteArray& format : QImageReader::supportedImageFormats()) {
    // Lower-cased before the lookup, so that a format Qt reports in capitals is not listed a
    // second time beside the same pattern in small letters.
    const QString pattern = QStringLiteral("*.") + QString::fromLatin1(format).toLower();
    if (!patterns.contains(pattern)) patterns << pattern;
  }
  return {QStringLiteral("すべての画像 (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")"),
          QStringLiteral("JPEG イメージファイル (*.jpg *.jpeg)"),
          QStringLiteral("ビットマップ (*.bmp)"), QStringLiteral("PNG イメージファイル (*.png)")};
}

const QStringList kProjectFilters = {QStringLiteral("Hakubeta プロジェクト (*.hbproj)"),
                                     QStringLiteral("すべてのファイル (*)")};

// The methods share one pattern: the buttons are added by hand with their own captions, and the
// answer is found by comparing clickedButton() with the pointers kept here, not from the value
// exec() returns.
class QtDialogs : public IUserDialogs {
 public:
  void ErrorBox(const QString& message) override {
    MessageBox box(QMessageBox::Critical, QStringLiteral("エラー"), message, QMessageBox::NoButton,
                   DialogParent());
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
  }

  ModalAnswer YesNoBox(const QString& message, bool focusNo) override {
    MessageBox box(QMessageBox::Question, QStringLiteral("確認"), message, QMessageBox::NoButton,
                   DialogParent());
    QPushButton* yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
    // Escape answers No; without an escape button the box could not be closed at all.
    box.setEscapeButton(no);
    // focusNo changes only what Enter answers; Escape answers No either way.
    box.setDefaultButton(focusNo ? no : yes);
    box.exec();
    // Tested before the buttons: after a close by the title bar clickedButton() is the No button,
    // and the answer would come out as No instead of Cancel.
    if (box.ClosedByTitleBar()) return ModalAnswer::Cancel;
    if (box.clickedButton() == yes) return ModalAnswer::Yes;
    if (box.clickedButton() == no) return ModalAnswer::No;
    return ModalAnswer::Cancel;
  }

  void InfoBox(const QString& caption, const QString& message) override {
    MessageBox box(QMessageBox::NoIcon, caption, message, QMessageBox::NoButton, DialogParent());
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
  }

  std::optional<ColorValue> PickColor(ColorValue initial) override {
    QColorDialog dialog(ToQColor(initial), DialogParent());
    dialog.setWindowTitle(QStringLiteral("色の設定"));
    // Qt's own dialog, whose texts are Japanese like the program's.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // A cancelled dialog gives nullopt and not the initial colour, so the caller can tell it from
    // a confirmed choice of the same colour.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return FromQColor(dialog.selectedColor());
  }

  std::optional<QString> OpenPicture(const QString& lastName) override {
    QFileDialog dialog(DialogParent(), QStringLiteral("画像を開く"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(OpenPictureFilters());
    AddPicturePreview(dialog);
    // The folder is set apart from the file, because StartFolderFor falls back to another folder
    // when that of the last picture is gone.
    dialog.setDirectory(StartFolderFor(lastName));
    if (!lastName.isEmpty()) dialog.selectFile(lastName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
      return std::nullopt;
    }
    return dialog.selectedFiles().first();
  }

  std::optional<SaveChoice> SavePicture(const SaveRequest& request) override {
    QFileDialog dialog(DialogParent(), QStringLiteral("名前を付けて保存"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = SavePictureFilters();
    dialog.setNameFilters(filters);
    // The save command adds the extension and asks about an existing file itself.
    dialog.setDefaultSuffix(QString());
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    AddPicturePreview(dialog);
    JpegOptionsBox* jpeg = AddJpegOptions(dialog, request.Jpeg);
    FollowTypedExtension(dialog);
    dialog.setDirectory(StartFolderFor(request.SuggestedName));
    if (!request.SuggestedName.isEmpty()) {
      // Only the bare name is selected, as the folder was set above and may be a fallback that
      // differs from the one in the suggested name.
      dialog.selectFile(QFileInfo(request.SuggestedName).fileName());
    }
    // Added after the name is filled in, because AddSaveOptions starts a first estimate at once
    // and takes the format from the name and the quality from the JPEG box.
    SaveOptionsBox* more = AddSaveOptions(dialog, *jpeg, request.Web, request.Picture);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
      return std::nullopt;
    }
    SaveChoice choice;
    choice.FileName = dialog.selectedFiles().first();
    // Turns the 0-based position into the 1-based index of SaveChoice: the third filter has
    // position 2 and gives 3. A filter that is not found gives -1 + 1 = 0, which is raised to 1.
    choice.FilterIndex = std::max<int>(1, filters.indexOf(dialog.selectedNameFilter()) + 1);
    choice.Jpeg = jpeg->Options();
    choice.Web = more->Options();
    // The sRGB check box stands among the save options, and JpegOptionsBox::Options() does not set
    // this field, so the choice is copied over for JPEG here.
    choice.Jpeg.EmbedSrgb = choice.Web.EmbedSrgb;
    return choice;
  }

  // Only a click on one of the first two buttons gives Save or Discard. Every other way out ends
  // as Cancel, so closing the box never counts as consent to lose the work.
  SaveChangesAnswer AskSaveChanges() override {
    MessageBox box(QMessageBox::Question, QStringLiteral("確認"),
                   QStringLiteral("変更を保存しますか？"), QMessageBox::NoButton, DialogParent());
    QPushButton* save = box.addButton(QStringLiteral("保存(&S)"), QMessageBox::AcceptRole);
    QPushButton* discard =
        box.addButton(QStringLiteral("保存しない(&N)"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.ClosedByTitleBar()) return SaveChangesAnswer::Cancel;
    if (box.clickedButton() == save) return SaveChangesAnswer::Save;
    if (box.clickedButton() == discard) return SaveChangesAnswer::Discard;
    return SaveChangesAnswer::Cancel;
  }

  ChangedOnDiskAnswer AskChangedOnDisk(const QString& path) override {
    MessageBox box(QMessageBox::Warning, QStringLiteral("確認"), ChangedOnDiskMessage(path),
                   QMessageBox::NoButton, DialogParent());
    QPushButton* overwrite =
        box.addButton(QStringLiteral("上書き(&O)"), QMessageBox::DestructiveRole);
    QPushButton* saveAs = box.addButton(QStringLiteral("別名で保存(&A)"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    // Enter answers SaveAs, so overwriting the changed file takes a deliberate choice of its own
    // button.
    box.setDefaultButton(saveAs);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.ClosedByTitleBar()) return ChangedOnDiskAnswer::Cancel;
    if (box.clickedButton() == overwrite) return ChangedOnDiskAnswer::Overwrite;
    if (box.clickedButton() == saveAs) return ChangedOnDiskAnswer::SaveAs;
    return ChangedOnDiskAnswer::Cancel;
  }

  // No preview is added here and the option for Qt's own dialog is not set, so the platform's
  // native dialog may appear. With an empty last name the starting folder is left to Qt.
  std::optional<QString> OpenProject(const QString& lastName) override {
    QFileDialog dialog(DialogParent(), QStringLiteral("プロジェクトを開く"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(kProjectFilters);
    if (!lastName.isEmpty()) dialog.selectFile(lastName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
      return std::nullopt;
    }
    return dialog.selectedFiles().first();
  }

  std::optional<QString> SaveProject(const QString& lastName) override {
    QFileDialog dialog(DialogParent(), QStringLiteral("プロジェクトを保存"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(kProjectFilters);
    // The command adds the extension and asks about an existing file itself.
    dialog.setDefaultSuffix(QString());
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // In the suggested name's folder, with the name ready to be kept or changed.
    if (!lastName.isEmpty()) {
      // A name without a folder is resolved against the current directory, so absolutePath() gives
      // a full path in that case too.
      const QFileInfo suggested(lastName);
      dialog.setDirectory(suggested.absolutePath());
      dialog.selectFile(suggested.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
      return std::nullopt;
    }
    return dialog.selectedFiles().first();
  }
};

// Null stands for the real dialogs. The pointer is not guarded by a lock, and the dialogs it leads
// to belong to the GUI thread.
IUserDialogs* installedDialogs = nullptr;

}  // namespace

IUserDialogs& QtUserDialogs() {
  // Created at the first call and kept until the program ends, so the returned reference stays
  // valid for callers.
  static QtDialogs dialogs;
  return dialogs;
}

// The choice is made at each call, so a newly installed implementation takes effect from the next
// dialog on. A reference kept from an earlier call would still lead to the old one.
IUserDialogs& UserDialogs() {
  return installedDialogs != nullptr ? *installedDialogs : QtUserDialogs();
}

// Returns null when the real dialogs were in use. Passing the result back in therefore restores
// the earlier state in either case. The installed object must live until it is replaced.
IUserDialogs* InstallUserDialogs(IUserDialogs* dialogs) {
  IUserDialogs* previous = installedDialogs;
  installedDialogs = dialogs;
  return previous;
}

void ShowError(const QString& message, bool quiet) {
  if (!quiet) UserDialogs().ErrorBox(message);
}

// Quiet gives false, so the caller goes on. Otherwise No and Cancel both count as declined. With
// invert, Yes becomes No and returns true, while No and Cancel both become Yes and return false.
bool ConfirmDeclined(const QString& message, bool quiet, bool defaultNo, bool invert) {
  ModalAnswer answer = ModalAnswer::Yes;
  if (!quiet) {
    answer = defaultNo ? AskYesNoDefaultNo(message) : UserDialogs().YesNoBox(message, false);
    // Only an answer the user gave is inverted.
    if (invert) answer = answer == ModalAnswer::Yes ? ModalAnswer::No : ModalAnswer::Yes;
  }
  return answer == ModalAnswer::No || answer == ModalAnswer::Cancel;
}

ModalAnswer AskYesNoDefaultNo(const QString& message) {
  return UserDialogs().YesNoBox(message, true);
}
