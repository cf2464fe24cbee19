#pragma once

#include <QByteArray>
#include <QString>

#include "platform/PictureFiles.h"
#include "render/Surface.h"

// How hakubeta-render writes its pictures beyond the format the file's extension names.
struct OutputEncoding {
  int Quality = 0;         // 1..100 for JPEG, WebP and AVIF; 0: the format's own default
  bool Lossless = false;   // WebP; PNG and BMP are always lossless (LosslessProblem)
  bool EmbedSrgb = false;  // carry the sRGB profile (not in BMP)
  double Scale = 1.0;      // below 1: the picture made smaller by area averaging first
};

// The bytes of the picture file for the path: scaled when asked, then encoded in the format
// of the path's extension (".jpg"/".jpeg", ".png", ".webp", ".avif", anything else BMP).
// Throws EPlatformError with the reason.
QByteArray EncodeOutput(const Surface& picture, const QString& path,
                        const OutputEncoding& encoding);

// Why --lossless cannot be kept for a picture of the format: JPEG and AVIF are written only
// with loss here, and writing them lossy anyway would give the user what they asked not to
// have. Empty for WebP (its lossless mode), PNG and BMP (lossless by nature). path is the
// name shown.
QString LosslessProblem(PictureFormat format, const QString& path);
