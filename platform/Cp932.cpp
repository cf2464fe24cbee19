#include "platform/Cp932.h"

#include <iconv.h>

#include <QSysInfo>
#include <QtEndian>
#include <cerrno>

#include "support/AppError.h"

namespace {

// One iconv conversion, closed when done. Opening one loads the C library's conversion
// modules, so each thread keeps one of each direction for its whole life (ForThread).
class Iconv {
 public:
  Iconv(const char* to, const char* from) : FHandle(iconv_open(to, from)) {
    if (FHandle == reinterpret_cast<iconv_t>(-1)) {
      throw EPlatformError(std::string("The C library cannot convert ") + from + " to " + to +
                           " (iconv_open failed).");
    }
  }
  ~Iconv() { iconv_close(FHandle); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // Back to the initial state, as a new conversion starts.
  void Reset() { iconv(FHandle, nullptr, nullptr, nullptr, nullptr); }

  // Converts as much as it can; returns 0 or the errno that stopped it.
  int Convert(char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft) {
    if (iconv(FHandle, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1)) return 0;
    const int error = errno;
    iconv(FHandle, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    return error;
  }

 private:
  iconv_t FHandle;
};

bool IsCp932Lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsCp932Trail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

const char* Utf16Native() {
  return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
}

// The calling thread's conversion, opened on its first use and set back to its initial state.
// An iconv handle holds its conversion state, so it is never shared between threads.
enum class Direction { ToCp932, FromCp932 };

Iconv& ForThread(Direction direction) {
  if (direction == Direction::ToCp932) {
    thread_local Iconv toCp932("CP932", "UTF-32LE");
    toCp932.Reset();
    return toCp932;
  }
  thread_local Iconv fromCp932(Utf16Native(), "CP932");
  fromCp932.Reset();
  return fromCp932;
}

}  // namespace

std::string ToCp932(const QString& text, std::vector<UnmappableChar>* unmappable) {
  if (text.isEmpty()) return {};

  // The characters as UTF-32LE, each with its UTF-16 index, so that a character iconv
  // refuses can be named. A lone surrogate goes in as itself; iconv refuses it too.
  std::vector<int> indexes;
  std::string utf32;
  indexes.reserve(static_cast<std::size_t>(text.size()));
  utf32.reserve(static_cast<std::size_t>(text.size()) * 4);
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t code = text.at(i).unicode();
    indexes.push_back(static_cast<int>(i));
    if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
      ++i;
    }
    char bytes[4];
    qToLittleEndian<quint32>(code, bytes);
    utf32.append(bytes, 4);
  }

  Iconv& converter = ForThread(Direction::ToCp932);
  std::string result(indexes.size() * 2 + 2, '\0');  // at most two bytes a character
  std::size_t written = 0;
  std::size_t read = 0;
  while (read < utf32.size()) {
    char* in = utf32.data() + read;
    std::size_t inLeft = utf32.size() - read;
    char* out = result.data() + written;
    std::size_t outLeft = result.size() - written;
    const int error = converter.Convert(in, inLeft, out, outLeft);
    read = static_cast<std::size_t>(in - utf32.data());
    written = static_cast<std::size_t>(out - result.data());
    if (error == 0) break;
    if (result.size() - written < 2) result.resize(result.size() + inLeft / 2 + 16);
    if (error == E2BIG) continue;
    // EILSEQ (or EINVAL): the character at `read` has no code page 932 form.
    if (unmappable != nullptr) {
      const auto* p = reinterpret_cast<const unsigned char*>(utf32.data() + read);
      unmappable->push_back(
          {indexes[read / 4], static_cast<char32_t>(qFromLittleEndian<quint32>(p))});
    }
    result[written++] = '?';
    read += 4;
  }
  result.resize(written);
  return result;
}

QString FromCp932(const std::string& bytes) {
  if (bytes.empty()) return {};

  Iconv& converter = ForThread(Direction::FromCp932);
  std::u16string result(bytes.size() + 1, u'\0');  // a byte or a pair gives one unit
  std::string input = bytes;                       // iconv wants a mutable input pointer
  std::size_t written = 0;                         // in bytes
  std::size_t read = 0;
  while (read < input.size()) {
    char* in = input.data() + read;
    std::size_t inLeft = input.size() - read;
    char* const outBegin = reinterpret_cast<char*>(result.data());
    char* out = outBegin + written;
    std::size_t outLeft = result.size() * sizeof(char16_t) - written;
    const int error = converter.Convert(in, inLeft, out, outLeft);
    read = static_cast<std::size_t>(in - input.data());
    written = static_cast<std::size_t>(out - outBegin);
    if (error == 0) break;
    if (result.size() * sizeof(char16_t) - written < sizeof(char16_t)) {
      result.resize(result.size() + inLeft + 16);
    }
    if (error == E2BIG) continue;
    // An unassigned pair is one bad character; a lead byte without a proper second byte
    // is bad alone, so the byte after it (a line break, say) still reads.
    const auto lead = static_cast<unsigned char>(input[read]);
    const bool pair = IsCp932Lead(lead) && read + 1 < input.size() &&
                      IsCp932Trail(static_cast<unsigned char>(input[read + 1]));
    result[written / sizeof(char16_t)] = u'\uFFFD';
    written += sizeof(char16_t);
    read += pair ? 2 : 1;
  }
  return QString::fromUtf16(result.data(), static_cast<qsizetype>(written / sizeof(char16_t)));
}
