/*
 * Paints a colour-filled frame and turns a left-button release, or Space, Return or Enter without
 * modifiers, into clicked(). SetColor stores the value and schedules a repaint, so a change made
 * from code emits no signal.
 */
#include "app/widgets/ColorPanel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

QColor ToQColor(ColorValue color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

}  // namespace

ColorPanel::ColorPanel(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(16, 12);
}

void ColorPanel::SetColor(ColorValue color) {
  if (color == color_) return;
  color_ = color;
  update();
}

void ColorPanel::paintEvent(QPaintEvent* event) {
  {
    // The inner block ends this painter before QFrame::paintEvent opens its own, since a widget
    // can have only one active painter at a time.
    QPainter painter(this);
    painter.fillRect(contentsRect(), ToQColor(color_));
    if (hasFocus()) {
      QStyleOptionFocusRect focus;
      focus.initFrom(this);
      focus.rect = contentsRect().adjusted(1, 1, -1, -1);
      focus.backgroundColor = ToQColor(color_);
      style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
  }
  QFrame::paintEvent(event);
}

void ColorPanel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter on the keypad carries KeypadModifier, so that flag is masked out; Ctrl+Enter and the
      // like go on to QFrame.
      if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        emit clicked();
        return;
      }
      break;
    default:
      break;
  }
  QFrame::keyPressEvent(event);
}

void ColorPanel::mouseReleaseEvent(QMouseEvent* event) {
  // A click is a press and a release on the panel; a release dragged off it is no click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
  QFrame::mouseReleaseEvent(event);
}
