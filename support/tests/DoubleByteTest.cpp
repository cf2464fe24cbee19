/*
 * Checks functions that treat code page 932 text as characters of one or two bytes. The byte
 * tables come first, then IsTrailByteAt, whose pairing rule also explains the expected results for
 * counting, searching, copying, deleting and cutting. Positions are 1-based: bytes for
 * IsTrailByteAt, characters for CharPos, CopyChars and DeleteChars. The recurring traps are a
 * second byte that equals an ASCII delimiter, and a lone lead byte in front of a real delimiter.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "support/AppError.h"
#include "support/DoubleByte.h"

// Byte values used below: "表" is 0x95 0x5C (second byte "\"), "ア" is 0x83 0x41 (second
// byte "A"), 0x83 0x7C has the second byte "|". A lone 0x81 is a lead byte without partner.

namespace {

const std::string kHyo = "表";
const std::string kA = "ア";
const std::string kBar = "\x83\x7C";

// Later cases build on these literals, so a compiler setting that stored them in another encoding
// would break them in confusing ways; this test shows the cause directly.
TEST(DoubleByteTest, LiteralsAreCp932) {
  EXPECT_EQ(kHyo, "\x95\x5C");
  EXPECT_EQ(kA, "\x83\x41");
}

TEST(DoubleByteTest, LeadByteTable) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    // Where char is signed, values from 0x80 up become negative here, so the function must compare
    // the byte as unsigned to match.
    EXPECT_EQ(IsLeadByte(static_cast<char>(b)), lead);
  }
}

TEST(DoubleByteTest, SecondByteTable) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    // The ranges skip 0x7F but include lead bytes such as 0x81, so a byte's role depends on what
    // precedes it.
    const bool second = (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
    EXPECT_EQ(IsSecondByte(static_cast<char>(b)), second);
  }
}

struct TrailCase {
  const char* name;
  std::string text;
  int position;
  bool trail;
};

// Pairs form from the left. In a 81 81 81 41 the bytes at 2 and 3 pair, then 4 and 5, so 5 is a
// second byte and 4 is not. With a TAB behind three lead bytes, 1 and 2 pair, 3 stays alone, and
// the 41 at position 5 stands for itself. The digit case is split into two literals because the 1
// would otherwise extend the hex escape.
TEST(DoubleByteTest, IsTrailByteAt) {
  const TrailCase cases[] = {
      {"first byte", "a", 1, false},
      {"first byte of lead", kHyo, 1, false},
      {"second byte backslash", kHyo, 2, true},
      {"second byte letter", kA, 2, true},
      {"ascii after pair", kHyo + "x", 3, false},
      {"second byte in lead range", "\x81\x81\x41", 2, true},
      {"after pair of lead-range bytes", "\x81\x81\x41", 3, false},
      {"three leads then letter", "a\x81\x81\x81\x41", 5, true},
      {"middle of lead run", "a\x81\x81\x81\x41", 4, false},
      {"lone lead at end", "a\x81", 2, false},
      {"TAB after a lead byte", "\x81\t", 2, false},
      {"CR after a lead byte", "\x81\r\n", 2, false},
      {"LF after a lead byte", "\x81\n", 2, false},
      {"digit after a lead byte",
       "\x95"
       "1",
       2, false},
      {"0xFD after a lead byte", "\x81\xFD", 2, false},
      {"0x7F after a lead byte", "\x81\x7F", 2, false},
      {"0x40 after a lead byte", "\x81\x40", 2, true},
      {"0x80 after a lead byte", "\x81\x80", 2, true},
      {"0xFC after a lead byte", "\x81\xFC", 2, true},
      {"lead run broken by a TAB", "\x81\x81\x81\t\x41", 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsTrailByteAt(c.text, c.position), c.trail);
  }
}

// The backward test must agree with a walk from the start for every byte. The walk pairs a
// lead byte with the next byte when that can be a second byte (0x40-0x7E, 0x80-0xFC).
TEST(DoubleByteTest, IsTrailByteAtAgreesWithForwardWalk) {
  std::mt19937 random(932);
  // Mixes bytes that can lead and follow, bytes that can follow but not lead (such as 0x41 and
  // 0xA0) and bytes that can do neither, so lead runs and broken pairs turn up often.
  const unsigned char bytes[] = {0x41, 0x5C, 0x7C, 0x81, 0x95, 0x9F, 0xE0, 0xFC,
                                 0xA0, 0x0D, 0x09, 0x0A, 0x31, 0xFD, 0x7F, 0x80};
  std::uniform_int_distribution<int> pick(0, sizeof bytes - 1);
  for (int round = 0; round < 500; ++round) {
    std::string text;
    for (int i = 0; i < 12; ++i) text += static_cast<char>(bytes[pick(random)]);
    std::vector<bool> trail(text.size(), false);
    for (std::size_t p = 0; p < text.size(); ++p) {
      // A missing neighbour reads as 0, which lies outside both second-byte ranges.
      const auto next = p + 1 < text.size() ? static_cast<unsigned char>(text[p + 1]) : 0;
      const bool second = (next >= 0x40 && next <= 0x7E) || (next >= 0x80 && next <= 0xFC);
      // The extra increment consumes the partner, so it cannot open a pair itself: in 81 81 41
      // index 1 is marked and the walk resumes at 41.
      if (IsLeadByte(text[p]) && p + 1 < text.size() && second) trail[++p] = true;
    }
    for (std::size_t p = 0; p < text.size(); ++p) {
      ASSERT_EQ(IsTrailByteAt(text, static_cast<int>(p + 1)), trail[p])
          << "round " << round << " position " << p + 1;
    }
  }
}

// Valid positions run from 1 to the byte length, so an empty text has none. The trail column is
// not looked at here.
TEST(DoubleByteTest, IsTrailByteAtRaisesOutsideTheText) {
  const TrailCase cases[] = {
      {"zero", "ab", 0, false},
      {"negative", "ab", -1, false},
      {"past the end", "ab", 3, false},
      {"empty text", "", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      IsTrailByteAt(c.text, c.position);
      ADD_FAILURE() << "no error";
    } catch (const EAppError& e) {
      EXPECT_STREQ(e.what(), "Illegal Index");
    }
  }
}

struct CountCase {
  const char* name;
  std::string text;
  int count;
};

// A lone lead byte counts as one character: a 81 TAB b gives 4, and three 81 bytes give 2, a pair
// plus a leftover.
TEST(DoubleByteTest, CharCount) {
  const CountCase cases[] = {
      {"empty", "", 0},
      {"ascii", "abc", 3},
      {"one double-byte", kHyo, 1},
      {"mixed", "a" + kHyo + "b" + kA, 4},
      {"lead byte at the end counts", "a\x81", 2},
      {"lead-range bytes pair up", "\x81\x81\x81", 2},
      {"lone lead before TAB", "a\x81\tb", 4},
      {"lone lead before CR LF", "\x81\r\n", 3},
      {"lone lead before a blank", "\x81 ", 2},
      {"second byte 0x80",
       "a\x81\x80"
       "b",
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CharCount(c.text), c.count);
  }
}

struct PosCase {
  const char* name;
  std::string pattern;
  std::string text;
  int position;
};

// A match has to begin at a character's first byte. In 95 5C 5C a plain byte search for the
// backslash would stop at byte 2, inside the first character; the expected answer is character 2,
// which is byte 3.
TEST(DoubleByteTest, CharPos) {
  const PosCase cases[] = {
      {"second character", "b", "ab", 2},
      {"second byte is not a start", "\\", kHyo, 0},
      {"backslash after double-byte", "\\", kHyo + "\\", 2},
      {"letter as second byte is skipped", "A", kA + "A", 2},
      {"bar as second byte is skipped", "|", kBar + "|", 2},
      {"double-byte pattern", kA, "x" + kA, 2},
      {"pattern longer than text", "abc", "ab", 0},
      {"empty pattern", "", "ab", 0},
      {"empty text", "a", "", 0},
      {"case significant", "B", "ab", 0},
      {"multi-byte pattern at end", "\t#_M_#\t", "k=v\t#_M_#\t", 4},
      {"first of two", "x", "axbx", 2},
      {"positions count characters", "b", kHyo + kHyo + "b", 3},
      {"marker after a lone lead byte", "\t#_M_#\t", "k=\x81\t#_M_#\t", 4},
      {"LF after a lone lead byte", "\n", "\x81\n", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CharPos(c.pattern, c.text), c.position);
  }
}

// Shared by two tests: result is the returned piece for CopyChars and the text left behind for
// DeleteChars.
struct CopyCase {
  const char* name;
  std::string text;
  int index;
  int count;
  std::string result;
};

// The window runs from index to index + count - 1 and is clipped to the text, so positions before
// 1 use up count: index -1 with count 3 spans -1, 0 and 1 and yields just a. With INT_MAX that end
// does not fit an int.
TEST(DoubleByteTest, CopyChars) {
  const CopyCase cases[] = {
      {"first two", "abc", 1, 2, "ab"},
      {"index 0 ends window early", "abc", 0, 3, "ab"},
      {"negative index", "abc", -1, 3, "a"},
      {"window before text", "abc", -3, 2, ""},
      {"count 0", "abc", 2, 0, ""},
      {"negative count", "abc", 1, -1, ""},
      {"index past the end", "abc", 4, 1, ""},
      {"count past the end", "abc", 2, 100, "bc"},
      {"huge count", "abc", 2, INT_MAX, "bc"},
      {"empty text", "", 1, 1, ""},
      {"double-byte whole", "a" + kHyo + "b", 2, 1, kHyo},
      {"double-byte in window", "a" + kHyo + "b", 1, 2, "a" + kHyo},
      {"after double-byte", kA + kA + "z", 3, 1, "z"},
      {"lone lead at the end", "ab\x81", 3, 1, "\x81"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CopyChars(c.text, c.index, c.count), c.result);
  }
}

// An index below 1 is raised to 1 and count stays whole, unlike in CopyChars: index -5 with count
// 2 still removes a and b.
TEST(DoubleByteTest, DeleteChars) {
  const CopyCase cases[] = {
      {"one past the last leaves text", "abc", 4, 1, "abc"},
      {"count larger than rest", "abc", 2, 10, "a"},
      {"huge count", "abc", 2, INT_MAX, "a"},
      {"index 0 counts as 1", "abc", 0, 1, "bc"},
      {"negative index counts as 1", "abc", -5, 2, "c"},
      {"count 0", "abc", 1, 0, "abc"},
      {"negative count", "abc", 1, -2, "abc"},
      {"empty text", "", 1, 1, ""},
      {"double-byte as one", "a" + kHyo + "b", 2, 1, "ab"},
      {"second double-byte", kHyo + kA, 2, 1, kHyo},
      {"lone lead at the end", "a\x81", 2, 1, "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.text;
    DeleteChars(text, c.index, c.count);
    EXPECT_EQ(text, c.result);
  }
}

struct CutCase {
  const char* name;
  std::string text;
  std::string cut;  // delimiters or marker
  std::string result;
  std::string rest;
};

// The second argument is a set of single bytes, and one delimiter is dropped per call: a TAB TAB b
// leaves TAB b, so the next token would be empty. In 83 41 41 83 41 the cut falls on the third
// byte, as the other two 41 bytes are second bytes.
TEST(DoubleByteTest, CutToken) {
  const CutCase cases[] = {
      {"token and rest", "a\tb", "\t", "a", "b"},
      {"delimiter at front", "\tb", "\t", "", "b"},
      {"delimiter at end", "a\t", "\t", "a", ""},
      {"two delimiters in a row", "a\t\tb", "\t", "a", "\tb"},
      {"empty text", "", "\t", "", ""},
      {"empty delimiter set", "a\tb", "", "a\tb", ""},
      {"no delimiter", "abc", "\t", "abc", ""},
      {"any byte of the set", "a;b,c", ",;", "a", "b,c"},
      {"backslash second byte is no delimiter", kHyo + "\\x", "\\", kHyo, "x"},
      {"bar second byte is no delimiter", kBar + "|x", "|", kBar, "x"},
      {"letter second byte is no delimiter", kA + "A" + kA, "A", kA, kA},
      {"only second bytes", kHyo + kHyo, "\\", kHyo + kHyo, ""},
      {"TAB after a lone lead byte cuts", "a\x81\tb\tc", "\t", "a\x81", "b\tc"},
      {"CR after a lone lead byte cuts", "a\x81\rb", "\r", "a\x81", "b"},
      {"LF after a lone lead byte cuts", "a\x81\nb", "\n", "a\x81", "b"},
      {"blank after a lone lead byte cuts", "\x81 b", " ", "\x81", "b"},
      {"colon after a lone lead byte cuts", "\x95:b", ":", "\x95", "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.text;
    EXPECT_EQ(CutToken(text, c.cut), c.result);
    EXPECT_EQ(text, c.rest);
  }
}

// Callers loop while the text is not empty: a final delimiter yields no empty token.
TEST(DoubleByteTest, CutTokenLoop) {
  // Four cuts empty this text. Without a final delimiter the loop would end too, since CutToken
  // then takes the whole remainder.
  std::string text = "40\t620\t" + kHyo + "\t187\t";
  std::vector<std::string> tokens;
  while (!text.empty()) tokens.push_back(CutToken(text, "\t"));
  EXPECT_EQ(tokens, (std::vector<std::string>{"40", "620", kHyo, "187"}));
}

// The marker is matched as a whole string, and a missing one has the opposite effect to CutToken:
// the result is empty and the text stays complete. An empty result alone therefore does not tell
// an absent marker from one at the start.
TEST(DoubleByteTest, CutBeforeMarker) {
  const CutCase cases[] = {
      {"marker absent", "abc", "X", "", "abc"},
      {"marker at start", "=abc", "=", "", "abc"},
      {"marker inside", "ab=cd", "=", "ab", "cd"},
      {"first marker only", "a=b=c", "=", "a", "b=c"},
      {"marker at end", "ab=", "=", "ab", ""},
      {"long marker", "k=v\t#_M_#\trest", "\t#_M_#\t", "k=v", "rest"},
      {"marker after a lone lead byte", "k=\x81\t#_M_#\trest", "\t#_M_#\t", "k=\x81", "rest"},
      {"second byte is not the marker", kHyo + "\\x", "\\", kHyo, "x"},
      {"empty marker", "abc", "", "", "abc"},
      {"empty text", "", "=", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.text;
    EXPECT_EQ(CutBeforeMarker(text, c.cut), c.result);
    EXPECT_EQ(text, c.rest);
  }
}

struct TrimCase {
  const char* name;
  std::string text;
  std::string leading;
  std::string trailing;
  std::string both;
};

// Trimming works on complete CR LF pairs. From x CR CR LF the trailing trim removes the last two
// bytes and stops, as the CR left over has no LF behind it; a leading LF stops the leading trim at
// once.
TEST(DoubleByteTest, TrimLineBreaks) {
  const TrimCase cases[] = {
      {"empty", "", "", "", ""},
      {"only pairs", "\r\n\r\n", "", "", ""},
      {"text then pairs", "x\r\n\r\n", "x\r\n\r\n", "x", "x"},
      {"lone CR at end stays", "x\r", "x\r", "x\r", "x\r"},
      {"lone LF at end stays", "x\n", "x\n", "x\n", "x\n"},
      {"CR before pair stays", "x\r\r\n", "x\r\r\n", "x\r", "x\r"},
      {"pairs at start", "\r\n\r\nx", "x", "\r\n\r\nx", "x"},
      {"LF before pair at start stays", "\n\r\nx", "\n\r\nx", "\n\r\nx", "\n\r\nx"},
      {"inner break stays", "\r\na\r\nb\r\n", "a\r\nb\r\n", "\r\na\r\nb", "a\r\nb"},
      {"double-byte text", "\r\n" + kHyo + "\r\n", kHyo + "\r\n", "\r\n" + kHyo, kHyo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TrimLeadingLineBreaks(c.text), c.leading);
    EXPECT_EQ(TrimTrailingLineBreaks(c.text), c.trailing);
    EXPECT_EQ(TrimLineBreaks(c.text), c.both);
  }
}

}  // namespace
