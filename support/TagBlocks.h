#pragma once

#include <string>

// Comment-tag blocks: "<!--" name "-->" content "<!--/" name "-->". Names and contents
// may hold any bytes, line breaks and tabs included. Positions are found by character
// (code page 932), so a tag never starts on the second byte of a double-byte character.

// The tag block for name around content, with nothing added between the pieces.
std::string MakeTagBlock(const std::string& name, const std::string& content);

// Cuts the first block out of text: returns what stands between openTag and closeTag,
// without leading and trailing CR LF pairs, and removes the block, tags included. Both
// tags are searched from the start of text; when either is missing, or the close tag
// comes first, the result is empty and text is unchanged.
std::string CutTagBlock(std::string& text, const std::string& openTag, const std::string& closeTag);

// The content of the first tag block of name (matched exactly); text is not changed.
std::string ReadTagBlock(const std::string& text, const std::string& name);
