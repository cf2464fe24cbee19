#pragma once

#include <QWidget>
#include <array>

#include "render/TextLayer.h"

class ColorPanel;
class Editor;
class QCheckBox;
class QComboBox;
class QFrame;
class QPushButton;
class SpinEdit;

// One cell of the outline settings: the controls of one outline copy.
struct FrameCell {
  QFrame* Panel = nullptr;
  QCheckBox* Check = nullptr;
  SpinEdit* OfsX = nullptr;
  SpinEdit* OfsY = nullptr;
  ColorPanel* ColorSwatch = nullptr;
};

// The 詳細設定 tab of the style panel: the font, size, line spacing, colour and display
// position of the caption, vertical writing, the shadow, the eight outline copies, and the
// text with the preview commands. The main window keeps the twins of some of these on its
// first tab in step and previews on their changes; the controls keep the object names the
// tests and the settings file know them by.
class DetailSettingsPanel : public QWidget {
  Q_OBJECT

 public:
  explicit DetailSettingsPanel(QWidget* parent = nullptr);

  // Copies the style of the controls into the layer: font, colour, line spacing, vertical
  // writing, shadow and outline copies (not the text, position or typesetting).
  void ToLayer(TextLayer& layer) const;

  QComboBox* cbFontName = nullptr;
  SpinEdit* seStrPosX = nullptr;
  SpinEdit* seStrPosY = nullptr;
  SpinEdit* seFontSize = nullptr;
  SpinEdit* seLineHeight = nullptr;
  ColorPanel* pnFontColor = nullptr;
  QCheckBox* cbVertical = nullptr;
  QPushButton* btPreview = nullptr;
  QCheckBox* cbAutoChange = nullptr;
  std::array<FrameCell, 8> FrameCells;  // in FrameIndex order
  SpinEdit* seBlurLevel = nullptr;
  QComboBox* cbBlurStyle = nullptr;
  SpinEdit* seBlurOfsX = nullptr;
  SpinEdit* seBlurOfsY = nullptr;
  ColorPanel* pnBlurColor = nullptr;
  QCheckBox* cbUseBlur = nullptr;
  Editor* edTestStr = nullptr;
};
