/*
 * Builds the typesetting controls and carries their values to and from a TextLayer. User edits go
 * out as changed(): the check box, spin edits and combo boxes share one handler, while a swatch
 * goes through PickColor and reports once a colour is chosen. FromLayer and ShowWeightsOf set
 * filling_ while they work, which mutes the shared handler. The weight list depends on the font
 * family, so ShowWeightsOf rebuilds it, and SelectWeight makes sure the wanted weight has an item
 * to select.
 */
#include "app/widgets/TypesettingPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <algorithm>
#include <map>
#include <optional>

#include "app/dialogs/Dialogs.h"
#include "app/widgets/ColorPanel.h"
#include "app/widgets/SpinEdit.h"
#include "entries/EntryStyle.h"

namespace {

SpinEdit* NewSpin(QWidget* parent, const char* name, int minimum, int maximum) {
  auto* spin = new SpinEdit(parent);
  spin->setObjectName(QString::fromLatin1(name));
  spin->SetRange(minimum, maximum);
  spin->setValue(0);
  return spin;
}

ColorPanel* NewSwatch(QWidget* parent, const char* name, ColorValue color, const QString& hint) {
  auto* panel = new ColorPanel(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->SetColor(color);
  panel->setToolTip(hint);
  panel->setFixedSize(33, 20);
  return panel;
}

// The label starts without a parent; adding it to the panel's grid makes the panel its owner.
QLabel* NewLabel(const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text);
  label->setBuddy(buddy);
  return label;
}

// The strokes' first colours, for the program's white text: a dark inner band that the
// letters stand out from, and an outer band that shows against a light picture and against
// the inner one (a white inner stroke would melt into white letters).
constexpr ColorValue kNavy = 0x00800000;
// The lowest byte is red: 0x000080FF is red 255, green 128, blue 0, and the navy above has 128 in
// its blue byte.
constexpr ColorValue kOrange = 0x000080FF;

}  // namespace

TypesettingPanel::TypesettingPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TypesettingPanel"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(6);

  cbProportional = new QCheckBox(QStringLiteral("プロポーショナル"), this);
  cbProportional->setObjectName(QStringLiteral("cbProportional"));
  cbProportional->setToolTip(
      QStringLiteral("かなや約物を詰めて組みます（フォントの palt / vpal）"));
  grid->addWidget(cbProportional, 0, 0, 1, 2);

  seTracking = NewSpin(this, "seTracking", kMinTracking, kMaxTracking);
  seTracking->setToolTip(QStringLiteral("1 文字ごとに空ける量（1/1000 文字）"));
  grid->addWidget(NewLabel(QStringLiteral("字間"), seTracking), 0, 2);
  grid->addWidget(seTracking, 0, 3);

  // A width of 0 draws no stroke.
  seStroke1Width = NewSpin(this, "seStroke1Width", 0, kMaxStrokeWidth);
  pnStroke1Color = NewSwatch(this, "pnStroke1Color", kNavy, QStringLiteral("境界線 1（内側）の色"));
  seStroke2Width = NewSpin(this, "seStroke2Width", 0, kMaxStrokeWidth);
  pnStroke2Color =
      NewSwatch(this, "pnStroke2Color", kOrange, QStringLiteral("境界線 2（外側）の色"));
  // The captions are plain char literals in UTF-8, hence fromUtf8 below; fromLatin1 would garble
  // them.
  const struct {
    const char* caption;
    SpinEdit* width;
    ColorPanel* color;
  } strokes[] = {{"境界線 1（内側）", seStroke1Width, pnStroke1Color},
                 {"境界線 2（外側）", seStroke2Width, pnStroke2Color}};
  // Row 0 holds the check box and the tracking. The strokes take rows 1 and 2, the alignment 3 and
  // the weight 4, so the stretch lands on the empty row 5.
  int row = 1;
  for (const auto& stroke : strokes) {
    grid->addWidget(new QLabel(QString::fromUtf8(stroke.caption), this), row, 0);
    grid->addWidget(NewLabel(QStringLiteral("太さ"), stroke.width), row, 1);
    grid->addWidget(stroke.width, row, 2);
    grid->addWidget(NewLabel(QStringLiteral("色"), stroke.color), row, 3);
    grid->addWidget(stroke.color, row, 4);
    ++row;
  }

  cbAlign = new QComboBox(this);
  cbAlign->setObjectName(QStringLiteral("cbAlign"));
  cbAlign->addItems({QStringLiteral("左"), QStringLiteral("中央"), QStringLiteral("右")});
  grid->addWidget(NewLabel(QStringLiteral("揃え"), cbAlign), row, 0);
  grid->addWidget(cbAlign, row, 1, 1, 2);
  ++row;

  cbWeight = new QComboBox(this);
  cbWeight->setObjectName(QStringLiteral("cbWeight"));
  grid->addWidget(NewLabel(QStringLiteral("ウェイト"), cbWeight), row, 0);
  grid->addWidget(cbWeight, row, 1, 1, 4);
  // Runs before the signals are connected, so filling the box announces nothing. It leaves at
  // least the item of weight 0.
  ShowWeightsOf(QString());
  grid->setColumnStretch(5, 1);
  grid->setRowStretch(row + 1, 1);

  const auto notify = [this] {
    if (!filling_) emit changed();
  };
  connect(cbProportional, &QCheckBox::toggled, this, notify);
  for (SpinEdit* spin : {seTracking, seStroke1Width, seStroke2Width}) {
    connect(spin, &QSpinBox::valueChanged, this, notify);
  }
  connect(cbAlign, &QComboBox::currentIndexChanged, this, notify);
  connect(cbWeight, &QComboBox::currentIndexChanged, this, notify);
  connect(pnStroke1Color, &ColorPanel::clicked, this, [this] { PickColor(pnStroke1Color); });
  connect(pnStroke2Color, &ColorPanel::clicked, this, [this] { PickColor(pnStroke2Color); });
}

