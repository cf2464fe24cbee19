// Start-up and shutdown of the main window: the wiring of both windows to the document.
#include <QApplication>
#include <QCloseEvent>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include "app/GuardedActions.h"
#include "app/MainWindow.h"
#include "app/composition/CompositionTools.h"
#include "app/document/CaptionDocument.h"
#include "app/document/WorkHistory.h"
#include "app/placement/QtWindowPlacement.h"
#include "app/placement/WindowPlacements.h"
#include "app/preview/ImageFrame.h"
#include "app/preview/PreviewWindow.h"
#include "app/project/ProjectCommands.h"
#include "app/widgets/EntryTableView.h"
#include "entries/EntryLine.h"
#include "entries/EntryList.h"
#include "settings/SettingsFile.h"

namespace {

// The entry list's rows at the window's first size.
constexpr int kEntryRowsAtFirst = 8;

}  // namespace

void MainWindow::StartUp(PreviewWindow& previewWindow) {
  Preview = &previewWindow;
  Frame = previewWindow.Frame;
  settings_.Load();
  EntryList& entries = document_.Entries();
  entries.ListView = lvStrs;
  lvStrs->Model()->SetLines(&entries.Lines);
  SetupListView(lvStrs, entries.Lines);
  // A first run's size shows a good part of a banner's captions; a stored placement keeps
  // the user's size.
  SizeForEntryRows(kEntryRowsAtFirst);
  // The main window's placement first, then the preview window's (beside the main window on
  // a first run).
  RestoreWindowPlacements(settings_, *this, previewWindow);
  // The white picture, shown now that the preview window has its place.
  document_.ResetBasePicture();

  connect(Frame, &ImageFrame::dragStarted, &history_, &WorkHistory::DragStarted);
  connect(Frame, &ImageFrame::dragFinished, &history_, &WorkHistory::DragFinished);
  connect(&document_, &CaptionDocument::selectionRestored, this, [this](int index) {
    if (index >= 0) {
      lvStrs->SelectAndFocus(index);
      // After undo and redo the panel shows the selected entry as it now is, so that the next
      // 変更 writes no undone setting back. With nothing selected it keeps the caption being
      // written: no command writes the panel into an entry before one is chosen.
      if (history_.Restoring()) LoadLineIntoPanel(document_.Entries().Lines.Get(index));
    } else if (lvStrs->View() != nullptr) {
      lvStrs->View()->clearSelection();
    }
  });
  connect(&document_, &CaptionDocument::entryForPanel, this,
          [this](const std::string& line) { LoadLineIntoPanel(line); });
  connect(&previewWindow, &PreviewWindow::projectDropped, this,
          [this](const QString& path) { Projects->OpenProject(path); });
  connect(&previewWindow, &PreviewWindow::pictureDropped, this,
          [this](const QString& path) { RunGuarded([&] { LoadBasePicture(path); }); });

  Projects = new ProjectCommands(document_, history_, settings_, *MainToolBar, *this,
                                 [this]() -> std::optional<std::string> {
                                   if (!EditLayer) return std::nullopt;
                                   // The panel as it would be registered now.
                                   EntryRecord rec;
                                   return LayerToLine(rec, *EditLayer);
                                 });
  connect(Projects, &ProjectCommands::previewWanted, this, [this] { tbDisplayPreviewClick(); });
  // The design aids come last on the tool bar, after the project commands.
  Composition = new CompositionTools(
      document_, history_, settings_,
      CompositionTools::Windows{*this, previewWindow, *Frame, *lvStrs, *MainToolBar},
      CompositionTools::StylePanelAccess{[this](TextLayer& layer) { ControlsToLayer(layer); },
                                         [this](TextLayer& layer) {
                                           LayerToControls(layer);
                                           btPreviewClick();
                                         }});

  FillMenuBar();

  for (QTabWidget* pages : findChildren<QTabWidget*>()) pages->setCurrentIndex(0);
  for (QTabWidget* pages : previewWindow.findChildren<QTabWidget*>()) pages->setCurrentIndex(0);
}

void MainWindow::OpenAtStart(const QStringList& files) {
  // Work a crashed run left behind is offered first, then the file asked for.
  bool arrived = Projects->OfferRecovery();
  if (!files.isEmpty()) {
    Preview->FilesDropped({files.front()});
    arrived = true;
  }
  if (!arrived) return;
  tbDisplayPreviewClick();
  // Raised again once the event loop runs: a window manager maps the main window then, and
  // would put it over the preview.
  QTimer::singleShot(0, this, [this] { tbDisplayPreviewClick(); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Unsaved work is asked about first; cancel keeps the program running as it was.
  if (Projects != nullptr && !Projects->ConfirmDiscard()) {
    event->ignore();
    return;
  }
  if (Preview != nullptr) {
    // The list of recent projects as the other running copies left it.
    if (Projects != nullptr) Projects->ReloadRecent();
    SettleWindowPlacements(*this, *Preview);
    settings_.StoreFormPlacement(QtWindowPlacement(*Preview, "Form1"));
    settings_.StoreFormPlacement(QtWindowPlacement(*this, "frmFontSetting"));
    // A settings file that cannot be written does not keep the program from closing.
    settings_.Save();
  }
  // A clean exit leaves no recovery copy behind.
  if (Projects != nullptr) Projects->RemoveRecovery();
  event->accept();
}
