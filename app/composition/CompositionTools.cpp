// The composition aids in the windows: their commands, menus and switches, the wiring to both
// windows and the undo seam. Each feature's work lies in a file of its own beside this one.
// and its marks, the contrast column and the style presets.
#include "app/composition/CompositionTools.h"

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
#include "app/dialogs/Dialogs.h"
#include "app/document/CaptionDocument.h"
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

// Merge ids of the nudge bursts in the undo history: one id per burst.
constexpr int kNudgeMergeBase = 0x1700000;
// A burst of nudges ends after this long without a press.
constexpr int kBurstMilliseconds = 1000;

// The switches in the settings file: "1" on, anything else off.
const char* const kSnappingKey = "Composition.Snapping";
const char* const kCropOverlayKey = "Composition.CropOverlay";
const char* const kContrastCheckKey = "Composition.ContrastCheck";

}  // namespace

CompositionTools::CompositionTools(CaptionDocument& document, WorkHistory& history,
                                   SettingsFile& settings, const Windows& windows,
                                   StylePanelAccess panel)
    : QObject(&windows.Preview),
      document_(document),
      history_(history),
      entries_(document.Entries()),
      settings_(settings),
      main_(windows.Main),
      preview_(windows.Preview),
      frame_(windows.Frame),
      picture_(windows.Frame.PictureView),
      list_(windows.List),
      toolBar_(windows.ToolBar),
      panel_(std::move(panel)) {
  setObjectName(QStringLiteral("CompositionTools"));
  AskText = [this](const QString& title, const QString& label,
                   const QString& text) -> std::optional<QString> {
    bool ok = false;
    const QString answer = QInputDialog::getText(QApplication::activeWindow(), title, label,
                                                 QLineEdit::Normal, text, &ok);
    if (!ok) return std::nullopt;
    return answer;
  };

  presets_.Load(settings_);
  userRatios_ = ParseCropRatios(settings_.ReadValue(kCropRatiosKey));

  checkTimer_ = new QTimer(this);
  checkTimer_->setSingleShot(true);
  checkTimer_->setInterval(0);
  connect(checkTimer_, &QTimer::timeout, this, [this] {
    // A drag that began since: its end schedules the check again.
    if (entries_.Dragging) return;
    RunGuarded([&] { UpdateChecks(); });
  });
  burstTimer_ = new QTimer(this);
  burstTimer_->setSingleShot(true);
  burstTimer_->setInterval(kBurstMilliseconds);
  connect(burstTimer_, &QTimer::timeout, this, [this] { EndNudgeBurst(); });

  CreateActions();
  ConnectWindows();
  UpdateColumns();
}

// --- Commands and menus ---

