/*
 * Checks ToCp932 and FromCp932 in both directions against byte strings written out by hand. Text
 * that maps cleanly must survive the round trip. Characters without a mapping become a question
 * mark and are listed with their position, and bytes that cannot be decoded become U+FFFD.
 * Conversions must also stay independent of each other, both across threads and after a failed
 * one.
 */
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <thread>
#include <vector>

#include "platform/Cp932.h"

namespace {

struct RoundTripCase {
  const char* name;
  QString text;
  std::string bytes;
};

TEST(Cp932Test, RoundTrips) {
  // Several pairs have a second byte in the ASCII range: 表 ends in 0x5C, the backslash, and ア in
  // 0x41, the letter A, so code that looks at single bytes would misread them. The NUL case gives
  // its length, 3, because a plain literal would stop at "a".
  const RoundTripCase cases[] = {
      {"empty", QString(), ""},
      {"ascii with backslash, bar and tilde", QStringLiteral("a\\|~\t\r\n"), "a\\|~\t\r\n"},
      {"second byte backslash", QString::fromUtf8("表"), "\x95\x5C"},
      {"second byte letter", QString::fromUtf8("ア"), "\x83\x41"},
      {"fullwidth tilde", QString::fromUtf8("～"), "\x81\x60"},
      {"circled one", QString::fromUtf8("①"), "\x87\x40"},
      {"halfwidth katakana", QString::fromUtf8("ｶﾅ"), "\xB6\xC5"},
      {"window title", QString::fromUtf8("ヘッダー画像文字入れ補助ツール Hakubeta 7号"),
       "\x83\x77\x83\x62\x83\x5F\x81\x5B\x89\xE6\x91\x9C\x95\xB6\x8E\x9A\x93\xFC\x82\xEA"
       "\x95\xE2\x8F\x95\x83\x63\x81\x5B\x83\x8B Hakubeta 7\x8D\x86"},
      {"embedded NUL", QString(QChar(u'a')) + QChar(u'\0') + QChar(u'b'), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<UnmappableChar> unmappable;
    EXPECT_EQ(ToCp932(c.text, &unmappable), c.bytes);
    EXPECT_TRUE(unmappable.empty());
    EXPECT_EQ(FromCp932(c.bytes), c.text);
  }
}

// Each thread keeps its own conversion handles: threads converting at once, through
// refused characters and bad bytes (which leave a handle mid-way), still get every text
// right, and a conversion after a refused one starts afresh.
TEST(Cp932Test, ThreadsConvertAtTheSameTime) {
  const QString text = QString::fromUtf8("見出し😀 Hakubeta 7号 ①ｶﾅ");
  const std::string bytes = "\x8C\xA9\x8F\x6F\x82\xB5? Hakubeta 7\x8D\x86 \x87\x40\xB6\xC5";
  const std::string bad = "\x82";  // a lead byte alone at the end
  // One counter per thread, sized before any thread starts, so the threads write to separate
  // elements and need no lock. The totals are read only after every join.
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < wrong.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        if (ToCp932(text) != bytes) ++wrong[t];
        // Leaves a lead byte with no partner just before the next decode. If 0x82 were still
        // pending, it would swallow the 0x8C that starts bytes.
        if (FromCp932(bad) != QString(QChar(0xFFFD))) ++wrong[t];
        if (FromCp932(bytes) != QString::fromUtf8("見出し? Hakubeta 7号 ①ｶﾅ")) ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

struct UnmappableCase {
  const char* name;
  QString text;
  std::string bytes;
  std::vector<std::pair<int, char32_t>> reported;  // UTF-16 index, code point
};

TEST(Cp932Test, UnmappableCharactersBecomeQuestionMarksAndAreReported) {
  // In the third case 表 is unit 0, the emoji takes units 1 and 2 as a surrogate pair, and 한 is
  // therefore reported at 3, although it is the third character.
  const UnmappableCase cases[] = {
      {"emoji is one character", QString::fromUtf8("a😀b"), "a?b", {{1, U'\U0001F600'}}},
      {"hangul", QString::fromUtf8("한국"), "??", {{0, U'한'}, {1, U'국'}}},
      {"indexes count UTF-16 units",
       QString::fromUtf8("表😀한x"),
       "\x95\x5C??x",
       {{1, U'\U0001F600'}, {3, U'한'}}},
      {"lone high surrogate", QString(QChar(0xD800)) + QChar(u'a'), "?a", {{0, 0xD800}}},
      {"lone low surrogate at end", QString(QChar(u'a')) + QChar(0xDC00), "a?", {{1, 0xDC00}}},
      {"a question mark itself is no report", QStringLiteral("a?b"), "a?b", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<UnmappableChar> unmappable;
    EXPECT_EQ(ToCp932(c.text, &unmappable), c.bytes);
    std::vector<std::pair<int, char32_t>> reported;
    for (const auto& u : unmappable) reported.emplace_back(u.Index, u.Code);
    EXPECT_EQ(reported, c.reported);
    EXPECT_EQ(ToCp932(c.text), c.bytes);  // without a list to report to
  }
}

TEST(Cp932Test, LongTextWithManyUnmappableCharacters) {
  QString text;
  std::string expected;
  for (int i = 0; i < 2000; ++i) {
    text += QString::fromUtf8("表😀");
    expected += "\x95\x5C?";
  }
  std::vector<UnmappableChar> unmappable;
  EXPECT_EQ(ToCp932(text, &unmappable), expected);
  ASSERT_EQ(unmappable.size(), 2000u);
  // Each round adds three UTF-16 units, one for 表 and two for the emoji, which starts at the
  // second. The last round begins at 5997, so its emoji is at 5998.
  EXPECT_EQ(unmappable.back().Index, 1999 * 3 + 1);
}

struct InvalidCase {
  const char* name;
  std::string bytes;
  QString text;
};

TEST(Cp932Test, InvalidBytesDecodeToReplacementCharacter) {
  const QChar bad(0xFFFD);
  // The literal is split before "b" because a hex escape takes in every hex digit that follows it.
  // A bad pair such as 85 40 is consumed whole, while a lead byte before \r\n gives up only
  // itself, so the line break survives.
  const InvalidCase cases[] = {
      {"lead byte at the end", "a\x81", QString(QChar(u'a')) + bad},
      {"unassigned pair is one character",
       "a\x85\x40"
       "b",
       QString(QChar(u'a')) + bad + QChar(u'b')},
      {"lead byte before a line break", "\x81\r\n", QString(bad) + QStringLiteral("\r\n")},
      {"byte 0x80",
       "\x80"
       "x",
       QString(bad) + QChar(u'x')},
      {"byte 0xFF", "\xFF", QString(bad)},
      {"valid text after a bad byte", "\xFF\x95\x5C", QString(bad) + QString::fromUtf8("表")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FromCp932(c.bytes), c.text);
  }
}

}  // namespace
