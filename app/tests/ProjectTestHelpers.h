#pragma once

// What the project, undo and recovery tests share: the work as lines, and a few steps.

#include <QFile>
#include <QMimeData>
#include <QToolBar>
#include <QUndoStack>
#include <QUrl>
#include <string>
#include <vector>

#include "app/document/WorkHistory.h"
#include "app/preview/ImageFrame.h"
#include "app/project/ProjectCommands.h"
#include "app/tests/AppWindows.h"
#include "app/widgets/Editor.h"
#include "app/widgets/ImageView.h"
#include "entries/EntryLine.h"
#include "entries/EntryList.h"

// The entry lines of the work, in list order.
inline std::vector<std::string> LinesOf(MainWindow& window) {
  std::vector<std::string> lines;
  for (int i = 0; i < window.Document().Entries().Lines.Count(); ++i)
    lines.push_back(window.Document().Entries().Lines.Get(i));
  return lines;
}

// The style panel as an entry line.
inline std::string PanelLine(MainWindow& window) {
  EntryRecord rec;
  return LayerToLine(rec, *window.EditLayer);
}

inline QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteFileBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

// Registers the given text at the display position (x, y).
inline void RegisterText(RunningApp& app, const QString& text, int x, int y) {
  Named<Editor>(app.Main(), "edTestStr")->SetWholeText(text);
  app.Register(x, y);
}

// Drops files on the preview window as the shell does.
inline void DropOnPreview(PreviewWindow& preview, const QStringList& paths) {
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  QMimeData mime;
  mime.setUrls(urls);
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&preview, &enter);
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&preview, &drop);
  // The drop acts once it has returned, from the event loop.
  QCoreApplication::processEvents();
}

// Drags with the left button on the preview's picture from one point to another.
inline void DragOnPreview(PreviewWindow& preview, QPoint from, QPoint to) {
  QWidget* picture = preview.Frame->PictureView;
  SendMouse(picture, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  const QPoint middle = (from + to) / 2;
  SendMouse(picture, QEvent::MouseMove, middle, Qt::NoButton, Qt::LeftButton);
  SendMouse(picture, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  SendMouse(picture, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}
