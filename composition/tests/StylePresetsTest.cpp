/*
 * Checks that a preset, a named style shaped like an entry line, restyles an entry without
 * touching its text or place, and that a list of presets survives editing and storage. The styling
 * tests build a line from a layer, merge a style into it with WithStyle, and split the result into
 * a record so that single fields compare as strings. The editing tests start from a fresh
 * StylePresets and read an empty returned message as success. The storage tests pass the list
 * through a SettingsFile, where Store must come before Save and the file's Load before the
 * presets' own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "composition/StylePresets.h"
#include "entries/EntryLine.h"
#include "entries/tests/FakeRasterizer.h"
#include "render/TextLayer.h"
#include "settings/SettingsFile.h"
#include "support/tests/TempFolder.h"

namespace {

// An entry as the program registers it: two lines of text, a font, a place, a red shadow.
std::string SampleEntry() {
  EntryRecord rec;
  TextLayer layer;
  layer.Text = "上の行\r\n下の\t行";
  // Colour 0x0000FF is written as "clRed", which no built-in case expects, so a font or shadow
  // colour left over from the entry cannot pass for the preset's.
  layer.Font = {"IPAGothic", 24, 0, 0x0000FF};
  layer.LineSpacing = -3;
  layer.ShadowVisible = true;
  layer.ShadowColor = 0x0000FF;
  layer.BlurLevel = 3;
  layer.PosX = 120;
  layer.PosY = -7;
  return LayerToLine(rec, layer);
}

// Splits a line into its fields without converting them: colours and numbers stay text, the
// entry's text is unescaped, and fields the line lacks come out empty.
EntryRecord Record(const std::string& line) {
  EntryRecord rec;
  FromLine(rec, line);
  return rec;
}

TEST(StylePresets, ThreeAreBuiltIn) {
  const std::vector<StylePreset> builtIns = StylePresets::BuiltIns();
  ASSERT_EQ(builtIns.size(), 3u);
  for (const StylePreset& preset : builtIns) EXPECT_TRUE(preset.BuiltIn);
  EXPECT_EQ(StylePresets().All(), builtIns);
}

// Expected fields are spelled as the entry line holds them: "1" or "0" for flags, identifiers for
// colours. Index picks the preset in BuiltIns(), so the cases depend on that list's order.
struct BuiltInCase {
  int Index;
  std::string FontColor;
  std::string ShadowVisible;
  std::string BlendStyle;
  std::string ShadowColor;
  std::string OutlineEnabled;
  std::string OutlineColor;
};

const BuiltInCase kBuiltIns[] = {
    {0, "clWhite", "0", "0", "clBlack", "1", "clBlack"},  // white text, black outline
    {1, "clBlack", "1", "1", "clBlack", "0", "clWhite"},  // black text, glow (negative shadow)
    {2, "clWhite", "1", "0", "clBlack", "0", "clBlack"},  // white text, soft multiply shadow
};

class BuiltInPresetTest : public ::testing::TestWithParam<BuiltInCase> {};

TEST_P(BuiltInPresetTest, StylesTheEntryAndKeepsItsTextFontAndPlace) {
  const BuiltInCase& c = GetParam();
  const std::string before = SampleEntry();
  const std::string after = WithStyle(before, StylePresets::BuiltIns()[c.Index].Style);
  const EntryRecord old = Record(before);
  const EntryRecord rec = Record(after);
  EXPECT_EQ(rec.FontColor, c.FontColor);
  EXPECT_EQ(rec.ShadowVisible, c.ShadowVisible);
  EXPECT_EQ(rec.BlendStyle, c.BlendStyle);
  EXPECT_EQ(rec.ShadowColor, c.ShadowColor);
  // The outline is drawn from all the frame copies together, so every copy has to carry the same
  // switch and colour.
  for (const FrameStrings& frame : rec.Frames) {
    EXPECT_EQ(frame.Enabled, c.OutlineEnabled);
    EXPECT_EQ(frame.Color, c.OutlineColor);
  }
  // What a built-in style leaves alone.
  EXPECT_EQ(rec.Text, old.Text);
  EXPECT_EQ(rec.PosX, "120");
  EXPECT_EQ(rec.PosY, "-7");
  EXPECT_EQ(rec.FontName, "IPAGothic");
  EXPECT_EQ(rec.FontSize, "24");
  EXPECT_EQ(rec.LineSpacing, "-3");
  // And the line still reads into a layer.
  TextLayer layer;
  // Unlike Record, LineToLayer converts the fields, and a colour field that is no colour raises
  // EAppError here. The text also has to come back from its ##CRLF## and ##TAB## escapes.
  EntryRecord read;
  LineToLayer(read, after, layer);
  EXPECT_EQ(layer.Text, "上の行\r\n下の\t行");
}

// Without a name generator the cases are numbered, so the white text with black outline runs as
// /0.
INSTANTIATE_TEST_SUITE_P(Presets, BuiltInPresetTest, ::testing::ValuesIn(kBuiltIns));

TEST(StylePresets, TheOutlineGoesOnePixelOutInEveryDirection) {
  const EntryRecord rec = Record(StylePresets::BuiltIns()[0].Style);
  // Offsets run row by row from the upper left and skip the centre: index 3 is directly left (-1,
  // 0) and index 4 directly right (1, 0).
  const char* expected[8][2] = {{"-1", "-1"}, {"0", "-1"}, {"1", "-1"}, {"-1", "0"},
                                {"1", "0"},   {"-1", "1"}, {"0", "1"},  {"1", "1"}};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(rec.Frames[k].OffsetX, expected[k][0]) << k;
    EXPECT_EQ(rec.Frames[k].OffsetY, expected[k][1]) << k;
  }
}

TEST(StylePresets, AUserPresetCarriesTheWholeStyleButNotTextOrPlace) {
  TextLayer panel;
  panel.Text = "パネルの文字";
  panel.Font = {"IPAMincho", 40, 0, 0x00FF00};
  panel.LineSpacing = 5;
  panel.BlendStyle = Negative;
  // 0x123456 has no colour identifier, so it is written as "$00123456", while the font's 0x00FF00
  // becomes "clLime".
  panel.Frames[3] = {0x123456, -2, 0, true};
  panel.PosX = 33;
  const std::string style = StyleOf(panel);
  const EntryRecord styleRec = Record(style);
  // Text and position are empty in the style, and the merge below must then take them from the
  // entry.
  EXPECT_EQ(styleRec.Text, "");
  EXPECT_EQ(styleRec.PosX, "");
  EXPECT_EQ(styleRec.PosY, "");

  const EntryRecord rec = Record(WithStyle(SampleEntry(), style));
  EXPECT_EQ(rec.FontName, "IPAMincho");
  EXPECT_EQ(rec.FontSize, "40");
  EXPECT_EQ(rec.FontColor, "clLime");
  EXPECT_EQ(rec.LineSpacing, "5");
  EXPECT_EQ(rec.BlendStyle, "1");
  EXPECT_EQ(rec.Frames[3].Color, "$00123456");
  EXPECT_EQ(rec.Frames[3].Enabled, "1");
  EXPECT_EQ(rec.Text, Record(SampleEntry()).Text);
  EXPECT_EQ(rec.PosX, "120");
  // Applying the entry's own style changes not a byte.
  EXPECT_EQ(WithStyle(SampleEntry(), SampleEntry()), SampleEntry());
}

TEST(StylePresets, APresetWithTypesettingGivesItWholeAndOneWithoutKeepsTheEntrys) {
  TextLayer panel;
  panel.Font = {"IPAMincho", 40, 0, 0x00FF00};
  panel.Font.Tracking = 100;
  panel.Strokes[0] = TextStroke{8, 0x00FFFFFF};
  panel.Align = LineAlign::Center;
  const std::string style = StyleOf(panel);
  // The typesetting follows the 46 fields after a "Style" marker, and FromLine takes the whole
  // remainder, so the tabs between its pairs survive. Colours here stay in hex: white is
  // $00FFFFFF, not clWhite.
  EXPECT_EQ(Record(style).Style, "tracking=100\tstroke1=8,$00FFFFFF\talign=center");

  const std::string styled = WithStyle(SampleEntry(), style);
  EXPECT_EQ(Record(styled).Style, "tracking=100\tstroke1=8,$00FFFFFF\talign=center");
  // A built-in preset has no typesetting: the entry keeps its own.
  EXPECT_EQ(Record(WithStyle(styled, StylePresets::BuiltIns()[0].Style)).Style,
            Record(styled).Style);
  // A user preset with other typesetting replaces it whole.
  panel.Font.Tracking = 0;
  // Tracking and the stroke go back to their defaults and drop out of the pairs. The styled entry
  // still has both, so merging pair by pair would leave them behind and fail the check below.
  panel.Strokes[0] = {};
  panel.Font.Proportional = true;
  EXPECT_EQ(Record(WithStyle(styled, StyleOf(panel))).Style, "palt=1\talign=center");
}

struct EditCase {
  const char* Name;
  const char* Action;  // "save", "rename", "delete"
  std::string Target;
  std::string NewName;
  bool Succeeds;
};

// The targets "mine" and "other" are saved by the test body before each edit. Names with a tab or
// line break are refused because the stored list separates name from style by a tab and presets by
// CR LF.
const EditCase kEdits[] = {
    {"save_new", "save", "見出し", "", true},
    {"save_replaces_own", "save", "mine", "", true},
    {"save_empty_name", "save", "", "", false},
    {"save_blank_name", "save", "  ", "", false},
    {"save_name_with_tab", "save", "a\tb", "", false},
    {"save_name_with_line_break", "save", "a\r\nb", "", false},
    {"save_name_with_lone_lf", "save", "a\nb", "", false},
    {"save_name_with_lone_cr", "save", "a\rb", "", false},
    {"rename_to_a_name_with_lone_lf", "rename", "mine", "a\nb", false},
    {"save_over_built_in", "save", "白文字・黒縁取り", "", false},
    {"rename_own", "rename", "mine", "ours", true},
    {"rename_to_itself", "rename", "mine", "mine", true},
    {"rename_onto_another", "rename", "mine", "other", false},
    {"rename_onto_built_in", "rename", "mine", "黒文字・白グロー", false},
    {"rename_built_in", "rename", "黒文字・白グロー", "glow", false},
    {"rename_missing", "rename", "nothing", "x", false},
    {"delete_own", "delete", "mine", "", true},
    {"delete_built_in", "delete", "白文字・ソフトな影", "", false},
    {"delete_missing", "delete", "nothing", "", false},
};

class PresetEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(PresetEditTest, ChangesOnlyWhatItMay) {
  const EditCase& c = GetParam();
  StylePresets presets;
  ASSERT_EQ(presets.Save("mine", "style 1"), "");
  ASSERT_EQ(presets.Save("other", "style 2"), "");
  const std::vector<StylePreset> before = presets.All();
  const std::string action = c.Action;
  std::string message;
  if (action == "save") message = presets.Save(c.Target, "style 3");
  if (action == "rename") message = presets.Rename(c.Target, c.NewName);
  if (action == "delete") message = presets.Delete(c.Target);
  EXPECT_EQ(message.empty(), c.Succeeds) << message;
  if (!c.Succeeds) {
    // A refused edit must leave names, styles and order exactly as they were.
    EXPECT_EQ(presets.All(), before);
    return;
  }
  if (action == "save") {
    ASSERT_NE(presets.Find(c.Target), nullptr);
    EXPECT_EQ(presets.Find(c.Target)->Style, "style 3");
    // Three built-ins and two saved presets make five. Saving "mine" again replaces its style and
    // keeps five; a new name makes six.
    EXPECT_EQ(presets.All().size(), before.size() + (c.Target == "mine" ? 0 : 1));
  }
  if (action == "rename") {
    EXPECT_NE(presets.Find(c.NewName), nullptr);
    EXPECT_EQ(presets.Find(c.NewName)->Style, "style 1");
    EXPECT_EQ(presets.All().size(), before.size());
  }
  if (action == "delete") {
    EXPECT_EQ(presets.Find(c.Target), nullptr);
    EXPECT_EQ(presets.All().size(), before.size() - 1);
  }
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Edits, PresetEditTest, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.Name); });

// Writes the presets into a settings file, saves it, and reads them back from a new object.
std::vector<StylePreset> ThroughTheFile(const StylePresets& presets, const std::string& path) {
  SettingsFile out(path);
  // Loading first brings in the list from an earlier call with the same path, so Store has to
  // replace it. The result goes unchecked because the first call finds no file yet.
  out.Load();
  presets.Store(out);
  EXPECT_TRUE(out.Save());
  SettingsFile in(path);
  EXPECT_TRUE(in.Load());
  StylePresets read;
  read.Load(in);
  return read.All();
}

TEST(StylePresets, RoundTripThroughTheSettingsFile) {
  TempFolder folder;
  const std::string path = folder.Path("hakubeta.ini");
  BlockRasterizerScope blocks;
  StylePresets presets;
  TextLayer panel;
  panel.Font = {"IPAGothic", 30, 0, 0x00FFFF};
  // 0xFF000012 has an identifier, "clBtnText", so this colour travels by name, and in the last
  // frame group.
  panel.Frames[7] = {0xFF000012, 2, 2, true};
  ASSERT_EQ(presets.Save("見出し用", StyleOf(panel)), "");
  ASSERT_EQ(presets.Save("plain", StylePresets::BuiltIns()[2].Style), "");
  EXPECT_EQ(ThroughTheFile(presets, path), presets.All());

  // One left, then none: an older, longer list is never read back in their place.
  ASSERT_EQ(presets.Delete("見出し用"), "");
  EXPECT_EQ(ThroughTheFile(presets, path), presets.All());
  ASSERT_EQ(presets.Delete("plain"), "");
  EXPECT_EQ(ThroughTheFile(presets, path), StylePresets::BuiltIns());
}

TEST(StylePresets, KeepsTheFilesOtherValues) {
  TempFolder folder;
  const std::string path = folder.Path("hakubeta.ini");
  SettingsFile settings(path);
  // An unrelated value, itself holding tabs, is set before Store so that writing the presets could
  // disturb it.
  settings.WriteValue("Form1.Pos", "40\t620\t658\t187");
  StylePresets presets;
  ASSERT_EQ(presets.Save("mine", StylePresets::BuiltIns()[0].Style), "");
  presets.Store(settings);
  ASSERT_TRUE(settings.Save());
  SettingsFile read(path);
  ASSERT_TRUE(read.Load());
  EXPECT_EQ(read.ReadValue("Form1.Pos"), "40\t620\t658\t187");
}

TEST(StylePresets, LinesThatAreNoPresetAreSkipped) {
  // The path is never opened, since the test neither loads nor saves the file; the values stay in
  // memory.
  SettingsFile settings("/nonexistent/hakubeta.ini");
  settings.WriteValue(kStylePresetsKey,
                      "no tab here\r\n\tnameless\r\nok\tstyle\r\n白文字・黒縁取り\tfake\r\n");
  StylePresets presets;
  presets.Load(settings);
  // Only "ok" is accepted: the first line has no tab, the second no name, and the last repeats a
  // built-in's name. Three built-ins plus one give four, with "ok" at index 3.
  ASSERT_EQ(presets.All().size(), 4u);
  EXPECT_EQ(presets.All()[3], (StylePreset{"ok", "style", false}));
  EXPECT_EQ(presets.Find("白文字・黒縁取り")->Style, StylePresets::BuiltIns()[0].Style);
}

}  // namespace
