/*
 * Checks that content can be wrapped in a pair of named tags, read back, and cut out of a text.
 * The first test pins the wrapped form as literal strings, and the two table tests build most of
 * their inputs with MakeTagBlock, so they rest on it. Each table row runs under its own trace, so
 * a failure shows the row's name.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/TagBlocks.h"

namespace {

const std::string kTagName = "Form1.Pos\t_ZQTags_\t";

TEST(TagBlocksTest, MakeTagBlock) {
  EXPECT_EQ(MakeTagBlock("n", "c"), "<!--n-->c<!--/n-->");
  EXPECT_EQ(MakeTagBlock(kTagName, "1\r\n2"),
            "<!--Form1.Pos\t_ZQTags_\t-->1\r\n2<!--/Form1.Pos\t_ZQTags_\t-->");
  EXPECT_EQ(MakeTagBlock("", ""), "<!----><!--/-->");
}

struct ReadCase {
  const char* name;
  std::string text;
  std::string tagName;
  std::string content;
};

TEST(TagBlocksTest, ReadTagBlock) {
  // A missing or misordered tag gives an empty result, the same as an empty block. Line breaks are
  // dropped only as CR LF pairs at the outer ends: two before "a" and one after "b" go, the one
  // between them stays.
  const ReadCase cases[] = {
      {"one block", MakeTagBlock("n", "c"), "n", "c"},
      {"two blocks of the name give the first",
       MakeTagBlock("n", "first") + MakeTagBlock("n", "second"), "n", "first"},
      {"only the open tag", "<!--n-->c", "n", ""},
      {"only the close tag", "c<!--/n-->", "n", ""},
      {"no block", "plain text", "n", ""},
      {"close tag before open tag", "<!--/n-->x" + MakeTagBlock("n", "c"), "n", ""},
      {"outer line breaks dropped", MakeTagBlock("n", "\r\n\r\na\r\nb\r\n"), "n", "a\r\nb"},
      {"lone CR kept", MakeTagBlock("n", "\ra\r"), "n", "\ra\r"},
      {"empty content", MakeTagBlock("n", ""), "n", ""},
      {"name case matters", MakeTagBlock("Name", "c"), "name", ""},
      {"other names skipped", MakeTagBlock("a", "1") + MakeTagBlock("b", "2"), "b", "2"},
      {"tabs in name", MakeTagBlock(kTagName, "40\t620"), kTagName, "40\t620"},
      {"double-byte name and content", "表" + MakeTagBlock("表", "表ア") + "ア", "表", "表ア"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reading must leave the text as it was, unlike CutTagBlock below.
    const std::string before = c.text;
    EXPECT_EQ(ReadTagBlock(c.text, c.tagName), c.content);
    EXPECT_EQ(c.text, before);
  }
}

// Here open and close are whole tags, not the bare name, and rest is what must remain in the text.
struct CutCase {
  const char* name;
  std::string text;
  std::string open;
  std::string close;
  std::string content;
  std::string rest;
};

TEST(TagBlocksTest, CutTagBlock) {
  // Empty content alone does not tell a failed cut from an empty block; the text does: "ab"
  // remains once the empty block is cut, while a failed cut changes nothing.
  const CutCase cases[] = {
      {"block between texts", "before" + MakeTagBlock("n", "\r\nX\r\n") + "after", "<!--n-->",
       "<!--/n-->", "X", "beforeafter"},
      {"first block only", MakeTagBlock("n", "1") + MakeTagBlock("n", "2"), "<!--n-->", "<!--/n-->",
       "1", MakeTagBlock("n", "2")},
      {"empty open tag", MakeTagBlock("n", "c"), "", "<!--/n-->", "", MakeTagBlock("n", "c")},
      {"empty close tag", MakeTagBlock("n", "c"), "<!--n-->", "", "", MakeTagBlock("n", "c")},
      {"close tag missing", "<!--n-->c", "<!--n-->", "<!--/n-->", "", "<!--n-->c"},
      {"close before open", "<!--/n-->c<!--n-->", "<!--n-->", "<!--/n-->", "",
       "<!--/n-->c<!--n-->"},
      {"empty block", "a<!--n--><!--/n-->b", "<!--n-->", "<!--/n-->", "", "ab"},
      {"double-byte around", "表" + MakeTagBlock("ア", "表\\") + "表", "<!--ア-->", "<!--/ア-->",
       "表\\", "表表"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.text;
    EXPECT_EQ(CutTagBlock(text, c.open, c.close), c.content);
    EXPECT_EQ(text, c.rest);
  }
}

}  // namespace
