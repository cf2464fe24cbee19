#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QWidget>
#include <functional>

#include "render/Surface.h"

// Shows a 32-bit surface (the image control of the preview pane and of the image frame) at
// a zoom, 1 by default. The surface is the control's bitmap: drawing goes into Bitmap(),
// then update() or repaint(). The control is the zoomed picture's size, so its coordinates
// are picture coordinates times the zoom; ToPicture and ToView convert between the two,
// the one place where the zoom meets the mouse.
class ImageView : public QWidget {
  Q_OBJECT
 public:
  explicit ImageView(QWidget* parent = nullptr);
  // The non-const bitmap may be drawn into: the zoomed copy is made anew at the next paint.
  Surface& Bitmap() {
    scaledValid_ = false;
    return bitmap_;
  }
  const Surface& Bitmap() const { return bitmap_; }
  // Sizes the bitmap (and the control) to width x height.
  void SetBitmapSize(int width, int height);
  QSize sizeHint() const override;

  // The zoom: 1 shows a picture pixel on a pixel; 0.5 halves the picture, 2 doubles it.
  double Zoom() const { return zoom_; }
  void SetZoom(double zoom);
  // The control's size for the bitmap at the zoom.
  QSize ZoomedSize() const;

  // The picture pixel under a point of the control, and the control point of a picture
  // point's top-left corner.
  QPoint ToPicture(QPointF viewPoint) const;
  QPointF ToView(QPointF picturePoint) const;

  // Paints over the shown bitmap in picture coordinates, scaled to the zoom (guides,
  // overlays); never part of it.
  std::function<void(QPainter&)> PaintOver;

 signals:
  void mousePressed(QMouseEvent* event);
  void mouseMoved(QMouseEvent* event);
  void mouseReleased(QMouseEvent* event);
  // The bitmap's size changed (a new picture).
  void bitmapResized();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Surface bitmap_;
  double zoom_ = 1.0;
  // The bitmap reduced for a zoom that shows less than one picture pixel per screen pixel,
  // averaged so that thin strokes stay visible; made at the paint after a change.
  QImage scaled_;
  bool scaledValid_ = false;
};
