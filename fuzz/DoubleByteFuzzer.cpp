// The double-byte string helpers, tag blocks and the integer reader on any bytes. The first
// byte of the input gives the length of a pattern (delimiters, marker, tag name) taken from
// the bytes after it; the rest is the text. Every helper must agree with a plain walk over
// the characters of the text.

#include <vector>

#include "fuzz/FuzzSupport.h"
#include "support/DoubleByte.h"
#include "support/IntegerText.h"
#include "support/TagBlocks.h"

namespace {

// Byte offsets where the characters of text start, and the text's length at the end: a lead
// byte takes the byte after it when that byte can follow a lead byte in code page 932.
std::vector<size_t> CharStarts(const std::string& text) {
  std::vector<size_t> starts;
  size_t p = 0;
  while (p < text.size()) {
    starts.push_back(p);
    const auto next = p + 1 < text.size() ? static_cast<unsigned char>(text[p + 1]) : 0u;
    const bool pairs = IsLeadByte(text[p]) && p + 1 < text.size() &&
                       ((next >= 0x40 && next <= 0x7E) || (next >= 0x80 && next <= 0xFC));
    p += pairs ? 2 : 1;
  }
  starts.push_back(text.size());
  return starts;
}

bool StartsCharacter(const std::vector<size_t>& starts, size_t offset) {
  for (const size_t s : starts) {
    if (s == offset) return true;
  }
  return false;
}

void CheckWalk(const std::string& text) {
  const std::vector<size_t> starts = CharStarts(text);
  const int count = static_cast<int>(starts.size()) - 1;
  FUZZ_CHECK(CharCount(text) == count);
  for (size_t p = 0; p < text.size(); ++p) {
    FUZZ_CHECK(IsTrailByteAt(text, static_cast<int>(p + 1)) == !StartsCharacter(starts, p));
  }
  std::string joined;
  for (int i = 1; i <= count; ++i) {
    const std::string one = CopyChars(text, i, 1);
    FUZZ_CHECK(one == text.substr(starts[i - 1], starts[i] - starts[i - 1]));
    joined += one;
  }
  FUZZ_CHECK(joined == text);
  FUZZ_CHECK(CopyChars(text, 1, count) == text);
  for (int i = 0; i <= count + 1; i += 1 + count / 8) {
    for (const int n : {0, 1, 2, count}) {
      std::string cut = text;
      DeleteChars(cut, i, n);
      const int from = i < 1 ? 1 : i;
      FUZZ_CHECK(cut == CopyChars(text, 1, from - 1) + CopyChars(text, from + n, count));
    }
  }
}

void CheckSearches(const std::string& pattern, const std::string& text) {
  const std::vector<size_t> starts = CharStarts(text);
  const int found = CharPos(pattern, text);
  size_t expected = std::string::npos;
  if (!pattern.empty()) {
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
      if (text.compare(starts[i], pattern.size(), pattern) == 0) {
        expected = i;
        break;
      }
    }
  }
  FUZZ_CHECK(found == (expected == std::string::npos ? 0 : static_cast<int>(expected) + 1));

  std::string rest = text;
  const std::string before = CutBeforeMarker(rest, pattern);
  if (found == 0) {
    FUZZ_CHECK(before.empty() && rest == text);
  } else {
    FUZZ_CHECK(before + pattern + rest == text);
    FUZZ_CHECK(before.size() == starts[static_cast<size_t>(found) - 1]);
  }

  // The token ends at the first delimiter byte that starts a character.
  rest = text;
  const std::string token = CutToken(rest, pattern);
  size_t cut = std::string::npos;
  if (!pattern.empty()) {
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
      if (pattern.find(text[starts[i]]) != std::string::npos) {
        cut = starts[i];
        break;
      }
    }
  }
  if (cut == std::string::npos) {
    FUZZ_CHECK(token == text && rest.empty());
  } else {
    FUZZ_CHECK(token == text.substr(0, cut) && rest == text.substr(cut + 1));
  }
}

void CheckTrims(const std::string& text) {
  const std::string both = TrimLineBreaks(text);
  FUZZ_CHECK(both.size() < 2 || both.compare(0, 2, "\r\n") != 0);
  FUZZ_CHECK(both.size() < 2 || both.compare(both.size() - 2, 2, "\r\n") != 0);
  FUZZ_CHECK(text.find(both) != std::string::npos);
  FUZZ_CHECK(TrimLineBreaks(both) == both);
  FUZZ_CHECK(TrimTrailingLineBreaks(TrimLeadingLineBreaks(text)) == both);
}

void CheckTagBlocks(const std::string& name, const std::string& text) {
  std::string rest = text;
  const std::string content = CutTagBlock(rest, "<!--" + name + "-->", "<!--/" + name + "-->");
  if (rest == text) FUZZ_CHECK(content.empty());
  FUZZ_CHECK(ReadTagBlock(text, name) == content);
  // A block appended to a text without tags reads back with its content trimmed.
  if (name.empty() || text.find("<!--") != std::string::npos) return;
  const std::string block = MakeTagBlock(name, text);
  if (CharPos("<!--/" + name + "-->", block) <= CharPos("<!--" + name + "-->", block)) return;
  FUZZ_CHECK(ReadTagBlock(block, name) == TrimLineBreaks(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t patternLength = std::min<size_t>(data[0] % 8, size - 1);
  const std::string pattern = InputText(data + 1, patternLength);
  const std::string text = InputText(data + 1 + patternLength, size - 1 - patternLength);

  CheckWalk(text);
  CheckSearches(pattern, text);
  CheckTrims(text);
  CheckTagBlocks(pattern, text);

  int32_t value = 0;
  if (TryStrToInt(text, value)) FUZZ_CHECK(StrToIntDef(text, value ^ 1) == value);
  return 0;
}
