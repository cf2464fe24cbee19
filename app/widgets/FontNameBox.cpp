#include "app/widgets/FontNameBox.h"

#include <QFontDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QSignalBlocker>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include "platform/JapaneseFontSubstitutes.h"

namespace {

constexpr int kStandInRole = Qt::UserRole + 1;

// The closed box and the list show a stand-in after the name.
QString ShownText(const QString& name, const QString& standIn) {
  if (standIn.isEmpty()) return name;
  return name + QStringLiteral("（") + standIn + QStringLiteral(" で表示）");
}

class FontNameDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = ShownText(option->text, index.data(kStandInRole).toString());
  }
};

// "Nimbus Sans [urw]" -> "Nimbus Sans": Qt tags a family that several foundries make.
QString WithoutFoundry(const QString& family) {
  static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]\\s*$"));
  QString name = family;
  name.remove(foundry);
  return name;
}

}  // namespace

FontNameBox::FontNameBox(QWidget* parent) : QComboBox(parent) {
  setItemDelegate(new FontNameDelegate(this));
}

QStringList FontNameBox::FontNames() {
  InstallJapaneseFontSubstitutes();
  QStringList names;
  QSet<QString> seen;
  const auto add = [&](const QString& name) {
    if (name.isEmpty() || seen.contains(name)) return;
    seen.insert(name);
    names << name;
  };
  // The Windows names first, as the captions name them, when something installed draws them.
  for (const JapaneseFontSubstitute& row : JapaneseFontSubstitutes()) {
    if (row.WindowsName.at(0).unicode() < 0x80 &&
        row.WindowsName != QLatin1String("MS UI Gothic")) {
      continue;  // the Latin spellings draw the same; the list shows the Japanese ones
    }
    if (QFontDatabase::hasFamily(row.WindowsName) ||
        !JapaneseStandInFor(row.WindowsName).isEmpty()) {
      add(row.WindowsName);
    }
  }
  for (const QString& family : QFontDatabase::families(QFontDatabase::Japanese)) {
    add(WithoutFoundry(family));
  }
  QStringList others;
  for (const QString& family : QFontDatabase::families()) {
    const QString name = WithoutFoundry(family);
    if (!seen.contains(name)) others << name;
  }
  others.removeDuplicates();
  others.sort(Qt::CaseInsensitive);
  for (const QString& name : others) add(name);
  return names;
}

void FontNameBox::Fill(const QString& selected) {
  const QSignalBlocker blocker(this);
  clear();
  for (const QString& name : FontNames()) {
    addItem(name);
    const QString standIn = JapaneseStandInFor(name);
    if (!standIn.isEmpty()) {
      setItemData(count() - 1, standIn, kStandInRole);
      setItemData(count() - 1, ShownText(name, standIn), Qt::ToolTipRole);
    }
  }
  setCurrentIndex(findText(selected));
}

QString FontNameBox::StandInAt(int index) const { return itemData(index, kStandInRole).toString(); }

QString FontNameBox::ShownTextAt(int index) const {
  return ShownText(itemText(index), StandInAt(index));
}

void FontNameBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  if (currentIndex() >= 0) option.currentText = ShownTextAt(currentIndex());
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
