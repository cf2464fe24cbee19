// Entry commands of the main window: register, change, move to the top-left, delete, load.
#include <QCheckBox>
#include <QPoint>
#include <QPushButton>
#include <QVariant>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/GuardedActions.h"
#include "app/MainWindow.h"
#include "app/dialogs/Dialogs.h"
#include "app/document/CaptionDocument.h"
#include "app/document/WorkHistory.h"
#include "app/preview/ImageFrame.h"
#include "app/widgets/DetailSettingsPanel.h"
#include "app/widgets/EntryTableView.h"
#include "app/widgets/ImageView.h"
#include "app/widgets/SpinEdit.h"
#include "composition/EntryBoxes.h"
#include "entries/EntryLine.h"
#include "entries/EntryList.h"
#include "platform/Cp932.h"
#include "support/DoubleByte.h"

namespace {

const QString kSelectEntry = QStringLiteral("文字列を選択してください");

// Room left between a caption and the next one placed below or beside it.
constexpr int kCaptionGap = 4;
// A registered caption lies this far in from the display position it was registered at.
constexpr int kRegisterInset = 10;
// Beyond this distance from the picture's corner a caption is too far off the picture to be
// followed (the display position takes any integer; its boxes could not even be reckoned).
constexpr int64_t kFarOff = 1 << 20;

// Where a caption that looks like the entry at index goes next so that its ink covers none of
// the entries' ink: below that entry, further down past whatever lies there, and past the
// picture's foot on in a new column from the top, right of every caption in the column. The
// caption's position, or nothing when the picture has no such spot left.
std::optional<QPoint> NextFreeSpot(const EntryList& entries, int index) {
  const TextLayer& caption = *entries.Layers()[static_cast<size_t>(index)];
  if (std::abs(int64_t{caption.PosX}) > kFarOff || std::abs(int64_t{caption.PosY}) > kFarOff) {
    return std::nullopt;
  }
  const PixelBox ink = CoverBox(caption);
  if (ink.Empty()) return std::nullopt;
  std::vector<PixelBox> taken;
  for (const auto& layer : entries.Layers()) {
    if (std::abs(int64_t{layer->PosX}) <= kFarOff && std::abs(int64_t{layer->PosY}) <= kFarOff) {
      taken.push_back(CoverBox(*layer));
    }
  }
  const int width = entries.Base().Width();
  const int height = entries.Base().Height();
  // Outline copies and the shadow may reach above and left of the caption's position.
  const int inkX = ink.Left - caption.PosX;
  const int inkY = ink.Top - caption.PosY;
  PixelBox spot = ink;
  spot.Top = ink.Bottom() + kCaptionGap;
  // Each turn moves the spot down, or right to a new column: the search ends.
  for (;;) {
    if (spot.Bottom() > height) {
      int right = spot.Right();
      for (const PixelBox& box : taken) {
        if (box.Left < spot.Right() && box.Right() > spot.Left)
          right = std::max(right, box.Right());
      }
      spot.Left = right + kCaptionGap;
      spot.Top = std::max(0, kRegisterInset + inkY);
      if (spot.Right() > width) return std::nullopt;
      continue;
    }
    const auto covered = std::find_if(taken.begin(), taken.end(), [&](const PixelBox& box) {
      return !spot.Intersected(box).Empty();
    });
    if (covered == taken.end()) return QPoint(spot.Left - inkX, spot.Top - inkY);
    spot.Top = covered->Bottom() + kCaptionGap;
  }
}

}  // namespace

void MainWindow::btRegistClick() {
  int index = -1;
  {
    WorkStep step(&history_, QStringLiteral("登録"));
    RunGuarded([&] {
      index = RegisterEntry(document_.Entries());
      // The new caption is the one the next commands act on (the centre keys, the arrows,
      // 変更): the step records it selected, as undo and redo bring it back.
      lvStrs->SelectAndFocus(index);
    });
  }
  if (index < 0) return;
  AdvanceDisplayPosition(index);
  // The arrow keys move the new caption at once: the preview's picture takes the keyboard.
  tbDisplayPreviewClick();
  Frame->PictureView->setFocus(Qt::OtherFocusReason);
}

