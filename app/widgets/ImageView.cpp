#include "app/widgets/ImageView.h"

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
  } else if (const double devicePixels = zoom_ * devicePixelRatioF(); devicePixels >= 1.0) {
    // At a whole number of device pixels per picture pixel each picture pixel becomes a
    // block of them, without blending: at a device pixel ratio of 2 the picture at 100 % is
    // as sharp as at 1. Between whole numbers blocks of unequal sizes would distort thin
    // strokes, so the picture is interpolated.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform,
                          std::abs(devicePixels - std::round(devicePixels)) > 1e-9);
    painter.scale(zoom_, zoom_);
    // One picture pixel more on every side, so that interpolation at the edge of a repainted
    // part matches the rest; the clip keeps the painting inside it.
    const QRect source = painter.transform()
                             .inverted()
                             .mapRect(QRectF(area))
                             .toAlignedRect()
                             .adjusted(-1, -1, 1, 1)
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
