#pragma once

#include <QWidget>
#include <functional>

#include "render/Surface.h"

// Shows a 32-bit surface at its own size (the image control of the preview pane and of the
// image frame). The surface is the control's bitmap: drawing goes into Bitmap(), then
// update() or repaint().
class ImageView : public QWidget {
  Q_OBJECT
 public:
  explicit ImageView(QWidget* parent = nullptr);
  Surface& Bitmap() { return bitmap_; }
  const Surface& Bitmap() const { return bitmap_; }
  // Sizes the bitmap (and the control) to width x height.
  void SetBitmapSize(int width, int height);
  QSize sizeHint() const override;

  // Paints over the shown bitmap in its coordinates (guides, overlays); never part of it.
  std::function<void(QPainter&)> PaintOver;

 signals:
  void mousePressed(QMouseEvent* event);
  void mouseMoved(QMouseEvent* event);
  void mouseReleased(QMouseEvent* event);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Surface bitmap_;
};
