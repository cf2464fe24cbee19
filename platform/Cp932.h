#pragma once

#include <QString>
#include <string>
#include <vector>

// Conversion between the program's text (code page 932 bytes) and Qt's UTF-16, done only
// at the UI edge (editors, font names, captions, messages).

// A character of a QString that code page 932 cannot hold.
struct UnmappableChar {
  int Index = 0;      // position in the QString (UTF-16 code units)
  char32_t Code = 0;  // the character
};

// Converts text to code page 932. A character that code page 932 cannot hold becomes "?"
// in the result and is listed in *unmappable (when given), so the caller can tell the user;
// the rest of the text converts.
std::string ToCp932(const QString& text, std::vector<UnmappableChar>* unmappable = nullptr);

// Converts code page 932 bytes to a QString. Bytes that are no valid code page 932
// (a lead byte at the end, an unassigned pair) become U+FFFD.
QString FromCp932(const std::string& bytes);
