// Start-up and shutdown of the main window: the wiring of both windows.
#include <QApplication>
#include <QCloseEvent>
#include <QTabWidget>
#include <QTimer>

#include "app/MainWindow.h"
#include "app/composition/CompositionTools.h"
#include "app/document/WorkHistory.h"
#include "app/placement/QtWindowPlacement.h"
#include "app/placement/WindowPlacements.h"
#include "app/preview/ImageFrame.h"
#include "app/preview/PreviewWindow.h"
#include "app/project/ProjectCommands.h"
#include "app/widgets/EntryTableView.h"
#include "entries/EntryList.h"
#include "settings/SettingsFile.h"

void MainWindow::StartUp(PreviewWindow& previewWindow) {
  Preview = &previewWindow;
  SettingsFile& settings = *previewWindow.Settings;
  settings.Load();
  // The main window's placement first, then the preview window's (beside the main window on
  // a first run).
  RestoreWindowPlacements(settings, *this, previewWindow);

  previewWindow.Entries = std::make_unique<EntryList>(lvStrs);
  previewWindow.Frame->Entries = previewWindow.Entries.get();
  previewWindow.Frame->InitFrame();

  BasePicture = &previewWindow.BasePicture;
  Entries = previewWindow.Entries.get();
  Frame = previewWindow.Frame;

  lvStrs->Model()->SetLines(&Entries->Lines);
  SetupListView(lvStrs, Entries->Lines);
  Pictures = &previewWindow.Pictures;
  previewWindow.ResetBasePicture();
  History = new WorkHistory(*this);
  Projects = new ProjectCommands(*this);
  // The design aids come last on the tool bar, after the project commands.
  Composition = new CompositionTools(*this, previewWindow);

  for (QTabWidget* pages : findChildren<QTabWidget*>()) pages->setCurrentIndex(0);
  for (QTabWidget* pages : previewWindow.findChildren<QTabWidget*>()) pages->setCurrentIndex(0);
}

void MainWindow::OpenAtStart(const QStringList& files) {
  // Work a crashed run left behind is offered first, then the file asked for.
  bool arrived = Projects->OfferRecovery();
  if (!files.isEmpty()) {
    Projects->OpenFile(files.front());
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
    SettingsFile& settings = *Preview->Settings;
    // The list of recent projects as the other running copies left it.
    if (Projects != nullptr) Projects->ReloadRecent();
    SettleWindowPlacements(*this, *Preview);
    settings.StoreFormPlacement(QtWindowPlacement(*Preview, "Form1"));
    settings.StoreFormPlacement(QtWindowPlacement(*this, "frmFontSetting"));
    // A settings file that cannot be written does not keep the program from closing.
    settings.Save();
  }
  // A clean exit leaves no recovery copy behind.
  if (Projects != nullptr) Projects->RemoveRecovery();
  event->accept();
}
