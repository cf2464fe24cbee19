#pragma once

#include <string>
#include <vector>

class SettingsFile;
class TextLayer;

// A named style: an entry line whose text and position are empty. The other fields are the
// style; an empty one leaves that setting of the entry or the panel as it is (the built-in
// presets keep the font, its size and the line spacing that the text already has).
struct StylePreset {
  std::string Name;  // code page 932
  std::string Style;
  bool BuiltIn = false;
  bool operator==(const StylePreset&) const = default;
};

// The style of a layer as a preset holds it: its entry line without text and position.
std::string StyleOf(const TextLayer& layer);

// The entry line with every non-empty field of the style taken over, except the text and the
// position, which stay the entry's.
// A style with typesetting (entries/EntryStyle.h) gives the entry its typesetting whole; a
// style without leaves the entry's.
std::string WithStyle(const std::string& entryLine, const std::string& style);

// The presets: three built in, then the user's own in the order they were saved. The user's
// presets live in the settings file under kStylePresetsKey, one a line: the name, TAB, the
// style. Built-in presets can be applied but not renamed, deleted or replaced.
inline constexpr const char* kStylePresetsKey = "Composition.StylePresets";

class StylePresets {
 public:
  StylePresets();

  static std::vector<StylePreset> BuiltIns();

  const std::vector<StylePreset>& All() const { return presets_; }
  const StylePreset* Find(const std::string& name) const;

  // Reads the user's presets from the settings file (lines that are no preset are skipped);
  // Store writes them back through the file's own value operations.
  void Load(SettingsFile& settings);
  void Store(SettingsFile& settings) const;

  // Each returns an empty text on success, or the message that says why nothing changed
  // (code page 932). Save replaces a user preset of the same name.
  std::string Save(const std::string& name, const std::string& style);
  std::string Rename(const std::string& name, const std::string& newName);
  std::string Delete(const std::string& name);

  // Why a name cannot name a user preset, or empty when it can.
  std::string CheckName(const std::string& name) const;

 private:
  std::vector<StylePreset> presets_;
};
