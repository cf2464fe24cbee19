#include "entries/EntryLine.h"

#include <cinttypes>
#include <cstdio>
#include <limits>

#include "entries/EntryStyle.h"
#include "support/AppError.h"
#include "support/DoubleByte.h"

namespace {

constexpr char kTab = '\t';
constexpr const char* kCrLf = "\r\n";
constexpr const char* kDefaultCrLfTemplate = "##CRLF{$Cnt}##";
constexpr const char* kTabTemplate = "##TAB{$Cnt}##";
constexpr const char* kCountPlaceholder = "{$Cnt}";

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// ASCII letters only, and only where both texts hold single-byte characters: a second byte
// of a double-byte character is never folded.
bool SameTextAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (CharBytesAt(a, i) == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

// Replace-all where letter case counts, matching whole characters only: a line-break
// template can hold double-byte characters, and its bytes can then stand across two
// characters of the text ("ｉ" 0x82 0x89 and a character led by 0xFC hold the bytes of
// "改" 0x89 0xFC). A byte search finds the candidates; a walk over the text's characters,
// never going back, keeps those that start and end on a character boundary.
std::string ReplaceAll(const std::string& text, const std::string& pattern,
                       const std::string& replacement) {
  if (pattern.empty()) return text;
  std::string result;
  result.reserve(text.size());
  size_t from = 0;      // the text up to here is in the result
  size_t boundary = 0;  // a character boundary at or before the next candidate
  for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1)) {
    while (boundary < at) boundary += CharBytesAt(text, boundary);
    if (boundary != at) continue;
    size_t end = at;
    while (end < at + pattern.size()) end += CharBytesAt(text, end);
    if (end != at + pattern.size()) continue;
    result.append(text, from, at - from);
    result += replacement;
    from = boundary = end;
    at = end - 1;
  }
  result.append(text, from, std::string::npos);
  return result;
}

// Replace-all ignoring the case of ASCII letters, matching only on character boundaries
// ("{" can be the second byte of a double-byte character).
std::string ReplaceAllIgnoreCase(const std::string& text, const std::string& pattern,
                                 const std::string& replacement) {
  if (pattern.empty()) return text;
  std::string result;
  size_t i = 0;
  while (i < text.size()) {
    if (i + pattern.size() <= text.size() &&
        SameTextAscii(text.substr(i, pattern.size()), pattern)) {
      result += replacement;
      i += pattern.size();
      continue;
    }
    const size_t width = CharBytesAt(text, i);
    result.append(text, i, width);
    i += width;
  }
  return result;
}

struct Markers {
  std::string CrLf;
  std::string Tab;
};

Markers MakeMarkers(const std::string& crlfTemplate, int number) {
  const std::string count = number == 0 ? std::string() : std::to_string(number);
  const std::string crlf = crlfTemplate.empty() ? kDefaultCrLfTemplate : crlfTemplate;
  return {ReplaceAllIgnoreCase(crlf, kCountPlaceholder, count),
          ReplaceAllIgnoreCase(kTabTemplate, kCountPlaceholder, count)};
}

std::string BoolText(bool value) { return value ? "1" : "0"; }
bool TextBool(const std::string& text) { return text == "1"; }

struct ColorIdent {
  ColorValue Value;
  const char* Name;
};

