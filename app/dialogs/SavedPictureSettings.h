#pragma once

#include <QString>

#include "platform/JpegOptions.h"

class SettingsFile;

// What the save command remembers: the JPEG options in the settings file, under
// "Jpeg.Quality" (1-100) and "Jpeg.Sampling" ("4:2:0" or "4:4:4"). A missing or bad value
// gives the default (quality 100, 4:2:0).
JpegOptions StoredJpegOptions(SettingsFile& settings);
void StoreJpegOptions(SettingsFile& settings, const JpegOptions& options);

// The name the save dialog suggests: the last picture saved; else the last picture opened,
// with "_文字入れ" (captioned) added to its name and ".jpg" for its extension, so that the
// original is not written over by accident; empty before the first picture.
QString SuggestedSaveName(const QString& lastSaved, const QString& lastOpened);
