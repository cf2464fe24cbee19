/*
 * Builds comment-tag blocks and takes them out again; reading runs the cut on a scratch copy, so
 * both match tags alike.
 */
#include "support/TagBlocks.h"

#include "support/DoubleByte.h"

namespace {

std::string OpenTag(const std::string& name) { return "<!--" + name + "-->"; }
std::string CloseTag(const std::string& name) { return "<!--/" + name + "-->"; }

}  // namespace

std::string MakeTagBlock(const std::string& name, const std::string& content) {
  return OpenTag(name) + content + CloseTag(name);
}

std::string CutTagBlock(std::string& text, const std::string& openTag,
                        const std::string& closeTag) {
  if (openTag.empty() || closeTag.empty()) return {};
  const int open = CharPos(openTag, text);
  const int close = CharPos(closeTag, text);
  // Positions are 1-based character counts, so 0 means the tag is absent.
  if (open == 0 || close == 0 || close < open) return {};
  const int openLength = CharCount(openTag);
  // With "ab<!--x-->hi<!--/x-->", open is 3, openLength 8 and close 13, so 2 characters are copied
  // from 11.
  std::string content =
      TrimLineBreaks(CopyChars(text, open + openLength, close - open - openLength));
  // Must follow the copy, since it shifts the text that open and close index.
  DeleteChars(text, open, close - open + CharCount(closeTag));
  return content;
}

std::string ReadTagBlock(const std::string& text, const std::string& name) {
  std::string copy = text;
  return CutTagBlock(copy, OpenTag(name), CloseTag(name));
}
