#include "app/preview/ImageFrame.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <string>

#include "app/GuardedActions.h"
#include "app/ProcessorTime.h"
#include "app/preview/PreviewZoom.h"
#include "app/widgets/ImageView.h"

ImageFrame::ImageFrame(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("imageFrame"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  // The 2-pixel sunken border is why DragFixX/DragFixY are 2: the frame's coordinates
  // plus the scroll positions lie 2 pixels right of and below the picture point.
  ScrollArea = new QScrollArea(this);
  ScrollArea->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollArea->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  ScrollArea->setLineWidth(2);
  ScrollArea->setWidgetResizable(false);
  // A picture smaller than the window lies in its middle.
  ScrollArea->setAlignment(Qt::AlignCenter);
  layout->addWidget(ScrollArea);

  PictureView = new ImageView;
  PictureView->setObjectName(QStringLiteral("Image1"));
  // A press gives the picture the focus, so that Escape reaches a drag and focus loss ends it.
  PictureView->setFocusPolicy(Qt::ClickFocus);
  // Moves without a button reach the picture too: one during a drag means the release was lost.
  PictureView->setMouseTracking(true);
  PictureView->installEventFilter(this);
  ScrollArea->setWidget(PictureView);
  Zoom = new PreviewZoom(*this);

  connect(PictureView, &ImageView::mousePressed, this, [this](QMouseEvent* event) {
    RunGuarded([&] { PickAndStartDrag(event->globalPosition().toPoint()); });
  });
  connect(PictureView, &ImageView::mouseMoved, this, [this](QMouseEvent* event) {
    if (Entries == nullptr || !Entries->Dragging) return;
    // A move with no button held: the release went elsewhere (the grab was lost).
    if (event->buttons() == Qt::NoButton) {
      RunGuarded([&] { CancelDrag(false); });
      return;
    }
    // A drag whose entry is gone has nothing left to move.
    if (Entries->Selected < 0 || Entries->Selected >= Entries->Count()) {
      RunGuarded([&] { CancelDrag(false); });
      return;
    }
    // Moves count only over the visible picture, as a drag over the image control does.
    if (!ShowsPoint(event->position().toPoint())) return;
    const QPoint p = ToPicture(event->position());
    RunGuarded([&] { DragTo(p.x(), p.y()); });
  });
  connect(PictureView, &ImageView::mouseReleased, this, [this](QMouseEvent*) {
    if (Entries == nullptr || !Entries->Dragging) return;
    RunGuarded([&] { EndDrag(); });
  });
}

void ImageFrame::InitFrame() {
  // Qt paints widgets double-buffered already.
  DragFixX = 2;
  DragFixY = 2;
}

void ImageFrame::ShowPicture(const Surface& picture) {
  // The scroll ranges follow the picture widget's size.
  PictureView->SetBitmapSize(picture.Width(), picture.Height());
  Entries->SetBase(picture);
  RedrawEntries();
}

void ImageFrame::RedrawEntries() {
  if (lastRedrawSeconds_ < SlowRedrawSeconds) {
    RedrawNow();
    return;
  }
  if (redrawQueued_) return;
  redrawQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    if (redrawQueued_) RunGuarded([&] { RedrawNow(); });
  });
}

void ImageFrame::FlushRedraw() {
  if (redrawQueued_) RedrawNow();
}

void ImageFrame::RedrawNow() {
  redrawQueued_ = false;
  if (Entries == nullptr) return;
  const double start = ThreadSeconds();
  Entries->Draw(this);
  PictureView->repaint();
  lastRedrawSeconds_ = ThreadSeconds() - start;
  if (Redrawn) Redrawn();
}

void ImageFrame::ShowComposite(const Surface& composite) { PictureView->Bitmap() = composite; }

double ImageFrame::zoom() const { return PictureView->Zoom(); }

QPoint ImageFrame::ToPicture(QPointF imagePoint) const {
  return PictureView->ToPicture(imagePoint);
}

QPointF ImageFrame::ToImage(QPointF picturePoint) const {
  return PictureView->ToView(picturePoint);
}

void ImageFrame::PickAndStartDrag(QPoint globalPos) {
  // The picture point under the cursor plus the scroll box's border: at 100 % that is the
  // frame's client point plus the scroll positions, as the entries' hit points expect.
  const QPoint p =
      ToPicture(PictureView->mapFromGlobal(QPointF(globalPos))) + QPoint(DragFixX, DragFixY);
  const int dragged = Entries->Dragging ? Entries->Selected : -1;
  Entries->PickAt(p.x(), p.y());
  if (Entries->Selected == -1) {
    // A press that misses during a drag (a second button, or a press after a lost release)
    // ends that drag; the entry stays where it was last drawn.
    if (Entries->Dragging) EndDrag();
    return;
  }
  // The drag starts at once, with no movement threshold.
  const bool starting = !Entries->Dragging;
  Entries->Dragging = true;
  if (Entries->Selected != dragged) {
    const TextLayer& e = Entries->GetLayer(Entries->Selected);
    DragStartX = e.PosX;
    DragStartY = e.PosY;
  }
  if (starting) emit dragStarted();
}

bool ImageFrame::DragTo(int x, int y) {
  TextLayer& e = Entries->GetLayer(Entries->Selected);
  if (x - e.HitX > 0) e.PosX = x - e.HitX + DragFixX;
  if (y - e.HitY > 0) e.PosY = y - e.HitY + DragFixY;
  if (AdjustDrag) AdjustDrag(e);
  if (e.BaseWidth - e.PosX < 30) e.PosX = e.BaseWidth - 30;
  if (e.BaseHeight - e.PosY < 30) e.PosY = e.BaseHeight - 30;
  e.EntryRec.PosX = std::to_string(e.PosX);
  e.EntryRec.PosY = std::to_string(e.PosY);
  RedrawEntries();
  return true;
}

void ImageFrame::CancelDrag(bool restore) {
  if (Entries == nullptr || !Entries->Dragging) return;
  if (restore && Entries->Selected >= 0 && Entries->Selected < Entries->Count()) {
    TextLayer& e = Entries->GetLayer(Entries->Selected);
    e.PosX = DragStartX;
    e.PosY = DragStartY;
    e.EntryRec.PosX = std::to_string(e.PosX);
    e.EntryRec.PosY = std::to_string(e.PosY);
  }
  EndDrag();
}

bool ImageFrame::ShowsPoint(QPoint point) const {
  if (!PictureView->rect().contains(point)) return false;
  const QWidget* viewport = ScrollArea->viewport();
  return viewport->rect().contains(PictureView->mapTo(viewport, point));
}

ImageFrame::~ImageFrame() {
  // The zoom and the picture go first, while this frame and its scroll box are whole. The
  // children's last events (the picture losing the focus, the viewport going) reach event
  // filters that recognise them by the frame's members, which are gone once the frame's own
  // part has been destroyed: the zoom's filters go with it, and the picture's events come
  // now, when the frame can still be looked at.
  delete Zoom;
  Zoom = nullptr;
  ImageView* picture = PictureView;
  PictureView = nullptr;
  delete picture;
}

bool ImageFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PictureView && Entries != nullptr && Entries->Dragging) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      RunGuarded([&] { CancelDrag(true); });
      return true;
    }
    if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide) {
      RunGuarded([&] { CancelDrag(false); });
    }
  }
  return QFrame::eventFilter(watched, event);
}

void ImageFrame::EndDrag() {
  Entries->Dragging = false;
  Entries->Selected = -1;
  RedrawEntries();
  Entries->RebuildLines();
  if (DragEnded) DragEnded();
  emit dragFinished();
}
