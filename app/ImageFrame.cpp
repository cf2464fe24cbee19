#include "app/ImageFrame.h"

#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <string>

#include "app/AppGlobals.h"
#include "app/ImageView.h"

ImageFrame::ImageFrame(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("imageFrame"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  // The 2-pixel sunken border is why DragFixX/DragFixY are 2: the frame's coordinates
  // plus the scroll positions lie 2 pixels right of and below the picture point.
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  ScrollBox1->setLineWidth(2);
  ScrollBox1->setWidgetResizable(false);
  ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(ScrollBox1);

  Image1 = new ImageView;
  Image1->setObjectName(QStringLiteral("Image1"));
  ScrollBox1->setWidget(Image1);

  connect(Image1, &ImageView::mousePressed, this, [this](QMouseEvent* event) {
    RunGuarded([&] { Image1MouseDown(event->globalPosition().toPoint()); });
  });
  connect(Image1, &ImageView::mouseMoved, this, [this](QMouseEvent* event) {
    if (Entries == nullptr || !Entries->Dragging) return;
    const QPoint p = event->position().toPoint();
    // Moves count only over the picture, as a drag over the image control does.
    if (!Image1->rect().contains(p)) return;
    RunGuarded([&] { Image1DragOver(p.x(), p.y()); });
  });
  connect(Image1, &ImageView::mouseReleased, this, [this](QMouseEvent*) {
    if (Entries == nullptr || !Entries->Dragging) return;
    RunGuarded([&] { Image1EndDrag(); });
  });
}

void ImageFrame::InitFrame() {
  // Qt paints widgets double-buffered already.
  DragFixX = 2;
  DragFixY = 2;
}

void ImageFrame::ShowPicture(const Surface& picture) {
  // The scroll ranges follow the picture widget's size.
  Image1->SetBitmapSize(picture.Width(), picture.Height());
  Entries->SetBase(picture);
  RedrawEntries();
}

void ImageFrame::RedrawEntries() {
  Entries->Draw(this);
  Image1->repaint();
  if (Redrawn) Redrawn();
}

void ImageFrame::ShowComposite(const Surface& composite) { Image1->Bitmap() = composite; }

void ImageFrame::Image1MouseDown(QPoint globalPos) {
  QPoint p = mapFromGlobal(globalPos);
  p += QPoint(ScrollBox1->horizontalScrollBar()->value(), ScrollBox1->verticalScrollBar()->value());
  Entries->PickAt(p.x(), p.y());
  // The drag starts at once, with no movement threshold.
  if (Entries->Selected != -1) {
    Entries->Dragging = true;
    emit dragStarted();
  }
}

bool ImageFrame::Image1DragOver(int x, int y) {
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

void ImageFrame::Image1EndDrag() {
  Entries->Dragging = false;
  Entries->Selected = -1;
  RedrawEntries();
  Entries->RebuildLines();
  if (DragEnded) DragEnded();
  emit dragFinished();
}
