/*
 * Converts an entry's typesetting between three forms: the EntryStyle value, its TAB-joined text
 * and the fields of a TextLayer. Parsing and formatting go between text and value, EntryStyleOf
 * and ApplyEntryStyle between value and layer, and the two line functions take the text off an
 * entry line or put it behind field 46. Pairs with unknown keys travel through all of these in
 * OtherKeys, so reading and writing again keeps them. Nothing is held between calls.
 */
#include "entries/EntryStyle.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "entries/EntryLine.h"
#include "support/AppError.h"

namespace {

constexpr char kTab = '\t';

// Ends the parse at the first bad pair. The half-filled style is local to ParseEntryStyle and is
// lost, but clamps listed before that point stay in the caller's vector.
[[noreturn]] void Unreadable(const std::string& pair) {
  throw EAppError("'" + pair + "' は書式設定として読めません");
}

// A decimal integer: an optional sign and digits, nothing else. Values past a billion
// saturate there, which every range below clamps anyway.
bool ReadDecimal(const std::string& text, int& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Catches empty text and a lone sign, which would otherwise read as 0.
  if (i == text.size()) return false;
  int64_t number = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    // Capping at each digit keeps the next step at or below 10000000009, so a digit string of any
    // length fits int64_t and the result fits int.
    number = std::min<int64_t>(number * 10 + (text[i] - '0'), 1000000000);
  }
  value = static_cast<int>(negative ? -number : number);
  return true;
}

int Clamped(const std::string& key, const std::string& given, int value, int low, int high,
            std::vector<StyleClamp>* clamps) {
  const int used = std::clamp(value, low, high);
  // For example, tracking=1500 is used as 1000 and listed as {"tracking", "1500", 1000}.
  if (used != value && clamps != nullptr) clamps->push_back({key, given, used});
  return used;
}

std::string ColorText(ColorValue color) {
  char text[16];
  std::snprintf(text, sizeof text, "$%08" PRIX32, static_cast<uint32_t>(color));
  return text;
}

}  // namespace

EntryStyle ParseEntryStyle(const std::string& pairs, std::vector<StyleClamp>* clamps) {
  EntryStyle style;
  size_t from = 0;
  // After the last pair from is size + 1, which ends the loop. from == size happens for an empty
  // text or after a trailing TAB and gives an empty pair, which is skipped.
  while (from <= pairs.size()) {
    size_t end = pairs.find(kTab, from);
    if (end == std::string::npos) end = pairs.size();
    const std::string pair = pairs.substr(from, end - from);
    from = end + 1;
    if (pair.empty()) continue;
    const size_t equals = pair.find('=');
    if (equals == std::string::npos || equals == 0) Unreadable(pair);
    const std::string key = pair.substr(0, equals);
    const std::string value = pair.substr(equals + 1);
    int number = 0;
    // A known key given twice keeps its last value, since each branch overwrites the field.
    if (key == "palt") {
      if (value != "0" && value != "1") Unreadable(pair);
      style.Proportional = value == "1";
    } else if (key == "tracking") {
      if (!ReadDecimal(value, number)) Unreadable(pair);
      style.Tracking = Clamped(key, value, number, kMinTracking, kMaxTracking, clamps);
    } else if (key == "stroke1" || key == "stroke2") {
      const size_t comma = value.find(',');
      if (comma == std::string::npos || !ReadDecimal(value.substr(0, comma), number)) {
        Unreadable(pair);
      }
      TextStroke& stroke = style.Strokes[key == "stroke1" ? 0 : 1];
      // The colour is read before the width is clamped, so a colour that throws leaves no clamp
      // listed for this stroke.
      stroke.Color = StringToColor(value.substr(comma + 1));
      stroke.Width =
          Clamped(key, value.substr(0, comma), number, kMinStrokeWidth, kMaxStrokeWidth, clamps);
    } else if (key == "align") {
      if (value == "left") {
        style.Align = LineAlign::Left;
      } else if (value == "center") {
        style.Align = LineAlign::Center;
      } else if (value == "right") {
        style.Align = LineAlign::Right;
      } else {
        Unreadable(pair);
      }
    } else if (key == "weight") {
      if (!ReadDecimal(value, number)) Unreadable(pair);
      // weight=0 becomes 100, not the default; only a text without the key leaves Weight at 0. A
      // stroke width of 0 is likewise raised to 1.
      style.Weight = Clamped(key, value, number, kMinWeight, kMaxWeight, clamps);
    } else {
      if (!style.OtherKeys.empty()) style.OtherKeys += kTab;
      style.OtherKeys += pair;
    }
  }
  return style;
}

