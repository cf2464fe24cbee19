#include "settings/SettingsFile.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "support/DoubleByte.h"
#include "support/IntegerText.h"
#include "support/TagBlocks.h"
#include "support/TextFiles.h"

namespace {

// Each division ends with its marker; the marker's TABs keep it from ever being taken
// for a key line or a tag block.
const std::string kEndOfKeyValues = "\t#_ZQDivKeyValues_#\t";
const std::string kEndOfMultiLine = "\t#_ZQDivMultiLine_#\t";
const std::string kEndOfComponents = "\t#_ZQDivComponent_#\t";

// Suffix of a tag block's name, so that a value's block cannot clash with other comments.
const std::string kTagSuffix = "\t_ZQTags_\t";
const std::string kLineBreak = "\r\n";

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
    return user->pw_dir;
  }
  return {};
}

// The per-user configuration folder. A relative $XDG_CONFIG_HOME is ignored, as the
// base directory rules ask, since it would move with the working folder.
std::filesystem::path ConfigHome() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
    return config;
  }
  return std::filesystem::path(HomeFolder()) / ".config";
}

// Whether the program was installed with its desktop entry (`cmake --install`, the Debian
// package): the executable lies in <prefix>/bin and the entry in <prefix>/share/applications.
// A program run from its build folder has no entry beside it.
bool InstalledWithDesktopEntry(const std::filesystem::path& executable) {
  const std::filesystem::path bin = executable.parent_path();
  if (bin.filename() != "bin") return false;
  std::error_code error;
  return std::filesystem::is_regular_file(
      bin.parent_path() / "share" / "applications" / "jp.hakubeta.Hakubeta.desktop", error);
}

// The division's text followed by its marker. A division that ends with the marker's first
// bytes (a hand-edited line "\t#_ZQDivKeyValues_#", say) would join the marker written after
// it, and the next load would cut it there and lose that line; a line break between them
// keeps them apart and reads back as nothing, so load and save stay stable.
std::string WithMarker(const std::string& division, const std::string& marker) {
  std::string text = division + marker;
  std::string rest = text;
  if (CutBeforeMarker(rest, marker) != division) text = division + kLineBreak + marker;
  return text;
}

}  // namespace

SettingsFile::SettingsFile() : FileName(SettingsFilePath()) {}

SettingsFile::SettingsFile(std::string fileName) : FileName(std::move(fileName)) {}

bool SettingsFile::Load() {
  std::error_code error;
  // Something at the path that cannot be read (a folder, no access) still counts as a
  // file: it empties the divisions below, as an unreadable settings file should.
  if (!std::filesystem::exists(FileName, error)) return false;

  SetDivisions(LoadTextFile(FileName));
  changes_.clear();
  return true;
}

std::optional<std::string> SettingsFile::TextOnDisk() const {
  std::error_code error;
  if (!std::filesystem::is_regular_file(FileName, error)) return std::nullopt;
  std::string text = LoadTextFile(FileName);
  // A failed read would look like a file without any value.
  if (text == kFileLoadError) return std::nullopt;
  return text;
}

void SettingsFile::SetDivisions(std::string text) {
  KeyValues.SetText(CutBeforeMarker(text, kEndOfKeyValues));
  MultiLine = CutBeforeMarker(text, kEndOfMultiLine);
  // The component division after them is ignored: nothing in this program keeps one.
}

