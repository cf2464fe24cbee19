// The crop overlay painted over the picture, the crops and contrast checks behind the list's
// extra columns.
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

// The list's extra columns, in the order they stand after the four of the entries. Their
// cells are code page 932 text like the others, so the marks are characters it holds.
const char* const kContrastColumn = "コントラスト:80 ";
const char* const kCropColumn = "切り抜き:90 ";
// The entries' own columns before them.
constexpr int kEntryColumnCount = 4;

}  // namespace

// --- Painting over the picture (never part of the picture itself) ---

void CompositionTools::PaintOver(QPainter& painter) {
  const int width = entries_.Base().Width();
  const int height = entries_.Base().Height();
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
  picture_->update();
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
  SetColumns(&list_, columns);
  RefreshListView(&list_, entries_.Lines);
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
  const int width = entries_.Base().Width();
  const int height = entries_.Base().Height();
  const std::vector<CropRatio> ratios = crops ? CropRatios() : std::vector<CropRatio>{};
  for (int i = 0; i < entries_.Count(); ++i) {
    TextLayer& layer = entries_.GetLayer(i);
    EntryCheck& check = checks[static_cast<size_t>(i)];
    if (contrast) {
      check.Contrast = EntryContrast(layer, entries_.Picture());
      check.ContrastLow = check.Contrast && *check.Contrast < RequiredContrast(layer.Font.Size);
    }
    const PixelBox ink = CoverBox(layer);
    for (const CropRatio& ratio : ratios) {
      if (ReachesIntoShade(ink, width, height, CentreCrop(width, height, ratio))) {
        check.CutBy.push_back(ratio.Name);
      }
    }
  }
  checks_ = std::move(checks);
  list_.Invalidate();
  // The extra columns grow to show their whole cells and header (never shrink: a width the
  // user chose stays).
  QTableView* view = list_.View();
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
