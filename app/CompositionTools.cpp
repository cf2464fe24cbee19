// The composition aids in the windows: nudge, snapping with guides, centring, the crop overlay
// and its marks, the contrast column and the style presets.
#include "app/CompositionTools.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QHeaderView>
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

#include "app/AppGlobals.h"
#include "app/Dialogs.h"
#include "app/ImageFrame.h"
#include "app/ImageView.h"
#include "app/MainWindow.h"
#include "app/PreviewWindow.h"
#include "app/PreviewZoom.h"
#include "app/WorkHistory.h"
#include "composition/Contrast.h"
#include "composition/EntryBoxes.h"
#include "entries/EntryLine.h"
#include "entries/EntryList.h"
#include "platform/Cp932.h"
#include "platform/EntryTableView.h"
#include "settings/SettingsFile.h"

namespace {

const QString kSelectEntry = QStringLiteral("文字列を選択してください");
// Snapping holds within this many pixels of the screen, whatever the zoom.
constexpr double kSnapScreenPixels = 6;
// Merge ids of the nudge bursts in the undo history: one id per burst.
constexpr int kNudgeMergeBase = 0x1700000;
// A burst of nudges ends after this long without a press.
constexpr int kBurstMilliseconds = 1000;

// The list's extra columns, in the order they stand after the four of the entries. Their
// cells are code page 932 text like the others, so the marks are characters it holds.
const char* const kContrastColumn = "コントラスト:80 ";
const char* const kCropColumn = "切り抜き:90 ";
// The entries' own columns before them.
constexpr int kEntryColumnCount = 4;

// The switches in the settings file: "1" on, anything else off.
const char* const kSnappingKey = "Composition.Snapping";
const char* const kCropOverlayKey = "Composition.CropOverlay";
const char* const kContrastCheckKey = "Composition.ContrastCheck";

}  // namespace

CompositionTools::CompositionTools(MainWindow& mainWindow, PreviewWindow& previewWindow)
    : QObject(&previewWindow),
      main_(mainWindow),
      preview_(previewWindow),
      entries_(*previewWindow.Entries),
      frame_(*previewWindow.Frame),
      settings_(*previewWindow.Settings) {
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
    frame_.Image1->update();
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
  main_.ToolBar1->addSeparator();
  main_.ToolBar1->addWidget(Button);

  // The switches are at hand in the preview too, in the menu of its zoom button.
  if (preview_.Frame != nullptr && preview_.Frame->Zoom != nullptr) {
    if (QMenu* corner = preview_.Frame->Zoom->Button()->menu()) {
      corner->addSeparator();
      corner->addAction(Snapping);
      corner->addAction(CropOverlay);
      corner->addAction(ContrastCheck);
    }
  }
}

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

// --- Wiring to the windows ---

void CompositionTools::ConnectWindows() {
  ImageView* picture = frame_.Image1;
  picture->setFocusPolicy(Qt::ClickFocus);
  picture->installEventFilter(this);
  // The frame picks on the same press, and its handler was connected first.
  connect(picture, &ImageView::mousePressed, this, [this] {
    target_ = entries_.Selected;
    EndNudgeBurst();
    // The list follows a pick on the picture (a press that misses clears both). The
    // picture keeps the focus, so the arrow keys go on moving the entry.
    QTableView* list = main_.lvStrs->View();
    followingPick_ = true;
    if (target_ >= 0 && target_ < list->model()->rowCount()) {
      main_.lvStrs->SelectAndFocus(target_);
      list->scrollTo(list->model()->index(target_, 0));
    } else {
      list->clearSelection();
    }
    followingPick_ = false;
    frame_.Image1->update();
  });
  QTableView* list = main_.lvStrs->View();
  connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (followingPick_) return;
    target_ = main_.lvStrs->SelectedIndex();
    EndNudgeBurst();
    frame_.Image1->update();
  });
  main_.lvStrs->Model()->SetFillItem([this](ListItem& item) {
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
    frame_.Image1->update();
  };
  frame_.Redrawn = [this] { ScheduleChecks(); };
  picture->PaintOver = [this](QPainter& painter) { PaintOver(painter); };
}

