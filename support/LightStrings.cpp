/*
 * Keeps a list of byte strings and converts it to and from line text, comma text, files and
 * streams; an element can also be read as name, separator and value. FItems has FCapacity slots:
 * the first FCount are the elements, the rest stay empty strings, and Add, Delete, SetCount and
 * SetCapacity maintain this for the other methods. SetText and LoadFromFile clear the list,
 * reserve a guessed capacity, add line by line and trim the slots to the real count. Bad indexes,
 * sizes and file failures are raised as EAppError.
 */
#include "support/LightStrings.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <istream>
#include <iterator>
#include <ostream>

#include "support/AppError.h"
#include "support/DoubleByte.h"
#include "support/FileCalls.h"
#include "support/TextFiles.h"

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Equal names: ASCII letters without regard to case, every other character exactly. The
// walk follows the characters of a, so a second byte that happens to be an ASCII letter
// is compared as the byte it is.
bool SameName(const char* a, const std::string& b, std::size_t length) {
  // Equal lengths also make each b[p] below a valid access; a is read only up to length, since the
  // separator and value follow the name there.
  if (length != b.size()) return false;
  std::size_t p = 0;
  while (p < length) {
    if (IsLeadByte(a[p]) && p + 1 < length && IsSecondByte(a[p + 1])) {
      // The byte pairs 83 41 and 83 61 are different characters, although their second bytes are
      // "A" and "a".
      if (a[p] != b[p] || a[p + 1] != b[p + 1]) return false;
      p += 2;
    } else {
      if (a[p] != b[p] && !(IsAsciiLetter(a[p]) && FoldAscii(a[p]) == FoldAscii(b[p]))) {
        return false;
      }
      ++p;
    }
  }
  return true;
}

// A file path for a message: file names on this system are UTF-8, messages are code page
// 932. Whatever does not convert shows as "?".
std::string PathForMessage(const std::string& path) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::string ascii = path;
    for (char& c : ascii) {
      if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    }
    return ascii;
  }
  std::string out;
  std::string in = path;
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char buffer[256];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    // E2BIG only means that buffer is full: what was converted is already in out, and the next
    // round goes on from inPtr. Other failures leave inPtr at the offending byte, so it must be
    // stepped over or the loop would not end.
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // Skip the byte that does not convert, and the continuation bytes after it.
      out += '?';
      ++inPtr;
      --inLeft;
      // Bytes 80 to BF continue a UTF-8 character, so a three-byte character that does not convert
      // gives one "?" and not three.
      while (inLeft > 0 && (static_cast<unsigned char>(*inPtr) & 0xC0) == 0x80) {
        ++inPtr;
        --inLeft;
      }
    }
  }
  iconv_close(cd);
  return out;
}

// Our own words for the usual reasons: strerror follows the locale and may not be code
// page 932.
std::string ReasonText(int error) {
  switch (error) {
    case ENOENT:
      return "ファイルまたはフォルダーがありません";
    case EACCES:
    case EPERM:
      return "アクセスが拒否されました";
    case ENOSPC:
    case EDQUOT:
      return "ディスクに空きがありません";
    case EFBIG:
      return "ファイルが大きすぎます";
    case EISDIR:
      return "フォルダーです";
    case ENOTDIR:
      return "パスの途中にフォルダーでないものがあります";
    case EROFS:
      return "読み取り専用のファイルシステムです";
    case ENAMETOOLONG:
      return "パスが長すぎます";
    case EINVAL:
      return "通常のファイルではありません";
    default:
      return "思いがけないエラーです。もう一度試してください。エラー番号 " + std::to_string(error);
  }
}

// The error number comes in as a value because building the message makes calls that can change
// errno.
[[noreturn]] void RaiseFileError(const std::string& path, const char* what, int error) {
  throw EAppError("ファイル「" + PathForMessage(path) + "」" + what + "（" + ReasonText(error) +
                  "）");
}

}  // namespace

LightStrings::LightStrings(const std::string& separator) : FSeparator(separator) {}

void LightStrings::CheckIndex(int index) const {
  if (index < 0 || index >= FCount) Error();
}

void LightStrings::Error() const { throw EAppError("インデックスがリストの範囲を超えています"); }

int LightStrings::Add(std::string text) {
  // Raises through SetCapacity, with the list unchanged, when the next step would pass
  // MaxListSize.
  if (FCount == FCapacity) SetCapacity(FCapacity + GrowthStep);
  FItems[static_cast<std::size_t>(FCount)] = std::move(text);
  return FCount++;
}

void LightStrings::Clear() {
  if (FCapacity == 0) return;
  // The count must drop first, since SetCapacity refuses a capacity below FCount.
  SetCount(0);
  SetCapacity(0);
}

