#pragma once

#include <string>
#include <vector>

#include "render/EntryRecord.h"
#include "render/TextLayer.h"
#include "support/IntegerText.h"  // StrToIntDef, the integer reading of the fields
#include "support/LightStrings.h"

// Conversions between a text layer, its record of 46 strings (EntryRecord) and the entry
// line: the 46 strings joined by TAB, the text escaped so that the line holds no CR LF or TAB.
// The record is the object these work on; it is passed first.

// Fills all 46 fields from an entry line; missing fields stay empty, extra text is dropped,
// except a style after the 46th field (TAB, "Style", TAB, the pairs: entries/EntryStyle.h),
// which fills rec.Style (empty without).
void FromLine(EntryRecord& rec, const std::string& line);
// The entry line of the record, with the style after the 46 fields when it has one.
std::string ToLine(const EntryRecord& rec);
// FromLine, then sets the layer from the record, its style (default without) and the text
// last (which renders the layer). A colour field that is no colour, or a style that cannot be
// read, raises EAppError and stops there.
void LineToLayer(EntryRecord& rec, const std::string& line, TextLayer& layer);
// Fills the record from the layer and returns its entry line.
std::string LayerToLine(EntryRecord& rec, const TextLayer& layer);

// One row of the list view: caption and sub-items, CP932 text.
struct ListItem {
  int Index = 0;
  std::string Caption;
  std::vector<std::string> SubItems;
};
// Fills the item from line item.Index of lines (EAppError list index error past the end).
void FillListItem(EntryRecord& rec, const LightStrings& lines, ListItem& item);

// Escapes of the text field: CR LF -> "##CRLF##", TAB -> "##TAB##" with the default
// template and number 0; leading and trailing CR LF pairs are dropped.
std::string EscapeField(const std::string& text, const std::string& crlfTemplate = {},
                        int number = 0);
std::string UnescapeField(const std::string& text, const std::string& crlfTemplate = {},
                          int number = 0);

// Colour text: a colour identifier ("clWhite") when the value has one, else "$" and eight
// upper-case hex digits.
std::string ColorToString(ColorValue color);
// Reads an identifier (any letter case) or an integer; anything else raises EAppError
// "'%s' は整数ではありません".
ColorValue StringToColor(const std::string& text);
