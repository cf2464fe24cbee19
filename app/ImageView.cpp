#include "app/ImageView.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

ImageView::ImageView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void ImageView::SetBitmapSize(int width, int height) {
  const bool resized = width != bitmap_.Width() || height != bitmap_.Height();
  bitmap_.SetSize32(width, height);
  scaledValid_ = false;
  setFixedSize(ZoomedSize());
  update();
  if (resized) emit bitmapResized();
}

QSize ImageView::sizeHint() const { return ZoomedSize(); }

QSize ImageView::ZoomedSize() const {
  return QSize(static_cast<int>(std::ceil(bitmap_.Width() * zoom_ - 1e-9)),
               static_cast<int>(std::ceil(bitmap_.Height() * zoom_ - 1e-9)));
}

void ImageView::SetZoom(double zoom) {
  if (!(zoom > 0) || zoom == zoom_) return;
  zoom_ = zoom;
  scaledValid_ = false;
  setFixedSize(ZoomedSize());
  update();
}

QPoint ImageView::ToPicture(QPointF viewPoint) const {
  return QPoint(static_cast<int>(std::floor(viewPoint.x() / zoom_)),
                static_cast<int>(std::floor(viewPoint.y() / zoom_)));
}

QPointF ImageView::ToView(QPointF picturePoint) const { return picturePoint * zoom_; }

void ImageView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect area = event->rect();
  painter.fillRect(area, palette().window());
  if (bitmap_.Empty()) return;
  // The surface's fourth byte is 0, not an alpha of 255; RGB32 ignores it, so the memory
  // is shown as it is, without a copy.
  const QImage image(bitmap_.Bits(), bitmap_.Width(), bitmap_.Height(), bitmap_.BytesPerLine(),
                     QImage::Format_RGB32);
  if (zoom_ == 1.0 && devicePixelRatioF() == 1.0) {
    painter.drawImage(area.topLeft(), image, area);
  } else if (zoom_ * devicePixelRatioF() >= 1.0) {
    // Each picture pixel becomes a block of whole device pixels, without blending: at a
    // device pixel ratio of 2 the picture at 100 % is as sharp as at 1.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.scale(zoom_, zoom_);
    const QRect source = painter.transform().inverted().mapRect(QRectF(area)).toAlignedRect()
                             .intersected(image.rect());
    painter.drawImage(source.topLeft(), image, source);
    painter.restore();
  } else {
    // Smaller than the picture: averaged down once, then shown device pixel for pixel.
    if (!scaledValid_) {
      const double devicePixels = zoom_ * devicePixelRatioF();
      const QSize target(
          std::max(1, static_cast<int>(std::lround(bitmap_.Width() * devicePixels))),
          std::max(1, static_cast<int>(std::lround(bitmap_.Height() * devicePixels))));
      scaled_ = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      scaled_.setDevicePixelRatio(devicePixelRatioF());
      scaledValid_ = true;
    }
    painter.drawImage(QPointF(0, 0), scaled_);
  }
  if (PaintOver) {
    // The overlays draw in picture coordinates at every zoom.
    painter.scale(zoom_, zoom_);
    PaintOver(painter);
  }
}

void ImageView::mousePressEvent(QMouseEvent* event) { emit mousePressed(event); }
void ImageView::mouseMoveEvent(QMouseEvent* event) { emit mouseMoved(event); }
void ImageView::mouseReleaseEvent(QMouseEvent* event) { emit mouseReleased(event); }