void LightStrings::Delete(int index) {
  CheckIndex(index);
  const auto begin = FItems.begin();
  // Moves the later elements down one place. With four elements, Delete(1) moves 2 and 3 to 1 and
  // 2, then empties slot 3 so that no unused slot keeps old text.
  std::move(begin + index + 1, begin + FCount, begin + index);
  --FCount;
  std::string().swap(FItems[static_cast<std::size_t>(FCount)]);
}

// The reference points into FItems, so it holds only until that element or the slots change.
const std::string& LightStrings::Get(int index) const {
  CheckIndex(index);
  return FItems[static_cast<std::size_t>(index)];
}

void LightStrings::Put(int index, std::string text) {
  CheckIndex(index);
  FItems[static_cast<std::size_t>(index)] = std::move(text);
}

void LightStrings::SetCapacity(int capacity) {
  if (capacity > MaxListSize) Error();
  if (capacity == FCapacity) return;
  // Elements are never cut off here; SetCount has to drop them first. A negative capacity also
  // fails this test, as FCount is at least 0.
  if (capacity < FCount) Error();
  const auto size = static_cast<std::size_t>(capacity);
  if (size > FItems.capacity()) {
    // Doubling the reserved memory keeps Add's small fixed steps from moving all the strings at
    // each step.
    FItems.reserve(std::max(size, FItems.capacity() * 2));
  }
  const bool shrinking = size < FItems.size();
  FItems.resize(size);
  if (shrinking) FItems.shrink_to_fit();
  FCapacity = capacity;
}

void LightStrings::SetCount(int count) {
  if (count < 0 || count > MaxListSize) Error();
  if (count > FCapacity) SetCapacity(count);
  // Emptying the dropped slots releases their text and lets a later, larger count show empty
  // strings there. The capacity stays as it is.
  for (int i = count; i < FCount; ++i) std::string().swap(FItems[static_cast<std::size_t>(i)]);
  FCount = count;
}

int LightStrings::IndexOf(const std::string& text) const {
  for (int i = 0; i < FCount; ++i) {
    if (FItems[static_cast<std::size_t>(i)] == text) return i;
  }
  return -1;
}

// Steps by whole characters, so a second byte that equals the separator does not split the
// element. An empty separator is never found, which leaves every element without a name.
std::size_t LightStrings::SeparatorOffset(const std::string& element) const {
  const std::size_t length = FSeparator.size();
  if (length == 0 || length > element.size()) return std::string::npos;
  for (std::size_t p = 0; p + length <= element.size(); p += CharBytesAt(element, p)) {
    if (element.compare(p, length, FSeparator) == 0) return p;
  }
  return std::string::npos;
}

// Elements without a separator are passed over, and among duplicate names the first one wins.
int LightStrings::IndexOfName(const std::string& name) const {
  for (int i = 0; i < FCount; ++i) {
    const std::string& element = FItems[static_cast<std::size_t>(i)];
    const std::size_t offset = SeparatorOffset(element);
    if (offset != std::string::npos && SameName(element.data(), name, offset)) return i;
  }
  return -1;
}

std::string LightStrings::GetValue(const std::string& name) const {
  const int index = IndexOfName(name);
  if (index < 0) return {};
  const std::string& element = FItems[static_cast<std::size_t>(index)];
  // IndexOfName returned this element, so the separator is known to be present and the offset is
  // not npos. A missing name and an empty value both give an empty result.
  return element.substr(SeparatorOffset(element) + FSeparator.size());
}

void LightStrings::SetValue(const std::string& name, const std::string& value) {
  std::string element = name + FSeparator;
  element.reserve(element.size() + value.size());
  for (std::size_t p = 0; p < value.size(); ++p) {
    // CR LF pairs are dropped so that they cannot split the element when the list is written as
    // lines: "a", CR LF, "b" is stored as "ab". A lone CR or LF is kept.
    if (value[p] == '\r' && p + 1 < value.size() && value[p + 1] == '\n') {
      ++p;
    } else {
      element += value[p];
    }
  }
  const int index = IndexOfName(name);
  if (index >= 0) {
    // The whole element is replaced, so the name takes the letter case given in this call.
    Put(index, std::move(element));
  } else {
    Add(std::move(element));
  }
}

std::string LightStrings::GetText() const {
  std::size_t length = 0;
  for (int i = 0; i < FCount; ++i) length += FItems[static_cast<std::size_t>(i)].size() + 2;
  std::string text;
  text.reserve(length);
  for (int i = 0; i < FCount; ++i) {
    text += FItems[static_cast<std::size_t>(i)];
    // The last line gets its break too, so an empty list gives empty text while one empty element
    // gives a single CR LF.
    text += "\r\n";
  }
  return text;
}