bool CompositionTools::eventFilter(QObject* watched, QEvent* event) {
  if (watched == frame_.Image1) {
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
  WorkStep step(main_.History, caption, mergeKey > 0 ? kNudgeMergeBase + mergeKey : -1);
  change();
  EntriesChanged();
}

void CompositionTools::EntriesChanged() {
  frame_.RedrawEntries();
  entries_.RebuildLines();
}

// --- Nudge and centring ---

void CompositionTools::Nudge(int dx, int dy) {
  const int index = TargetEntry();
  if (index < 0) return;
  if (index != burstEntry_) EndNudgeBurst();
  burstEntry_ = index;
  burstTimer_->start();
  RecordEntryChange(
      QStringLiteral("移動"),
      [&] {
        TextLayer& e = entries_.GetLayer(index);
        e.PosX += dx;
        e.PosY += dy;
        e.EntryRec.PosX = std::to_string(e.PosX);
        e.EntryRec.PosY = std::to_string(e.PosY);
      },
      burst_);
}

void CompositionTools::CentreTarget(bool horizontally) {
  const int index = TargetEntry();
  if (index < 0) {
    ShowError(kSelectEntry);
    return;
  }
  EndNudgeBurst();
  RecordEntryChange(horizontally ? CentreHorizontally->text() : CentreVertically->text(), [&] {
    TextLayer& e = entries_.GetLayer(index);
    const PixelBox box = TextBox(e);
    if (horizontally) {
      e.PosX = CentredStart(entries_.BaseCopy.Width(), box.Width);
    } else {
      e.PosY = CentredStart(entries_.BaseCopy.Height(), box.Height);
    }
    e.EntryRec.PosX = std::to_string(e.PosX);
    e.EntryRec.PosY = std::to_string(e.PosY);
  });
}

// --- Snapping ---

double CompositionTools::PicturePixels(double screenPixels) const {
  // A screen pixel is 1 / zoom picture pixels.
  const double zoom = preview_.Frame != nullptr ? preview_.Frame->zoom() : 1.0;
  return zoom > 0 ? screenPixels / zoom : screenPixels;
}

void CompositionTools::SnapDrag(TextLayer& dragged) {
  guides_.clear();
  if (!Snapping->isChecked() || freeDrag_) return;
  std::vector<PixelBox> others;
  for (int i = 0; i < entries_.Count(); ++i) {
    TextLayer& layer = entries_.GetLayer(i);
    if (&layer != &dragged) others.push_back(TextBox(layer));
  }
  const PixelBox box = TextBox(dragged);
  const SnapResult snapped = SnapBox(box, entries_.BaseCopy.Width(), entries_.BaseCopy.Height(),
                                     others, PicturePixels(kSnapScreenPixels));
  dragged.PosX += snapped.Left - box.Left;
  dragged.PosY += snapped.Top - box.Top;
  guides_ = snapped.Guides;
}

// --- Painting over the picture (never part of the picture itself) ---

void CompositionTools::PaintOver(QPainter& painter) {
  const int width = entries_.BaseCopy.Width();
  const int height = entries_.BaseCopy.Height();
  if (CropOverlay->isChecked() && width > 0 && height > 0) {
    // The painter is scaled to the zoom; lines and names keep their size on the screen.
    const double scale = painter.transform().m11() > 0 ? painter.transform().m11() : 1.0;
    QFont font = painter.font();
    if (font.pointSizeF() > 0) {
      font.setPointSizeF(font.pointSizeF() / scale);
    } else if (font.pixelSize() > 0) {
      font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() / scale))));
    }
    painter.setFont(font);
    const int margin = static_cast<int>(std::lround(3 / scale));
    QPen dashed(QColor(255, 255, 255, 200), 1, Qt::DashLine);
    dashed.setCosmetic(true);
    // Each crop darkens what it cuts away, so what more crops cut is darker.
    const QRect whole(0, 0, width, height);
    const QFontMetricsF metrics = painter.fontMetrics();
    cropLabels_.clear();
    for (const CropRatio& ratio : CropRatios()) {
      const PixelBox c = CentreCrop(width, height, ratio);
      const QRect kept(c.Left, c.Top, c.Width, c.Height);
      QRegion cut = QRegion(whole).subtracted(QRegion(kept));
      for (const QRect& r : cut) painter.fillRect(r, QColor(0, 0, 0, 45));
      painter.setPen(dashed);
      painter.drawRect(kept.adjusted(0, 0, -1, -1));
      // The name in the crop's lower left corner; crops of nearly the same width would put
      // their names over each other, so a name that meets one drawn before goes above it.
      const QString name = FromCp932(ratio.Name);
      QRectF label(0, 0, metrics.horizontalAdvance(name), metrics.height());
      label.moveBottomLeft(QPointF(kept.left() + margin, kept.bottom() + 1 - margin));
      for (bool moved = true; moved;) {
        moved = false;
        for (const QRectF& other : cropLabels_) {
          if (label.intersects(other)) {
            label.moveBottom(other.top() - 1 / scale);
            moved = true;
          }
        }
      }
      painter.drawText(label, Qt::AlignLeft | Qt::AlignBottom, name);
      cropLabels_.push_back(label);
    }
  } else {
    cropLabels_.clear();
  }
  // The picked entry: a thin dashed box round its text, black dashes on white so that it
  // shows on any picture.
  if (const int picked = TargetEntry(); picked >= 0) {
    const PixelBox b = TextBox(entries_.GetLayer(picked));
    const QRect box(b.Left - 2, b.Top - 2, b.Width + 3, b.Height + 3);
    QPen under(QColor(255, 255, 255), 1);
    under.setCosmetic(true);
    painter.setPen(under);
    painter.drawRect(box);
    QPen dashes(QColor(0, 0, 0), 1, Qt::DashLine);
    dashes.setCosmetic(true);
    painter.setPen(dashes);
    painter.drawRect(box);
  }
  if (!guides_.empty()) {
    QPen guide(QColor(255, 0, 255), 1);
    guide.setCosmetic(true);
    painter.setPen(guide);
    for (const SnapGuide& g : guides_) {
      if (g.Vertical) {
        painter.drawLine(g.Position, 0, g.Position, height);
      } else {
        painter.drawLine(0, g.Position, width, g.Position);
      }
    }
  }
}

