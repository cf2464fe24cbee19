#pragma once

#include <QString>
#include <string>
#include <vector>

#include "platform/PictureFiles.h"
#include "render/Surface.h"

// The base picture of a caption project. The entries are read from their lines by
// EntryList::SetLines and composed by EntryList::Draw, and the result is encoded by the
// picture files' encoders (PictureFiles.h), in the window and in the command-line renderer
// alike, so both give the same bytes.

// The base picture of a project: the default white 850 x 150 picture for an empty path.
// A missing file, or one that cannot be read, also gives the default picture, and *message
// (when given) tells the user which file is missing and why; otherwise *message is cleared.
Surface LoadProjectBase(const QString& path, QString* message = nullptr);
// The same, with the picture read by read (the window reads it on a worker thread); an
// exception other than a picture's error (EPlatformError), such as the open being stopped,
// goes on to the caller.
Surface LoadProjectBase(const QString& path, QString* message, const PictureFileReader& read);
