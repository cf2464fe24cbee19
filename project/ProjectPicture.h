#pragma once

#include <QString>
#include <string>
#include <vector>

#include "platform/JpegOptions.h"
#include "render/Surface.h"

class EntryList;

// The pictures of a caption project: the base picture, the composite of base and entries,
// and its file. The main window goes through these same functions, so a picture composed
// and saved elsewhere (the command-line renderer) has the window's bytes.
// Composing renders text through the installed text rasteriser (InstallTextRasterizer).

// The base picture of a project: the default white 850 x 150 picture for an empty path.
// A missing file, or one that cannot be read, also gives the default picture, and *message
// (when given) tells the user which file is missing and why; otherwise *message is cleared.
Surface LoadProjectBase(const QString& path, QString* message = nullptr);

// Adds one entry per entry line to the list, in order, each laid on the base picture.
// A line whose colour fields are no colours throws EAppError; the entries added before it
// stay.
void AddEntryLines(EntryList& list, const Surface& base, const std::vector<std::string>& lines);

// The base picture with every entry drawn on it, as the preview window shows it.
Surface ComposePicture(const Surface& base, const std::vector<std::string>& entryLines);

// Saves a composed picture in the format its extension names, without regard to case:
// ".jpg" and ".jpeg" JPEG (with the options), ".png" PNG, anything else (or none) a 24-bit
// BMP. Atomic; EPlatformError naming the file on failure.
void SaveComposedPicture(const Surface& picture, const QString& path, const JpegOptions& jpeg = {});
