#pragma once

#include <array>
#include <string>
#include <vector>

#include "render/TextLayer.h"

// The typesetting an entry line does not hold: proportional metrics, tracking, strokes, line
// alignment and weight. Its text form is "key=value" pairs joined by TAB:
//
//   palt=1  tracking=N  stroke1=W,$00BBGGRR  stroke2=W,$00BBGGRR  align=left|center|right
//   weight=N
//
// Only settings that differ from the default are written, known keys first in this order,
// then the keys this program does not know, as they were read. A project file stores the
// pairs on a "Style" line right after the entry's "Entry" line. Inside the program they
// travel with the entry line as its 47th and later fields: the entry line, TAB, "Style", TAB,
// the pairs; the entry line reader drops whatever follows the 46th field, so the 46 fields
// are exactly the entry line, and an entry without additions is exactly today's line.

inline constexpr char kStyleKey[] = "Style";

// The ranges of the numbers; a number outside is drawn as the nearest end.
inline constexpr int kMinTracking = -200;
inline constexpr int kMaxTracking = 1000;
inline constexpr int kMinStrokeWidth = 1;
inline constexpr int kMaxStrokeWidth = TextStroke::kMaxWidth;
inline constexpr int kMinWeight = 100;
inline constexpr int kMaxWeight = 900;

struct EntryStyle {
  bool Proportional = false;
  int Tracking = 0;                   // thousandths of an em
  std::array<TextStroke, 2> Strokes;  // width 0: none
  LineAlign Align = LineAlign::Left;
  int Weight = 0;  // 0: as the bold bit says
  std::string OtherKeys;
  bool operator==(const EntryStyle&) const = default;
};

// A number of a style text that was outside its range: the key, the text given and the
// number used instead.
struct StyleClamp {
  std::string Key;
  std::string Given;
  int Used = 0;
  bool operator==(const StyleClamp&) const = default;
};

// Reads the pairs. A number outside its range is clamped and, when clamps is given, listed
// there. Throws EAppError (code page 932 message) for pairs it cannot read: a pair without
// "=" or with an empty key, "palt" other than 0 or 1, a number that is no decimal integer, a
// stroke without its width and colour, a colour the entry line reader rejects, an alignment
// other than left, center or right. Empty pairs are skipped.
EntryStyle ParseEntryStyle(const std::string& pairs, std::vector<StyleClamp>* clamps = nullptr);
std::string FormatEntryStyle(const EntryStyle& style);

EntryStyle EntryStyleOf(const TextLayer& layer);
// Sets the layer's typesetting fields (it does not render).
void ApplyEntryStyle(const EntryStyle& style, TextLayer& layer);

// An entry line as the program carries it, split into the entry line proper (46 fields) and
// the style pairs ("" without), and joined again.
struct StyledLine {
  std::string EntryLine;
  std::string Style;
};
StyledLine SplitStyledLine(const std::string& line);
std::string JoinStyledLine(const std::string& entryLine, const std::string& style);
