#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <functional>

// A drop-down list of font names: the Windows Japanese names a caption may carry (drawn with
// their installed stand-ins), then the installed Japanese families, then every other family,
// each once under its own name (no foundry tags). A family is listed once: the weights a font
// installs as families of their own ("Noto Sans CJK JP Black") are chosen in the weight list,
// and of a family made for several regions only the Japanese one is listed. The item's text
// is the name itself, so the name goes into a caption unchanged; a name that draws with a
// stand-in shows it after the name, in the list and in the closed box.
class FontNameBox : public QComboBox {
  Q_OBJECT
 public:
  explicit FontNameBox(QWidget* parent = nullptr);

  // Fills the list and selects `selected` when it is listed (nothing selected otherwise).
  // Raises no change signal.
  void Fill(const QString& selected);

  // Selects the name; one the list leaves out but the fonts have (a caption saved with a
  // weight's or another region's family name) is added at the end, so that the caption keeps
  // its font. Any other name selects nothing.
  void SelectName(const QString& name);

  // The stand-in family of the item at index (empty when the name draws as itself).
  QString StandInAt(int index) const;
  // The text shown for the item at index: the name, with its stand-in when it has one.
  QString ShownTextAt(int index) const;

  // The names in the order the list shows them.
  static QStringList FontNames();
  // The names without those the list leaves out: a name that is another of the names
  // followed by a weight ("... Black", "... Light"), and a region's name ("... KR", "... SC")
  // when the same name for Japan ("... JP") is among them. inBase tells whether the base
  // family offers the weight family's letters among its own weights (the fonts are asked when
  // none is given), so that no family's letters drop out of reach.
  static QStringList WithoutWeightsAndRegions(
      const QStringList& names,
      const std::function<bool(const QString& base, const QString& weight)>& inBase = {});

 protected:
  void paintEvent(QPaintEvent* event) override;
};
