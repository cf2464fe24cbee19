#pragma once

#include <QString>
#include <string>
#include <vector>

#include "render/Surface.h"

// The base picture of a caption project. The entries are read from their lines by
// EntryList::SetLines and composed by EntryList::Draw, and the result is encoded by the
// picture files' encoders (PictureFiles.h), in the window and in the command-line renderer
// alike, so both give the same bytes.

// The base picture of a project: the default white 850 x 150 picture for an empty path.
// A missing file, or one that cannot be read, also gives the default picture, and *message
// (when given) tells the user which file is missing and why; otherwise *message is cleared.
Surface LoadProjectBase(const QString& path, QString* message = nullptr);
