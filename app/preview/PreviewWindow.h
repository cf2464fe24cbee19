#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

class CaptionDocument;
class ImageFrame;

// The preview window: the document's base picture with every entry composited on it, in the
// image frame. Closing it only hides it. A file dropped on it is handed on: a project to
// projectDropped, a picture (or a file the user opens as one) to pictureDropped.
class PreviewWindow : public QWidget {
  Q_OBJECT
 public:
  explicit PreviewWindow(CaptionDocument& document, QWidget* parent = nullptr);
  ~PreviewWindow() override;

  // The files-dropped handler.
  void FilesDropped(const QStringList& paths);
  // A drop's URLs, after the drop has returned: one URL that is no local file gets a
  // message; everything else goes to FilesDropped.
  void UrlsDropped(const QList<QUrl>& urls);
  // Makes the client area width x height (the image frame fills it).
  void SetClientSize(int width, int height);

  ImageFrame* Frame = nullptr;

 signals:
  void projectDropped(const QString& path);
  void pictureDropped(const QString& path);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};
