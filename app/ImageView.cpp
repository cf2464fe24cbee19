#include "app/ImageView.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

ImageView::ImageView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void ImageView::SetBitmapSize(int width, int height) {
  bitmap_.SetSize32(width, height);
  setFixedSize(width, height);
  update();
}

QSize ImageView::sizeHint() const { return QSize(bitmap_.Width(), bitmap_.Height()); }

void ImageView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect area = event->rect();
  painter.fillRect(area, palette().window());
  if (bitmap_.Empty()) return;
  // The surface's fourth byte is 0, not an alpha of 255; RGB32 ignores it, so the memory
  // is shown as it is, without a copy.
  const QImage image(bitmap_.Bits(), bitmap_.Width(), bitmap_.Height(), bitmap_.BytesPerLine(),
                     QImage::Format_RGB32);
  painter.drawImage(area.topLeft(), image, area);
  if (PaintOver) PaintOver(painter);
}

void ImageView::mousePressEvent(QMouseEvent* event) { emit mousePressed(event); }
void ImageView::mouseMoveEvent(QMouseEvent* event) { emit mouseMoved(event); }
void ImageView::mouseReleaseEvent(QMouseEvent* event) { emit mouseReleased(event); }