// A cancelled dialog gives no colour and leaves the swatch as it was. The swatches are connected
// by their clicks alone, so a new colour has to be announced here.
void TypesettingPanel::PickColor(ColorPanel* panel) {
  const std::optional<ColorValue> color = UserDialogs().PickColor(panel->Color());
  if (!color) return;
  panel->SetColor(*color);
  emit changed();
}

void TypesettingPanel::ToLayer(TextLayer& layer) const {
  layer.Font.Proportional = cbProportional->isChecked();
  layer.Font.Tracking = seTracking->value();
  layer.Strokes[0] = TextStroke{seStroke1Width->value(), pnStroke1Color->Color()};
  layer.Strokes[1] = TextStroke{seStroke2Width->value(), pnStroke2Color->Color()};
  // The item's index is the LineAlign value, so the items must keep the enum's order. With nothing
  // selected the index is -1, which becomes 0.
  layer.Align = static_cast<LineAlign>(std::clamp(cbAlign->currentIndex(), 0, 2));
  layer.Font.Weight = cbWeight->currentData().toInt();
}

// Each control that takes a new value fires its signal at once. Without filling_, a listener
// calling ToLayer on the first signal would read a mix of new and old controls.
void TypesettingPanel::FromLayer(const TextLayer& layer) {
  filling_ = true;
  cbProportional->setChecked(layer.Font.Proportional);
  seTracking->setValue(layer.Font.Tracking);
  seStroke1Width->setValue(std::max(layer.Strokes[0].Width, 0));
  seStroke2Width->setValue(std::max(layer.Strokes[1].Width, 0));
  // A stroke that is not drawn keeps the swatch's colour for when it is switched on.
  if (layer.Strokes[0].Width > 0) pnStroke1Color->SetColor(layer.Strokes[0].Color);
  if (layer.Strokes[1].Width > 0) pnStroke2Color->SetColor(layer.Strokes[1].Color);
  cbAlign->setCurrentIndex(static_cast<int>(layer.Align));
  SelectWeight(layer.Font.Weight);
  filling_ = false;
}

void TypesettingPanel::ShowWeightsOf(const QString& family) {
  // Read before clear() empties the box, so that the choice survives a change of family.
  const int chosen = cbWeight->count() > 0 ? cbWeight->currentData().toInt() : 0;
  // The family's upright styles by weight; a weight the font lacks is drawn in its nearest.
  std::map<int, QString> styles;
  for (const QString& style : QFontDatabase::styles(family)) {
    if (QFontDatabase::italic(family, style)) continue;
    const int weight = QFontDatabase::weight(family, style);
    // If two upright styles share a weight, the first one listed names it, so findData meets each
    // weight once.
    if (weight > 0 && !styles.count(weight)) styles[weight] = style;
  }
  // The earlier state is put back, not simply false, so a call made during another fill leaves the
  // handler muted.
  const bool wasFilling = filling_;
  filling_ = true;
  cbWeight->clear();
  cbWeight->addItem(QStringLiteral("標準"), 0);
  for (const auto& [weight, style] : styles) {
    cbWeight->addItem(QStringLiteral("%1 (%2)").arg(style).arg(weight), weight);
  }
  SelectWeight(chosen);
  filling_ = wasFilling;
}

// With items 0, 400 and 700, asking for 650 appends an item "650" at index 3 and selects it, so
// ToLayer gives 650 back unchanged. The added item lasts until ShowWeightsOf next clears the list.
// Both callers set filling_ first, as the selection would otherwise emit changed().
void TypesettingPanel::SelectWeight(int weight) {
  int index = cbWeight->findData(weight);
  if (index < 0) {
    cbWeight->addItem(QString::number(weight), weight);
    index = cbWeight->count() - 1;
  }
  cbWeight->setCurrentIndex(index);
}
