#pragma once

#include "render/Surface.h"
#include "render/TextLayer.h"

// The caption the benchmarks and the sample picture draw: "サンプル文字列" over a second line,
// IPAPGothic at 30 points (40 pixels) in white, all eight outline copies in black two pixels
// out, and a black multiply shadow at blur level 7 offset by (3, 3).
TextLayer MakeSampleLayer(const Surface& base);
