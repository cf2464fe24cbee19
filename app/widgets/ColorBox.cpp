/*
 * Fills a combo box with a custom entry at index 0 and the standard colours after it, each item
 * carrying its colour value as item data. A user's choice arrives at ItemChosen, which asks the
 * colour dialog for the custom entry and then emits colorChanged. Select sets the box from code
 * without that signal. Both keep lastIndex_ current, so a cancelled dialog can go back to the
 * previous entry.
 */
#include "app/widgets/ColorBox.h"

#include <QPainter>
#include <QPixmap>

#include "app/dialogs/Dialogs.h"

namespace {

struct NamedColor {
  ColorValue Color;
  const char* Name;
};

// The sixteen standard colours, in the order colour boxes have always listed them.
constexpr NamedColor kStandardColors[] = {
    {0x000000, "黒"},   {0x000080, "えび茶"}, {0x008000, "緑"},     {0x008080, "オリーブ"},
    {0x800000, "紺"},   {0x800080, "紫"},     {0x808000, "青緑"},   {0x808080, "灰色"},
    {0xC0C0C0, "銀色"}, {0x0000FF, "赤"},     {0x00FF00, "ライム"}, {0x00FFFF, "黄"},
    {0xFF0000, "青"},   {0xFF00FF, "赤紫"},   {0xFFFF00, "水色"},   {0xFFFFFF, "白"},
};

constexpr int kCustomIndex = 0;
constexpr int kColorRole = Qt::UserRole;

// A ColorValue holds red in its low byte, so 0x000080 gives red 128, green 0 and blue 0.
QColor ToQColor(ColorValue color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QIcon Swatch(ColorValue color) {
  QPixmap pixmap(16, 12);
  pixmap.fill(ToQColor(color));
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  // The outline reaches one pixel beyond the given size, so 1 is taken off to keep the right and
  // bottom edges inside the pixmap.
  painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
  return QIcon(pixmap);
}

}  // namespace

ColorBox::ColorBox(QWidget* parent) : QComboBox(parent) {
  setIconSize(QSize(16, 12));
  addItem(Swatch(customColor_), QStringLiteral("カスタム..."), QVariant::fromValue(customColor_));
  for (const NamedColor& named : kStandardColors) {
    addItem(Swatch(named.Color), QString::fromUtf8(named.Name), QVariant::fromValue(named.Color));
  }
  setCurrentIndex(1);  // black
  lastIndex_ = currentIndex();
  connect(this, &QComboBox::activated, this, &ColorBox::ItemChosen);
}

ColorValue ColorBox::Selected() const {
  return currentIndex() < 0 ? 0 : itemData(currentIndex(), kColorRole).value<ColorValue>();
}

void ColorBox::Select(ColorValue color) {
  // Starts at 1 to pass over the custom entry, so a standard colour selects its named entry even
  // when the custom one holds the same value.
  for (int i = 1; i < count(); ++i) {
    if (itemData(i, kColorRole).value<ColorValue>() == color) {
      setCurrentIndex(i);
      lastIndex_ = i;
      return;
    }
  }
  SetCustomColor(color);
  setCurrentIndex(kCustomIndex);
  lastIndex_ = kCustomIndex;
}

void ColorBox::ItemChosen(int index) {
  if (index == kCustomIndex) {
    const std::optional<ColorValue> picked = UserDialogs().PickColor(customColor_);
    if (!picked) {
      // Cancelling the dialog takes back the choice of the custom entry.
      setCurrentIndex(lastIndex_);
      return;
    }
    SetCustomColor(*picked);
  }
  lastIndex_ = index;
  emit colorChanged();
}

void ColorBox::SetCustomColor(ColorValue color) {
  customColor_ = color;
  setItemIcon(kCustomIndex, Swatch(color));
  setItemData(kCustomIndex, QVariant::fromValue(color), kColorRole);
}
