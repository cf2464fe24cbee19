// Build tool for compilers without -fexec-charset=CP932 (clang): copies a UTF-8 source and
// writes every non-ASCII character as the octal escapes of its code page 932 bytes, so that
// a string literal holds at run time what the code page 932 build gives it. Three-digit
// octal escapes end by themselves, whatever follows them. Non-ASCII text stands only in
// string literals and comments, where the escapes are harmless; a character that code
// page 932 cannot hold becomes "?".
//
//   hb_cp932_escape <input.cpp> <output.cpp>

#include <iconv.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// Length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

std::string ToCp932(iconv_t cd, const std::string& character) {
  std::string in = character;
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char buffer[8];
  char* outPtr = buffer;
  std::size_t outLeft = sizeof buffer;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return "?";
  return std::string(buffer, static_cast<std::size_t>(outPtr - buffer));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <input> <output>\n", argv[0]);
    return 2;
  }
  std::ifstream input(argv[1], std::ios::binary);
  if (!input) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string source{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "no CP932 conversion\n");
    return 1;
  }
  std::string out;
  out.reserve(source.size() + source.size() / 4);
  for (std::size_t p = 0; p < source.size();) {
    const auto byte = static_cast<unsigned char>(source[p]);
    if (byte < 0x80) {
      out += source[p++];
      continue;
    }
    const std::size_t length = SequenceLength(byte);
    for (const char c : ToCp932(cd, source.substr(p, length))) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", static_cast<unsigned char>(c));
      out += escape;
    }
    p += length;
  }
  iconv_close(cd);
  std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
  output << out;
  return output ? 0 : 1;
}
