#pragma once

#include <string>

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
// division, each closed by a fixed marker. Read once at start and written at close; values
// that several running copies of the program share are re-read before they change
// (ReloadValue), so that the last copy to write keeps what the others wrote. No component
// registers properties in this program: the component division is written empty and a
// loaded one is ignored.
class SettingsFile {
 public:
  SettingsFile();  // bound to SettingsFilePath(); reads nothing
  explicit SettingsFile(std::string fileName);

  LightStrings KeyValues{"="};
  std::string MultiLine;
  std::string FileName;

  bool Load();
  bool Save();
  std::string ReadValue(const std::string& name);
  void WriteValue(const std::string& name, const std::string& value);
  // Takes the value of name as the file holds it now: another copy of the program may have
  // written the file since this one loaded it. A file that is missing or cannot be read
  // changes nothing and gives false; a file without the value empties it.
  bool ReloadValue(const std::string& name);
  void StoreFormPlacement(const IFormPlacement& window);
  void RestoreFormPlacement(IFormPlacement& window);

 private:
  // The three divisions from the file's text.
  void SetDivisions(std::string text);
};

// The executable's full path with ".ini" in place of its extension (the name plus ".ini"
// when it has none); when that folder cannot be written, or the program is installed (its
// desktop entry in <prefix>/share/applications beside <prefix>/bin), the same file name under
// $XDG_CONFIG_HOME (default ~/.config) / the program name.
std::string SettingsFilePath();
std::string SettingsFilePathFor(const std::string& executablePath);
