#pragma once

#include <QFrame>
#include <QSize>
#include <functional>
#include <memory>

#include "entries/EntryList.h"
#include "render/Surface.h"

class QScrollArea;
class CaptionDocument;
class ImageView;
class PreviewZoom;

// The image frame of the preview window: a scroll box with a 2-pixel sunken border holding
// the picture, on which entries are picked and dragged with the mouse. The picture is shown
// at a zoom (fit to the window, 25-400 %); picking and dragging work in picture coordinates
// at every zoom. Shows the document's base picture with its entries, and shows them again
// whenever the document says they changed.
class ImageFrame : public QFrame, public IPictureTarget {
  Q_OBJECT
 public:
  explicit ImageFrame(CaptionDocument& document, QWidget* parent = nullptr);
  ~ImageFrame() override;

  // Shows the document's base picture at its size with every entry on it.
  void ShowPicture();
  // Composes the entries onto the picture and shows it. When the last composition took longer
  // than SlowRedrawSeconds of processor time, it is done from the event loop instead, once for
  // every request made meanwhile, so that keys and the mouse are handled between redraws and
  // the latest state is what gets drawn.
  void RedrawEntries();
  // Does a redraw that is waiting now, before the shown picture is used (saved).
  void FlushRedraw();
  static inline double SlowRedrawSeconds = 0.02;

  void PickAndStartDrag(QPoint globalPos);
  bool DragTo(int x, int y);
  void EndDrag();
  // Ends a running drag that lost its mouse (a press that missed, a lost release or grab,
  // focus loss): the entry stays where it was last drawn. With restore (Escape) it goes
  // back to where the drag started. Without a drag nothing happens.
  void CancelDrag(bool restore);

  // The zoom the picture is shown at: 1 is a picture pixel on a screen pixel, 2 doubles it.
  double zoom() const;
  // Between PictureView's coordinates (the zoomed picture) and picture coordinates: the
  // picture pixel under a point of PictureView, and the PictureView point of a picture point.
  QPoint ToPicture(QPointF imagePoint) const;
  QPointF ToImage(QPointF picturePoint) const;

  // IPictureTarget: the composite becomes PictureView's bitmap.
  // The entries are composited straight into the picture the view shows.
  Surface* Canvas() override;
  void ShowComposite(const Surface& composite) override;

  // Hooks of the composition aids (each may be empty): a drag step, after the entry has
  // followed the mouse and before the picture's limits apply; the end of a drag; a redraw.
  std::function<void(TextLayer&)> AdjustDrag;
  std::function<void()> DragEnded;
  std::function<void()> Redrawn;
  // Where the dragged entry stood when its drag started, for Escape.
  int DragStartX = 0;
  int DragStartY = 0;
  // The scroll box's 2-pixel sunken border: the frame's coordinates plus the scroll positions
  // lie 2 pixels right of and below the picture point.
  int DragFixX = 2;
  int DragFixY = 2;
  QScrollArea* ScrollArea = nullptr;
  ImageView* PictureView = nullptr;
  PreviewZoom* Zoom = nullptr;  // fit, 25-400 %, the keys and the wheel

 signals:
  // A new base picture wants the window's client area this large.
  void clientSizeWanted(QSize size);
  // A press picked an entry and its drag begins; the drag ended and the entry lies still.
  void dragStarted();
  void dragFinished();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // True when the point of PictureView is on the part of the picture the scroll box shows (not
  // under a scroll bar, not past the visible picture).
  bool ShowsPoint(QPoint point) const;
  void RedrawNow();

  CaptionDocument& document_;
  EntryList& entries_;
  QWidget* focusMark_ = nullptr;  // shown while the picture has the keyboard focus
  bool redrawQueued_ = false;
  double lastRedrawSeconds_ = 0;
};
