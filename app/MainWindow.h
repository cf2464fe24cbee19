#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

#include "render/TextLayer.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolBar;
class ColorBox;
class TypesettingPanel;
class DetailSettingsPanel;
class ColorPanel;
class Editor;
class PreviewWindow;
class ImageView;
class RadioGroup;
class SpinEdit;
class CaptionDocument;
class EntryList;
class ImageFrame;
class EntryTableView;
class CompositionTools;
class ProjectCommands;
class SettingsFile;
class WorkHistory;

// The main window: the entry list and the style controls on two tabs, the tool bar and the
// style-preview pane. Closing it ends the program. Works on the document, records its steps in
// the history and keeps its placement in the settings file; all three outlive the window.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // The creation handler.
  MainWindow(CaptionDocument& document, WorkHistory& history, SettingsFile& settings,
             QWidget* parent = nullptr);
  ~MainWindow() override;

  // Once, after both windows exist: settings, placements, the list view and the commands.
  void StartUp(PreviewWindow& previewWindow);
  // Once the main window is shown: offers the work a crashed run left, then opens the file
  // named on the command line (a project or a picture). Whatever came in is shown in the
  // preview window.
  void OpenAtStart(const QStringList& files);

  // The work the window shows and its undo history.
  CaptionDocument& Document() const { return document_; }
  WorkHistory& History() const { return history_; }

  // --- Style (settings panel) ---
  void ControlsToLayer(TextLayer& layer);
  void LayerToControls(TextLayer& layer);
  void AutoPreview();
  void ApplySummaryColors();
  void SyncFontName(const QString& name);
  void SyncText(const QString& text);
  void SyncFontSize(int value);
  void SyncLineHeight(int value);
  void SyncPosX(int value);
  void SyncPosY(int value);
  void SyncShadowOn(bool on);

  void cbFontName2Change();
  void cbFontNameChange();
  void seFontSize2Change();
  void seFontSizeChange();
  void seLineHeight2Change();
  void seLineHeightChange();
  void seStrPosXChange();
  void sePosXChange();
  void seStrPosYChange();
  void sePosYChange();
  void cbUseBlurClick();
  void cbBlurClick();
  void edTestStrChange();
  void edStrChange();
  void cbFrameLeftUpClick();
  void seBlurOfsXChange();
  void pnBlurColorClick(ColorPanel* sender);
  void pnStrColorClick(ColorPanel* sender);
  void cbSelectColorChange();
  void btPreviewClick();

  // --- Entry commands ---
  // Registers the panel's caption, selects it, moves the display position on (see
  // AdvanceDisplayPosition) and gives the preview's picture the keyboard for the arrow keys.
  void btRegistClick();
  int RegisterEntry(EntryList& list);
  // After 登録: the display position fields move to where the next caption of the same look
  // covers none of the entries (below the entry at index, then in columns).
  void AdvanceDisplayPosition(int index);
  void btnChangeStringClick(QObject* sender);  // its "Tag" property: 0 change, 1 move
  void DeleteSelectedEntry();
  void lvStrsDblClick();
  // Loads an entry line into the style panel, as a double-click on its entry does.
  void LoadLineIntoPanel(const std::string& line);

  // --- Tool bar commands ---
  void tbNewFileClick();
  void tbOpenImageClick();
  void LoadBasePicture(const QString& name);
  void tbSaveImageClick();
  void tbDisplayPreviewClick();
  void ShowAbout();

  // The layer of the text being edited; owned.
  std::unique_ptr<TextLayer> EditLayer;
  // The twin that a change handler sets does not preview again (TwinEcho > 0 meanwhile). A
  // preview that took longer than a frame makes the automatic previews after it wait for the
  // events queued meanwhile, so typing stays responsive and only the latest state is drawn.
  int TwinEcho = 0;
  bool PreviewQueued = false;
  double LastPreviewSeconds = 0;
  int PreviewsDrawn = 0;  // how many previews the pane has shown
  // A preview that took more processor time than this no longer runs on every change.
  static inline double SlowPreviewSeconds = 0.02;

  // Non-owning references, set once by StartUp.
  ImageFrame* Frame = nullptr;
  PreviewWindow* Preview = nullptr;
  CompositionTools* Composition = nullptr;  // a child of the preview window

  // The project commands; made by StartUp, a child of the window.
  ProjectCommands* Projects = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;  // FormCloseQuery
  // Double-clicks anywhere in lvStrs's view.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void CreateToolBar();
  // The menu bar: every command and menu of the tool bar, reached by Alt and a letter. The
  // project commands and the design aids join it once StartUp has made them.
  void CreateMenuBar();
  void FillMenuBar();
  // The window's first size: the entry list shows rows rows above the controls.
  void SizeForEntryRows(int rows);
  QWidget* CreateTextSettingsTab();
  void ConnectHandlers();
  // Tells under both editors which characters of the text code page 932 cannot hold.
  void ShowUnmappable(const QString& text);

  // Runs the open-picture dialog from the remembered paths; false when cancelled.
  bool ChoosePictureToOpen();

  // The keys of the tool bar's commands and of the entry list's rows.
  friend void InstallShortcuts(MainWindow& window);

  CaptionDocument& document_;
  WorkHistory& history_;
  SettingsFile& settings_;
  std::unique_ptr<EntryTableView> lvStrsOwner_;  // lvStrs, over the QTableView "lvStrs"

  // The widgets, by the object names tests and the settings file know them by.
  // Tool bar.
  QToolBar* MainToolBar = nullptr;
  QAction* tbNewFile = nullptr;
  QAction* tbOpenImage = nullptr;
  QAction* tbSaveImage = nullptr;
  QAction* tbDisplayPreview = nullptr;
  QAction* tbAbout = nullptr;
  QAction* actQuit = nullptr;
  // Menu bar.
  QMenu* FileMenu = nullptr;
  QMenu* EditMenu = nullptr;
  QMenu* ViewMenu = nullptr;
  QMenu* HelpMenu = nullptr;

  QTabWidget* SettingsTabs = nullptr;
  QWidget* TextSettingsTab = nullptr;       // "文字設定", first
  DetailSettingsPanel* Details = nullptr;   // "詳細設定", second
  QWidget* DetailSettingsTab = nullptr;     // the same, as a tab
  TypesettingPanel* Typesetting = nullptr;  // "文字組み", third
  QFrame* StylePreviewFrame = nullptr;
  ImageView* StylePreview = nullptr;  // the style-preview pane, 550 x 99

  // "文字設定" tab.
  QSplitter* EntrySplitter = nullptr;  // the entry list above the controls
  QWidget* EntryControls = nullptr;
  EntryTableView* lvStrs = nullptr;  // over the QTableView named "lvStrs" (lvStrs->View())
  QComboBox* cbFontName2 = nullptr;
  SpinEdit* seFontSize2 = nullptr;
  SpinEdit* seLineHeight2 = nullptr;
  SpinEdit* sePosX = nullptr;  // hidden
  SpinEdit* sePosY = nullptr;  // hidden
  ColorPanel* pnStrColor = nullptr;
  ColorPanel* pnBlurColor2 = nullptr;
  ColorPanel* pnFrameColor = nullptr;
  QCheckBox* cbBlur = nullptr;
  RadioGroup* rgColorSelector = nullptr;
  ColorBox* cbSelectColor = nullptr;
  QCheckBox* cbChangeMode = nullptr;
  Editor* edStr = nullptr;
  QPushButton* btRegist = nullptr;
  QPushButton* btnChangeString = nullptr;
  QPushButton* deleteEntryButton = nullptr;
  QPushButton* btnMove = nullptr;
};