// The standard colour identifiers; each value has at most one.
constexpr ColorIdent kColorIdents[] = {
    {0x00000000, "clBlack"},
    {0x00000080, "clMaroon"},
    {0x00008000, "clGreen"},
    {0x00008080, "clOlive"},
    {0x00800000, "clNavy"},
    {0x00800080, "clPurple"},
    {0x00808000, "clTeal"},
    {0x00808080, "clGray"},
    {0x00C0C0C0, "clSilver"},
    {0x000000FF, "clRed"},
    {0x0000FF00, "clLime"},
    {0x0000FFFF, "clYellow"},
    {0x00FF0000, "clBlue"},
    {0x00FF00FF, "clFuchsia"},
    {0x00FFFF00, "clAqua"},
    {0x00FFFFFF, "clWhite"},
    {0x00C0DCC0, "clMoneyGreen"},
    {0x00F0CAA6, "clSkyBlue"},
    {0x00F0FBFF, "clCream"},
    {0x00A4A0A0, "clMedGray"},
    {0xFF00000A, "clActiveBorder"},
    {0xFF000002, "clActiveCaption"},
    {0xFF00000C, "clAppWorkSpace"},
    {0xFF000001, "clBackground"},
    {0xFF00000F, "clBtnFace"},
    {0xFF000014, "clBtnHighlight"},
    {0xFF000010, "clBtnShadow"},
    {0xFF000012, "clBtnText"},
    {0xFF000009, "clCaptionText"},
    {0x20000000, "clDefault"},
    {0xFF00001B, "clGradientActiveCaption"},
    {0xFF00001C, "clGradientInactiveCaption"},
    {0xFF000011, "clGrayText"},
    {0xFF00000D, "clHighlight"},
    {0xFF00000E, "clHighlightText"},
    {0xFF00001A, "clHotLight"},
    {0xFF00000B, "clInactiveBorder"},
    {0xFF000003, "clInactiveCaption"},
    {0xFF000013, "clInactiveCaptionText"},
    {0xFF000018, "clInfoBk"},
    {0xFF000017, "clInfoText"},
    {0xFF000004, "clMenu"},
    {0xFF00001E, "clMenuBar"},
    {0xFF00001D, "clMenuHighlight"},
    {0xFF000007, "clMenuText"},
    {0x1FFFFFFF, "clNone"},
    {0xFF000000, "clScrollBar"},
    {0xFF000015, "cl3DDkShadow"},
    {0xFF000016, "cl3DLight"},
    {0xFF000005, "clWindow"},
    {0xFF000006, "clWindowFrame"},
    {0xFF000008, "clWindowText"},
};

}  // namespace

std::string ColorToString(ColorValue color) {
  for (const ColorIdent& ident : kColorIdents) {
    if (ident.Value == color) return ident.Name;
  }
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "$%08" PRIX32, static_cast<uint32_t>(color));
  return buffer;
}

ColorValue StringToColor(const std::string& text) {
  for (const ColorIdent& ident : kColorIdents) {
    if (SameTextAscii(text, ident.Name)) return ident.Value;
  }
  int32_t value = 0;
  if (!TryStrToInt(text, value)) {
    throw EAppError("'" + text + "' は整数ではありません");
  }
  return static_cast<ColorValue>(static_cast<uint32_t>(value));
}

std::string EscapeField(const std::string& text, const std::string& crlfTemplate, int number) {
  const Markers markers = MakeMarkers(crlfTemplate, number);
  std::string t = TrimLineBreaks(text);
  t = ReplaceAll(t, kCrLf, markers.CrLf);
  t = TrimLineBreaks(t);
  return ReplaceAll(t, std::string(1, kTab), markers.Tab);
}

std::string UnescapeField(const std::string& text, const std::string& crlfTemplate, int number) {
  const Markers markers = MakeMarkers(crlfTemplate, number);
  std::string t = ReplaceAll(text, markers.CrLf, kCrLf);
  t = TrimLineBreaks(t);
  t = ReplaceAll(t, markers.Tab, std::string(1, kTab));
  return TrimLineBreaks(t);
}

void FromLine(EntryRecord& rec, const std::string& line) {
  std::string rest = line;
  const std::string delimiter(1, kTab);
  rec.Text = UnescapeField(CutToken(rest, delimiter));
  for (int i = 1; i < EntryRecord::kFieldCount; ++i) rec.Field(i) = CutToken(rest, delimiter);
  // Whatever follows the 46th field is dropped, except the entry's style.
  const std::string marker = std::string(kStyleKey) + kTab;
  rec.Style = rest.compare(0, marker.size(), marker) == 0 ? rest.substr(marker.size()) : "";
}

