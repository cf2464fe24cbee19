#include "support/DoubleByte.h"

#include <cstddef>

#include "support/AppError.h"

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';

// Byte offset just past the character that starts at offset p (p < text.size()).
std::size_t NextChar(const std::string& text, std::size_t p) { return p + CharBytesAt(text, p); }

// Byte offset where the character `steps` characters after the one at p starts; the
// text's length when the text ends first.
std::size_t SkipChars(const std::string& text, std::size_t p, long long steps) {
  while (steps > 0 && p < text.size()) {
    p = NextChar(text, p);
    --steps;
  }
  return p;
}

bool StartsWithLineBreak(const std::string& text, std::size_t p) {
  return p + 1 < text.size() && text[p] == kCr && text[p + 1] == kLf;
}

}  // namespace

bool IsLeadByte(char byte) {
  const auto b = static_cast<unsigned char>(byte);
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool IsSecondByte(char byte) {
  const auto b = static_cast<unsigned char>(byte);
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

std::size_t CharBytesAt(const std::string& text, std::size_t offset) {
  return IsLeadByte(text[offset]) && offset + 1 < text.size() && IsSecondByte(text[offset + 1]) ? 2
                                                                                                : 1;
}

bool IsTrailByteAt(const std::string& text, int position) {
  if (position < 1 || static_cast<std::size_t>(position) > text.size()) {
    throw EAppError("Illegal Index");
  }
  // A byte that cannot be a second byte never is one. Lead-range bytes (all of which may be
  // second bytes) form runs in which lead and second bytes alternate, and a byte outside
  // the lead range always ends a character: so the parity of the run of lead bytes before
  // the position decides, without walking from the start of the text.
  if (!IsSecondByte(text[static_cast<std::size_t>(position) - 1])) return false;
  int leads = 0;
  for (std::size_t i = static_cast<std::size_t>(position) - 1; i > 0 && IsLeadByte(text[i - 1]);
       --i) {
    ++leads;
  }
  return leads % 2 == 1;
}

int CharCount(const std::string& text) {
  int count = 0;
  for (std::size_t p = 0; p < text.size(); p = NextChar(text, p)) ++count;
  return count;
}

int CharPos(const std::string& pattern, const std::string& text) {
  if (pattern.empty() || text.empty() || pattern.size() > text.size()) return 0;
  const std::size_t last = text.size() - pattern.size();
  int n = 1;
  for (std::size_t p = 0; p <= last; p = NextChar(text, p), ++n) {
    if (text.compare(p, pattern.size(), pattern) == 0) return n;
  }
  return 0;
}

std::string CopyChars(const std::string& text, int index, int count) {
  if (count <= 0 || text.empty()) return {};
  const long long last = static_cast<long long>(index) + count - 1;
  if (last < 1) return {};
  const long long first = index < 1 ? 1 : index;
  const std::size_t begin = SkipChars(text, 0, first - 1);
  const std::size_t end = SkipChars(text, begin, last - first + 1);
  return text.substr(begin, end - begin);
}

void DeleteChars(std::string& text, int index, int count) {
  if (count <= 0 || text.empty()) return;
  if (index < 1) index = 1;
  const std::size_t begin = SkipChars(text, 0, index - 1);
  if (begin >= text.size()) return;
  const std::size_t end = SkipChars(text, begin, count);
  text.erase(begin, end - begin);
}

std::string CutToken(std::string& text, const std::string& delimiters) {
  std::string token;
  if (delimiters.empty()) {
    token.swap(text);
    return token;
  }
  for (std::size_t p = 0; p < text.size(); p = NextChar(text, p)) {
    if (delimiters.find(text[p]) != std::string::npos) {
      token = text.substr(0, p);
      text.erase(0, p + 1);
      return token;
    }
  }
  token.swap(text);
  return token;
}

std::string CutBeforeMarker(std::string& text, const std::string& marker) {
  const int found = CharPos(marker, text);
  if (found == 0) return {};
  const std::size_t begin = SkipChars(text, 0, found - 1);
  std::string before = text.substr(0, begin);
  text.erase(0, begin + marker.size());
  return before;
}

std::string TrimLeadingLineBreaks(const std::string& text) {
  std::size_t begin = 0;
  while (StartsWithLineBreak(text, begin)) begin += 2;
  return text.substr(begin);
}

std::string TrimTrailingLineBreaks(const std::string& text) {
  std::size_t end = text.size();
  while (end >= 2 && StartsWithLineBreak(text, end - 2)) end -= 2;
  return text.substr(0, end);
}

std::string TrimLineBreaks(const std::string& text) {
  return TrimTrailingLineBreaks(TrimLeadingLineBreaks(text));
}
