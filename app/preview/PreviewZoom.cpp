#include "app/preview/PreviewZoom.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/placement/QtWindowPlacement.h"
#include "app/widgets/ImageView.h"

namespace {

// The viewport's room for the picture when no scroll bar takes any of it.
QSize FullViewport(const QScrollArea& box) {
  const int frame = box.frameWidth() * 2;
  return QSize(std::max(1, box.width() - frame), std::max(1, box.height() - frame));
}

}  // namespace

const std::vector<int>& PreviewZoom::Steps() {
  static const std::vector<int> steps = {25, 33, 50, 67, 75, 100, 125, 150, 200, 300, 400};
  return steps;
}

PreviewZoom::PreviewZoom(QScrollArea& scrollArea, ImageView& picture)
    : QObject(&scrollArea),
      scrollArea_(&scrollArea),
      picture_(&picture),
      viewport_(scrollArea.viewport()) {
  setObjectName(QStringLiteral("PreviewZoom"));
  viewport_->installEventFilter(this);
  scrollArea_->installEventFilter(this);
  connect(picture_, &ImageView::bitmapResized, this, &PreviewZoom::NewPicture);

  // The zoom in the corner of the picture: its value, and a menu of the choices.
  button_ = new QToolButton(scrollArea_);
  button_->setObjectName(QStringLiteral("ZoomButton"));
  button_->setPopupMode(QToolButton::InstantPopup);
  button_->setAutoRaise(false);
  button_->setFocusPolicy(Qt::NoFocus);
  button_->setStyleSheet(
      QStringLiteral("QToolButton { background: rgba(255, 255, 255, 200); border: 1px solid #888;"
                     " border-radius: 3px; padding: 0px 3px; }"
                     "QToolButton::menu-indicator { image: none; width: 0px; }"));
  auto* menu = new QMenu(button_);
  auto* choices = new QActionGroup(menu);
  // The keys are the scroll box's shortcuts below; the menu only names them (a shortcut on the
  // item as well would make the key ambiguous).
  auto add = [&](const QString& text, const QKeySequence& key, auto action) {
    QAction* item = menu->addAction(
        key.isEmpty() ? text : text + u'\t' + key.toString(QKeySequence::NativeText));
    item->setCheckable(true);
    choices->addAction(item);
    connect(item, &QAction::triggered, this, action);
    return item;
  };
  add(QStringLiteral("ウィンドウに合わせる"), QKeySequence(Qt::CTRL | Qt::Key_0),
      [this] { FitToWindow(); });
  for (int percent : Steps()) {
    add(QStringLiteral("%1 %").arg(percent),
        percent == 100 ? QKeySequence(Qt::CTRL | Qt::Key_1) : QKeySequence(),
        [this, percent] { SetPercent(percent); })
        ->setData(percent);
  }
  connect(menu, &QMenu::aboutToShow, this, [this, choices] {
    for (QAction* item : choices->actions()) {
      const bool fitItem = item == choices->actions().front();
      item->setChecked(fitItem ? fitting_ : !fitting_ && item->data().toInt() == Percent());
    }
  });
  button_->setMenu(menu);
  button_->setToolTip(QStringLiteral(
      "表示倍率（Ctrl+ホイールで拡大・縮小、Ctrl+0 でウィンドウに合わせる、Ctrl+1 で 100 %）"));

  // The keys, while the preview window is active.
  QWidget* window = scrollArea_;
  auto key = [&](const QKeySequence& sequence, auto action) {
    auto* shortcut = new QShortcut(sequence, window);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, action);
  };
  key(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { FitToWindow(); });
  key(QKeySequence(Qt::CTRL | Qt::Key_1), [this] { SetPercent(100); });
  key(QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { StepIn(); });
  key(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { StepIn(); });
  key(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { StepOut(); });
  UpdateButton();
}

int PreviewZoom::Percent() const { return static_cast<int>(std::lround(Zoom() * 100)); }

double PreviewZoom::Zoom() const { return picture_->Zoom(); }

double PreviewZoom::FitZoom() const {
  const ImageView& view = *picture_;
  const int width = view.Bitmap().Width();
  const int height = view.Bitmap().Height();
  if (width <= 0 || height <= 0) return 1.0;
  const QSize room = FullViewport(*scrollArea_);
  // Never enlarged; never so small that nothing is left to see.
  return std::clamp(std::min(double(room.width()) / width, double(room.height()) / height), 0.01,
                    1.0);
}

void PreviewZoom::FitToWindow() {
  fitting_ = true;
  ApplyZoom(FitZoom(), nullptr);
}

void PreviewZoom::SetPercent(int percent, const QPoint* anchor) {
  fitting_ = false;
  ApplyZoom(std::clamp(percent, kMinPercent, kMaxPercent) / 100.0, anchor);
}

