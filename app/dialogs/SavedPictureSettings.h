#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/JpegOptions.h"
#include "platform/PictureFiles.h"

class SettingsFile;

// What the save command remembers: the JPEG options in the settings file, under
// "Jpeg.Quality" (1-100) and "Jpeg.Sampling" ("4:2:0" or "4:4:4"). A missing or bad value
// gives the default (quality 100, 4:2:0).
JpegOptions StoredJpegOptions(SettingsFile& settings);
void StoreJpegOptions(SettingsFile& settings, const JpegOptions& options);

// The text forms the settings file keeps: "4:2:0" and "4:4:4".
QString SamplingText(JpegOptions::Sampling sampling);
std::optional<JpegOptions::Sampling> SamplingFromText(const QString& text);

// The save dialog's choices beyond JPEG's: the quality of WebP and AVIF pictures (1-100), the
// sRGB profile embedded in JPEG, PNG, WebP and AVIF files, and a half-size copy
// "<name>@1x.<ext>" beside the picture for artwork made at twice the display size.
struct WebSaveOptions {
  int WebpQuality = 90;  // the formats' defaults (DefaultQuality)
  int AvifQuality = 70;
  bool EmbedSrgb = false;
  bool AlsoOneX = false;
  bool operator==(const WebSaveOptions&) const = default;
};

// Kept in the settings file under "Webp.Quality", "Avif.Quality", "Save.EmbedSrgb" and
// "Save.OneX" ("1" or "0"); a missing or bad value gives the default.
WebSaveOptions StoredWebSaveOptions(SettingsFile& settings);
void StoreWebSaveOptions(SettingsFile& settings, const WebSaveOptions& options);

// How a picture of the format is saved with the dialog's choices: JPEG with its options,
// WebP and AVIF at their quality (PNG and BMP have none), every format but BMP with the sRGB
// profile when chosen.
SaveChoices ChoicesFor(PictureFormat format, const JpegOptions& jpeg, const WebSaveOptions& web);

// The half-size copy's name: "banner@1x.webp" for "banner.webp", "banner@1x" for "banner".
QString OneXName(const QString& path);

// The name the save dialog suggests: the last picture saved; else the last picture opened,
// with "_文字入れ" (captioned) added to its name and ".jpg" for its extension, so that the
// original is not written over by accident; empty before the first picture.
QString SuggestedSaveName(const QString& lastSaved, const QString& lastOpened);

// The save dialog's file types, in the order of its filter list (filter indexes count from 1):
// JPEG and bitmap first, with the numbers they always had, then PNG, WebP and AVIF.
QStringList SavePictureFilters();
// The extension a name typed without one takes with the filter of that index (".jpg", ".bmp",
// ".png", ".webp", ".avif"); empty for an index outside the list.
QString SaveFilterExtension(int filterIndex);
// The index of the filter whose type the name's extension says (".jpeg" and ".JPG" are JPEG);
// 0 for a name without an extension or with one of no listed type.
int SaveFilterIndexFor(const QString& name);