// --- Crops ---

std::vector<CropRatio> CompositionTools::CropRatios() const {
  std::vector<CropRatio> ratios = CommonCropRatios();
  ratios.insert(ratios.end(), userRatios_.begin(), userRatios_.end());
  return ratios;
}

bool CompositionTools::SetUserCropRatios(const QString& text) {
  std::vector<std::string> rejected;
  std::vector<CropRatio> ratios = ParseCropRatios(ToCp932(text), &rejected);
  // The good items are kept (in their ASCII form) even when others on the line are bad.
  std::string kept;
  for (const CropRatio& ratio : ratios) kept += (kept.empty() ? "" : " ") + ratio.Name;
  userRatios_ = std::move(ratios);
  settings_.WriteValue(kCropRatiosKey, kept);
  UpdateChecks();
  frame_.Image1->update();
  if (!rejected.empty()) {
    QString names;
    for (const std::string& item : rejected) names += QStringLiteral("\r\n") + FromCp932(item);
    ShowError(QStringLiteral("比率として読めません（幅:高さ で入力してください）\r\n") + names);
    return false;
  }
  return true;
}

// --- The list's extra columns ---

void CompositionTools::UpdateColumns() {
  const bool wanted[2] = {ContrastCheck->isChecked(), CropOverlay->isChecked()};
  if (wanted[0] == extraColumns_[0] && wanted[1] == extraColumns_[1]) return;
  extraColumns_[0] = wanted[0];
  extraColumns_[1] = wanted[1];
  std::string columns = EntryColumns();
  if (wanted[0]) columns += ToCp932(QString::fromUtf8(kContrastColumn));
  if (wanted[1]) columns += ToCp932(QString::fromUtf8(kCropColumn));
  SetColumns(main_.lvStrs, columns);
  RefreshListView(main_.lvStrs, entries_.Lines);
}

