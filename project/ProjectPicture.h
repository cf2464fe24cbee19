#pragma once

#include <QString>
#include <string>
#include <vector>

#include "platform/JpegOptions.h"
#include "render/Surface.h"

// The pictures of a caption project: the base picture and the composed picture's file. The
// entries are read from their lines by EntryList::SetLines and composed by EntryList::Draw,
// in the window and in the command-line renderer alike, so both give the same bytes.

// The base picture of a project: the default white 850 x 150 picture for an empty path.
// A missing file, or one that cannot be read, also gives the default picture, and *message
// (when given) tells the user which file is missing and why; otherwise *message is cleared.
Surface LoadProjectBase(const QString& path, QString* message = nullptr);

// Saves a composed picture in the format its extension names, without regard to case:
// ".jpg" and ".jpeg" JPEG (with the options), ".png" PNG, anything else (or none) a 24-bit
// BMP. Atomic; EPlatformError naming the file on failure.
void SaveComposedPicture(const Surface& picture, const QString& path, const JpegOptions& jpeg = {});
