#pragma once

#include <array>
#include <string>
#include <utility>

// One outline copy of an entry as text: colour, X offset, Y offset, on/off.
struct FrameStrings {
  std::string Color;
  std::string OffsetX;
  std::string OffsetY;
  std::string Enabled;
};

// The text mirror of a text layer's settings: 46 strings, one per setting, in the order
// of the entry line. A plain value record; the conversions between record, entry line and
// layer live with the entries (entries/EntryLine.h).
struct EntryRecord {
  static constexpr int kFieldCount = 46;

  std::string Text;
  std::string FontColor;
  std::string FontSize;
  std::string FontName;
  std::string LineSpacing;
  std::string Vertical;
  std::string ShadowVisible;
  std::string ShadowColor;
  std::string ShadowOffsetX;
  std::string ShadowOffsetY;
  std::string BlurLevel;
  std::string BlendStyle;
  std::string PosX;
  std::string PosY;
  std::array<FrameStrings, 8> Frames;  // fields 14 + 4k .. 17 + 4k
  // The typesetting the 46 fields do not hold, as "key=value" pairs joined by TAB
  // (entries/EntryStyle.h); empty for an entry without. Not one of the 46 fields: it follows
  // them in the line.
  std::string Style;

  // Field i of the entry line, 0 <= i < kFieldCount.
  std::string& Field(int i) { return const_cast<std::string&>(std::as_const(*this).Field(i)); }
  const std::string& Field(int i) const {
    static constexpr std::string EntryRecord::*kHead[14] = {
        &EntryRecord::Text,          &EntryRecord::FontColor,   &EntryRecord::FontSize,
        &EntryRecord::FontName,      &EntryRecord::LineSpacing, &EntryRecord::Vertical,
        &EntryRecord::ShadowVisible, &EntryRecord::ShadowColor, &EntryRecord::ShadowOffsetX,
        &EntryRecord::ShadowOffsetY, &EntryRecord::BlurLevel,   &EntryRecord::BlendStyle,
        &EntryRecord::PosX,          &EntryRecord::PosY};
    static constexpr std::string FrameStrings::*kFrame[4] = {
        &FrameStrings::Color, &FrameStrings::OffsetX, &FrameStrings::OffsetY,
        &FrameStrings::Enabled};
    if (i < 14) return this->*kHead[i];
    return Frames[(i - 14) / 4].*kFrame[(i - 14) % 4];
  }

  bool operator==(const EntryRecord&) const = default;
};

inline bool operator==(const FrameStrings& a, const FrameStrings& b) {
  return a.Color == b.Color && a.OffsetX == b.OffsetX && a.OffsetY == b.OffsetY &&
         a.Enabled == b.Enabled;
}
