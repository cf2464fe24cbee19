#include "composition/StylePresets.h"

#include <algorithm>

#include "entries/EntryLine.h"
#include "render/TextLayer.h"
#include "settings/SettingsFile.h"

namespace {

constexpr int kTextField = 0;
constexpr int kPosXField = 12;
constexpr int kPosYField = 13;

bool IsStyleField(int i) { return i != kTextField && i != kPosXField && i != kPosYField; }

// The eight outline copies one pixel out in their own directions, in Frames order.
constexpr int kOutlineOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                       {1, 0},   {-1, 1}, {0, 1},  {1, 1}};

// A built-in style: colours, outline and shadow; the font, its size, the line spacing and the
// vertical flag stay empty, so the text keeps its own.
EntryRecord BuiltInStyle(const char* fontColor, bool shadow, const char* shadowColor,
                         int shadowOffset, int blurLevel, int blendStyle, bool outline,
                         const char* outlineColor) {
  EntryRecord rec;
  rec.FontColor = fontColor;
  rec.ShadowVisible = shadow ? "1" : "0";
  rec.ShadowColor = shadowColor;
  rec.ShadowOffsetX = std::to_string(shadowOffset);
  rec.ShadowOffsetY = std::to_string(shadowOffset);
  rec.BlurLevel = std::to_string(blurLevel);
  rec.BlendStyle = std::to_string(blendStyle);
  for (int k = 0; k < 8; ++k) {
    rec.Frames[k].Color = outlineColor;
    rec.Frames[k].OffsetX = outline ? std::to_string(kOutlineOffsets[k][0]) : "0";
    rec.Frames[k].OffsetY = outline ? std::to_string(kOutlineOffsets[k][1]) : "0";
    rec.Frames[k].Enabled = outline ? "1" : "0";
  }
  return rec;
}

}  // namespace

std::string StyleOf(const TextLayer& layer) {
  EntryRecord rec;
  LayerToLine(rec, layer);
  rec.Text.clear();
  rec.PosX.clear();
  rec.PosY.clear();
  return ToLine(rec);
}

std::string WithStyle(const std::string& entryLine, const std::string& style) {
  EntryRecord entry;
  FromLine(entry, entryLine);
  EntryRecord styled;
  FromLine(styled, style);
  for (int i = 0; i < EntryRecord::kFieldCount; ++i) {
    if (IsStyleField(i) && !styled.Field(i).empty()) entry.Field(i) = styled.Field(i);
  }
  // The typesetting (strokes, tracking, ...) comes whole with a preset that has one.
  if (!styled.Style.empty()) entry.Style = styled.Style;
  return ToLine(entry);
}

StylePresets::StylePresets() : presets_(BuiltIns()) {}

std::vector<StylePreset> StylePresets::BuiltIns() {
  // The negative shadow adds the complement of its colour; black gives a white glow. Its
  // glyphs lie BlurLevel pixels right of and below the offset, so an offset of minus the
  // level centres the glow on the text.
  return {
      {"白文字・黒縁取り",
       ToLine(BuiltInStyle("clWhite", false, "clBlack", 1, 2, 0, true, "clBlack")), true},
      {"黒文字・白グロー",
       ToLine(BuiltInStyle("clBlack", true, "clBlack", -4, 4, 1, false, "clWhite")), true},
      {"白文字・ソフトな影",
       ToLine(BuiltInStyle("clWhite", true, "clBlack", -2, 5, 0, false, "clBlack")), true},
  };
}

const StylePreset* StylePresets::Find(const std::string& name) const {
  for (const StylePreset& preset : presets_) {
    if (preset.Name == name) return &preset;
  }
  return nullptr;
}

void StylePresets::Load(SettingsFile& settings) {
  presets_ = BuiltIns();
  const std::string text = settings.ReadValue(kStylePresetsKey);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 2;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::string name = line.substr(0, tab);
    if (!CheckName(name).empty()) continue;
    presets_.push_back({name, line.substr(tab + 1), false});
  }
}

void StylePresets::Store(SettingsFile& settings) const {
  // Always a tag block (the value ends in a line break), so that an older block of the same
  // name can never be read back in place of an empty list.
  std::string text;
  for (const StylePreset& preset : presets_) {
    if (!preset.BuiltIn) text += preset.Name + "\t" + preset.Style + "\r\n";
  }
  if (text.empty()) text = "\r\n";
  settings.WriteValue(kStylePresetsKey, text);
}

std::string StylePresets::CheckName(const std::string& name) const {
  if (name.find_first_not_of(" \t\r\n") == std::string::npos) {
    return "プリセットの名前を入力してください";
  }
  if (name.find_first_of("\t\r\n") != std::string::npos) {
    return "プリセットの名前にタブや改行は使えません";
  }
  for (const StylePreset& preset : BuiltIns()) {
    if (preset.Name == name) return "組み込みのプリセットと同じ名前は使えません";
  }
  return {};
}

std::string StylePresets::Save(const std::string& name, const std::string& style) {
  std::string problem = CheckName(name);
  if (!problem.empty()) return problem;
  for (StylePreset& preset : presets_) {
    if (preset.Name == name) {
      preset.Style = style;
      return {};
    }
  }
  presets_.push_back({name, style, false});
  return {};
}

std::string StylePresets::Rename(const std::string& name, const std::string& newName) {
  const auto it = std::find_if(presets_.begin(), presets_.end(),
                               [&](const StylePreset& p) { return p.Name == name; });
  if (it == presets_.end()) return "そのプリセットはありません";
  if (it->BuiltIn) return "組み込みのプリセットは変更できません";
  if (newName == name) return {};
  std::string problem = CheckName(newName);
  if (!problem.empty()) return problem;
  if (Find(newName) != nullptr) return "同じ名前のプリセットがすでにあります";
  it->Name = newName;
  return {};
}

std::string StylePresets::Delete(const std::string& name) {
  const auto it = std::find_if(presets_.begin(), presets_.end(),
                               [&](const StylePreset& p) { return p.Name == name; });
  if (it == presets_.end()) return "そのプリセットはありません";
  if (it->BuiltIn) return "組み込みのプリセットは削除できません";
  presets_.erase(it);
  return {};
}
