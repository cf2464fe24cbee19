#pragma once

#include <QString>
#include <functional>

#include "platform/PictureFiles.h"
#include "render/Surface.h"

// Opening a base picture without freezing the windows. A large picture takes seconds to
// decode; the decoding runs on a worker thread while the event loop goes on (the windows
// repaint, timers run), and after a moment a progress dialog names the file and its stage
// and offers キャンセル. The dialog is modal, so nothing can change the work meanwhile.

// What the worker thread runs: LoadPictureFile with its stages by default. It touches
// nothing but its arguments.
using SteppedPictureReader = std::function<bool(const QString& path, Surface& picture,
                                                QString* notice, const PictureOpenSteps& steps)>;
bool ReadPictureFileInStages(const QString& path, Surface& picture, QString* notice,
                             const PictureOpenSteps& steps);

// Reads the picture with read on a worker thread and waits for it in a local event loop.
// Returns what read returned, with picture and *notice (when given) set as read set them;
// an exception read threw is thrown here as it was. A cancel (or the program quitting
// meanwhile) throws EPictureOpenStopped at once, leaving picture as it was; the worker is
// asked to stop at its next stage and what it still makes is dropped. Without a QApplication,
// or while another picture is being opened, the picture is read here and now.
bool ReadPictureInBackground(const QString& path, Surface& picture, QString* notice,
                             const SteppedPictureReader& read);

// How long an open runs before its progress dialog shows, in milliseconds: a picture of
// ordinary size opens without the dialog flashing up.
inline int PictureProgressDelayMs = 300;
