#pragma once

#include <QWidget>

#include "render/TextLayer.h"

class ColorPanel;
class QCheckBox;
class QComboBox;
class SpinEdit;

// The typesetting of the caption: proportional metrics, tracking, two strokes, the lines'
// alignment and the weight. A tab of the style panel; every change says changed(), and a
// stroke's colour swatch asks for a colour through the user dialogs.
class TypesettingPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TypesettingPanel(QWidget* parent = nullptr);

  // Copies the controls into the layer's typesetting fields (it does not render), and back.
  void ToLayer(TextLayer& layer) const;
  void FromLayer(const TextLayer& layer);
  // Lists the weights the font family has (its styles), keeping the chosen weight.
  void ShowWeightsOf(const QString& family);

  QCheckBox* cbProportional = nullptr;
  SpinEdit* seTracking = nullptr;
  SpinEdit* seStroke1Width = nullptr;
  ColorPanel* pnStroke1Color = nullptr;
  SpinEdit* seStroke2Width = nullptr;
  ColorPanel* pnStroke2Color = nullptr;
  QComboBox* cbAlign = nullptr;
  QComboBox* cbWeight = nullptr;

 signals:
  void changed();

 private:
  void PickColor(ColorPanel* panel);
  // Selects the item of the weight, adding one for a weight the list lacks.
  void SelectWeight(int weight);

  bool filling_ = false;  // set while the controls are set from code
};
