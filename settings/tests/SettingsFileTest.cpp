/*
 * Checks the settings file byte for byte and value by value, by running real SettingsFile objects
 * on files in a temporary folder. Most tests follow one path: write starting bytes, load, store
 * values or window placements, save, then compare the bytes on disk or read them back through a
 * new object. Tables of named rows hold the inputs, and each loop or parameterised test names its
 * row when it fails. Later tests put two objects on one file to act as two running copies, limit
 * the file size to make a save fail, and change HOME and XDG_CONFIG_HOME to check where the file
 * is placed. The limit and the environment belong to the whole process, so both are put back after
 * use.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "settings/SettingsFile.h"
#include "support/tests/TempFolder.h"

namespace {

// The first marker is 20 bytes long with its two TABs, and the tests that write that marker
// themselves append kMarkers.substr(20) to get the rest. Save puts nothing after the last marker,
// so the closing CR LF expected here comes from the writing of the text.
const std::string kMarkers =
    "\t#_ZQDivKeyValues_#\t\t#_ZQDivMultiLine_#\t\t#_ZQDivComponent_#\t\r\n";

// The file of two windows: the preview window at 40, 620 (658 x 187) and the main window
// at 200, 150 (560 x 479), as the program writes it when it closes.
const std::string kTwoWindows =
    "Form1.Pos=40\t620\t658\t187\r\n"
    "frmFontSetting.Pos=200\t150\t560\t479" +
    kMarkers;

struct Rect {
  int Left, Top, Width, Height;
  // EXPECT_EQ on two rectangles needs this; the default compares all four numbers.
  bool operator==(const Rect&) const = default;
};

// GoogleTest finds this by argument lookup, so it must stay in the same namespace as Rect. A
// failed comparison then shows (40, 620, 658, 187) instead of raw bytes.
void PrintTo(const Rect& r, std::ostream* os) {
  *os << "(" << r.Left << ", " << r.Top << ", " << r.Width << ", " << r.Height << ")";
}

// A window that remembers its rectangle and whether anything set it.
class FakeWindow : public IFormPlacement {
 public:
  FakeWindow(std::string name, Rect rect) : FName(std::move(name)), FRect(rect) {}
  std::string Name() const override { return FName; }
  void NormalRect(int& left, int& top, int& width, int& height) const override {
    left = FRect.Left, top = FRect.Top, width = FRect.Width, height = FRect.Height;
  }
  void SetBounds(int left, int top, int width, int height) override {
    FRect = {left, top, width, height};
    // Counted apart from the rectangle, because a restore that sets the same numbers again could
    // not otherwise be told from no call at all.
    ++SetCount;
  }
  Rect Bounds() const { return FRect; }
  int SetCount = 0;

 private:
  std::string FName;
  Rect FRect;
};

class SettingsFileTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test works on paths in a folder
  // that was not made.
  void SetUp() override { ASSERT_TRUE(Folder.Valid()); }

  // What the main window's close does: both placements, preview window first, then save.
  static bool CloseWith(SettingsFile& ini, Rect preview, Rect main) {
    // PutValue appends a changed value at the end of the key lines, so the order of these two
    // calls is the order of the lines in the expected files.
    ini.StoreFormPlacement(FakeWindow("Form1", preview));
    ini.StoreFormPlacement(FakeWindow("frmFontSetting", main));
    return ini.Save();
  }
  // A fresh settings object over a file holding bytes, loaded.
  std::unique_ptr<SettingsFile> Loaded(const std::string& bytes) {
    // The bytes replace what an earlier row left at the same path, so the loops can use one file
    // for all their rows.
    TempFolder::Write(Path, bytes);
    auto ini = std::make_unique<SettingsFile>(Path);
    // An ASSERT macro returns without a value and so does not compile in a function that returns
    // something; EXPECT records the failure and goes on.
    EXPECT_TRUE(ini->Load());
    return ini;
  }
  // Load, close with the two example placements, and return the bytes on disk.
  std::string ResaveWithTwoWindows(const std::string& bytes) {
    // The temporary settings object lives until CloseWith has returned, so the save is finished
    // before the bytes are read.
    EXPECT_TRUE(CloseWith(*Loaded(bytes), kPreview, kMain));
    return TempFolder::Read(Path);
  }

  static constexpr Rect kPreview{40, 620, 658, 187};
  static constexpr Rect kMain{200, 150, 560, 479};
  // Must be declared before Path, whose initialiser calls it; members are initialised in the order
  // of declaration.
  TempFolder Folder;
  std::string Path = Folder.Path("hakubeta.ini");
};

TEST_F(SettingsFileTest, FirstCloseWritesTheTwoPlacementsAndMarkers) {
  SettingsFile ini(Path);
  // With no file Load gives false and leaves the object empty. Save then finds nothing on disk to
  // merge with and writes the values held in memory.
  EXPECT_FALSE(ini.Load());
  ASSERT_TRUE(CloseWith(ini, kPreview, kMain));
  EXPECT_EQ(TempFolder::Read(Path), kTwoWindows);
}

TEST_F(SettingsFileTest, NegativePlacementNumbersCarryAMinusSign) {
  SettingsFile ini(Path);
  // A width of 0 and negative positions are stored as they are; nothing on the way to the file
  // limits the range.
  ASSERT_TRUE(CloseWith(ini, {-8, -1200, 0, 7}, {0, 0, 554, 450}));
  EXPECT_EQ(TempFolder::Read(Path),
            "Form1.Pos=-8\t-1200\t0\t7\r\nfrmFontSetting.Pos=0\t0\t554\t450" + kMarkers);
}

// Files the program or a user may have left, and what the next close makes of them.
struct ResaveCase {
  const char* Name;
  std::string Before;
  std::string After;
};

// A changed placement is deleted and added again at the end, while an equal one stays where it is.
// In the row with other keys, both placement lines go, a=1, b=x=y and the line without a separator
// close up, and Form1 and frmFontSetting follow. A missing marker gives an empty division and
// leaves the text uncut. Without the key marker the text therefore reaches the multi-line
// division; with no marker at all both divisions are empty and the old text is gone.
const ResaveCase kResaveCases[] = {
    {"written by the program", kTwoWindows, kTwoWindows},
    {"same placements, other numbers before",
     "Form1.Pos=1\t2\t3\t4\r\nfrmFontSetting.Pos=5\t6\t7\t8" + kMarkers, kTwoWindows},
    {"empty key division", kMarkers, kTwoWindows},
    {"other keys keep their order, placements move behind, Form1 first",
     "a=1\r\nfrmFontSetting.Pos=5\t6\t7\t8\r\nb=x=y\r\nForm1.Pos=1\t2\t3\t4\r\nno separator" +
         kMarkers,
     "a=1\r\nb=x=y\r\nno separator\r\nForm1.Pos=40\t620\t658\t187\r\n"
     "frmFontSetting.Pos=200\t150\t560\t479" +
         kMarkers},
    {"lower-case name rewritten in the program's spelling",
     "form1.pos=1\t2\t3\t4\r\nz=9" + kMarkers,
     "z=9\r\nForm1.Pos=40\t620\t658\t187\r\nfrmFontSetting.Pos=200\t150\t560\t479" + kMarkers},
    {"tag blocks kept, the division's outer line breaks dropped",
     "\t#_ZQDivKeyValues_#\t\r\n\r\n<!--note\t_ZQTags_\t-->\r\n一行目\r\n二行目\r\n"
     "<!--/note\t_ZQTags_\t--><!--x\t_ZQTags_\t-->a<!--/x\t_ZQTags_\t-->\r\n"
     "\t#_ZQDivMultiLine_#\t\t#_ZQDivComponent_#\t\r\n",
     "Form1.Pos=40\t620\t658\t187\r\nfrmFontSetting.Pos=200\t150\t560\t479"
     "\t#_ZQDivKeyValues_#\t<!--note\t_ZQTags_\t-->\r\n一行目\r\n二行目\r\n"
     "<!--/note\t_ZQTags_\t--><!--x\t_ZQTags_\t-->a<!--/x\t_ZQTags_\t-->"
     "\t#_ZQDivMultiLine_#\t\t#_ZQDivComponent_#\t\r\n"},
    {"component division dropped",
     "\t#_ZQDivKeyValues_#\t\t#_ZQDivMultiLine_#\tTForm1.Color=clRed\r\nmore"
     "\t#_ZQDivComponent_#\t\r\n",
     kTwoWindows},
    {"no key marker: the text before the multi-line marker is multi-line",
     "k=v\r\nstray\t#_ZQDivMultiLine_#\t\t#_ZQDivComponent_#\t\r\n",
     "Form1.Pos=40\t620\t658\t187\r\nfrmFontSetting.Pos=200\t150\t560\t479"
     "\t#_ZQDivKeyValues_#\tk=v\r\nstray\t#_ZQDivMultiLine_#\t\t#_ZQDivComponent_#\t\r\n"},
    {"no marker at all: the old content is lost", "Form1.Pos=1\t2\t3\t4\r\nk=v\r\n", kTwoWindows},
    {"empty file", "", kTwoWindows},
    {"key line ending in a lone lead byte before the marker", "k=\x81" + kMarkers,
     "k=\x81\r\nForm1.Pos=40\t620\t658\t187\r\nfrmFontSetting.Pos=200\t150\t560\t479" + kMarkers},
    {"a name twice: both lines give way to the one written last",
     "frmFontSetting.Pos=1\r\nForm1.Pos=2\r\nfrmFontSetting.Pos=3\rfrmFontSetting.Pos=" + kMarkers,
     kTwoWindows},
    {"lone LF and CR become CR LF", "a=1\nb=2\rc=3" + kMarkers,
     "a=1\r\nb=2\r\nc=3\r\nForm1.Pos=40\t620\t658\t187\r\n"
     "frmFontSetting.Pos=200\t150\t560\t479" +
         kMarkers},
};

TEST_F(SettingsFileTest, LoadThenCloseWritesTheExpectedFile) {
  for (const auto& c : kResaveCases) {
    // Adds the row's name to a failure message, which would otherwise show the same source line
    // for each row.
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ResaveWithTwoWindows(c.Before), c.After);
  }
}

TEST_F(SettingsFileTest, LoadThenSaveWithoutChangesKeepsTheBytes) {
  // The key marker is already written inside this text, so only the markers after it are appended.
  const std::string file =
      "a=1\r\nForm1.Pos=1\t2\t3\t4\t#_ZQDivKeyValues_#\t<!--m\t_ZQTags_\t-->"
      "x\r\ny<!--/m\t_ZQTags_\t-->" +
      kMarkers.substr(20);
  // Nothing was written to the object, so it has no changes of its own, and Save puts back the
  // divisions it has just read again from disk.
  ASSERT_TRUE(Loaded(file)->Save());
  EXPECT_EQ(TempFolder::Read(Path), file);
}

// How a stored value moves a window whose normal rectangle is (10, 20, 300, 200).
// Hand-edited files: after the first save, load and save give the same bytes again and
// every value stays readable.
struct StableCase {
  const char* Name;
  std::string Before;
  std::string FirstSave;
};

// In the second row the key text ends with the marker less its last TAB. Joined to the real
// marker, whose first byte is a TAB, it would complete a marker one line too early, and WithMarker
// sees the shorter cut and puts CR LF between them. The lone lead byte in the first row needs no
// such break: it does not take the marker's TAB as its second byte.
const StableCase kStableCases[] = {
    {"last key line ends in a lone lead byte", "x=1\r\nk=\x81\r\n" + kMarkers,
     "x=1\r\nk=\x81" + kMarkers},
    {"last key line is the marker without its last TAB",
     "x=1\r\n\t#_ZQDivKeyValues_#\r\n" + kMarkers, "x=1\r\n\t#_ZQDivKeyValues_#\r\n" + kMarkers},
    {"last value ends like the marker", "Form1.Pos=1\t2\t#_ZQDivKeyValues_#\r\n" + kMarkers,
     "Form1.Pos=1\t2\t#_ZQDivKeyValues_#\r\n" + kMarkers},
    {"multi-line division ends like its marker",
     "\t#_ZQDivKeyValues_#\t<!--a\t_ZQTags_\t-->v<!--/a\t_ZQTags_\t-->\t#_ZQDivMultiLine_#\r\n"
     "\t#_ZQDivMultiLine_#\t\t#_ZQDivComponent_#\t\r\n",
     "\t#_ZQDivKeyValues_#\t<!--a\t_ZQTags_\t-->v<!--/a\t_ZQTags_\t-->\t#_ZQDivMultiLine_#\r\n"
     "\t#_ZQDivMultiLine_#\t\t#_ZQDivComponent_#\t\r\n"},
};

TEST_F(SettingsFileTest, LoadSaveLoadSaveGivesTheSameBytes) {
  for (const auto& c : kStableCases) {
    SCOPED_TRACE(c.Name);
    const std::unique_ptr<SettingsFile> first = Loaded(c.Before);
    // Empty in the rows without this name. In the third row it is the value that ends like the
    // marker, which would be cut short if the line break were not put in.
    const std::string value = first->ReadValue("Form1.Pos");
    ASSERT_TRUE(first->Save());
    EXPECT_EQ(TempFolder::Read(Path), c.FirstSave);
    // Writes the expected bytes afresh, so the second round starts from a known file even when the
    // first save gave something else.
    const std::unique_ptr<SettingsFile> second = Loaded(c.FirstSave);
    EXPECT_EQ(second->ReadValue("Form1.Pos"), value);
    ASSERT_TRUE(second->Save());
    EXPECT_EQ(TempFolder::Read(Path), c.FirstSave);
  }
}

// Expected separates two outcomes that look alike: a window set to the rectangle it already had,
// and a window that SetBounds never reached.
struct RestoreCase {
  const char* Name;
  std::string File;
  std::optional<Rect> Expected;  // nullopt: the window is not touched at all
};

std::string KeyFile(const std::string& keyLines) { return keyLines + kMarkers; }

// Makes a file with an empty key division, so that a value can only come from the tag blocks.
std::string TagFile(const std::string& blocks) {
  return "\t#_ZQDivKeyValues_#\t" + blocks + kMarkers.substr(20);
}

// The window starts at (10, 20, 300, 200), and a field that is missing or not a number leaves its
// own number alone: 40 and 620 alone give (40, 620, 300, 200). $28 and 0x26C are 40 and 620 in
// hexadecimal. 4294967336 is 2^32 + 40, so a conversion that wrapped would give 40; the expected
// 10 shows that it is refused. A value of only TABs is not empty, so the window is still set, to
// its old numbers, while an empty value returns before SetBounds.
const RestoreCase kRestoreCases[] = {
    {"four fields", KeyFile("Form1.Pos=40\t620\t658\t187"), Rect{40, 620, 658, 187}},
    {"negative numbers", KeyFile("Form1.Pos=-1288\t-4\t658\t187"), Rect{-1288, -4, 658, 187}},
    {"name in lower case", KeyFile("form1.pos=40\t620\t658\t187"), Rect{40, 620, 658, 187}},
    {"two fields restore left and top only", KeyFile("Form1.Pos=40\t620"), Rect{40, 620, 300, 200}},
    {"one field", KeyFile("Form1.Pos=40"), Rect{40, 20, 300, 200}},
    {"fields after the fourth ignored", KeyFile("Form1.Pos=40\t620\t658\t187\t9\tjunk"),
     Rect{40, 620, 658, 187}},
    {"empty field keeps the current value", KeyFile("Form1.Pos=40\t\t658\t187"),
     Rect{40, 20, 658, 187}},
    {"word", KeyFile("Form1.Pos=left\t620\t658\t187"), Rect{10, 620, 658, 187}},
    {"fraction", KeyFile("Form1.Pos=40\t620.5\t658\t187"), Rect{40, 20, 658, 187}},
    {"trailing text", KeyFile("Form1.Pos=40\t620\t658px\t187"), Rect{40, 620, 300, 187}},
    {"leading blanks", KeyFile("Form1.Pos=40\t620\t658\t 187"), Rect{40, 620, 658, 187}},
    {"hexadecimal", KeyFile("Form1.Pos=$28\t0x26C\t658\t187"), Rect{40, 620, 658, 187}},
    {"lone minus", KeyFile("Form1.Pos=-\t620\t658\t187"), Rect{10, 620, 658, 187}},
    {"two signs", KeyFile("Form1.Pos=+-40\t620\t658\t187"), Rect{10, 620, 658, 187}},
    {"beyond 32 bits", KeyFile("Form1.Pos=4294967336\t620\t658\t187"), Rect{10, 620, 658, 187}},
    {"only tabs", KeyFile("Form1.Pos=\t\t\t"), Rect{10, 20, 300, 200}},
    {"tag block when there is no key line",
     TagFile(
         "<!--Form1.Pos\t_ZQTags_\t-->\r\n\r\n40\t620\t658\t187\r\n<!--/Form1.Pos\t_ZQTags_\t-->"),
     Rect{40, 620, 658, 187}},
    {"key line before tag block",
     "Form1.Pos=1\t2\t3\t4\t#_ZQDivKeyValues_#\t<!--Form1.Pos\t_ZQTags_\t-->40\t620\t658\t187"
     "<!--/Form1.Pos\t_ZQTags_\t-->" +
         kMarkers.substr(20),
     Rect{1, 2, 3, 4}},
    {"tag block names match letter case exactly",
     TagFile("<!--form1.pos\t_ZQTags_\t-->40\t620\t658\t187<!--/form1.pos\t_ZQTags_\t-->"),
     std::nullopt},
    {"no value", KeyFile("frmFontSetting.Pos=200\t150\t560\t479"), std::nullopt},
    {"empty value", KeyFile("Form1.Pos="), std::nullopt},
    {"line without separator", KeyFile("Form1.Pos"), std::nullopt},
};

TEST_F(SettingsFileTest, RestoreFormPlacementReadsFieldsOrKeepsCurrentOnes) {
  for (const auto& c : kRestoreCases) {
    SCOPED_TRACE(c.Name);
    // A new window for each row, since both its rectangle and its count would carry over to the
    // next.
    FakeWindow window("Form1", {10, 20, 300, 200});
    Loaded(c.File)->RestoreFormPlacement(window);
    if (c.Expected) {
      EXPECT_EQ(window.SetCount, 1);  // left, top, width and height set together
      EXPECT_EQ(window.Bounds(), *c.Expected);
    } else {
      EXPECT_EQ(window.SetCount, 0);
    }
  }
}

TEST_F(SettingsFileTest, StoreThenRestoreGivesTheSameRectangle) {
  SettingsFile ini(Path);
  // No save or load takes place here: the value goes into the key lines in memory and is read back
  // from them. Both windows need the same name, because the key is built from it.
  ini.StoreFormPlacement(FakeWindow("Form1", {-3, 5, 1, 2}));
  FakeWindow window("Form1", {10, 20, 300, 200});
  ini.RestoreFormPlacement(window);
  EXPECT_EQ(window.Bounds(), (Rect{-3, 5, 1, 2}));
}

TEST_F(SettingsFileTest, ValuesWithLineBreaksGoToTagBlocks) {
  SettingsFile ini(Path);
  ini.WriteValue("memo", "old");
  ini.WriteValue("memo", "一行目\r\n二行目");
  // The second write has CR LF in it, so it moved to a tag block and its old key line had to go.
  // ReadValue looks at the key lines first and would otherwise still give the old value.
  EXPECT_EQ(ini.KeyValues.IndexOfName("memo"), -1);
  EXPECT_EQ(ini.ReadValue("memo"), "一行目\r\n二行目");

  ini.WriteValue("memo", "\r\nthird\r\n");
  // The block keeps the value's outer line breaks and only reading drops them. The earlier block
  // was cut out first, so there is one block for the name and not two.
  EXPECT_EQ(ini.MultiLine, "<!--memo\t_ZQTags_\t-->\r\nthird\r\n<!--/memo\t_ZQTags_\t-->");
  EXPECT_EQ(ini.ReadValue("memo"), "third");

  // A single line goes to the key lines; the old block stays but is no longer read.
  ini.WriteValue("memo", "one line");
  EXPECT_EQ(ini.ReadValue("memo"), "one line");
  EXPECT_EQ(ini.MultiLine, "<!--memo\t_ZQTags_\t-->\r\nthird\r\n<!--/memo\t_ZQTags_\t-->");

  ASSERT_TRUE(ini.Save());
  SettingsFile again(Path);
  ASSERT_TRUE(again.Load());
  // Key names are found without regard to letter case. The old block still in the file would not
  // answer to this spelling, as block names must match exactly.
  EXPECT_EQ(again.ReadValue("MEMO"), "one line");
  // A name that is not there reads as an empty string, so a caller cannot tell it from a stored
  // empty value.
  EXPECT_EQ(again.ReadValue("absent"), "");
}

TEST_F(SettingsFileTest, ADoubleByteTrailLikeABackslashIsAnOrdinaryByte) {
  SettingsFile ini(Path);
  // The TAB does not call for a tag block; only CR LF does, so name and value stay on one key
  // line.
  ini.WriteValue("表示", "ソ\t予");  // 0x95 0x5C, 0x83 0x5C, 0x97 0x5C
  ASSERT_TRUE(ini.Save());
  SettingsFile again(Path);
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.ReadValue("表示"), "ソ\t予");
}

TEST_F(SettingsFileTest, MissingFileChangesNothing) {
  SettingsFile ini(Path);
  ini.WriteValue("k", "v");
  ini.MultiLine = "m";
  // Load returns before it touches the divisions or the list of changes, so values set before the
  // first save are still there to be written.
  EXPECT_FALSE(ini.Load());
  EXPECT_EQ(ini.ReadValue("k"), "v");
  EXPECT_EQ(ini.MultiLine, "m");
  EXPECT_FALSE(std::filesystem::exists(Path));
}

// A folder where the file should be cannot be read: it leaves every division empty.
TEST_F(SettingsFileTest, UnreadableFileEmptiesTheDivisions) {
  ASSERT_TRUE(std::filesystem::create_directory(Path));
  SettingsFile ini(Path);
  ini.WriteValue("Form1.Pos", "1\t2\t3\t4");
  ini.MultiLine = "m";
  // Something exists at the path, so Load goes on and gives true although nothing could be read.
  // The result tells whether a path was occupied, not whether values were found.
  EXPECT_TRUE(ini.Load());
  EXPECT_EQ(ini.ReadValue("Form1.Pos"), "");
  EXPECT_EQ(ini.MultiLine, "");

  FakeWindow window("Form1", {10, 20, 300, 200});
  ini.RestoreFormPlacement(window);
  EXPECT_EQ(window.SetCount, 0);
}

// Two running copies of the program share one file: a value re-read before it changes keeps
// what the other copy wrote since this one loaded.
struct ReloadCase {
  const char* Name;
  // The text is without its markers, which the test adds around it.
  const char* OnDisk;  // null: no file; "\x01": a folder in its place
  const char* Before;  // the value in memory
  bool Reloaded;
  const char* After;
};

// The rows where ReloadValue gives true replace "a" even when the file lacks the name, which then
// reads as empty. The last two give false and must leave "a" alone, since a failed read says
// nothing about what the file holds.
const ReloadCase kReloadCases[] = {
    {"taken from the file", "Recent=b\r\n", "a", true, "b"},
    {"a line-broken value in its tag block",
     "<!--Recent\t_ZQTags_\t-->b\r\nc<!--/Recent\t_ZQTags_\t-->", "a", true, "b\r\nc"},
    {"gone from the file", "Other=1\r\n", "a", true, ""},
    {"no file keeps memory", nullptr, "a", false, "a"},
    {"an unreadable file keeps memory", "\x01", "a", false, "a"},
};

// Adds GetParam to the existing fixture, so these tests keep its folder and path.
class ReloadValueTest : public SettingsFileTest,
                        public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(ReloadValueTest, TakesTheValueTheFileHoldsNow) {
  const ReloadCase& c = GetParam();
  SettingsFile ini(Path);
  ini.WriteValue("Form1.Pos", "1\t2\t3\t4");
  ini.WriteValue("Recent", c.Before);
  // The null check has to come first: making a std::string from a null pointer is undefined.
  if (c.OnDisk != nullptr && std::string(c.OnDisk) == "\x01") {
    ASSERT_TRUE(std::filesystem::create_directory(Path));
  } else if (c.OnDisk != nullptr) {
    const std::string text = c.OnDisk;
    // A text that begins with a block goes between the key marker and the multi-line marker; other
    // text is key lines and goes in front of all the markers.
    const bool block = text.rfind("<!--", 0) == 0;
    TempFolder::Write(Path, block ? "\t#_ZQDivKeyValues_#\t" + text +
                                        "\t#_ZQDivMultiLine_#\t\t#_ZQDivComponent_#\t\r\n"
                                  : text + kMarkers);
  }
  EXPECT_EQ(ini.ReloadValue("Recent"), c.Reloaded);
  EXPECT_EQ(ini.ReadValue("Recent"), c.After);
  // Nothing else is taken from the file.
  EXPECT_EQ(ini.ReadValue("Form1.Pos"), "1\t2\t3\t4");
}

INSTANTIATE_TEST_SUITE_P(Files, ReloadValueTest, ::testing::ValuesIn(kReloadCases),
                         [](const auto& info) {
                           std::string name = info.param.Name;
                           for (char& ch : name) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's name. The rows here use blanks and hyphens besides
                             // letters, so these two replacements are enough.
                             if (ch == ' ' || ch == '-') ch = '_';
                           }
                           return name;
                         });

// Two running copies of the program, A and B, each with its own settings object on one file:
// each save writes that copy's own changes over what the file holds then, so neither loses
// what the other changed.
struct TwoCopiesStep {
  char Copy;  // 'A' or 'B'
  // An unscoped enum puts its names into the struct, which lets the rows say Step::Load.
  enum { Load, Write, Save, Reload } Action;
  // Empty by default, so that Load and Save steps can leave out both name and value.
  const char* Name = "";
  const char* Value = "";
};

struct TwoCopiesCase {
  const char* Name;
  std::vector<TwoCopiesStep> Steps;
  std::vector<std::pair<const char*, const char*>> Kept;  // name and value in the file at the end
};

using Step = TwoCopiesStep;

// Most rows start from a file with Quality=90. When B writes 90 over the 90 it holds, nothing is
// recorded, and A's 50 stays. When B writes 50 and then 90, the second write differs from the 50
// in memory, so it replaces the first as B's change and goes over A's 60. A save also clears the
// list: after A has saved 50 and B has saved 70, A's next save writes only its new placement and
// leaves the 70, although A still holds 50 in memory.
const TwoCopiesCase kTwoCopiesCases[] = {
    {"a switch one copy turned on survives the other's close",
     {{'A', Step::Load},
      {'B', Step::Load},
      {'A', Step::Write, "CropOverlay", "1"},
      {'A', Step::Save},
      {'B', Step::Write, "Form1.Pos", "1\t2\t3\t4"},
      {'B', Step::Save}},
     {{"CropOverlay", "1"}, {"Form1.Pos", "1\t2\t3\t4"}, {"Quality", "90"}}},
    {"a value written unchanged is no change",
     {{'A', Step::Load},
      {'B', Step::Load},
      {'A', Step::Write, "Quality", "50"},
      {'A', Step::Save},
      {'B', Step::Write, "Quality", "90"},
      {'B', Step::Save}},
     {{"Quality", "50"}}},
    {"both change one value: the later save's",
     {{'A', Step::Load},
      {'B', Step::Load},
      {'A', Step::Write, "Quality", "50"},
      {'B', Step::Write, "Quality", "70"},
      {'A', Step::Save},
      {'B', Step::Save}},
     {{"Quality", "70"}}},
    {"changes to different values both stay, in either order of saving",
     {{'A', Step::Load},
      {'B', Step::Load},
      {'A', Step::Write, "CropRatios", "2:1"},
      {'B', Step::Write, "WebpQuality", "75"},
      {'B', Step::Save},
      {'A', Step::Save}},
     {{"CropRatios", "2:1"}, {"WebpQuality", "75"}, {"Quality", "90"}}},
    {"a value with line breaks (the presets' tag block) survives a save without it",
     {{'A', Step::Load},
      {'B', Step::Load},
      {'A', Step::Write, "StylePresets", "big\tx=1\r\nsmall\tx=2"},
      {'A', Step::Save},
      {'B', Step::Write, "CropOverlay", "1"},
      {'B', Step::Save}},
     {{"StylePresets", "big\tx=1\r\nsmall\tx=2"}, {"CropOverlay", "1"}}},
    {"a change and its undoing before the save are still this copy's",
     {{'A', Step::Load},
      {'B', Step::Load},
      {'B', Step::Write, "Quality", "50"},
      {'B', Step::Write, "Quality", "90"},
      {'A', Step::Write, "Quality", "60"},
      {'A', Step::Save},
      {'B', Step::Save}},
     {{"Quality", "90"}}},
    {"a copy's change is written once: its next save leaves the other's later one",
     {{'A', Step::Load},
      {'B', Step::Load},
      {'A', Step::Write, "Quality", "50"},
      {'A', Step::Save},
      {'B', Step::Write, "Quality", "70"},
      {'B', Step::Save},
      {'A', Step::Write, "Form1.Pos", "5\t6\t7\t8"},
      {'A', Step::Save}},
     {{"Quality", "70"}, {"Form1.Pos", "5\t6\t7\t8"}}},
    {"a value re-read from the file is no longer this copy's change",
     {{'A', Step::Load},
      {'B', Step::Load},
      {'A', Step::Write, "Recent", "x.hbproj"},
      {'B', Step::Write, "Recent", "b.hbproj"},
      {'B', Step::Save},
      {'A', Step::Reload, "Recent"},
      {'B', Step::Write, "Recent", "c.hbproj\r\nb.hbproj"},
      {'B', Step::Save},
      {'A', Step::Save}},
     {{"Recent", "c.hbproj\r\nb.hbproj"}}},
    {"the first copy to save makes the file",
     {{'A', Step::Write, "CropOverlay", "1"},
      {'B', Step::Write, "Quality", "70"},
      {'A', Step::Save},
      {'B', Step::Save}},
     {{"CropOverlay", "1"}, {"Quality", "70"}}},
};

class TwoCopiesTest : public SettingsFileTest,
                      public ::testing::WithParamInterface<TwoCopiesCase> {};

TEST_P(TwoCopiesTest, EachSaveKeepsWhatTheOtherCopyChanged) {
  const TwoCopiesCase& c = GetParam();
  // The first step decides whether a file exists at the start, so a row needs at least one step,
  // and one that expects the starting values must begin with a load.
  const bool startsWithFile = c.Steps.front().Action == Step::Load;
  if (startsWithFile) {
    TempFolder::Write(Path, "Quality=90\r\nCropOverlay=0\r\nRecent=a.hbproj" + kMarkers);
  }
  // The constructors read nothing, so each copy sees the file first at its own Load step.
  SettingsFile a(Path), b(Path);
  for (const Step& step : c.Steps) {
    SettingsFile& copy = step.Copy == 'A' ? a : b;
    switch (step.Action) {
      case Step::Load:
        ASSERT_TRUE(copy.Load());
        break;
      case Step::Write:
        copy.WriteValue(step.Name, step.Value);
        break;
      case Step::Save:
        ASSERT_TRUE(copy.Save());
        break;
      case Step::Reload:
        ASSERT_TRUE(copy.ReloadValue(step.Name));
        break;
    }
  }
  // A third object reads the result, because a and b may still hold older values in memory than
  // the file does.
  SettingsFile file(Path);
  ASSERT_TRUE(file.Load());
  // Only the listed names are compared; a row says nothing about the other values in the file.
  for (const auto& [name, value] : c.Kept) {
    EXPECT_EQ(file.ReadValue(name), value) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Copies, TwoCopiesTest, ::testing::ValuesIn(kTwoCopiesCases),
                         [](const auto& info) {
                           std::string name = info.param.Name;
                           for (char& ch : name) {
                             // These names also contain colons, commas, brackets and apostrophes,
                             // so everything but letters and digits is replaced.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST_F(SettingsFileTest, SaveCreatesAMissingFolder) {
  // Two folder levels are missing, so the save has to make both before it can write.
  const std::string path = Folder.Path("config/hakubeta/hakubeta.ini");
  SettingsFile ini(path);
  ASSERT_TRUE(CloseWith(ini, kPreview, kMain));
  EXPECT_EQ(TempFolder::Read(path), kTwoWindows);
}

// Raises the file size limit's soft value for as long as it lives; the limit binds root
// too, so a write fails half-way as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &FSaved);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that Save can report.
    FHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = FSaved;
    // Only the soft limit changes. A process without privileges could not raise a lowered hard
    // limit again, and the destructor would then be unable to restore it.
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    // The limit goes back before the handler; in the other order a write in between could still
    // end the process.
    setrlimit(RLIMIT_FSIZE, &FSaved);
    signal(SIGXFSZ, FHandler);
  }

 private:
  rlimit FSaved{};
  sighandler_t FHandler = SIG_DFL;
};

TEST_F(SettingsFileTest, SaveThatFailsReturnsFalseAndKeepsWhatWasThere) {
  struct Case {
    const char* Name;
    std::string Path;
    // Hides the class of the same name only inside Case; the loop below can still use the class.
    std::optional<rlim_t> FileSizeLimit;
  };
  const std::string oldFile = Folder.Path("old.ini");
  TempFolder::Write(oldFile, kTwoWindows);
  TempFolder::Write(Folder.Path("plain"), "not a folder");
  ASSERT_TRUE(std::filesystem::create_directory(Folder.Path("folder.ini")));
  // The three rows fail at different points: no folder can be made under a regular file, a folder
  // cannot be replaced by a file, and the new text of more than 100 bytes does not fit into 40.
  const Case cases[] = {
      {"folder is a regular file", Folder.Path("plain/hakubeta.ini"), std::nullopt},
      {"a folder stands at the path", Folder.Path("folder.ini"), std::nullopt},
      {"write fails half-way", oldFile, rlim_t{40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SettingsFile ini(c.Path);
    // The result differs between rows and is not checked: false for the path under a regular file,
    // true for the other two, where something exists.
    ini.Load();
    ini.StoreFormPlacement(FakeWindow("Form1", {1, 2, 3, 4}));
    bool saved = true;
    {
      // The inner block ends the limit right after the save, so that it does not also bind the
      // test's own output or the next row's files.
      std::optional<FileSizeLimit> limit;
      if (c.FileSizeLimit) limit.emplace(*c.FileSizeLimit);
      saved = ini.Save();
    }
    EXPECT_FALSE(saved);
  }
  // The old file is complete, so a save that fails part of the way must not have begun by emptying
  // or overwriting it.
  EXPECT_EQ(TempFolder::Read(oldFile), kTwoWindows);
  EXPECT_EQ(TempFolder::Read(Folder.Path("plain")), "not a folder");
  EXPECT_TRUE(std::filesystem::is_empty(Folder.Path("folder.ini")));
  // The full list of names also shows that no half-written extra file stays behind.
  EXPECT_EQ(Folder.Names(), (std::vector<std::string>{"folder.ini", "old.ini", "plain"}));
}

// A change that a failed save could not write is still this copy's at the next save, over
// what the other copy wrote meanwhile.
TEST_F(SettingsFileTest, AFailedSaveKeepsItsChangesForTheNext) {
  TempFolder::Write(Path, "Quality=90" + kMarkers);
  SettingsFile a(Path), b(Path);
  ASSERT_TRUE(a.Load());
  ASSERT_TRUE(b.Load());
  a.WriteValue("CropOverlay", "1");
  {
    // Too small for the markers alone, so this save fails whatever the values are.
    FileSizeLimit limit(8);
    ASSERT_FALSE(a.Save());
  }
  b.WriteValue("Quality", "70");
  ASSERT_TRUE(b.Save());
  // The file now holds B's 70 and no CropOverlay. A puts back only its one unsaved change, and the
  // 90 it still holds in memory is not written because A never changed it.
  ASSERT_TRUE(a.Save());
  SettingsFile file(Path);
  ASSERT_TRUE(file.Load());
  EXPECT_EQ(file.ReadValue("CropOverlay"), "1");
  EXPECT_EQ(file.ReadValue("Quality"), "70");
}

// Where the file lives, for an executable in a folder that can or cannot be written.
class SettingsFilePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Folder.Valid());
    Save("HOME", FHome);
    Save("XDG_CONFIG_HOME", FConfig);
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in the test body, so a test that stops early
    // does not pass its environment on to the next.
    Restore("HOME", FHome);
    Restore("XDG_CONFIG_HOME", FConfig);
  }
  static void Save(const char* name, std::optional<std::string>& slot) {
    // The text is copied because a later setenv may invalidate the pointer. A variable that was
    // not set leaves the slot empty, which tells Restore to remove it and not to set it to an
    // empty text.
    if (const char* v = getenv(name)) slot = v;
  }
  static void Restore(const char* name, const std::optional<std::string>& slot) {
    if (slot) {
      setenv(name, slot->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  TempFolder Folder;

 private:
  std::optional<std::string> FHome, FConfig;
};

TEST_F(SettingsFilePathTest, ExtensionReplacedBesideTheExecutable) {
  // The names below are joined straight on, so this has to end with a separator for them to lie
  // inside the folder.
  const std::string bin = Folder.Path("");
  // None of these executables exists; the path is worked out from the name and from whether the
  // folder can be written. Only the last extension is replaced, so hakubeta.v7.bin keeps its .v7.
  const std::pair<std::string, std::string> cases[] = {
      {bin + "hakubeta", bin + "hakubeta.ini"},
      {bin + "Hakubeta7.exe", bin + "Hakubeta7.ini"},
      {bin + "hakubeta.v7.bin", bin + "hakubeta.v7.ini"},
  };
  for (const auto& [executable, expected] : cases) {
    SCOPED_TRACE(executable);
    EXPECT_EQ(SettingsFilePathFor(executable), expected);
  }
}

TEST_F(SettingsFilePathTest, UnwritableFolderFallsBackToTheUserConfiguration) {
  // A folder that does not exist cannot be written, for root as well.
  const std::string executable = Folder.Path("no-such-folder/hakubeta.bin");
  struct Case {
    const char* Name;
    // Here nullopt removes the variable, while an empty text sets it to nothing. Both must lead to
    // HOME, as must a relative path, since only a value that begins with a slash is taken.
    std::optional<std::string> ConfigHome;
    std::string Expected;
  };
  // This folder is never made: the function only builds the path, and creating folders is left to
  // Save.
  setenv("HOME", Folder.Path("home").c_str(), 1);
  const Case cases[] = {
      {"XDG_CONFIG_HOME set", Folder.Path("cfg"), Folder.Path("cfg/hakubeta/hakubeta.ini")},
      {"XDG_CONFIG_HOME unset", std::nullopt, Folder.Path("home/.config/hakubeta/hakubeta.ini")},
      {"XDG_CONFIG_HOME empty", "", Folder.Path("home/.config/hakubeta/hakubeta.ini")},
      {"XDG_CONFIG_HOME relative", "cfg", Folder.Path("home/.config/hakubeta/hakubeta.ini")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.ConfigHome) {
      setenv("XDG_CONFIG_HOME", c.ConfigHome->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(SettingsFilePathFor(executable), c.Expected);
  }
}

// An installed program keeps its settings in the user's configuration folder even where it
// could write beside itself (root, or a prefix of the user's own); one in a build folder, or
// one whose prefix holds no desktop entry of ours, keeps them beside itself.
TEST_F(SettingsFilePathTest, InstalledProgramUsesTheUserConfiguration) {
  setenv("HOME", Folder.Path("home").c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  // The folder name is the executable's stem, and both installed rows share this path, as it does
  // not depend on the prefix.
  const std::string xdg = Folder.Path("home/.config/hakubeta/hakubeta.ini");
  struct Case {
    const char* Name;
    const char* Executable;  // in the test's folder, which can be written
    const char* Entry;       // the desktop entry made beside it, if any
    bool Installed;
  };
  // Each row that is not installed lacks one condition: the bin folder, the entry, or the entry's
  // right name. In the last row the entry does lie in the matching share folder, so only the
  // folder name tool rules it out.
  const Case cases[] = {
      {"installed", "usr/bin/hakubeta", "usr/share/applications/jp.hakubeta.Hakubeta.desktop",
       true},
      {"installed under a user prefix", "home/.local/bin/hakubeta",
       "home/.local/share/applications/jp.hakubeta.Hakubeta.desktop", true},
      {"build folder", "build/app/hakubeta", nullptr, false},
      {"bin without the desktop entry", "opt/bin/hakubeta", nullptr, false},
      {"another program's entry", "srv/bin/hakubeta", "srv/share/applications/other.desktop",
       false},
      {"entry but not in bin", "tool/hakubeta", "share/applications/jp.hakubeta.Hakubeta.desktop",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::filesystem::path executable = Folder.Path(c.Executable);
    std::filesystem::create_directories(executable.parent_path());
    // Empty, because the program is never run or read; the call makes the row look like a real
    // installation.
    TempFolder::Write(executable.string(), "");
    if (c.Entry != nullptr) {
      std::filesystem::create_directories(
          std::filesystem::path(Folder.Path(c.Entry)).parent_path());
      // The text does not matter to the check, which only asks for a regular file of that name.
      TempFolder::Write(Folder.Path(c.Entry), "[Desktop Entry]\n");
    }
    std::filesystem::path beside = executable;
    beside.replace_extension(".ini");
    // Each of these folders can be written, so a path outside them can only come from the check
    // for an installation, not from the fallback for a folder without write access.
    EXPECT_EQ(SettingsFilePathFor(executable.string()), c.Installed ? xdg : beside.string());
  }
}

TEST_F(SettingsFilePathTest, DefaultPathBelongsToTheRunningExecutable) {
  // This form of the call throws when the link cannot be read, so the test fails instead of
  // comparing two fallback paths.
  const std::string executable = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(SettingsFilePath(), SettingsFilePathFor(executable));
  EXPECT_EQ(SettingsFile().FileName, SettingsFilePath());
}

}  // namespace
