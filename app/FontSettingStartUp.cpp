// Start-up and shutdown of the main window: the wiring of both windows.
#include <QApplication>
#include <QCloseEvent>
#include <QTabWidget>

#include "app/FontSettingWindow.h"
#include "app/ImageFrame.h"
#include "app/PreviewWindow.h"
#include "entries/EntryList.h"
#include "platform/QtFormPlacement.h"
#include "platform/QtListView.h"
#include "settings/SettingsFile.h"

// Must run before the commands that use the pointers set here. They are borrowed from the preview
// window, which has to outlive their use.
void TfrmFontSetting::StartUp(TForm1& previewWindow) {
  PreviewWindow = &previewWindow;
  SettingsFile& settings = *previewWindow.Settings;
  // Loaded first, because both placements below are read from these settings.
  settings.Load();
  TQtFormPlacement mainPlacement(*this, "frmFontSetting");
  settings.RestoreFormPlacement(mainPlacement);
  TQtFormPlacement previewPlacement(previewWindow, "Form1");
  settings.RestoreFormPlacement(previewPlacement);

  // The preview window owns the list. The frame gets its raw pointer before InitFrame runs, so the
  // list must already exist.
  previewWindow.Entries = std::make_unique<EntryList>(lvStrs);
  previewWindow.frmImage1->Entries = previewWindow.Entries.get();
  previewWindow.frmImage1->InitFrame();

  BasePicture = &previewWindow.BasePicture;
  Entries = previewWindow.Entries.get();
  ImageFrame = previewWindow.frmImage1;

  lvStrs->Model()->SetLines(&Entries->Lines);
  SetupListView(lvStrs, Entries->Lines);
  OpenDialog = &previewWindow.OpenPictureDialog1;
  previewWindow.ResetBasePicture();

  for (QTabWidget* pages : findChildren<QTabWidget*>()) pages->setCurrentIndex(0);
  for (QTabWidget* pages : previewWindow.findChildren<QTabWidget*>()) pages->setCurrentIndex(0);
}

// Without a StartUp call PreviewWindow is null, and the window closes with nothing stored.
void TfrmFontSetting::closeEvent(QCloseEvent* event) {
  if (PreviewWindow != nullptr) {
    SettingsFile& settings = *PreviewWindow->Settings;
    // Both placements go in before Save, under the same names StartUp restores them by.
    settings.StoreFormPlacement(TQtFormPlacement(*PreviewWindow, "Form1"));
    settings.StoreFormPlacement(TQtFormPlacement(*this, "frmFontSetting"));
    // A settings file that cannot be written does not keep the program from closing.
    settings.Save();
  }
  event->accept();
}
