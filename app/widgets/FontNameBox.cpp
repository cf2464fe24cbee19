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

// The words a font appends to its family name for a weight it installs as a family.
bool IsWeightWord(const QString& word) {
  static const QStringList words = {
      QStringLiteral("Thin"),       QStringLiteral("Hairline"),   QStringLiteral("ExtraLight"),
      QStringLiteral("UltraLight"), QStringLiteral("Light"),      QStringLiteral("DemiLight"),
      QStringLiteral("SemiLight"),  QStringLiteral("Book"),       QStringLiteral("Regular"),
      QStringLiteral("Normal"),     QStringLiteral("Medium"),     QStringLiteral("DemiBold"),
      QStringLiteral("SemiBold"),   QStringLiteral("Bold"),       QStringLiteral("ExtraBold"),
      QStringLiteral("UltraBold"),  QStringLiteral("Heavy"),      QStringLiteral("Black"),
      QStringLiteral("ExtraBlack"), QStringLiteral("UltraBlack"), QStringLiteral("Ultra")};
  return words.contains(word, Qt::CaseInsensitive);
}

// The regions a CJK family is made for beside Japan.
bool IsOtherRegion(const QString& word) {
  static const QStringList regions = {QStringLiteral("KR"), QStringLiteral("SC"),
                                      QStringLiteral("TC"), QStringLiteral("HK"),
                                      QStringLiteral("CN"), QStringLiteral("TW")};
  return regions.contains(word);
}

// Whether the base family has a style of the weight family's weight, as the font database
// lists them.
bool WeightInBase(const QString& base, const QString& weightFamily) {
  const QStringList styles = QFontDatabase::styles(weightFamily);
  if (styles.isEmpty()) return false;
  const int weight = QFontDatabase::weight(weightFamily, styles.front());
  for (const QString& style : QFontDatabase::styles(base)) {
    if (QFontDatabase::weight(base, style) == weight) return true;
  }
  return false;
}

}  // namespace

QStringList FontNameBox::WithoutWeightsAndRegions(
    const QStringList& names,
    const std::function<bool(const QString& base, const QString& weight)>& inBase) {
  const auto hasWeight = inBase ? inBase : WeightInBase;
  const QSet<QString> all(names.begin(), names.end());
  QStringList kept;
  for (const QString& name : names) {
    const qsizetype space = name.lastIndexOf(QLatin1Char(' '));
    if (space > 0) {
      const QString base = name.left(space);
      const QString last = name.mid(space + 1);
      // "Noto Sans CJK JP Black": a weight of "Noto Sans CJK JP".
      if (IsWeightWord(last) && all.contains(base) && hasWeight(base, name)) continue;
      // "Noto Sans CJK KR" beside "Noto Sans CJK JP" (its weights went with it above).
      const auto otherRegion = [&](const QString& family) {
        const qsizetype at = family.lastIndexOf(QLatin1Char(' '));
        return at > 0 && IsOtherRegion(family.mid(at + 1)) &&
               all.contains(family.left(at) + QStringLiteral(" JP"));
      };
      if (otherRegion(name)) continue;
    }
    kept << name;
  }
  return kept;
}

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
  return WithoutWeightsAndRegions(names);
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

void FontNameBox::SelectName(const QString& name) {
  int index = findText(name);
  if (index < 0 && !name.isEmpty() && QFontDatabase::hasFamily(name)) {
    addItem(name);
    index = count() - 1;
  }
  setCurrentIndex(index);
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