std::string FormatEntryStyle(const EntryStyle& style) {
  std::vector<std::string> pairs;
  if (style.Proportional) pairs.push_back("palt=1");
  if (style.Tracking != 0) pairs.push_back("tracking=" + std::to_string(style.Tracking));
  for (size_t k = 0; k < style.Strokes.size(); ++k) {
    const TextStroke& stroke = style.Strokes[k];
    // A stroke of width 0 is left out with its colour, so that colour does not survive a trip
    // through the text.
    if (stroke.Width <= 0) continue;
    pairs.push_back("stroke" + std::to_string(k + 1) + "=" + std::to_string(stroke.Width) + "," +
                    ColorText(stroke.Color));
  }
  if (style.Align == LineAlign::Center) pairs.push_back("align=center");
  if (style.Align == LineAlign::Right) pairs.push_back("align=right");
  if (style.Weight != 0) pairs.push_back("weight=" + std::to_string(style.Weight));
  // This may be several pairs already joined by TAB, so it goes in as one piece.
  if (!style.OtherKeys.empty()) pairs.push_back(style.OtherKeys);
  std::string text;
  for (const std::string& pair : pairs) {
    if (!text.empty()) text += kTab;
    text += pair;
  }
  return text;
}

// Must cover the same fields as ApplyEntryStyle; a field missing from either is lost when a style
// is copied from layer to layer.
EntryStyle EntryStyleOf(const TextLayer& layer) {
  EntryStyle style;
  style.Proportional = layer.Font.Proportional;
  style.Tracking = layer.Font.Tracking;
  style.Strokes = layer.Strokes;
  style.Align = layer.Align;
  style.Weight = layer.Font.Weight;
  style.OtherKeys = layer.OtherStyleKeys;
  return style;
}

void ApplyEntryStyle(const EntryStyle& style, TextLayer& layer) {
  layer.Font.Proportional = style.Proportional;
  layer.Font.Tracking = style.Tracking;
  layer.Strokes = style.Strokes;
  layer.Align = style.Align;
  layer.Font.Weight = style.Weight;
  layer.OtherStyleKeys = style.OtherKeys;
}

StyledLine SplitStyledLine(const std::string& line) {
  // The 46th field ends at the 46th TAB (TAB is never the second byte of a character).
  size_t at = 0;
  // After each pass at stands just behind a TAB, so after 46 passes it is the start of field 47. A
  // line with fewer TABs has no style and comes back whole.
  for (int field = 0; field < EntryRecord::kFieldCount; ++field) {
    at = line.find(kTab, at);
    if (at == std::string::npos) return {line, {}};
    ++at;
  }
  const std::string rest = line.substr(at);
  if (rest == kStyleKey) return {line.substr(0, at - 1), {}};
  const std::string marker = std::string(kStyleKey) + kTab;
  // The marker includes its TAB, so a 47th field that merely begins with "Style" is not taken for
  // one.
  if (rest.compare(0, marker.size(), marker) != 0) return {line, {}};
  return {line.substr(0, at - 1), rest.substr(marker.size())};
}

std::string JoinStyledLine(const std::string& entryLine, const std::string& style) {
  if (style.empty()) return entryLine;
  // Exactly 46 fields before the style: missing ones are empty, extra text is dropped (the
  // entry line reader reads both so).
  std::string line;
  size_t at = 0;
  int fields = 0;
  while (fields < EntryRecord::kFieldCount) {
    const size_t tab = entryLine.find(kTab, at);
    ++fields;
    if (tab == std::string::npos) {
      line += entryLine.substr(at);
      break;
    }
    if (fields == EntryRecord::kFieldCount) {
      line += entryLine.substr(at, tab - at);
      break;
    }
    line += entryLine.substr(at, tab + 1 - at);
    at = tab + 1;
  }
  // For "a", TAB, "b" the loop above ends with fields at 2, and 44 more TABs make the 45
  // separators of 46 fields.
  for (; fields < EntryRecord::kFieldCount; ++fields) line += kTab;
  return line + kTab + kStyleKey + kTab + style;
}
