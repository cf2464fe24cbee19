#pragma once

#include <QFrame>

#include "render/Surface.h"

// A panel used as a colour swatch: shows its colour and reports clicks. It takes the focus
// with Tab like a button, shows it, and Space or Enter counts as a click.
class ColorPanel : public QFrame {
  Q_OBJECT
 public:
  explicit ColorPanel(QWidget* parent = nullptr);
  ColorValue Color() const { return color_; }
  void SetColor(ColorValue color);

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  ColorValue color_ = 0;
};
