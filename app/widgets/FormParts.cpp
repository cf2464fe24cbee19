/*
 * Builds the widgets a form is laid out from, with names, sizes and tips already set. The Qt
 * parent owns what is returned, and a label takes its parent from its field, so the field is made
 * first.
 */
#include "app/widgets/FormParts.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "app/widgets/ColorPanel.h"
#include "app/widgets/FontNameBox.h"
#include "app/widgets/SpinEdit.h"

QString SampleText() { return QStringLiteral("サンプル文字列"); }

SpinEdit* MakeSpin(QWidget* parent, const char* name, int minimum, int maximum, int value,
                   const QString& widest) {
  auto* spin = new SpinEdit(parent);
  spin->setObjectName(QString::fromLatin1(name));
  // SpinEdit takes 0 to 0 as no limits.
  spin->SetRange(minimum, maximum);
  spin->setValue(value);
  // As wide as a box whose whole range is that text: its digits, frame and arrows.
  QSpinBox probe;
  probe.setFont(spin->font());
  // The text must be a plain integer such as "-999"; anything else converts to 0 and gives a box
  // one digit wide.
  const int widestValue = widest.toInt();
  probe.setRange(widestValue, widestValue);
  spin->setFixedWidth(probe.sizeHint().width());
  return spin;
}

ColorPanel* MakePanel(QWidget* parent, const char* name, ColorValue color, const QString& hint) {
  auto* panel = new ColorPanel(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->SetColor(color);
  panel->setFixedSize(22, 18);
  panel->setToolTip(hint);
  return panel;
}

QLabel* MakeLabel(const QString& text, QWidget* buddy) {
  // The buddy must not be null, since its parent is read here.
  auto* label = new QLabel(text, buddy->parentWidget());
  label->setBuddy(buddy);
  return label;
}

void AddLabelled(QBoxLayout* row, const QString& text, QWidget* field, int stretch) {
  row->addWidget(MakeLabel(text, field));
  row->addWidget(field, stretch);
}

// The list comes back empty; FontNameBox adds names when Fill is called.
QComboBox* MakeFontList(QWidget* parent, const char* name) {
  auto* box = new FontNameBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setEditable(false);  // the user only picks from the listed fonts
  // The width follows the 12 characters below, so a long font name cannot widen the form.
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  box->setMinimumContentsLength(12);
  box->setMaxVisibleItems(20);
  return box;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& caption) {
  auto* group = new QGroupBox(caption, parent);
  group->setObjectName(QString::fromLatin1(name));
  return group;
}