void MainWindow::AdvanceDisplayPosition(int index) {
  // The next 登録 with the fields left as they are puts its caption where it covers none;
  // with no such spot left, 10 pixels right of and below this one, where it still shows.
  const EntryList& entries = document_.Entries();
  const TextLayer& caption = *entries.Layers()[static_cast<size_t>(index)];
  QPoint next(caption.PosX, caption.PosY);
  if (const std::optional<QPoint> free = NextFreeSpot(entries, index)) {
    next = *free - QPoint(kRegisterInset, kRegisterInset);
  }
  Details->seStrPosX->setValue(next.x());
  Details->seStrPosY->setValue(next.y());
}

int MainWindow::RegisterEntry(EntryList& list) {
  auto layer = std::make_unique<TextLayer>(document_.BasePicture());
  const std::string line = LayerToLine(EditLayer->EntryRec, *EditLayer);
  LineToLayer(layer->EntryRec, line, *layer);
  // The display position can be any integer; 10 more stops at the largest one.
  layer->PosX = static_cast<int>(
      std::min<int64_t>(int64_t{Details->seStrPosX->value()} + kRegisterInset, INT_MAX));
  layer->PosY = static_cast<int>(
      std::min<int64_t>(int64_t{Details->seStrPosY->value()} + kRegisterInset, INT_MAX));
  layer->EntryRec.PosX = std::to_string(layer->PosX);
  layer->EntryRec.PosY = std::to_string(layer->PosY);
  const int index = list.Add(std::move(layer));
  document_.EntriesEdited();
  return index;
}

void MainWindow::btnChangeStringClick(QObject* sender) {
  WorkStep step(&history_, sender->property("Tag").toInt() == 0 ? QStringLiteral("変更")
                                                                : QStringLiteral("左上に移動"));
  RunGuarded([&] {
    const int index = lvStrs->SelectedIndex();
    if (index < 0) {
      ShowError(kSelectEntry);
      return;
    }
    // "変更" keeps the entry's place; "左上に移動" also puts it 10 pixels in from the corner.
    if (sender->property("Tag").toInt() == 0) {
      document_.Entries().Change(index, *EditLayer, 0, 0);
    } else {
      document_.Entries().Change(index, *EditLayer, 10, 10);
    }
    document_.EntriesEdited();
  });
}

void MainWindow::DeleteSelectedEntry() {
  WorkStep step(&history_, QStringLiteral("削除"));
  RunGuarded([&] {
    const int index = lvStrs->SelectedIndex();
    if (index < 0) {
      ShowError(kSelectEntry);
      return;
    }
    std::string line = document_.Entries().Lines.Get(index);
    const std::string text = CutToken(line, "\t");
    if (ConfirmDeclined(QStringLiteral("登録した文字列を削除します\r\n\r\n[") + FromCp932(text) +
                        QStringLiteral("]"))) {
      return;
    }
    document_.Entries().Delete(index);
    document_.EntriesEdited();
  });
}

void MainWindow::lvStrsDblClick() {
  std::optional<std::string> line;
  RunGuarded([&] { line = document_.Entries().Lines.Get(lvStrs->SelectedIndex()); });
  if (line) LoadLineIntoPanel(*line);
}

void MainWindow::LoadLineIntoPanel(const std::string& line) {
  // The panel takes the entry's style at once; one preview at the end.
  const bool autoChange = Details->cbAutoChange->isChecked();
  Details->cbAutoChange->setChecked(false);
  RunGuarded([&] {
    EntryRecord rec;
    LineToLayer(rec, line, *EditLayer);
    LayerToControls(*EditLayer);
    sePosX->setValue(StrToIntDef(rec.PosX, 0));
    sePosY->setValue(StrToIntDef(rec.PosY, 0));
    btPreviewClick();
  });
  Details->cbAutoChange->setChecked(autoChange);
}
