#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>

// A drop-down list of font names: the Windows Japanese names a caption may carry (drawn with
// their installed stand-ins), then the installed Japanese families, then every other family,
// each once under its own name (no foundry tags). The item's text is the name itself, so the
// name goes into a caption unchanged; a name that draws with a stand-in shows it after the
// name, in the list and in the closed box.
class FontNameBox : public QComboBox {
  Q_OBJECT
 public:
  explicit FontNameBox(QWidget* parent = nullptr);

  // Fills the list and selects `selected` when it is listed (nothing selected otherwise).
  // Raises no change signal.
  void Fill(const QString& selected);

  // The stand-in family of the item at index (empty when the name draws as itself).
  QString StandInAt(int index) const;
  // The text shown for the item at index: the name, with its stand-in when it has one.
  QString ShownTextAt(int index) const;

  // The names in the order the list shows them.
  static QStringList FontNames();

 protected:
  void paintEvent(QPaintEvent* event) override;
};
