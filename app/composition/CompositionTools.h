#pragma once

#include <QObject>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "composition/CropSafety.h"
#include "composition/Snapping.h"
#include "composition/StylePresets.h"

class QAction;
class QMenu;
class QPainter;
class QTimer;
class QToolBar;
class QToolButton;
class QWidget;
class CaptionDocument;
class EntryList;
class EntryTableView;
class ImageFrame;
class ImageView;
class SettingsFile;
class TextLayer;
class WorkHistory;

// What a designer needs beside the styling, in both windows: nudging the selected entry with
// the arrow keys, snapping and guides while dragging, centring, the crop overlay with its marks
// in the list, the contrast column and the style presets. Made by the main window's start-up
// once both windows are wired; a child of the preview window. Works on the document's entries,
// records its steps in the history and keeps its switches in the settings file.
// Unused, it changes nothing: drags follow the mouse exactly until snapping is switched on, and
// the list keeps its four columns until the contrast check or the crop overlay is. The three
// switches are kept in the settings file.
class CompositionTools : public QObject {
  Q_OBJECT
 public:
  // The style panel as the presets use it: its style read into a layer, and a layer's style
  // shown in it (with its preview).
  struct StylePanelAccess {
    std::function<void(TextLayer&)> Read;
    std::function<void(TextLayer&)> Show;
  };
  // The windows, the preview's frame, the entry list's view and the tool bar the aids are
  // put in.
  struct Windows {
    QWidget& Main;
    QWidget& Preview;
    ImageFrame& Frame;
    EntryTableView& List;
    QToolBar& ToolBar;
  };

  CompositionTools(CaptionDocument& document, WorkHistory& history, SettingsFile& settings,
                   const Windows& windows, StylePanelAccess panel);

  // Commands (also on the tool bar's menu and as shortcuts in both windows).
  QAction* Snapping = nullptr;       // checkable; Ctrl or Shift drags freely while it is on
  QAction* CropOverlay = nullptr;    // checkable
  QAction* ContrastCheck = nullptr;  // checkable
  QAction* CentreHorizontally = nullptr;
  QAction* CentreVertically = nullptr;
  QAction* EditCropRatios = nullptr;
  QAction* SavePreset = nullptr;
  QMenu* ApplyToPanelMenu = nullptr;
  QMenu* ApplyToEntryMenu = nullptr;
  QMenu* RenamePresetMenu = nullptr;
  QMenu* DeletePresetMenu = nullptr;
  QToolButton* Button = nullptr;  // on the main window's tool bar

  // The entry the arrow keys and the centre commands act on: the last one picked on the
  // preview, or the list's selection when that changed last; -1 when none.
  int TargetEntry() const;

  // Moves the target entry by (dx, dy); presses that follow one another closely are one step
  // of the undo history.
  void Nudge(int dx, int dy);
  // Ends the burst of nudges: the next press starts a new step. A second without a press, a
  // press of the mouse on the preview and the preview losing the focus end it too.
  void EndNudgeBurst() { ++burst_; }
  void CentreTarget(bool horizontally);

  // The crops shown and checked: the common ones, then the user's from the settings file.
  std::vector<CropRatio> CropRatios() const;
  bool SetUserCropRatios(const QString& text);  // false (with a message) when an item is bad

  // Presets by name (code page 932 names); the Qt ones show errors and ask through dialogs.
  const StylePresets& Presets() const { return presets_; }
  bool SavePanelStyle(const QString& name);
  void ApplyPresetToPanel(const QString& name);
  void ApplyPresetToEntry(const QString& name);
  bool RenamePreset(const QString& name, const QString& newName);
  bool DeletePreset(const QString& name);

  // The figures behind the list's extra columns, index by entry; recomputed after each redraw
  // that is not a drag step.
  struct EntryCheck {
    std::optional<double> Contrast;
    bool ContrastLow = false;
    std::vector<std::string> CutBy;  // names of the crops that cut into the entry
  };
  const std::vector<EntryCheck>& Checks() const { return checks_; }
  // Recomputes at once (the program does it from the event loop after a redraw).
  void UpdateChecks();
  // The text of the extra cells as the list shows them.
  static QString ContrastCell(const EntryCheck& check);
  static QString CropCell(const EntryCheck& check);

  // The guides that hold during the drag, for painting and for tests.
  const std::vector<SnapGuide>& Guides() const { return guides_; }
  // Where the crop overlay's last painting put the crops' names (picture coordinates), in
  // the order of CropRatios().
  const std::vector<QRectF>& CropLabels() const { return cropLabels_; }

  // Asks for a line of text; tests put their own answer here. Nothing when cancelled.
  std::function<std::optional<QString>(const QString& title, const QString& label,
                                       const QString& text)>
      AskText;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateActions();
  void ConnectWindows();
  void RebuildPresetMenus();
  void UpdateColumns();
  void ScheduleChecks();
  void SnapDrag(TextLayer& dragged);
  void PaintOver(QPainter& painter);
  // Screen pixels to picture pixels at the preview's zoom.
  double PicturePixels(double screenPixels) const;
  // Runs a change of the entries as one step of the undo history; merge joins it to the
  // step before when that step had the same merge key. The seam where the history comes in.
  void RecordEntryChange(const QString& caption, const std::function<void()>& change,
                         int mergeKey = 0);
  // After the entries changed: redraw, and the list shows the new lines.
  void EntriesChanged();

  CaptionDocument& document_;
  WorkHistory& history_;
  EntryList& entries_;
  SettingsFile& settings_;
  QWidget& main_;
  QWidget& preview_;
  ImageFrame& frame_;
  ImageView* picture_;  // the frame's picture, told apart by this pointer in eventFilter
  EntryTableView& list_;
  QToolBar& toolBar_;
  StylePanelAccess panel_;

  StylePresets presets_;
  std::vector<CropRatio> userRatios_;
  std::vector<EntryCheck> checks_;
  std::vector<SnapGuide> guides_;
  std::vector<QRectF> cropLabels_;
  QTimer* checkTimer_ = nullptr;
  int target_ = -1;
  int burst_ = 1;
  int burstEntry_ = -1;
  QTimer* burstTimer_ = nullptr;
  bool followingPick_ = false;  // the list's selection is being set from a pick
  bool freeDrag_ = false;       // Ctrl or Shift held at the last move
  bool extraColumns_[2] = {false, false};
};
