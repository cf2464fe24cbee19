#include "app/widgets/ColorPanel.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

QColor ToQColor(ColorValue color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

}  // namespace

ColorPanel::ColorPanel(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  setCursor(Qt::PointingHandCursor);
  setMinimumSize(16, 12);
}

void ColorPanel::SetColor(ColorValue color) {
  if (color == color_) return;
  color_ = color;
  update();
}

void ColorPanel::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    painter.fillRect(contentsRect(), ToQColor(color_));
  }
  QFrame::paintEvent(event);
}

void ColorPanel::mouseReleaseEvent(QMouseEvent* event) {
  // A click is a press and a release on the panel; a release dragged off it is no click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
  QFrame::mouseReleaseEvent(event);
}
