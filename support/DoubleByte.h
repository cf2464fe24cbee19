#pragma once

#include <cstddef>
#include <string>

// Text routines over code page 932 byte strings. A character is a lead byte (0x81-0x9F,
// 0xE0-0xFC) together with the byte after it, or any other single byte. The second byte of
// a double-byte character can look like "\", "|" or an ASCII letter, so everything here
// walks characters from the start of the text and never takes a second byte for a
// character of its own.
//
// Broken text (a lone lead byte) comes from files users edit. One rule holds for every
// routine here and every cutter of the program: a lead byte takes the byte after it only
// when code page 932 allows that byte as a second byte (0x40-0x7E, 0x80-0xFC). Otherwise,
// and at the end of the text, the lead byte is a character by itself, so TAB, CR, LF, NUL,
// blanks, digits, "=" and ":" after it are always characters, delimiters and line breaks
// of their own: a byte search for them cuts on a character boundary.
// Byte and character positions are 1-based. Only IsTrailByteAt raises; every other
// routine accepts any input, empty texts and out-of-range positions included.

// True for a code page 932 lead byte. A fixed table: the program's text is always code
// page 932, whatever locale the process runs in.
bool IsLeadByte(char byte);

// True for a byte that code page 932 allows as the second byte of a double-byte character.
bool IsSecondByte(char byte);

// Number of bytes (1 or 2) of the character that starts at the 0-based byte offset, which
// must lie inside the text.
std::size_t CharBytesAt(const std::string& text, std::size_t offset);

// True if the byte at the 1-based byte position is the second byte of a double-byte
// character. Raises EAppError("Illegal Index") for a position outside 1..length.
bool IsTrailByteAt(const std::string& text, int position);

// Number of characters.
int CharCount(const std::string& text);

// Character position of the first occurrence of pattern that starts on a character
// boundary, 0 if there is none (or if either text is empty). Letter case is significant.
int CharPos(const std::string& pattern, const std::string& text);

// The characters at positions index .. index + count - 1 that exist. An index below 1
// still ends the window at index + count - 1.
std::string CopyChars(const std::string& text, int index, int count);

// Removes count characters from character position index on (an index below 1 counts
// as 1); nothing happens when the text has fewer than index characters.
void DeleteChars(std::string& text, int index, int count);

// Cuts the token before the first delimiter byte (any byte of delimiters) off the front
// of text and drops that one delimiter. Without a delimiter the token is the whole text
// and text becomes empty. A second byte of a double-byte character is never a delimiter.
std::string CutToken(std::string& text, const std::string& delimiters);

// Returns what stands before the first occurrence of marker and removes it and the marker
// from text. Without the marker the result is empty and text is unchanged.
std::string CutBeforeMarker(std::string& text, const std::string& marker);

// Remove whole CR LF pairs at the start, at the end, or at both ends; a lone CR or LF
// and line breaks inside the text stay.
std::string TrimLeadingLineBreaks(const std::string& text);
std::string TrimTrailingLineBreaks(const std::string& text);
std::string TrimLineBreaks(const std::string& text);
