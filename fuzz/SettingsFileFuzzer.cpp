// The settings file, from any bytes a user may have left in it: loading never fails badly,
// a save keeps every value that the load found, and after one save the file is stable:
// load, save, load, save writes the same bytes. Both ways the program uses the file are
// tried: saved as loaded, and with both window placements written before the save.

#include "fuzz/FuzzSupport.h"
#include "settings/SettingsFile.h"

namespace {

struct Values {
  std::string Preview;
  std::string Main;
  bool operator==(const Values&) const = default;
};

// Loads the file, reads both placements, writes them back when asked, and saves.
Values LoadAndSave(const std::string& path, bool writePlacements) {
  SettingsFile settings(path);
  settings.Load();
  const Values values{settings.ReadValue("Form1.Pos"), settings.ReadValue("frmFontSetting.Pos")};
  if (writePlacements) {
    settings.WriteValue("Form1.Pos", "40\t620\t658\t187");
    settings.WriteValue("frmFontSetting.Pos", "-200\t150\t560\t479");
  }
  FUZZ_CHECK(settings.Save());
  return values;
}

void CheckStable(const ScratchFile& file, const uint8_t* data, size_t size, bool writePlacements) {
  file.Write(data, size);
  const Values loaded = LoadAndSave(file.Path(), writePlacements);
  const std::string firstSave = file.Read();
  const Values reloaded = LoadAndSave(file.Path(), writePlacements);
  if (!writePlacements) FUZZ_CHECK(reloaded == loaded);
  FUZZ_CHECK(file.Read() == firstSave);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScratchFile file(".ini");
  CheckStable(file, data, size, false);
  CheckStable(file, data, size, true);
  return 0;
}
