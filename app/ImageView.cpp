#include "app/ImageView.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

TImageView::TImageView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void TImageView::SetBitmapSize(int width, int height) {
  bitmap_.SetSize32(width, height);
  setFixedSize(width, height);
  update();
}

QSize TImageView::sizeHint() const { return QSize(bitmap_.Width(), bitmap_.Height()); }

void TImageView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect area = event->rect();
  painter.fillRect(area, palette().window());
  if (bitmap_.Empty()) return;
  // The surface's fourth byte is 0, not an alpha of 255; RGB32 ignores it, so the memory
  // is shown as it is, without a copy.
  const QImage image(bitmap_.Bits(), bitmap_.Width(), bitmap_.Height(), bitmap_.BytesPerLine(),
                     QImage::Format_RGB32);
  painter.drawImage(area.topLeft(), image, area);
}

void TImageView::mousePressEvent(QMouseEvent* event) { emit mousePressed(event); }
void TImageView::mouseMoveEvent(QMouseEvent* event) { emit mouseMoved(event); }
void TImageView::mouseReleaseEvent(QMouseEvent* event) { emit mouseReleased(event); }
