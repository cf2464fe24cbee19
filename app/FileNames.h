#pragma once

#include <QString>

// The extension of a path's file name, from its last "." on (the dot included), as typed;
// empty when the name has no ".".
QString ExtensionOf(const QString& path);
