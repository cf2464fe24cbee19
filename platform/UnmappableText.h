#pragma once

#include <QString>
#include <vector>

#include "platform/Cp932.h"

// The characters code page 932 cannot hold, each once and at most eight (then "…"),
// separated by blanks: how the editors and the project reader name them.
QString ListUnmappable(const std::vector<UnmappableChar>& unmappable);
