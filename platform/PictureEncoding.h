#pragma once

#include <QByteArray>
#include <QString>

#include "platform/AvifEncoder.h"
#include "platform/JpegOptions.h"
#include "platform/WebpCodec.h"
#include "render/Surface.h"

// The formats a picture is saved in, chosen by the file's extension, and how each is coded.

enum class SavedFormat { Jpeg, Png, Bmp, Webp, Avif };

// By the extension without regard to case: ".jpg" and ".jpeg" JPEG, ".png" PNG, ".webp"
// WebP, ".avif" AVIF, every other extension (and none) BMP.
SavedFormat SavedFormatForPath(const QString& path);

// The choices of the save dialog and of hakubeta-render's options.
struct SaveChoices {
  int Quality = 0;         // 1..100 for JPEG, WebP and AVIF; 0: each format's default
  bool Lossless = false;   // WebP
  bool EmbedSrgb = false;  // JPEG, PNG, WebP and AVIF carry the sRGB profile
  JpegOptions::Sampling JpegSampling = JpegOptions::Sampling::Yuv420;

  bool operator==(const SaveChoices&) const = default;
};

// The default quality of each format: JPEG 100 (the program's classic files), WebP 90,
// AVIF 70; 0 for the formats without one.
int DefaultQuality(SavedFormat format);

// The bytes of the picture file in the format. Throws EPlatformError with the reason.
QByteArray EncodePictureAs(const Surface& picture, SavedFormat format, const SaveChoices& choices);
