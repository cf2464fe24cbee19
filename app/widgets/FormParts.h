#pragma once

// The small builders the main window's tabs are laid out with: spin edits sized to their
// range, colour swatches, labels with buddies, font lists and group boxes, all named by the
// object names tests and the settings file know them by.

#include <QString>

#include "render/TextLayer.h"

class ColorPanel;
class QComboBox;
class QGroupBox;
class QBoxLayout;
class QLabel;
class QWidget;
class SpinEdit;

inline constexpr ColorValue kFormWhite = 0xFFFFFF;
inline constexpr ColorValue kFormBlack = 0x000000;
inline constexpr ColorValue kFormSilver = 0xC0C0C0;

// The text both editors start with.
QString SampleText();

// A spin edit just wide enough for the widest text of its range as the user types it.
SpinEdit* MakeSpin(QWidget* parent, const char* name, int minimum, int maximum, int value,
                   const QString& widest);
ColorPanel* MakePanel(QWidget* parent, const char* name, ColorValue color, const QString& hint);
QLabel* MakeLabel(const QString& text, QWidget* buddy);
// A label for field (its buddy), then field, at the end of a row.
void AddLabelled(QBoxLayout* row, const QString& text, QWidget* field, int stretch = 0);
// A font list the user only picks from (FontNameBox).
QComboBox* MakeFontList(QWidget* parent, const char* name);
QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& caption);

// The layout with the margins and spacing given.
template <class Layout>
Layout* Tight(Layout* layout, int margin = 4, int spacing = 4) {
  layout->setContentsMargins(margin, margin, margin, margin);
  layout->setSpacing(spacing);
  return layout;
}