bool SettingsFile::Save() {
  // A settings file under the user's configuration folder may be the first in its folder.
  const std::filesystem::path folder = std::filesystem::path(FileName).parent_path();
  if (!folder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
  }
  // Another running copy may have written the file since this one read it: its values stay
  // unless this copy changed the same one. This copy's own values are kept in memory, as its
  // windows show them, so that a later change is measured against what it shows.
  std::string keyLines = KeyValues.GetText();
  std::string multiLine = MultiLine;
  if (const std::optional<std::string> onDisk = TextOnDisk()) {
    SettingsFile merged(FileName);
    merged.SetDivisions(*onDisk);
    for (const auto& [name, value] : changes_) merged.PutValue(name, value);
    keyLines = merged.KeyValues.GetText();
    multiLine = std::move(merged.MultiLine);
  }
  const std::string text = WithMarker(TrimLineBreaks(keyLines), kEndOfKeyValues) +
                           WithMarker(TrimLineBreaks(multiLine), kEndOfMultiLine) +
                           WithMarker(std::string(), kEndOfComponents);
  if (!SaveTextFile(FileName, text)) return false;
  changes_.clear();
  return true;
}

std::string SettingsFile::ReadValue(const std::string& name) {
  if (KeyValues.IndexOfName(name) >= 0) return KeyValues.GetValue(name);
  return ReadTagBlock(MultiLine, name + kTagSuffix);
}

void SettingsFile::WriteValue(const std::string& name, const std::string& value) {
  // Writing what this copy holds already is no change: the save dialog, say, stores every
  // one of its choices, and an unchanged one must not undo another copy's.
  if (ReadValue(name) != value) {
    std::erase_if(changes_, [&name](const auto& change) { return change.first == name; });
    changes_.emplace_back(name, value);
  }
  PutValue(name, value);
}

void SettingsFile::PutValue(const std::string& name, const std::string& value) {
  // Every line of the name goes, a hand-edited second one included, so that the new line
  // is the only one and always lands at the end: the next load and save give the same file.
  for (int index; (index = KeyValues.IndexOfName(name)) >= 0;) KeyValues.Delete(index);
  if (CharPos(kLineBreak, value) > 0) {
    const std::string tagName = name + kTagSuffix;
    CutTagBlock(MultiLine, "<!--" + tagName + "-->", "<!--/" + tagName + "-->");
    MultiLine += MakeTagBlock(tagName, value);
  } else {
    KeyValues.SetValue(name, value);
  }
}

bool SettingsFile::ReloadValue(const std::string& name) {
  const std::optional<std::string> text = TextOnDisk();
  if (!text) return false;
  SettingsFile onDisk(FileName);
  onDisk.SetDivisions(*text);
  std::erase_if(changes_, [&name](const auto& change) { return change.first == name; });
  PutValue(name, onDisk.ReadValue(name));
  return true;
}

void SettingsFile::StoreFormPlacement(const IFormPlacement& window) {
  int left = 0, top = 0, width = 0, height = 0;
  window.NormalRect(left, top, width, height);
  WriteValue(window.Name() + ".Pos", std::to_string(left) + '\t' + std::to_string(top) + '\t' +
                                         std::to_string(width) + '\t' + std::to_string(height));
}

void SettingsFile::RestoreFormPlacement(IFormPlacement& window) {
  std::string value = ReadValue(window.Name() + ".Pos");
  // Without a stored placement the window keeps its design place untouched.
  if (value.empty()) return;

  int bounds[4] = {};
  window.NormalRect(bounds[0], bounds[1], bounds[2], bounds[3]);
  for (int& number : bounds) TryStrToInt(CutToken(value, "\t"), number);
  window.SetBounds(bounds[0], bounds[1], bounds[2], bounds[3]);
}

std::string SettingsFilePathFor(const std::string& executablePath) {
  std::filesystem::path path(executablePath);
  path.replace_extension(".ini");
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  // An installed program never writes into its program folder, even when it may (run as
  // root, or installed under the user's own prefix).
  if (!InstalledWithDesktopEntry(executablePath) && ::access(folder.c_str(), W_OK) == 0) {
    return path.string();
  }

  // Installed for the whole system: each user keeps their own placements.
  const std::filesystem::path program = std::filesystem::path(executablePath).stem();
  return (ConfigHome() / program / path.filename()).string();
}

std::string SettingsFilePath() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return SettingsFilePathFor(error ? std::string("hakubeta") : executable.string());
}
