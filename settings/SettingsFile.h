#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/LightStrings.h"

// A window as the settings file sees it: its component name and its normal (restored)
// rectangle. The Qt side implements this over a top-level widget.
class IFormPlacement {
 public:
  virtual ~IFormPlacement() = default;
  virtual std::string Name() const = 0;  // component name, e.g. "Form1"
  virtual void NormalRect(int& left, int& top, int& width, int& height) const = 0;
  virtual void SetBounds(int left, int top, int width, int height) = 0;
};

// The settings file: key lines, tag blocks for values with line breaks, and the component
// division, each closed by a fixed marker. Read once at start and written at close (the
// recent projects at once). Several running copies of the program share the file, so a save
// writes only this copy's changes: it re-reads the file and puts each value this copy wrote
// (WriteValue with another value than it held) over what the file holds, so that a value
// another copy changed meanwhile and this one did not stays. A list that both may grow (the
// recent projects, the style presets) is re-read before it changes (ReloadValue) and saved
// at once. No component registers properties in this program: the component division is
// written empty and a loaded one is ignored.
class SettingsFile {
 public:
  SettingsFile();  // bound to SettingsFilePath(); reads nothing
  explicit SettingsFile(std::string fileName);

  LightStrings KeyValues{"="};
  std::string MultiLine;
  std::string FileName;

  // Reads the file; this copy then has no changes of its own.
  bool Load();
  // Writes the file as it is now with this copy's changes over it (the whole of this copy's
  // values when there is no file or it cannot be read). The changes are then written and
  // no longer this copy's own; a save that fails keeps them for the next one.
  bool Save();
  std::string ReadValue(const std::string& name);
  void WriteValue(const std::string& name, const std::string& value);
  // Takes the value of name as the file holds it now: another copy of the program may have
  // written the file since this one loaded it. A file that is missing or cannot be read
  // changes nothing and gives false; a file without the value empties it. The value is then
  // the file's, no change of this copy's.
  bool ReloadValue(const std::string& name);
  void StoreFormPlacement(const IFormPlacement& window);
  void RestoreFormPlacement(IFormPlacement& window);

 private:
  // The three divisions from the file's text.
  void SetDivisions(std::string text);
  // The file's text as it is now, or nothing when it is missing or cannot be read.
  std::optional<std::string> TextOnDisk() const;
  // Sets the value in the divisions without counting it as this copy's change.
  void PutValue(const std::string& name, const std::string& value);

  // The values this copy wrote since it last loaded or saved, by name, in the order written.
  std::vector<std::pair<std::string, std::string>> changes_;
};

// The executable's full path with ".ini" in place of its extension (the name plus ".ini"
// when it has none); when that folder cannot be written, or the program is installed (its
// desktop entry in <prefix>/share/applications beside <prefix>/bin), the same file name under
// $XDG_CONFIG_HOME (default ~/.config) / the program name.
std::string SettingsFilePath();
std::string SettingsFilePathFor(const std::string& executablePath);
