#pragma once

#include <QComboBox>

#include "render/Surface.h"

// The colour box: the standard colours with their names, plus an entry for a custom colour
// that asks the colour dialog. Emits colorChanged when the user picks a colour.
class ColorBox : public QComboBox {
  Q_OBJECT
 public:
  explicit ColorBox(QWidget* parent = nullptr);
  ColorValue Selected() const;
  // Selects the entry of a colour (the custom entry takes colours without a name).
  void Select(ColorValue color);

 signals:
  void colorChanged();

 private:
  void ItemChosen(int index);
  void SetCustomColor(ColorValue color);
  ColorValue customColor_ = 0;
  int lastIndex_ = 0;
};
