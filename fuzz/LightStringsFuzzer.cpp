// The light string list's text and file loading on any bytes: the lines read from a text
// and from a file of the same bytes, written back and read again, stay the same; names and
// comma texts are looked up and rebuilt without fault.

#include <sstream>

#include "fuzz/FuzzSupport.h"
#include "support/LightStrings.h"

namespace {

std::vector<std::string> Lines(const LightStrings& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Get(i));
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScratchFile file(".txt");
  const std::string text = InputText(data, size);

  LightStrings fromText("=");
  fromText.SetText(text);
  const std::string written = fromText.GetText();
  LightStrings again("=");
  again.SetText(written);
  FUZZ_CHECK(again.GetText() == written);

  std::istringstream stream(text);
  LightStrings fromStream("=");
  fromStream.LoadFromStream(stream);
  if (!text.empty()) FUZZ_CHECK(Lines(fromStream) == Lines(fromText));

  file.Write(data, size);
  LightStrings fromFile("=");
  fromFile.LoadFromFile(file.Path());
  fromFile.SaveToFile(file.Path());
  LightStrings reread("=");
  reread.LoadFromFile(file.Path());
  FUZZ_CHECK(Lines(reread) == Lines(fromFile));

  // Names: every line's name finds a line with that name, and setting a value reads back.
  for (int i = 0; i < fromFile.Count() && i < 16; ++i) {
    const std::string& line = fromFile.Get(i);
    const size_t separator = line.find('=');
    if (separator == std::string::npos) continue;
    const std::string name = line.substr(0, separator);
    const int index = fromFile.IndexOfName(name);
    FUZZ_CHECK(index >= 0 && index <= i);
    if (name.find_first_of("\r\n") != std::string::npos) continue;
    fromFile.SetValue(name, "v");
    FUZZ_CHECK(fromFile.GetValue(name) == "v");
  }

  LightStrings comma(",");
  comma.SetCommaText(text);
  comma.SetCommaText(comma.GetCommaText());
  return 0;
}
