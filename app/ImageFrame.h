#pragma once

#include <QFrame>

#include "entries/EntryList.h"
#include "render/Surface.h"

class QScrollArea;
class ImageView;

// The image frame of the preview window: a scroll box with a 2-pixel sunken border holding
// the picture, on which entries are picked and dragged with the mouse.
class ImageFrame : public QFrame, public IPictureTarget {
  Q_OBJECT
 public:
  explicit ImageFrame(QWidget* parent = nullptr);

  void InitFrame();
  void ShowPicture(const Surface& picture);
  void RedrawEntries();

  void Image1MouseDown(QPoint globalPos);
  bool Image1DragOver(int x, int y);
  void Image1EndDrag();
  // Ends a running drag that lost its mouse (a press that missed, a lost release or grab,
  // focus loss): the entry stays where it was last drawn. With restore (Escape) it goes
  // back to where the drag started. Without a drag nothing happens.
  void CancelDrag(bool restore);

  // IPictureTarget: the composite becomes Image1's bitmap.
  void ShowComposite(const Surface& composite) override;

  EntryList* Entries = nullptr;  // set by StartUp
  // Where the dragged entry stood when its drag started, for Escape.
  int DragStartX = 0;
  int DragStartY = 0;
  int DragFixX = 0;
  int DragFixY = 0;
  QScrollArea* ScrollBox1 = nullptr;
  ImageView* Image1 = nullptr;

 signals:
  // A press picked an entry and its drag begins; the drag ended and the entry lies still.
  void dragStarted();
  void dragFinished();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // True when the point of Image1 is on the part of the picture the scroll box shows (not
  // under a scroll bar, not past the visible picture).
  bool ShowsPoint(QPoint point) const;
};