void PreviewZoom::StepIn(const QPoint* anchor) {
  const int now = Percent();
  const auto next = std::upper_bound(Steps().begin(), Steps().end(), now);
  SetPercent(next == Steps().end() ? kMaxPercent : *next, anchor);
}

void PreviewZoom::StepOut(const QPoint* anchor) {
  const int now = Percent();
  auto below = std::lower_bound(Steps().begin(), Steps().end(), now);
  SetPercent(below == Steps().begin() ? kMinPercent : *std::prev(below), anchor);
}

void PreviewZoom::ApplyZoom(double zoom, const QPoint* anchor) {
  ImageView& view = *picture_;
  QScrollBar& across = *scrollArea_->horizontalScrollBar();
  QScrollBar& down = *scrollArea_->verticalScrollBar();
  const QWidget& viewport = *scrollArea_->viewport();
  // The picture point that is to stay where it is on the screen. The picture widget need not
  // start at the viewport's corner: a picture smaller than the viewport lies in its middle.
  const QPoint at = anchor != nullptr ? *anchor : viewport.rect().center();
  const QPointF picturePoint = QPointF(view.mapFrom(&viewport, QPointF(at))) / view.Zoom();
  view.SetZoom(zoom);
  scrollArea_->widget()->adjustSize();
  // The scroll area takes the new size now (ranges, scroll bars, the middle), not later from
  // the event loop: scrolling within the old ranges would lose the point.
  QCoreApplication::sendPostedEvents(scrollArea_, QEvent::LayoutRequest);
  QCoreApplication::sendPostedEvents(scrollArea_->viewport(), QEvent::LayoutRequest);
  const QPointF moved = view.mapTo(&viewport, view.ToView(picturePoint));
  across.setValue(across.value() + static_cast<int>(std::lround(moved.x() - at.x())));
  down.setValue(down.value() + static_cast<int>(std::lround(moved.y() - at.y())));
  UpdateButton();
  emit zoomChanged();
}

void PreviewZoom::NewPicture() {
  // 100 % when the window can show the whole picture at that size on its screen.
  const ImageView& view = *picture_;
  QWidget& window = *scrollArea_->window();
  const QRect area = AvailableAreaFor(window.geometry());
  const QMargins frame = FrameMarginsOf(window);
  const int border = scrollArea_->frameWidth() * 2;
  const bool fits =
      area.isEmpty() ||
      (view.Bitmap().Width() + border <= area.width() - frame.left() - frame.right() &&
       view.Bitmap().Height() + border <= area.height() - frame.top() - frame.bottom());
  if (fits) {
    SetPercent(100);
    return;
  }
  FitToWindow();
  // The window no larger than the fitted picture, so that a banner wider than the screen
  // leaves no empty band below it. The frame fills the window.
  const QSize room = window.size() - QSize(border, border);
  const double zoom = std::min(double(room.width()) / view.Bitmap().Width(),
                               double(room.height()) / view.Bitmap().Height());
  const QSize shown(static_cast<int>(std::ceil(view.Bitmap().Width() * zoom - 1e-9)),
                    static_cast<int>(std::ceil(view.Bitmap().Height() * zoom - 1e-9)));
  if (zoom > 0 && (shown.width() < room.width() || shown.height() < room.height())) {
    window.resize(shown.boundedTo(room) + QSize(border, border));
  }
}

bool PreviewZoom::eventFilter(QObject* watched, QEvent* event) {
  // Told apart by the pointers kept at the start: the frame may be going already.
  if (watched == viewport_ && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers() & Qt::ControlModifier) {
      const int delta = wheel->angleDelta().y();
      const QPoint at = wheel->position().toPoint();
      if (delta > 0) StepIn(&at);
      if (delta < 0) StepOut(&at);
      return true;
    }
  }
  if (watched == scrollArea_ && event->type() == QEvent::Resize) {
    if (fitting_) ApplyZoom(FitZoom(), nullptr);
    PlaceButton();
  }
  // The scroll bars came or went.
  if (watched == viewport_ && event->type() == QEvent::Resize) PlaceButton();
  return false;
}

void PreviewZoom::UpdateButton() {
  button_->setText(fitting_ ? QStringLiteral("合わせる %1 %").arg(Percent())
                            : QStringLiteral("%1 %").arg(Percent()));
  button_->adjustSize();
  PlaceButton();
}

void PreviewZoom::PlaceButton() {
  // The viewport's bottom-right corner, clear of the scroll bars.
  const QRect viewport = scrollArea_->viewport()->geometry();
  button_->move(viewport.right() - button_->width() - 2, viewport.bottom() - button_->height() - 2);
  button_->raise();
}