void CompositionTools::ScheduleChecks() {
  // Not during a drag: the check runs once the drag is over and the picture redrawn.
  if (entries_.Dragging) return;
  if (!ContrastCheck->isChecked() && !CropOverlay->isChecked()) return;
  checkTimer_->start();
}

void CompositionTools::UpdateChecks() {
  checkTimer_->stop();
  std::vector<EntryCheck> checks(static_cast<size_t>(entries_.Count()));
  const bool contrast = ContrastCheck->isChecked();
  const bool crops = CropOverlay->isChecked();
  const int width = entries_.BaseCopy.Width();
  const int height = entries_.BaseCopy.Height();
  const std::vector<CropRatio> ratios = crops ? CropRatios() : std::vector<CropRatio>{};
  for (int i = 0; i < entries_.Count(); ++i) {
    TextLayer& layer = entries_.GetLayer(i);
    EntryCheck& check = checks[static_cast<size_t>(i)];
    if (contrast) {
      check.Contrast = EntryContrast(layer, entries_.Composite);
      check.ContrastLow = check.Contrast && *check.Contrast < RequiredContrast(layer.Font.Size);
    }
    const PixelBox ink = InkBox(layer);
    for (const CropRatio& ratio : ratios) {
      if (ReachesIntoShade(ink, width, height, CentreCrop(width, height, ratio))) {
        check.CutBy.push_back(ratio.Name);
      }
    }
  }
  checks_ = std::move(checks);
  main_.lvStrs->Invalidate();
  // The extra columns grow to show their whole cells and header (never shrink: a width the
  // user chose stays).
  QTableView* view = main_.lvStrs->View();
  for (int c = kEntryColumnCount; c < view->model()->columnCount(); ++c) {
    const int wanted = std::max(static_cast<QAbstractItemView*>(view)->sizeHintForColumn(c),
                                view->horizontalHeader()->sectionSizeHint(c));
    if (view->columnWidth(c) < wanted) view->setColumnWidth(c, wanted);
  }
}

QString CompositionTools::ContrastCell(const EntryCheck& check) {
  if (!check.Contrast) return QStringLiteral("-");
  // Rounded down, so that a ratio just short of 4.5 never reads as 4.5.
  const double shown = std::floor(*check.Contrast * 10) / 10;
  const QString ratio = QString::number(shown, 'f', 1) + QStringLiteral(":1");
  return check.ContrastLow ? QStringLiteral("▲ ") + ratio : ratio;
}

QString CompositionTools::CropCell(const EntryCheck& check) {
  if (check.CutBy.empty()) return {};
  QString text = QStringLiteral("※");
  for (const std::string& name : check.CutBy) text += QStringLiteral(" ") + FromCp932(name);
  return text;
}

// --- Presets ---

bool CompositionTools::SavePanelStyle(const QString& name) {
  TextLayer panel;
  main_.ControlsToLayer(panel);
  const std::string bytes = ToCp932(name);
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
  presets_.Store(settings_);
  RebuildPresetMenus();
  return true;
}

void CompositionTools::ApplyPresetToPanel(const QString& name) {
  const StylePreset* preset = presets_.Find(ToCp932(name));
  if (preset == nullptr) return;
  TextLayer panel;
  main_.ControlsToLayer(panel);
  EntryRecord rec;
  const std::string line = WithStyle(LayerToLine(rec, panel), preset->Style);
  LineToLayer(rec, line, panel);
  main_.LayerToControls(panel);
  main_.btPreviewClick();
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
  const std::string problem = presets_.Rename(ToCp932(name), ToCp932(newName));
  if (!problem.empty()) {
    ShowError(FromCp932(problem));
    return false;
  }
  presets_.Store(settings_);
  RebuildPresetMenus();
  return true;
}

bool CompositionTools::DeletePreset(const QString& name) {
  const std::string problem = presets_.Delete(ToCp932(name));
  if (!problem.empty()) {
    ShowError(FromCp932(problem));
    return false;
  }
  presets_.Store(settings_);
  RebuildPresetMenus();
  return true;
}
