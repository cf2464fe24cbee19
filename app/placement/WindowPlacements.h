#pragma once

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