void LightStrings::SetText(const std::string& text) {
  // CR LF, a lone CR and a lone LF each end a line, and a NUL ends the text. The loop body runs
  // before its test, so empty text gives one empty element, while a break at the very end adds no
  // further one.
  Clear();
  // About 28 bytes a line; trimmed to the real count at the end.
  SetCapacity(static_cast<int>(std::min<std::size_t>(text.size() / 28, MaxListSize)));
  std::size_t p = 0;
  do {
    const std::size_t begin = p;
    while (p < text.size() && text[p] != '\0' && text[p] != '\r' && text[p] != '\n') ++p;
    Add(text.substr(begin, p - begin));
    if (p < text.size() && text[p] == '\r') ++p;
    if (p < text.size() && text[p] == '\n') ++p;
  } while (p < text.size() && text[p] != '\0');
  SetCapacity(FCount);
}

std::string LightStrings::GetCommaText() const {
  std::string text;
  for (int i = 0; i < FCount; ++i) {
    const std::string& element = FItems[static_cast<std::size_t>(i)];
    // Quotes keep a comma inside an element from ending it: the elements "a" and "b,c" become
    // a,"b,c".
    if (element.find_first_of(" ,") != std::string::npos) {
      text += '"';
      text += element;
      text += '"';
    } else {
      text += element;
    }
    text += ',';
  }
  if (!text.empty()) text.pop_back();
  return text;
}

void LightStrings::SetCommaText(const std::string& text) {
  Clear();
  std::size_t p = 0;
  while (p < text.size()) {
    const bool quoted = text[p] == '"';
    if (quoted) ++p;
    const std::size_t begin = p;
    while (p < text.size() && text[p] != '\r' && text[p] != '\0' && text[p] != '"' &&
           (quoted || text[p] != ',')) {
      ++p;
    }
    Add(text.substr(begin, p - begin));
    // Steps over the closing quote and the comma after it, or over the comma alone. In "b c",d the
    // first element stops at offset 4 and the next starts at 6.
    p += quoted ? 2 : 1;
  }
}

void LightStrings::LoadFromFile(const std::string& path) {
  // Done before opening, so a failed open leaves the list empty; after a failed read, the lines
  // already added remain.
  Clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) RaiseFileError(path, "を開けません", errno);
  struct FdCloser {
    int fd;
    // Closes the descriptor on each way out, including the errors raised while reading.
    ~FdCloser() { ::close(fd); }
  } closer{fd};

  // About 28 bytes a line; trimmed to the real count at the end. Only a regular file has
  // a size to go by (a folder may report any offset).
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    // The limit is applied before the cast, so a huge file neither overflows int nor makes
    // SetCapacity raise; 2800 bytes reserve 100 slots.
    SetCapacity(static_cast<int>(std::min<off_t>(status.st_size / 28, MaxListSize)));
  }

  // The line and its flags live outside the read loop because a line, or a CR LF pair, can
  // straddle two buffers.
  std::string line;
  bool lineStarted = false;  // bytes of a line without its break have been read
  bool skipToLf = false;     // a lone CR ended the line; the rest up to LF is skipped
  bool ended = false;        // byte 0x1A ends the file
  char buffer[8192];
  while (!ended) {
    const ssize_t n = RetryOnInterrupt([&] { return ::read(fd, buffer, sizeof buffer); });
    if (n == 0) break;
    if (n < 0) {
      RaiseFileError(path, "を読み込めません", errno);
    }
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buffer[i];
      if (c == '\x1A') {
        ended = true;
        break;
      }
      // CR LF thus counts as one break. After a lone CR the two readers differ: "a", CR, "b", LF,
      // "c" loads as "a" and "c" here, but SetText gives three lines.
      if (skipToLf) {
        if (c == '\n') skipToLf = false;
        continue;
      }
      if (c == '\r' || c == '\n') {
        Add(std::move(line));
        line.clear();
        lineStarted = false;
        skipToLf = c == '\r';
      } else {
        line += c;
        lineStarted = true;
      }
    }
  }
  // Adds a last line that has no break; a file ending in a break gets no extra empty element.
  if (lineStarted) Add(std::move(line));
  SetCapacity(FCount);
}

void LightStrings::SaveToFile(const std::string& path) const {
  int error = 0;
  // The complete text is built first and handed over in one call, and the error number returned
  // selects the reason shown.
  if (!ReplaceFileContent(path, GetText(), &error)) {
    RaiseFileError(path, "に書き込めません", error);
  }
}

void LightStrings::SaveToStream(std::ostream& stream) const {
  const std::string text = GetText();
  stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void LightStrings::LoadFromStream(std::istream& stream) {
  Clear();
  const std::string rest{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  // SetText would turn an exhausted stream into one empty element; skipping it leaves the list
  // empty.
  if (!rest.empty()) SetText(rest);
}
