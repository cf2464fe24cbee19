#pragma once

#include <QImage>

#include "render/Surface.h"

// Between the pixel surface and Qt's images, for display and for Qt's image writers.

// A copy of the surface for display: Format_RGB32, the fourth byte set to 0xFF as QImage
// expects. An empty surface gives a null image.
QImage ToQImage(const Surface& picture);

// Copies an image of any format into the surface: blue, green and red, the fourth byte 0.
// An alpha channel is laid on white. A null image gives an empty surface.
void FromQImage(const QImage& image, Surface& picture);
