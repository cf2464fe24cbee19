#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "app/dialogs/SavedPictureSettings.h"
#include "platform/JpegOptions.h"
#include "render/Surface.h"

enum class ModalAnswer { Yes, No, Cancel };

// The answers to "変更を保存しますか？".
enum class SaveChangesAnswer { Save, Discard, Cancel };

// The answers when the project file changed on disk since it was opened or saved.
enum class ChangedOnDiskAnswer { Overwrite, SaveAs, Cancel };

// Every message box, the colour dialog and the picture file dialogs of the program go
// through this interface, so that tests can answer them. QtUserDialogs() is the real one.
class IUserDialogs {
 public:
  virtual ~IUserDialogs() = default;

  // "エラー" box: stop icon, one "OK" button.
  virtual void ErrorBox(const QString& message) = 0;
  // "確認" box: question icon, "はい(&Y)" and "いいえ(&N)", the focus on the second when
  // focusNo. Escape answers No; closing the box with its title-bar button answers Cancel.
  virtual ModalAnswer YesNoBox(const QString& message, bool focusNo) = 0;
  // The plain message box of the about command: the caption and one "OK" button.
  virtual void InfoBox(const QString& caption, const QString& message) = 0;

  // The colour dialog with a colour preselected; nothing when cancelled.
  virtual std::optional<ColorValue> PickColor(ColorValue initial) = 0;

  // The open-picture dialog, with a preview of the selected picture, starting at the last
  // picture opened or saved (its folder, the file selected); nothing when cancelled.
  virtual std::optional<QString> OpenPicture(const QString& lastName) = 0;
  // The save-picture dialog, with a preview and the JPEG options: the chosen name as typed,
  // the 1-based filter index (SavePictureFilters: 1 = "JPEG イメージファイル (*.jpg)",
  // 2 = "ビットマップ (*.bmp)", then PNG, WebP and AVIF; the file type follows the extension
  // typed) and the JPEG options chosen. It starts in the suggested name's folder with that name.
  // Below the JPEG options: the WebP and AVIF quality, the sRGB profile, the 1x copy, and
  // the size the picture would have as the chosen name's format, encoded in the background.
  struct SaveRequest {
    QString SuggestedName;  // empty: no name, the pictures folder
    JpegOptions Jpeg;
    WebSaveOptions Web;
    std::shared_ptr<const Surface> Picture;  // what is saved; none: no size shown
  };
  struct SaveChoice {
    QString FileName;
    int FilterIndex = 1;
    JpegOptions Jpeg;
    WebSaveOptions Web;
  };
  virtual std::optional<SaveChoice> SavePicture(const SaveRequest& request = {}) = 0;

  // "変更を保存しますか？" with "保存(&S)", "保存しない(&N)" and "キャンセル", asked before
  // unsaved work would be lost. Escape and the title-bar button answer Cancel.
  virtual SaveChangesAnswer AskSaveChanges() = 0;
  // Asked before saving over a project file that changed on disk since this program opened
  // or saved it (another window or program wrote it): the file named, "上書き(&O)",
  // "別名で保存(&A)" and "キャンセル". Escape and the title-bar button answer Cancel.
  virtual ChangedOnDiskAnswer AskChangedOnDisk(const QString& path) = 0;
  // The open-project dialog (project files) starting at the last name; nothing when cancelled.
  virtual std::optional<QString> OpenProject(const QString& lastName) = 0;
  // The save-project dialog starting in the suggested name's folder with that name (the
  // project's file, or a name from the base picture's); the name as chosen (the caller adds
  // the extension and asks about an existing file); nothing when cancelled.
  virtual std::optional<QString> SaveProject(const QString& lastName) = 0;
};

// The question of AskChangedOnDisk, naming the file.
QString ChangedOnDiskMessage(const QString& path);

IUserDialogs& UserDialogs();
// Installs dialogs (not owned; nullptr restores the real ones). Returns the previous ones.
IUserDialogs* InstallUserDialogs(IUserDialogs* dialogs);
IUserDialogs& QtUserDialogs();

// Shows the error box unless quiet.
void ShowError(const QString& message, bool quiet = false);
// Asks a yes/no question; true when the user declined (No or Cancel) and the caller stops.
// With quiet nothing is shown and the answer is Yes; invert swaps a given answer.
bool ConfirmDeclined(const QString& message, bool quiet = false, bool defaultNo = false,
                     bool invert = false);
// The confirmation box with the focus on "いいえ(&N)".
ModalAnswer AskYesNoDefaultNo(const QString& message);