void CompositionTools::CreateActions() {
  auto action = [this](const char* name, const QString& text, const QKeySequence& keys) {
    auto* created = new QAction(text, this);
    created->setObjectName(QString::fromLatin1(name));
    if (!keys.isEmpty()) {
      created->setShortcut(keys);
      created->setToolTip(text + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) +
                          QStringLiteral(")"));
    }
    // The shortcuts work in both windows.
    main_.addAction(created);
    preview_.addAction(created);
    return created;
  };
  Snapping =
      action("actSnapping", QStringLiteral("ドラッグ中にスナップ（Ctrl か Shift で解除）"), {});
  Snapping->setToolTip(QStringLiteral(
      "ドラッグ中に画像の端や中央、ほかの文字列に吸い付けます。Ctrl か Shift を押している間は"
      "自由に動かせます"));
  Snapping->setCheckable(true);
  CropOverlay = action("actCropOverlay", QStringLiteral("切り抜き範囲を表示"),
                       QKeySequence(QStringLiteral("Ctrl+Shift+C")));
  CropOverlay->setCheckable(true);
  ContrastCheck = action("actContrastCheck", QStringLiteral("コントラストを確認"), {});
  ContrastCheck->setCheckable(true);
  CentreHorizontally = action("actCentreHorizontally", QStringLiteral("左右の中央に配置"),
                              QKeySequence(QStringLiteral("Ctrl+Shift+H")));
  CentreVertically = action("actCentreVertically", QStringLiteral("上下の中央に配置"),
                            QKeySequence(QStringLiteral("Ctrl+Shift+V")));
  EditCropRatios = action("actEditCropRatios", QStringLiteral("独自の切り抜き比率..."), {});
  SavePreset = action("actSavePreset", QStringLiteral("パネルのスタイルを保存..."), {});

  // The switches are kept in the settings file, which is written when the program closes.
  for (auto [switchAction, key] :
       {std::pair{Snapping, kSnappingKey}, std::pair{CropOverlay, kCropOverlayKey},
        std::pair{ContrastCheck, kContrastCheckKey}}) {
    switchAction->setChecked(settings_.ReadValue(key) == "1");
    connect(switchAction, &QAction::toggled, this,
            [this, key = key](bool on) { settings_.WriteValue(key, on ? "1" : "0"); });
  }
  connect(CropOverlay, &QAction::toggled, this, [this] {
    UpdateColumns();
    UpdateChecks();
    picture_->update();
  });
  connect(ContrastCheck, &QAction::toggled, this, [this] {
    UpdateColumns();
    UpdateChecks();
  });
  connect(CentreHorizontally, &QAction::triggered, this,
          [this] { RunGuarded([&] { CentreTarget(true); }); });
  connect(CentreVertically, &QAction::triggered, this,
          [this] { RunGuarded([&] { CentreTarget(false); }); });
  connect(EditCropRatios, &QAction::triggered, this, [this] {
    QString current;
    for (const CropRatio& r : userRatios_) {
      current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + FromCp932(r.Name);
    }
    const std::optional<QString> text = AskText(
        QStringLiteral("切り抜き比率"),
        QStringLiteral("幅:高さ をスペースで区切って入力してください（例 2:1 9:16）"), current);
    if (text) SetUserCropRatios(*text);
  });
  connect(SavePreset, &QAction::triggered, this, [this] {
    const std::optional<QString> name =
        AskText(QStringLiteral("スタイルを保存"), QStringLiteral("プリセットの名前"), QString());
    if (name) SavePanelStyle(*name);
  });

  auto* menu = new QMenu(&main_);
  menu->setObjectName(QStringLiteral("CompositionMenu"));
  menu->addAction(Snapping);
  menu->addAction(CropOverlay);
  menu->addAction(EditCropRatios);
  menu->addAction(ContrastCheck);
  menu->addSeparator();
  menu->addAction(CentreHorizontally);
  menu->addAction(CentreVertically);
  menu->addSeparator();
  QMenu* presets = menu->addMenu(QStringLiteral("スタイルプリセット"));
  presets->addAction(SavePreset);
  ApplyToPanelMenu = presets->addMenu(QStringLiteral("パネルに適用"));
  ApplyToEntryMenu = presets->addMenu(QStringLiteral("選択中の文字列に適用"));
  RenamePresetMenu = presets->addMenu(QStringLiteral("名前を変更"));
  DeletePresetMenu = presets->addMenu(QStringLiteral("削除"));
  RebuildPresetMenus();

  Button = new QToolButton(&main_);
  Button->setObjectName(QStringLiteral("tbComposition"));
  Button->setIcon(main_.style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  Button->setToolTip(QStringLiteral("デザイン補助"));
  Button->setPopupMode(QToolButton::InstantPopup);
  Button->setMenu(menu);
  toolBar_.addSeparator();
  toolBar_.addWidget(Button);

  // The switches are at hand in the preview too, in the menu of its zoom button.
  if (frame_.Zoom != nullptr) {
    if (QMenu* corner = frame_.Zoom->Button()->menu()) {
      corner->addSeparator();
      corner->addAction(Snapping);
      corner->addAction(CropOverlay);
      corner->addAction(ContrastCheck);
    }
  }
}

