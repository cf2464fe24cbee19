#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <memory>

#include "render/Surface.h"

class EntryList;
class SettingsFile;
class ImageFrame;
class MainWindow;

// Holds the default base picture: a plain white 850 x 150 picture.
class DefaultPictureHolder {
 public:
  DefaultPictureHolder();
  const Surface& Picture() const { return picture_; }
  void SetPicture(const Surface& picture) { picture_ = picture; }

 private:
  Surface picture_;
};

// The open-picture dialog: remembers the last picture chosen or dropped.
class PictureMemory {
 public:
  QString FileName;
  // The last picture opened (or dropped) or saved: the picture dialogs start in its folder.
  QString LastPicture;
  // The last picture saved, empty before the first save: the save dialog suggests it again.
  QString LastSaved;
  // Runs the dialog; false when cancelled.
  bool ChooseToOpen();
};

// The preview window: the base picture with every entry composited on it, in the image
// frame. Closing it only hides it. Owns the base picture, the settings and the entry list.
class PreviewWindow : public QWidget {
  Q_OBJECT
 public:
  explicit PreviewWindow(MainWindow& mainWindow, QWidget* parent = nullptr);  // creation handler
  ~PreviewWindow() override;

  void ResetBasePicture();
  // The files-dropped handler.
  void FilesDropped(const QStringList& paths);
  // A drop's URLs, after the drop has returned: one URL that is no local file gets a
  // message; everything else goes to FilesDropped.
  void UrlsDropped(const QList<QUrl>& urls);
  // Makes the client area width x height (the image frame fills it).
  void SetClientSize(int width, int height);

  Surface BasePicture;
  std::unique_ptr<SettingsFile> Settings;
  std::unique_ptr<EntryList> Entries;  // created by the main window's StartUp
  ImageFrame* Frame = nullptr;
  DefaultPictureHolder WhitePicture;
  PictureMemory Pictures;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  MainWindow& mainWindow_;
};
