// The style presets: saving the panel's style, applying one to the panel or an entry, renaming
// and deleting, and their menus.
#include <QAction>
#include <QApplication>
#include <QFont>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/GuardedActions.h"
#include "app/composition/CompositionTools.h"
#include "app/dialogs/Dialogs.h"
#include "app/document/WorkHistory.h"
#include "app/preview/ImageFrame.h"
#include "app/preview/PreviewZoom.h"
#include "app/widgets/EntryTableView.h"
#include "app/widgets/ImageView.h"
#include "composition/Contrast.h"
#include "composition/EntryBoxes.h"
#include "entries/EntryLine.h"
#include "entries/EntryList.h"
#include "platform/Cp932.h"
#include "settings/SettingsFile.h"

namespace {

const QString kSelectEntry = QStringLiteral("文字列を選択してください");

// The presets as the settings file holds them now: another running copy of the program may
// have saved some since this one read them, and a change made over an old list would drop
// them.
void ReloadPresets(StylePresets& presets, SettingsFile& settings) {
  if (settings.ReloadValue(kStylePresetsKey)) presets.Load(settings);
}

// Kept at once, as the recent projects are, so that the next change another copy makes
// starts from this one's.
void KeepPresets(const StylePresets& presets, SettingsFile& settings) {
  presets.Store(settings);
  settings.Save();
}

}  // namespace

void CompositionTools::RebuildPresetMenus() {
  // The action being triggered may be one of these: they go once its signal is over.
  for (QMenu* menu : {ApplyToPanelMenu, ApplyToEntryMenu, RenamePresetMenu, DeletePresetMenu}) {
    for (QAction* old : menu->actions()) {
      menu->removeAction(old);
      old->deleteLater();
    }
  }
  for (const StylePreset& preset : presets_.All()) {
    const QString name = FromCp932(preset.Name);
    // Parented to this object, so that a menu's removal does not take them at once.
    auto add = [this, &name](QMenu* menu) {
      auto* action = new QAction(name, this);
      menu->addAction(action);
      return action;
    };
    connect(add(ApplyToPanelMenu), &QAction::triggered, this,
            [this, name] { RunGuarded([&] { ApplyPresetToPanel(name); }); });
    connect(add(ApplyToEntryMenu), &QAction::triggered, this,
            [this, name] { RunGuarded([&] { ApplyPresetToEntry(name); }); });
    if (preset.BuiltIn) continue;
    connect(add(RenamePresetMenu), &QAction::triggered, this, [this, name] {
      const std::optional<QString> newName =
          AskText(QStringLiteral("名前を変更"), QStringLiteral("新しい名前"), name);
      if (newName) RenamePreset(name, *newName);
    });
    connect(add(DeletePresetMenu), &QAction::triggered, this, [this, name] {
      if (ConfirmDeclined(QStringLiteral("プリセットを削除します\r\n\r\n[") + name +
                          QStringLiteral("]"))) {
        return;
      }
      DeletePreset(name);
    });
  }
  RenamePresetMenu->setEnabled(!RenamePresetMenu->isEmpty());
  DeletePresetMenu->setEnabled(!DeletePresetMenu->isEmpty());
}

// --- Presets ---

bool CompositionTools::SavePanelStyle(const QString& name) {
  TextLayer panel;
  panel_.Read(panel);
  const std::string bytes = ToCp932(name);
  ReloadPresets(presets_, settings_);
  RebuildPresetMenus();
  if (presets_.Find(bytes) != nullptr && !presets_.Find(bytes)->BuiltIn &&
      ConfirmDeclined(QStringLiteral("同じ名前のプリセットを置き換えます\r\n\r\n[") + name +
                      QStringLiteral("]"))) {
    return false;
  }
  const std::string problem = presets_.Save(bytes, StyleOf(panel));
  if (!problem.empty()) {
    ShowError(FromCp932(problem));
    return false;
  }
  KeepPresets(presets_, settings_);
  RebuildPresetMenus();
  return true;
}

void CompositionTools::ApplyPresetToPanel(const QString& name) {
  const StylePreset* preset = presets_.Find(ToCp932(name));
  if (preset == nullptr) return;
  TextLayer panel;
  panel_.Read(panel);
  EntryRecord rec;
  const std::string line = WithStyle(LayerToLine(rec, panel), preset->Style);
  LineToLayer(rec, line, panel);
  panel_.Show(panel);
}

void CompositionTools::ApplyPresetToEntry(const QString& name) {
  const StylePreset* preset = presets_.Find(ToCp932(name));
  if (preset == nullptr) return;
  const int index = TargetEntry();
  if (index < 0) {
    ShowError(kSelectEntry);
    return;
  }
  EndNudgeBurst();
  const std::string style = preset->Style;
  RecordEntryChange(QStringLiteral("スタイルを適用"), [&] {
    TextLayer& e = entries_.GetLayer(index);
    LineToLayer(e.EntryRec, WithStyle(ToLine(e.EntryRec), style), e);
  });
}

bool CompositionTools::RenamePreset(const QString& name, const QString& newName) {
  ReloadPresets(presets_, settings_);
  RebuildPresetMenus();
  const std::string problem = presets_.Rename(ToCp932(name), ToCp932(newName));
  if (!problem.empty()) {
    ShowError(FromCp932(problem));
    return false;
  }
  KeepPresets(presets_, settings_);
  RebuildPresetMenus();
  return true;
}

bool CompositionTools::DeletePreset(const QString& name) {
  ReloadPresets(presets_, settings_);
  RebuildPresetMenus();
  const std::string problem = presets_.Delete(ToCp932(name));
  if (!problem.empty()) {
    ShowError(FromCp932(problem));
    return false;
  }
  KeepPresets(presets_, settings_);
  RebuildPresetMenus();
  return true;
}
