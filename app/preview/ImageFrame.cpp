#include "app/preview/ImageFrame.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <string>

#include "app/GuardedActions.h"
#include "app/ProcessorTime.h"
#include "app/document/CaptionDocument.h"
#include "app/preview/PreviewZoom.h"
#include "app/widgets/ImageView.h"

namespace {

// A line around what the scroll box shows, drawn while the picture has the keyboard focus, so
// that the user sees where the arrow keys go. It lies over the viewport, above the scrolled
// picture, and lets the mouse through.
class FocusMark : public QWidget {
 public:
  explicit FocusMark(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FocusMark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), kWidth,
                        Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    const double half = kWidth / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
  }

 private:
  static constexpr int kWidth = 2;
};

}  // namespace

ImageFrame::ImageFrame(CaptionDocument& document, QWidget* parent)
    : QFrame(parent), document_(document), entries_(document.Entries()) {
  setObjectName(QStringLiteral("imageFrame"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  // The 2-pixel sunken border is why DragFixX/DragFixY are 2.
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
  // A press gives the picture the focus, so that Escape reaches a drag and focus loss ends it;
  // Tab reaches it too, for the arrow keys.
  PictureView->setFocusPolicy(Qt::StrongFocus);
  // Moves without a button reach the picture too: one during a drag means the release was lost.
  PictureView->setMouseTracking(true);
  PictureView->installEventFilter(this);
  ScrollArea->setWidget(PictureView);
  Zoom = new PreviewZoom(*ScrollArea, *PictureView);
  focusMark_ = new FocusMark(ScrollArea);
  ScrollArea->viewport()->installEventFilter(this);

  connect(PictureView, &ImageView::mousePressed, this, [this](QMouseEvent* event) {
    RunGuarded([&] { PickAndStartDrag(event->globalPosition().toPoint()); });
  });
  connect(PictureView, &ImageView::mouseMoved, this, [this](QMouseEvent* event) {
    if (!entries_.Dragging) return;
    // A move with no button held: the release went elsewhere (the grab was lost).
    if (event->buttons() == Qt::NoButton) {
      RunGuarded([&] { CancelDrag(false); });
      return;
    }
    // A drag whose entry is gone has nothing left to move.
    if (entries_.Selected < 0 || entries_.Selected >= entries_.Count()) {
      RunGuarded([&] { CancelDrag(false); });
      return;
    }
    // Moves count only over the visible picture, as a drag over the image control does.
    if (!ShowsPoint(event->position().toPoint())) return;
    const QPoint p = ToPicture(event->position());
    RunGuarded([&] { DragTo(p.x(), p.y()); });
  });
  connect(PictureView, &ImageView::mouseReleased, this, [this](QMouseEvent*) {
    if (!entries_.Dragging) return;
    RunGuarded([&] { EndDrag(); });
  });

  connect(&document_, &CaptionDocument::basePictureChanged, this, [this](bool fitWindow) {
    const Surface& picture = document_.BasePicture();
    // The picture and the scroll box's border.
    if (fitWindow) emit clientSizeWanted(QSize(picture.Width() + 4, picture.Height() + 4));
    ShowPicture();
  });
  connect(&document_, &CaptionDocument::entriesChanged, this, [this] { RedrawEntries(); });
}

void ImageFrame::ShowPicture() {
  const Surface& picture = document_.BasePicture();
  // The scroll ranges follow the picture widget's size.
  PictureView->SetBitmapSize(picture.Width(), picture.Height());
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
  const double start = ThreadSeconds();
  entries_.Draw(this);
  PictureView->repaint();
  lastRedrawSeconds_ = ThreadSeconds() - start;
  if (Redrawn) Redrawn();
}

Surface* ImageFrame::Canvas() { return &PictureView->Bitmap(); }

// The composite is the canvas, already in the view; RedrawNow repaints it.
void ImageFrame::ShowComposite(const Surface&) {}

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
  const int dragged = entries_.Dragging ? entries_.Selected : -1;
  entries_.PickAt(p.x(), p.y());
  if (entries_.Selected == -1) {
    // A press that misses during a drag (a second button, or a press after a lost release)
    // ends that drag; the entry stays where it was last drawn.
    if (entries_.Dragging) EndDrag();
    return;
  }
  // The drag starts at once, with no movement threshold.
  const bool starting = !entries_.Dragging;
  entries_.Dragging = true;
  if (entries_.Selected != dragged) {
    const TextLayer& e = entries_.GetLayer(entries_.Selected);
    DragStartX = e.PosX;
    DragStartY = e.PosY;
  }
  if (starting) emit dragStarted();
}

bool ImageFrame::DragTo(int x, int y) {
  TextLayer& e = entries_.GetLayer(entries_.Selected);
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
  if (!entries_.Dragging) return;
  if (restore && entries_.Selected >= 0 && entries_.Selected < entries_.Count()) {
    TextLayer& e = entries_.GetLayer(entries_.Selected);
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

ImageFrame::~ImageFrame() = default;

bool ImageFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PictureView &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    focusMark_->setGeometry(ScrollArea->viewport()->geometry());
    focusMark_->setVisible(event->type() == QEvent::FocusIn);
    focusMark_->raise();
  }
  if (ScrollArea != nullptr && watched == ScrollArea->viewport() &&
      event->type() == QEvent::Resize) {
    // The scroll bars came or went, or the window was resized.
    focusMark_->setGeometry(ScrollArea->viewport()->geometry());
  }
  if (watched == PictureView && entries_.Dragging) {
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
  entries_.Dragging = false;
  entries_.Selected = -1;
  RedrawEntries();
  entries_.RebuildLines();
  if (DragEnded) DragEnded();
  emit dragFinished();
}
