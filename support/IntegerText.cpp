/*
 * Reads the text in one pass: blanks, sign and base prefix are consumed first, then each remaining
 * character must be a digit of that base, so a trailing blank makes the conversion fail. The
 * result is built unsigned and stored only on success.
 */
#include "support/IntegerText.h"

namespace {

bool HexDigit(char c, uint32_t& digit) {
  if (c >= '0' && c <= '9') {
    digit = static_cast<uint32_t>(c - '0');
  } else if (c >= 'a' && c <= 'f') {
    digit = static_cast<uint32_t>(c - 'a' + 10);
  } else if (c >= 'A' && c <= 'F') {
    digit = static_cast<uint32_t>(c - 'A' + 10);
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool TryStrToInt(const std::string& text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A lone sign or prefix, such as "-" or "0x", fails here because no digit follows.
  if (i >= text.size()) return false;

  uint32_t magnitude = 0;
  if (hex) {
    for (; i < text.size(); ++i) {
      uint32_t digit = 0;
      if (!HexDigit(text[i], digit)) return false;
      // Tested before the shift, which would push a used top digit out; leading zeros can still
      // run past eight digits.
      if (magnitude > 0x0FFFFFFFu) return false;
      magnitude = (magnitude << 4) | digit;
    }
    value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
    return true;
  }
  const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  uint64_t wide = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    wide = wide * 10 + static_cast<uint64_t>(text[i] - '0');
    // Testing after each digit keeps wide far from 64-bit overflow, however long the text.
    if (wide > limit) return false;
  }
  magnitude = static_cast<uint32_t>(wide);
  // Unsigned negation also covers "-2147483648", whose magnitude does not fit a positive int32_t.
  value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
  return true;
}

int StrToIntDef(const std::string& text, int defaultValue) {
  int32_t value = 0;
  return TryStrToInt(text, value) ? value : defaultValue;
}
