/*
 * Exercises a string list whose elements can also be read as names and values split by a
 * configurable separator. Growth, index checks and text conversion come first, then lookup by
 * name, comma text, streams and files, and finally a derived class that records which virtual
 * methods the base calls. Fill and Elements go through Add, Count and Get, so most tests depend on
 * those three. The file tests share a fixture that holds a temporary folder.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "support/AppError.h"
#include "support/LightStrings.h"

namespace {

using Lines = std::vector<std::string>;

const char kIndexError[] = "インデックスがリストの範囲を超えています";

Lines Elements(const LightStrings& list) {
  Lines lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Get(i));
  return lines;
}

void Fill(LightStrings& list, const Lines& lines) {
  for (const auto& line : lines) list.Add(line);
}

TEST(LightStringsTest, CreateGivesAnEmptyList) {
  LightStrings list("=");
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
  EXPECT_EQ(list.Separator(), "=");
  EXPECT_EQ(list.GetText(), "");
}

// Add returns the new element's index. Storage grows in steps of 32, so indexes 0 to 31 fit the
// first block and the 33rd element raises the capacity to 64.
TEST(LightStringsTest, AddGrowsBy32) {
  LightStrings list("=");
  for (int i = 0; i < 32; ++i) EXPECT_EQ(list.Add(std::to_string(i)), i);
  EXPECT_EQ(list.Capacity(), 32);
  EXPECT_EQ(list.Add("32"), 32);
  EXPECT_EQ(list.Capacity(), 64);
  EXPECT_EQ(list.Count(), 33);
  EXPECT_EQ(list.Get(0), "0");
  EXPECT_EQ(list.Get(32), "32");
}

TEST(LightStringsTest, AddOwnElementSurvivesGrowth) {
  LightStrings list("=");
  // Exactly 32 elements fill the block, which forces the next Add to grow.
  for (int i = 0; i < 32; ++i) list.Add("line" + std::to_string(i));
  list.Add(list.Get(5));  // the storage moves while the argument is taken
  EXPECT_EQ(list.Get(32), "line5");
}

// Used in both directions: text is the input for setters and loaders and the expected output for
// getters.
struct TextCase {
  const char* name;
  std::string text;
  Lines lines;
};

// CR LF is one break but LF CR is two, so a LF CR b gets an empty element in the middle. Parsing
// stops at a NUL; the explicit length 6 is needed because the string constructor would otherwise
// stop there itself.
TEST(LightStringsTest, SetText) {
  const TextCase cases[] = {
      {"empty text gives one empty element", "", {""}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"lone CR", "a\rb", {"a", "b"}},
      {"lone LFs", "a\n\nb", {"a", "", "b"}},
      {"LF CR", "a\n\rb", {"a", "", "b"}},
      {"only a break", "\r\n", {""}},
      {"no final break", "a", {"a"}},
      {"NUL ends the text", std::string("a\r\nb\0c", 6), {"a", "b"}},
      {"double-byte kept", "表\\\r\nア=1", {"表\\", "ア=1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LightStrings list("=");
    list.Add("old");
    list.SetText(c.text);
    EXPECT_EQ(Elements(list), c.lines);
    // Capacity matches the count exactly here, unlike the steps of 32 that Add takes.
    EXPECT_EQ(list.Capacity(), list.Count());
  }
}

// An empty list gives an empty text, but SetText turns that into one empty element, so an empty
// list does not survive this round trip.
TEST(LightStringsTest, GetText) {
  const TextCase cases[] = {
      {"empty list", "", {}},
      {"one empty element", "\r\n", {""}},
      {"element then empty element", "x\r\n\r\n", {"x", ""}},
      {"every element ends with CR LF", "a\r\nb\r\n", {"a", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LightStrings list("=");
    Fill(list, c.lines);
    EXPECT_EQ(list.GetText(), c.text);
  }
}

TEST(LightStringsTest, DeleteMovesLaterElementsDown) {
  LightStrings list("=");
  Fill(list, {"a", "b", "c"});
  list.Delete(list.Count() - 1);
  EXPECT_EQ(Elements(list), (Lines{"a", "b"}));
  list.Add("d");
  list.Delete(0);
  EXPECT_EQ(Elements(list), (Lines{"b", "d"}));
  EXPECT_EQ(list.Capacity(), 32);
}

TEST(LightStringsTest, PutReplaces) {
  LightStrings list("=");
  Fill(list, {"a", "b"});
  list.Put(1, "x");
  EXPECT_EQ(Elements(list), (Lines{"a", "x"}));
}

TEST(LightStringsTest, SetCountTruncatesAndExtends) {
  LightStrings list("=");
  Fill(list, {"a", "b", "c"});
  list.SetCount(1);
  EXPECT_EQ(Elements(list), (Lines{"a"}));
  // Slot 1 held b before the truncation, so growing again must hand out cleared slots. Capacity
  // becomes the requested 40 and is not rounded up to 64.
  list.SetCount(40);
  EXPECT_EQ(list.Count(), 40);
  EXPECT_EQ(list.Capacity(), 40);
  EXPECT_EQ(list.Get(0), "a");
  EXPECT_EQ(list.Get(1), "");  // the old "b" is gone
  EXPECT_EQ(list.Get(39), "");
}

TEST(LightStringsTest, ClearFreesTheStorage) {
  LightStrings list("=");
  Fill(list, {"a", "b"});
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
  list.Clear();
  EXPECT_EQ(list.Capacity(), 0);
}

TEST(LightStringsTest, SetCapacityKeepsElements) {
  LightStrings list("=");
  Fill(list, {"a", "b"});
  list.SetCapacity(100);
  EXPECT_EQ(list.Capacity(), 100);
  // Shrinking down to Count is allowed; going below it is an error.
  list.SetCapacity(2);
  EXPECT_EQ(list.Capacity(), 2);
  EXPECT_EQ(Elements(list), (Lines{"a", "b"}));
}

struct ErrorCase {
  const char* name;
  std::function<void(LightStrings&)> action;
};

// The list holds three elements with capacity 32, so index 3 is the first one past the end and a
// capacity of 2 would cut an element off. Arguments must be checked before anything changes, which
// is why contents and capacity are both compared afterwards.
TEST(LightStringsTest, IndexErrorsLeaveTheListUnchanged) {
  const int max = LightStrings::MaxListSize;
  const ErrorCase cases[] = {
      {"Get below 0", [](LightStrings& l) { l.Get(-1); }},
      {"Get at Count", [](LightStrings& l) { l.Get(3); }},
      {"Put at Count", [](LightStrings& l) { l.Put(3, "x"); }},
      {"Put below 0", [](LightStrings& l) { l.Put(-1, "x"); }},
      {"Delete at Count", [](LightStrings& l) { l.Delete(3); }},
      {"Delete below 0", [](LightStrings& l) { l.Delete(-1); }},
      {"SetCount below 0", [](LightStrings& l) { l.SetCount(-1); }},
      {"SetCount above limit", [max](LightStrings& l) { l.SetCount(max + 1); }},
      {"SetCapacity below Count", [](LightStrings& l) { l.SetCapacity(2); }},
      {"SetCapacity negative", [](LightStrings& l) { l.SetCapacity(-1); }},
      {"SetCapacity above limit", [max](LightStrings& l) { l.SetCapacity(max + 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LightStrings list("=");
    Fill(list, {"a", "b", "c"});
    try {
      c.action(list);
      ADD_FAILURE() << "no error";
    } catch (const EAppError& e) {
      EXPECT_STREQ(e.what(), kIndexError);
    }
    EXPECT_EQ(Elements(list), (Lines{"a", "b", "c"}));
    EXPECT_EQ(list.Capacity(), 32);
  }
}

TEST(LightStringsTest, GetOnEmptyListRaises) {
  LightStrings list("=");
  EXPECT_THROW(list.Get(0), EAppError);
}

// Whole elements are compared with case, and the first of two equal ones wins; a name alone does
// not match.
TEST(LightStringsTest, IndexOfIsExact) {
  LightStrings list("=");
  Fill(list, {"Key=1", "key=1", "", "key=1"});
  EXPECT_EQ(list.IndexOf("key=1"), 1);
  EXPECT_EQ(list.IndexOf(""), 2);
  EXPECT_EQ(list.IndexOf("KEY=1"), -1);
  EXPECT_EQ(list.IndexOf("key"), -1);
}

struct NameCase {
  const char* name;
  std::string lookFor;
  int index;
};

// Case folds for single-byte letters alone. Second bytes 0x41 and 0x61 stay distinct, and [ and {
// differ by 0x20 just as A and a do, so folding by that bit would wrongly match k{. The separator
// = is 0x3D, below the second-byte range, so it still ends a name after a lone lead byte. Index 4
// and the last element both have an empty name, and the lower index is returned.
TEST(LightStringsTest, IndexOfName) {
  LightStrings list("=");
  // 0x83 0x61 stands before "ア" (0x83 0x41): folding its second byte would find it.
  Fill(list, {"Form1.Pos=40\t620", "noseparator", "\x83\x61=other", "ア=katakana", "=empty",
              "k[=bracket", "aア=mixed", "表=hyo", "\x81=lone lead", "novalue=", "="});
  const NameCase cases[] = {
      {"same case", "Form1.Pos", 0},
      {"lower case", "form1.pos", 0},
      {"upper case", "FORM1.POS", 0},
      {"element without separator", "noseparator", -1},
      {"trail byte A is not folded to a", "ア", 3},
      {"trail byte a is not folded to A", "\x83\x61", 2},
      {"trail byte case differs", "\x83\x42", -1},
      {"empty name", "", 4},
      {"only letters fold", "k{", -1},
      {"letter before double-byte folds", "Aア", 6},
      {"double-byte name", "表", 7},
      {"prefix is no match", "Form1", -1},
      {"value is no name", "40\t620", -1},
      {"lone lead byte before the separator", "\x81", 8},
      // The separator at the very end: a name with an empty value.
      {"name with an empty value", "NoValue", 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(list.IndexOfName(c.lookFor), c.index);
  }
}

// A separator that can be a second byte: "表" is 0x95 0x5C.
TEST(LightStringsTest, SeparatorIsNotFoundInsideADoubleByteCharacter) {
  // The first element is 95 5C 5C v: the first 5C belongs to the character and the second one
  // separates. Splitting at the first would give the name 95, which the last check on this list
  // rules out.
  LightStrings list("\\");
  Fill(list, {"表\\v", "ア|x\\w"});
  EXPECT_EQ(list.IndexOfName("表"), 0);
  EXPECT_EQ(list.GetValue("表"), "v");
  EXPECT_EQ(list.GetValue("ア|x"), "w");
  EXPECT_EQ(list.IndexOfName("\x95"), -1);

  // The same with 0x7C. The literal is split because a is a hex digit and would extend the escape.
  LightStrings bars("|");
  bars.Add(
      "\x83\x7C"
      "a|b");
  EXPECT_EQ(bars.GetValue("\x83\x7C"
                          "a"),
            "b");
}

struct ValueCase {
  const char* name;
  std::string lookFor;
  std::string value;
};

// The first match decides: empty finds Empty= and returns its empty value without going on to
// EMPTY=later. An absent name gives the same empty string, so telling the two apart takes
// IndexOfName.
TEST(LightStringsTest, GetValue) {
  LightStrings list("=");
  Fill(list, {"k=a=b", "Empty=", "EMPTY=later", "noseparator", "t=1\t2"});
  const ValueCase cases[] = {
      {"everything after the first separator", "k", "a=b"},
      {"found by folded name", "K", "a=b"},
      {"empty value: the first element of the name", "empty", ""},
      {"absent name", "x", ""},
      {"no separator", "noseparator", ""},
      {"tabs kept", "t", "1\t2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(list.GetValue(c.lookFor), c.value);
  }
}

// The value 1 CR 2 LF 3 CR CR LF loses its last two bytes, a pair, and keeps the lone breaks. An
// existing name is replaced where it stands and takes the caller's spelling; an unknown one is
// appended.
TEST(LightStringsTest, SetValue) {
  struct Case {
    const char* name;
    Lines before;
    std::string key;
    std::string value;
    Lines after;
  };
  const Case cases[] = {
      {"CR LF pairs removed", {}, "k", "1\r\n2", {"k=12"}},
      {"lone CR and LF kept", {}, "k", "1\r2\n3\r\r\n", {"k=1\r2\n3\r"}},
      {"replaced in place with new case",
       {"a=1", "Key=2", "b=3"},
       "KEY",
       "x",
       {"a=1", "KEY=x", "b=3"}},
      {"appended when absent", {"a=1"}, "b", "2", {"a=1", "b=2"}},
      {"value with separator", {}, "k", "a=b", {"k=a=b"}},
      {"double-byte name is exact", {"\x83\x61=1"}, "ア", "2", {"\x83\x61=1", "ア=2"}},
      {"empty value replaced in place", {"k=", "b=3"}, "K", "1", {"K=1", "b=3"}},
      {"lone separator is the empty name", {"=", "b=3"}, "", "v", {"=v", "b=3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LightStrings list("=");
    Fill(list, c.before);
    list.SetValue(c.key, c.value);
    EXPECT_EQ(Elements(list), c.after);
  }
}

// A blank or comma puts an element in quotes, a TAB does not. One empty element gives the same
// text as an empty list, so the text cannot tell them apart.
TEST(LightStringsTest, GetCommaText) {
  const TextCase cases[] = {
      {"space quotes", "\"a b\",c", {"a b", "c"}},
      {"comma quotes", "\"a,b\"", {"a,b"}},
      {"single empty element", "", {""}},
      {"empty list", "", {}},
      {"empty element between", "a,,b", {"a", "", "b"}},
      {"inner quote unchanged", "x\"y", {"x\"y"}},
      {"tab does not quote", "a\tb", {"a\tb"}},
      {"double-byte", "表,ア", {"表", "ア"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LightStrings list("=");
    Fill(list, c.lines);
    EXPECT_EQ(list.GetCommaText(), c.text);
  }
}

// A final comma adds no empty item, CR separates like a comma, and an unclosed quote runs to the
// end of the text. Empty text gives no element, whereas SetText gives one.
TEST(LightStringsTest, SetCommaText) {
  const TextCase cases[] = {
      {"two items", "a,b", {"a", "b"}},
      {"empty item between", "a,,b", {"a", "", "b"}},
      {"final comma", "a,", {"a"}},
      {"quoted with space", "\"a b\",c", {"a b", "c"}},
      {"quoted with comma", "\"a,b\"", {"a,b"}},
      {"empty text", "", {}},
      {"CR ends an item", "a\rb", {"a", "b"}},
      {"unclosed quote", "\"ab", {"ab"}},
      {"double-byte", "表,ア\\", {"表", "ア\\"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LightStrings list("=");
    list.Add("old");
    list.SetCommaText(c.text);
    EXPECT_EQ(Elements(list), c.lines);
  }
}

TEST(LightStringsTest, StreamRoundTrip) {
  LightStrings list("=");
  Fill(list, {"a", "表", ""});
  std::stringstream stream;
  stream << "head";
  // Saving starts at the stream's current position and loading reads on from there, so seekg(4)
  // below skips the four bytes of head.
  list.SaveToStream(stream);
  EXPECT_EQ(stream.str(), "heada\r\n表\r\n\r\n");

  LightStrings loaded("=");
  stream.seekg(4);
  loaded.LoadFromStream(stream);
  EXPECT_EQ(Elements(loaded), (Lines{"a", "表", ""}));
}

// With nothing left to read the list ends up without elements, not with the single empty one that
// SetText makes of an empty text.
TEST(LightStringsTest, LoadFromStreamAtTheEndLeavesTheListEmpty) {
  LightStrings list("=");
  list.Add("old");
  std::istringstream stream("a\r\nb");
  stream.seekg(0, std::ios::end);
  list.LoadFromStream(stream);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
}

class LightStrFileTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test here goes on without a
  // valid folder.
  void SetUp() override { ASSERT_TRUE(Folder.Valid()); }
  TempFolder Folder;
};

// File loading has rules of its own: a lone CR drops what follows up to the next LF, 0x1A ends the
// file, and NUL is kept as data. The 0x1A literals are split because the b or c behind them is a
// hex digit.
TEST_F(LightStrFileTest, LoadFromFile) {
  std::string big;
  Lines bigLines;
  // Mixes 1000 CR LF and 2000 LF breaks over 26,890 bytes in total.
  for (int i = 0; i < 3000; ++i) {
    bigLines.push_back("line" + std::to_string(i));
    big += bigLines.back() + (i % 3 == 0 ? "\r\n" : "\n");
  }
  const TextCase cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"LF and no final break", "a\nb", {"a", "b"}},
      {"lone CR skips to the next LF", "a\rjunk\nb", {"a", "b"}},
      {"0x1A ends the file",
       "a\r\nb\x1A"
       "c\r\n",
       {"a", "b"}},
      {"0x1A at a line start",
       "a\r\n\x1A"
       "b",
       {"a"}},
      {"empty file", "", {}},
      {"only a break", "\r\n", {""}},
      {"empty last line", "a\n\n", {"a", ""}},
      {"NUL is ordinary", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
      {"double-byte", "表\\\r\nア=1\r\n", {"表\\", "ア=1"}},
      {"beyond one buffer", big, bigLines},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Folder.Path("list.txt");
    TempFolder::Write(path, c.text);
    LightStrings list("=");
    list.Add("old");
    list.LoadFromFile(path);
    EXPECT_EQ(Elements(list), c.lines);
    EXPECT_EQ(list.Capacity(), list.Count());
  }
}

TEST_F(LightStrFileTest, SaveToFileThenLoadFromFile) {
  LightStrings list("=");
  Fill(list, {"Form1.Pos=40\t620", "", "表=ア"});
  const std::string path = Folder.Path("list.txt");
  list.SaveToFile(path);
  EXPECT_EQ(TempFolder::Read(path), "Form1.Pos=40\t620\r\n\r\n表=ア\r\n");
  LightStrings loaded("=");
  loaded.LoadFromFile(path);
  EXPECT_EQ(Elements(loaded), Elements(list));
}

TEST_F(LightStrFileTest, LoadFromMissingFileRaisesAndClears) {
  LightStrings list("=");
  list.Add("old");
  const std::string path = Folder.Path("missing.txt");
  try {
    list.LoadFromFile(path);
    ADD_FAILURE() << "no error";
  } catch (const EAppError& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  // Unlike the index errors, a failed load does not keep the old contents.
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(LightStrFileTest, LoadFromFolderRaises) {
  LightStrings list("=");
  EXPECT_THROW(list.LoadFromFile(Folder.Path("")), EAppError);
  EXPECT_EQ(list.Count(), 0);
}

// The whole message of a file that cannot be opened or read: the path, what failed and why.
TEST_F(LightStrFileTest, LoadFromFileErrorTexts) {
  TempFolder::Write(Folder.Path("file"), "old");
  struct LoadErrorCase {
    const char* Name;
    std::string Path;
    std::string Message;
  };
  // The first three cases fail on opening, while a folder is reported as unreadable, so the two
  // stages have separate wording.
  const LoadErrorCase cases[] = {
      {"missing file", Folder.Path("missing.txt"),
       "ファイル「" + Folder.Path("missing.txt") +
           "」を開けません（ファイルまたはフォルダーがありません）"},
      {"missing folder", Folder.Path("missing/list.txt"),
       "ファイル「" + Folder.Path("missing/list.txt") +
           "」を開けません（ファイルまたはフォルダーがありません）"},
      {"a file in the path", Folder.Path("file/list.txt"),
       "ファイル「" + Folder.Path("file/list.txt") +
           "」を開けません（パスの途中にフォルダーでないものがあります）"},
      {"a folder", Folder.Path("."),
       "ファイル「" + Folder.Path(".") + "」を読み込めません（フォルダーです）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    LightStrings list("=");
    try {
      list.LoadFromFile(c.Path);
      ADD_FAILURE() << "no error";
    } catch (const EAppError& e) {
      EXPECT_EQ(std::string(e.what()), c.Message);
    }
  }
}

TEST_F(LightStrFileTest, SaveToFileFailureRaisesAndKeepsOldFile) {
  TempFolder::Write(Folder.Path("file"), "old");
  LightStrings list("=");
  list.Add("new");
  const std::string paths[] = {Folder.Path("file/list.txt"), Folder.Path("missing/list.txt")};
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    try {
      list.SaveToFile(path);
      ADD_FAILURE() << "no error";
    } catch (const EAppError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(TempFolder::Read(Folder.Path("file")), "old");
  // Failed saves must leave nothing new behind, such as a temporary file.
  EXPECT_EQ(Folder.Names(), Lines{"file"});
}

// A path in the message is converted for display; one code page 932 cannot show is
// marked rather than passed on as bytes of another encoding.
TEST_F(LightStrFileTest, FileErrorNamesAUtf8PathInCp932) {
  LightStrings list("=");
  try {
    list.LoadFromFile(Folder.Path("\xE8\xA1\xA8\xF0\x9F\x98\x80.txt"));  // "表" and an emoji
    ADD_FAILURE() << "no error";
  } catch (const EAppError& e) {
    // The UTF-8 bytes E8 A1 A8 come out as one two-byte character and the four-byte emoji as a
    // single question mark. The search starts at the slash, so the folder in front does not
    // matter.
    EXPECT_NE(std::string(e.what()).find("/表?.txt"), std::string::npos) << e.what();
  }
}

// The class's own calls reach a derived list's overrides.
class RecordingStrings : public LightStrings {
 public:
  RecordingStrings() : LightStrings("=") {}
  std::vector<int> Capacities;
  int SetTextCalls = 0;
  // Unrelated to EAppError, so catching it proves that the override ran and not the base version.
  struct RangeError {};

  void SetCapacity(int capacity) override {
    Capacities.push_back(capacity);
    LightStrings::SetCapacity(capacity);
  }
  void SetText(const std::string& text) override {
    ++SetTextCalls;
    LightStrings::SetText(text);
  }
  // Has to leave by throwing, since the declaration promises not to return.
  [[noreturn]] void Error() const override { throw RangeError{}; }
};

TEST(LightStringsTest, OwnCallsGoThroughVirtualOperations) {
  RecordingStrings list;
  // 33 elements need two growth steps, to 32 and then to 64; if Add bypassed the override, the
  // record would stay empty.
  for (int i = 0; i < 33; ++i) list.Add("x");
  EXPECT_EQ(list.Capacities, (std::vector<int>{32, 64}));

  EXPECT_THROW(list.Get(33), RecordingStrings::RangeError);
  EXPECT_THROW(list.SetCount(-1), RecordingStrings::RangeError);

  std::istringstream stream("a\r\nb");
  list.LoadFromStream(stream);
  EXPECT_EQ(list.SetTextCalls, 1);
  EXPECT_EQ(Elements(list), (Lines{"a", "b"}));
}

}  // namespace
