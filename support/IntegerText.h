#pragma once

#include <cstdint>
#include <string>

// The program's text-to-integer conversion, used wherever a number is read back from text
// (entry lines, settings): leading blanks, an optional sign, then decimal digits, or
// hexadecimal digits after "$", "x", "X", "0x" or "0X". Decimal values must fit a signed
// 32-bit integer; hexadecimal ones are a 32-bit pattern of up to eight significant digits,
// so "$FFFFFFFF" is -1 and system colours such as "$FF000010" read back.

// False, and value untouched, when the text is no such number.
bool TryStrToInt(const std::string& text, int32_t& value);

// The number, or defaultValue when the text is no such number (the empty text included).
int StrToIntDef(const std::string& text, int defaultValue);