// --- Wiring to the windows ---

void CompositionTools::ConnectWindows() {
  ImageView* picture = picture_;
  picture->installEventFilter(this);
  // The frame picks on the same press, and its handler was connected first.
  connect(picture, &ImageView::mousePressed, this, [this] {
    target_ = entries_.Selected;
    EndNudgeBurst();
    // The list follows a pick on the picture (a press that misses clears both). The
    // picture keeps the focus, so the arrow keys go on moving the entry.
    QTableView* list = list_.View();
    followingPick_ = true;
    if (target_ >= 0 && target_ < list->model()->rowCount()) {
      list_.SelectAndFocus(target_);
      list->scrollTo(list->model()->index(target_, 0));
    } else {
      list->clearSelection();
    }
    followingPick_ = false;
    picture_->update();
  });
  QTableView* list = list_.View();
  connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (followingPick_) return;
    target_ = list_.SelectedIndex();
    EndNudgeBurst();
    picture_->update();
  });
  list_.Model()->SetFillItem([this](ListItem& item) {
    EntryRecord rec;
    FillListItem(rec, entries_.Lines, item);
    const size_t i = static_cast<size_t>(item.Index);
    const EntryCheck check = i < checks_.size() ? checks_[i] : EntryCheck{};
    if (ContrastCheck->isChecked()) item.SubItems.push_back(ToCp932(ContrastCell(check)));
    if (CropOverlay->isChecked()) item.SubItems.push_back(ToCp932(CropCell(check)));
  });

  frame_.AdjustDrag = [this](TextLayer& dragged) { SnapDrag(dragged); };
  frame_.DragEnded = [this] {
    guides_.clear();
    picture_->update();
  };
  frame_.Redrawn = [this] { ScheduleChecks(); };
  picture->PaintOver = [this](QPainter& painter) { PaintOver(painter); };
}

bool CompositionTools::eventFilter(QObject* watched, QEvent* event) {
  if (watched == picture_) {
    if (event->type() == QEvent::MouseMove) {
      // Ctrl or Shift: window managers take Alt+drag for moving the window.
      const Qt::KeyboardModifiers held = static_cast<QMouseEvent*>(event)->modifiers();
      freeDrag_ = held.testAnyFlags(Qt::ControlModifier | Qt::ShiftModifier);
    } else if (event->type() == QEvent::FocusOut) {
      EndNudgeBurst();
    } else if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      const int step = key->modifiers().testFlag(Qt::ShiftModifier) ? 10 : 1;
      int dx = 0;
      int dy = 0;
      switch (key->key()) {
        case Qt::Key_Left:
          dx = -step;
          break;
        case Qt::Key_Right:
          dx = step;
          break;
        case Qt::Key_Up:
          dy = -step;
          break;
        case Qt::Key_Down:
          dy = step;
          break;
        default:
          return QObject::eventFilter(watched, event);
      }
      // Without an entry to move the keys scroll the picture as before.
      if (TargetEntry() < 0 || entries_.Dragging) return QObject::eventFilter(watched, event);
      RunGuarded([&] { Nudge(dx, dy); });
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

int CompositionTools::TargetEntry() const {
  return target_ >= 0 && target_ < entries_.Count() ? target_ : -1;
}

// --- Undo seam ---

void CompositionTools::RecordEntryChange(const QString& caption,
                                         const std::function<void()>& change, int mergeKey) {
  // The step takes the work as it is when it ends: the lines are rebuilt inside it.
  WorkStep step(&history_, caption, mergeKey > 0 ? kNudgeMergeBase + mergeKey : -1);
  change();
  EntriesChanged();
}

void CompositionTools::EntriesChanged() {
  document_.EntriesEdited();
  entries_.RebuildLines();
}
