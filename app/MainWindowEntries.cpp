// Entry commands of the main window: register, change, move to the top-left, delete, load.
#include <QCheckBox>
#include <QPushButton>
#include <QVariant>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "app/GuardedActions.h"
#include "app/MainWindow.h"
#include "app/dialogs/Dialogs.h"
#include "app/document/CaptionDocument.h"
#include "app/document/WorkHistory.h"
#include "app/widgets/DetailSettingsPanel.h"
#include "app/widgets/EntryTableView.h"
#include "app/widgets/SpinEdit.h"
#include "entries/EntryLine.h"
#include "entries/EntryList.h"
#include "platform/Cp932.h"
#include "support/DoubleByte.h"

namespace {
const QString kSelectEntry = QStringLiteral("文字列を選択してください");
}

void MainWindow::btRegistClick() {
  WorkStep step(&history_, QStringLiteral("登録"));
  RunGuarded([&] { RegisterEntry(document_.Entries()); });
}

int MainWindow::RegisterEntry(EntryList& list) {
  auto layer = std::make_unique<TextLayer>(document_.BasePicture());
  const std::string line = LayerToLine(EditLayer->EntryRec, *EditLayer);
  LineToLayer(layer->EntryRec, line, *layer);
  // The display position can be any integer; 10 more stops at the largest one.
  layer->PosX =
      static_cast<int>(std::min<int64_t>(int64_t{Details->seStrPosX->value()} + 10, INT_MAX));
  layer->PosY =
      static_cast<int>(std::min<int64_t>(int64_t{Details->seStrPosY->value()} + 10, INT_MAX));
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
