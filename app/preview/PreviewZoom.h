#pragma once

#include <QObject>
#include <QPoint>
#include <vector>

class ImageView;
class QScrollArea;
class QToolButton;
class QWidget;
class QAction;

// The zoom of the preview window's picture: fit to the window, or a fixed 25-400 %.
// Ctrl+wheel steps it about the point under the cursor, Ctrl+0 fits, Ctrl+1 shows 100 %,
// Ctrl++ and Ctrl+- step it; the button in the frame's corner shows it and offers the
// choices. A new picture is shown at 100 % when the window can hold it at that size on the
// screen, else fitted. Picking and dragging work in picture coordinates at every zoom
// (ImageView::ToPicture).
class PreviewZoom : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMinPercent = 25;
  static constexpr int kMaxPercent = 400;
  // The steps of the wheel and of Ctrl++ / Ctrl+-.
  static const std::vector<int>& Steps();

  // Zooms the picture shown in the scroll box; a child of the scroll box.
  PreviewZoom(QScrollArea& scrollArea, ImageView& picture);

  bool Fitting() const { return fitting_; }
  // The zoom in use, in per cent, rounded.
  int Percent() const;
  double Zoom() const;

  // Fits the whole picture into the window (never enlarged beyond 100 %) and keeps doing so
  // when the window is resized.
  void FitToWindow();
  // A fixed zoom, clamped to 25-400 %. The picture point at `anchor` (a point of the scroll
  // box's viewport) stays under it; without one, the view's centre stays.
  void SetPercent(int percent, const QPoint* anchor = nullptr);
  void StepIn(const QPoint* anchor = nullptr);
  void StepOut(const QPoint* anchor = nullptr);

  QToolButton* Button() const { return button_; }

 signals:
  void zoomChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyZoom(double zoom, const QPoint* anchor);
  double FitZoom() const;
  void NewPicture();
  void UpdateButton();
  void PlaceButton();

  QScrollArea* scrollArea_;
  ImageView* picture_;
  QWidget* viewport_;
  QToolButton* button_ = nullptr;
  bool fitting_ = false;
};
