#pragma once

#include <string>

// Whole text files. Paths are byte paths of the local file system and go to the OS as
// they are; file contents are bytes, written and read without any conversion.

// What LoadTextFile returns when the file cannot be read.
inline constexpr char kFileLoadError[] = "#FileLoadError#";

// The file's lines, each followed by CR LF. A line ends at CR LF, a lone CR or a lone LF;
// a NUL byte ends the text; an empty file gives an empty text. Any failure (missing file,
// no access, a folder) gives kFileLoadError; nothing is shown.
std::string LoadTextFile(const std::string& path);

// Writes the lines of text (split as LoadTextFile splits them), each followed by CR LF.
// Returns false when the file cannot be written; the file then keeps its old content
// (see ReplaceFileContent). Nothing is shown.
bool SaveTextFile(const std::string& path, const std::string& text);

// Replaces the file's content by bytes without ever leaving a half-written file: the bytes
// go to a temporary file beside the target, are flushed to disk, and the temporary file
// is renamed over the target. A replaced file keeps its permission bits (and its owner
// where the process may keep it); a link is followed and its target replaced. On failure
// the temporary file is removed, the old file stays exactly as it was, errno's value is
// stored in *errorNumber (when given) and the result is false. A target that exists but
// is no regular file, or that the process may not write, is refused.
bool ReplaceFileContent(const std::string& path, const std::string& bytes,
                        int* errorNumber = nullptr);
