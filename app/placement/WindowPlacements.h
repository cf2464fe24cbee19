#pragma once

class QSize;
class QWidget;
class SettingsFile;

// The placements of both windows at start: the stored ones (frmFontSetting.Pos, Form1.Pos),
// kept inside the screen, or on a first run the designed ones: the main window in the
// screen's top-left corner and the preview window beside or below it, covering neither.
// Places are set by client area, so a window that is never shown stores the place it would
// have had. On their first showing, when the window manager has told the real frame, a
// designed place is taken again with it and a stored one is kept inside the screen.
void RestoreWindowPlacements(SettingsFile& settings, QWidget& main, QWidget& preview);

// Before the placements are stored: a window still waiting for its first showing takes its
// designed place now, with what is known of the frames by then, so that the place stored is
// the one it would have been shown at.
void SettleWindowPlacements(QWidget& main, QWidget& preview);

// The preview window takes a new client size (a picture opened) where it is, when it still
// lies inside the screen there clear of the main window: a place the user chose is kept.
// Otherwise it goes beside the main window (PlaceBeside), made smaller where the screen has
// no room for it, so that it never covers the main window's controls. Before
// RestoreWindowPlacements has paired the windows, it is only kept inside the screen.
void ResizePreviewClearOfMain(QWidget& preview, const QSize& client);