std::string ToLine(const EntryRecord& rec) {
  std::string line = EscapeField(rec.Text);
  for (int i = 1; i < EntryRecord::kFieldCount; ++i) {
    line += kTab;
    line += rec.Field(i);
  }
  if (!rec.Style.empty()) line = line + kTab + kStyleKey + kTab + rec.Style;
  return line;
}

std::string LayerToLine(EntryRecord& rec, const TextLayer& layer) {
  rec.Text = layer.Text;
  rec.FontName = layer.Font.Name;
  rec.FontColor = ColorToString(layer.Font.Color);
  rec.FontSize = std::to_string(layer.Font.Size);
  rec.LineSpacing = std::to_string(layer.LineSpacing);
  rec.Vertical = BoolText(layer.Vertical);
  rec.ShadowVisible = BoolText(layer.ShadowVisible);
  rec.ShadowColor = ColorToString(layer.ShadowColor);
  rec.ShadowOffsetX = std::to_string(layer.ShadowOffsetX);
  rec.ShadowOffsetY = std::to_string(layer.ShadowOffsetY);
  rec.BlurLevel = std::to_string(layer.BlurLevel);
  rec.BlendStyle = BoolText(layer.BlendStyle == Negative);
  rec.PosX = std::to_string(layer.PosX);
  rec.PosY = std::to_string(layer.PosY);
  for (size_t k = 0; k < layer.Frames.size(); ++k) {
    const FrameCopy& frame = layer.Frames[k];
    FrameStrings& group = rec.Frames[k];
    group.Color = ColorToString(frame.Color);
    group.OffsetX = std::to_string(frame.OffsetX);
    group.OffsetY = std::to_string(frame.OffsetY);
    group.Enabled = BoolText(frame.Enabled);
  }
  rec.Style = FormatEntryStyle(EntryStyleOf(layer));
  return ToLine(rec);
}

// The layer is set field by field in the record's order, so a colour field that is no colour
// leaves the fields before it set and the text and mask as they were.
void LineToLayer(EntryRecord& rec, const std::string& line, TextLayer& layer) {
  FromLine(rec, line);
  layer.Font.Name = rec.FontName;
  layer.Font.Color = StringToColor(rec.FontColor);
  layer.Font.Size = StrToIntDef(rec.FontSize, 10);
  layer.LineSpacing = StrToIntDef(rec.LineSpacing, 0);
  layer.Vertical = TextBool(rec.Vertical);
  layer.ShadowVisible = TextBool(rec.ShadowVisible);
  layer.ShadowColor = StringToColor(rec.ShadowColor);
  layer.ShadowOffsetX = StrToIntDef(rec.ShadowOffsetX, 0);
  layer.ShadowOffsetY = StrToIntDef(rec.ShadowOffsetY, 0);
  layer.BlurLevel = StrToIntDef(rec.BlurLevel, 0);
  layer.BlendStyle = StrToIntDef(rec.BlendStyle, 0) == 1 ? Negative : Multiply;
  layer.PosX = StrToIntDef(rec.PosX, 0);
  layer.PosY = StrToIntDef(rec.PosY, 0);
  for (size_t k = 0; k < layer.Frames.size(); ++k) {
    const FrameStrings& group = rec.Frames[k];
    FrameCopy& frame = layer.Frames[k];
    frame.Color = StringToColor(group.Color);
    frame.OffsetX = StrToIntDef(group.OffsetX, 0);
    frame.OffsetY = StrToIntDef(group.OffsetY, 0);
    frame.Enabled = TextBool(group.Enabled);
  }
  ApplyEntryStyle(ParseEntryStyle(rec.Style), layer);
  layer.SetText(rec.Text);
}

void FillListItem(EntryRecord& rec, const LightStrings& lines, ListItem& item) {
  FromLine(rec, lines.Get(item.Index));
  item.Caption = std::to_string(item.Index + 1);
  item.SubItems.clear();
  item.SubItems.push_back(rec.Text);
  item.SubItems.push_back(rec.PosX);
  item.SubItems.push_back(rec.PosY);
}
