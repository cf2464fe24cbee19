/*
 * Checks the ordered list of text entries and the helpers that show it in a list view, with fakes
 * for the view, the picture target and the text rasteriser. An entry has three forms that must
 * agree: a layer with its rendered mask, a record of strings, and a tab-separated line in Lines
 * from which the view's rows are filled. The tests put layers in through Add, Change or SetLines,
 * set Selected and Dragging by hand or through PickAt, then read the picture that Draw composes
 * from the base and the layers. The last tests run the view helpers alone, without a list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "entries/EntryLine.h"
#include "entries/EntryList.h"
#include "entries/tests/FakeRasterizer.h"
#include "render/PixelMemoryUse.h"
#include "support/AppError.h"
#include "support/DoubleByte.h"

namespace {

// A list view that remembers what it was told, with a scroll position and a selection that a
// test sets.
class FakeListView : public IListView {
 public:
  std::vector<std::pair<std::string, int>> Columns;
  bool ReportOptions = false;
  int Count = 0;
  // Goes up with BeginUpdate and down with EndUpdate, so 0 after a call means the pairs were
  // balanced.
  int UpdateDepth = 0;
  int Top = -1;
  int Selected = -1;
  int VisibleRows = 10;
  // Makes TopIndex throw; the other queries still answer.
  bool Fail = false;
  // Calls in the order they came. AddColumn and SetReportOptions leave no event, so tests read
  // Columns and ReportOptions for those.
  std::vector<std::string> Events;

  void ClearColumns() override {
    Columns.clear();
    Events.push_back("ClearColumns");
  }
  void AddColumn(const std::string& caption, int width) override {
    Columns.emplace_back(caption, width);
  }
  void SetReportOptions() override { ReportOptions = true; }
  void BeginUpdate() override {
    ++UpdateDepth;
    Events.push_back("BeginUpdate");
  }
  void EndUpdate() override {
    --UpdateDepth;
    Events.push_back("EndUpdate");
  }
  int ItemCount() const override { return Count; }
  void SetItemCount(int count) override {
    Count = count;
    Events.push_back("SetItemCount " + std::to_string(count));
  }
  void Invalidate() override { Events.push_back("Invalidate"); }
  int TopIndex() const override {
    if (Fail) throw std::runtime_error("no view");
    // An empty view has no top row and reports -1, whatever Top was set to.
    return Count == 0 ? -1 : Top;
  }
  int SelectedIndex() const override { return Selected; }
  int VisibleRowCount() const override { return VisibleRows; }
  void SelectAndFocus(int index) override {
    Selected = index;
    // The row comes into view, at the top when it lay above.
    if (index < Top) Top = index;
    // Below the view the row becomes the last visible one: with 10 visible rows, index 25 gives
    // Top 16, which shows 16 to 25. With no visible rows the formula would put Top past the row,
    // so it is skipped.
    if (VisibleRows > 0 && index >= Top + VisibleRows) Top = index - VisibleRows + 1;
    Events.push_back("SelectAndFocus " + std::to_string(index));
  }
};

// Keeps a copy of what it was shown, so a test can compare it with the list's Composite after Draw
// returns. It offers no canvas of its own.
class FakeTarget : public IPictureTarget {
 public:
  Surface Shown;
  int Calls = 0;
  void ShowComposite(const Surface& composite) override {
    Shown = composite;
    ++Calls;
  }
};

// A target that gives the surface it shows, as the preview does.
class CanvasTarget : public IPictureTarget {
 public:
  Surface Shown;
  Surface* Canvas() override { return &Shown; }
  // Compares addresses, not pixels: the list has to hand back the very surface it got from Canvas,
  // not a copy with the same content.
  void ShowComposite(const Surface& composite) override { EXPECT_EQ(&composite, &Shown); }
};

// Colour values hold red in the low byte, while pixels hold it in bits 16 to 23. Red ink from kRed
// therefore reads as about 0x00FF0000 in a surface, and the two kinds of value must not be
// compared directly.
constexpr ColorValue kRed = 0x000000FF;
constexpr ColorValue kBlue = 0x00FF0000;
// Grey with 192 in each channel. The bare base thus fails both "red over 200" and "blue under 50",
// and such checks pass only where ink was drawn.
constexpr Pixel kBasePixel = 0x00C0C0C0;

// Channels of a pixel in memory (0xXXRRGGBB).
int RedOf(Pixel p) { return (p >> 16) & 0xFF; }
int BlueOf(Pixel p) { return p & 0xFF; }

// Gives each test a list over a 120 x 60 grey base, tied to a fake view. Selected and Dragging are
// left as the list's constructor sets them.
class EntryListTest : public testing::Test {
 protected:
  EntryListTest() {
    // The base is filled before the list gets it, because tests compare untouched pixels of the
    // composite with kBasePixel.
    base_.Fill(kBasePixel);
    list_.SetBase(base_);
  }

  // An entry as the register command makes it: a layer over the base picture whose record
  // mirrors it. With the block rasteriser a text of n bytes at size 10 covers 10n x 10 pixels.
  std::unique_ptr<TextLayer> MakeEntry(const std::string& text, int x, int y,
                                       ColorValue color = kRed) {
    // The order matters: SetText renders the mask, so font and position are set before it, and the
    // record is written last so that it mirrors the finished layer. The layer is built over base_,
    // even when the test has given the list another base.
    auto layer = std::make_unique<TextLayer>(base_);
    layer->Font = {"Block", 10, 0, color};
    layer->PosX = x;
    layer->PosY = y;
    layer->SetText(text);
    LayerToLine(layer->EntryRec, *layer);
    return layer;
  }

  // The caption is the first tab-separated field of a line and is returned as stored. The tests
  // that use this have captions of one line.
  std::string TextOfLine(int i) {
    std::string line = list_.Lines.Get(i);
    return CutToken(line, "\t");
  }
  std::vector<std::string> LineTexts() {
    std::vector<std::string> texts;
    for (int i = 0; i < list_.Lines.Count(); ++i) texts.push_back(TextOfLine(i));
    return texts;
  }

  // Declared first, so the block rasteriser is in place before any layer is rendered and stays
  // until the other members are gone.
  BlockRasterizerScope rasterizer_;
  Surface base_{120, 60};
  FakeListView view_;
  // Declared after view_, whose address it holds, so the view outlives the list.
  EntryList list_{&view_};
};

TEST_F(EntryListTest, NewListIsEmpty) {
  EntryList list(&view_);
  SetupListView(&view_, list.Lines);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Selected, -1);
  EXPECT_FALSE(list.Dragging);
  EXPECT_EQ(list.Lines.Count(), 0);
  EXPECT_TRUE(view_.ReportOptions);
  EXPECT_EQ(view_.Count, 0);
  const std::vector<std::pair<std::string, int>> columns = {
      {"No", 40}, {"文字列", 200}, {"X位置", 45}, {"Y位置", 45}};
  EXPECT_EQ(view_.Columns, columns);
}

TEST_F(EntryListTest, EntriesKeepTheirOrderAndDeleteClosesTheGap) {
  EXPECT_EQ(list_.Add(MakeEntry("one", 0, 0)), 0);
  EXPECT_EQ(list_.Add(MakeEntry("two", 0, 0)), 1);
  EXPECT_EQ(list_.Add(MakeEntry("three", 0, 0)), 2);
  EXPECT_EQ(LineTexts(), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(view_.Count, 3);

  list_.Delete(1);
  EXPECT_EQ(LineTexts(), (std::vector<std::string>{"one", "three"}));
  EXPECT_EQ(list_.GetLayer(1).Text, "three");
  EXPECT_EQ(view_.Count, 2);

  // The number column follows the position, not the order of registration: "three" was the third
  // entry and now reads "2". The sub-items after it are the text, X and Y.
  ListItem item;
  item.Index = 1;
  EntryRecord rec;
  FillListItem(rec, list_.Lines, item);
  EXPECT_EQ(item.Caption, "2");
  EXPECT_EQ(item.SubItems[0], "three");
}

TEST_F(EntryListTest, DeleteOfAnInvalidIndexChangesNothing) {
  for (const char* text : {"a", "b", "c"}) list_.Add(MakeEntry(text, 0, 0));
  // With three entries the valid indexes are 0 to 2, so 3 is the first one past the end.
  for (int index : {-1, 3, 100}) {
    SCOPED_TRACE(index);
    // Each Add has left events of its own; without this the search for "Invalidate" would find one
    // of those.
    view_.Events.clear();
    list_.Delete(index);
    EXPECT_EQ(LineTexts(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(list_.Count(), 3);
    EXPECT_NE(std::find(view_.Events.begin(), view_.Events.end(), "Invalidate"), view_.Events.end())
        << "the view is refreshed all the same";
  }
}

TEST_F(EntryListTest, GetLayerOutsideTheListRaisesTheIndexError) {
  list_.Add(MakeEntry("a", 0, 0));
  struct Case {
    int index;
    std::string message;
  };
  const Case cases[] = {
      {-1, "リストのインデックスが範囲を超えています (-1)"},
      {1, "リストのインデックスが範囲を超えています (1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // The catch is written out because the message is checked too: it ends with the rejected index
    // in brackets.
    try {
      list_.GetLayer(c.index);
      ADD_FAILURE() << "no error";
    } catch (const EAppError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  EXPECT_EQ(&list_.GetLayer(0), list_.Layers()[0].get()) << "the layer itself, not a copy";
}

// Entry 0 "AB" at (10, 10) covers x 10..29, y 10..19; entry 1 "AB" at (20, 15) covers
// x 20..39, y 15..24. Hit rectangles are the masks (21 x 11) with the strict edges.
struct PickCase {
  // selectedBefore is the pick left by an earlier press; expected is Selected after PickAt, with
  // -1 for none.
  const char* name;
  int selectedBefore;
  int x, y;
  int expected;
};

// The point (25, 17) lies in both entries, so there the earlier pick decides, and without one the
// later entry wins. A pick that is not under the point gives no advantage: with entry 1 picked,
// (12, 12) goes to entry 0. Outside every entry the pick is dropped. With strict edges entry 0 is
// hit for x 11 to 30 and y 11 to 20.
const PickCase kPickCases[] = {
    {"overlap picks the later entry", -1, 25, 17, 1},
    {"picked entry under the point stays picked", 0, 25, 17, 0},
    {"picked later entry stays picked", 1, 25, 17, 1},
    {"only the earlier entry under the point", 1, 12, 12, 0},
    {"only the later entry under the point", 0, 35, 22, 1},
    {"outside every entry", 0, 100, 50, -1},
    {"top-left corner does not hit", -1, 10, 10, -1},
    {"one inside the corner hits", -1, 11, 11, 0},
};

class PickAtTest : public EntryListTest, public testing::WithParamInterface<PickCase> {};

TEST_P(PickAtTest, PicksTheTopmostOrKeepsThePickedEntry) {
  list_.Add(MakeEntry("AB", 10, 10));
  list_.Add(MakeEntry("AB", 20, 15));
  list_.Selected = GetParam().selectedBefore;
  list_.PickAt(GetParam().x, GetParam().y);
  EXPECT_EQ(list_.Selected, GetParam().expected);
  if (GetParam().expected >= 0) {
    const TextLayer& layer = list_.GetLayer(GetParam().expected);
    // PickAt also stores where inside the entry the press fell: (25, 17) on entry 1 at (20, 15)
    // gives 5 and 2.
    EXPECT_EQ(layer.HitX, GetParam().x - layer.PosX);
    EXPECT_EQ(layer.HitY, GetParam().y - layer.PosY);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PickAtTest, testing::ValuesIn(kPickCases), [](const auto& info) {
  std::string name = info.param.name;
  // Test names may hold only letters, digits and underscores. This table has a hyphen in
  // "top-left"; the tables below replace spaces alone, so a new case there must not use other
  // marks.
  for (char& ch : name) {
    if (ch == ' ') ch = '_';
    if (ch == '-') ch = '_';
  }
  return name;
});

// A vertical entry: its line carries Vertical "1" through the list and back, and it is
// picked on its tall rectangle. "ABCD" at size 10 covers 10 x 40 pixels; its mask is 11 x 41.
TEST_F(EntryListTest, VerticalEntryRoundTripsAndIsPickedOnItsColumn) {
  auto entry = MakeEntry("ABCD", 10, 10);
  // MakeEntry has already rendered the text across and written the record. After the flag changes,
  // SetText is needed again for the tall mask and LayerToLine again for the record.
  entry->Vertical = true;
  entry->SetText("ABCD");
  const std::string line = LayerToLine(entry->EntryRec, *entry);
  EXPECT_EQ(entry->EntryRec.Vertical, "1");
  EXPECT_EQ(entry->MaskWidth, 11);
  EXPECT_EQ(entry->MaskHeight, 41);
  list_.Add(std::move(entry));
  EXPECT_EQ(list_.Lines.Get(0), line);

  // Reads the stored line into a fresh layer. The mask sizes show that reading also renders, and
  // ToLine(rec) shows that nothing was lost on the way.
  TextLayer back(base_);
  EntryRecord rec;
  LineToLayer(rec, list_.Lines.Get(0), back);
  EXPECT_TRUE(back.Vertical);
  EXPECT_EQ(back.MaskWidth, 11);
  EXPECT_EQ(back.MaskHeight, 41);
  EXPECT_EQ(ToLine(rec), line);

  // A change from a horizontal editing layer makes the entry horizontal again, and back.
  auto editing = MakeEntry("ABCD", 0, 0);
  // With x and y both 0 the entry stays at (10, 10) although the editing layer stood at (0, 0).
  // That is why its line can equal the first one again below.
  list_.Change(0, *editing, 0, 0);
  EXPECT_FALSE(list_.GetLayer(0).Vertical);
  EXPECT_EQ(list_.GetLayer(0).MaskWidth, 41);
  // Setting the flag is enough here, since Change renders the entry from the editing layer's
  // settings.
  editing->Vertical = true;
  list_.Change(0, *editing, 0, 0);
  EXPECT_EQ(list_.GetLayer(0).EntryRec.Vertical, "1");
  EXPECT_EQ(list_.Lines.Get(0), line);

  // The 11 x 41 mask at (10, 10) is hit for x 11 to 20 and y 11 to 50, so (20, 50) is the last
  // point inside, and (21, 15) and (15, 51) just miss. (40, 15) would hit, and (15, 45) would not,
  // if the entry were still picked as a horizontal one of 41 x 11.
  const struct {
    int x, y;
    int expected;
  } picks[] = {{15, 45, 0}, {20, 50, 0}, {21, 15, -1}, {40, 15, -1}, {15, 51, -1}};
  for (const auto& pick : picks) {
    SCOPED_TRACE(std::to_string(pick.x) + "," + std::to_string(pick.y));
    list_.Selected = -1;
    list_.PickAt(pick.x, pick.y);
    EXPECT_EQ(list_.Selected, pick.expected);
  }

  // With no target the picture is composed into the list's own Composite, where it can be read.
  list_.Draw(nullptr);
  const Pixel inColumn = list_.Composite.ScanLine(45)[15];  // red ink down the column
  EXPECT_GT(RedOf(inColumn), 250);
  EXPECT_LT(BlueOf(inColumn), 5);
  EXPECT_EQ(list_.Composite.ScanLine(15)[35], kBasePixel);  // none across
}

TEST_F(EntryListTest, PickAtOnAnEmptyListPicksNothing) {
  // Selected is a plain field that the list does not keep in range. PickAt has to cope with a pick
  // that names no entry, since looking up layer 3 here would raise the index error.
  list_.Selected = 3;  // stale
  list_.PickAt(5, 5);
  EXPECT_EQ(list_.Selected, -1);
}

// Red entry 0 and blue entry 1 overlap at (25, 17).
struct DrawCase {
  // redOnTop tells which ink must be seen at the overlap.
  const char* name;
  int selected;
  bool dragging;
  bool redOnTop;
};

// Blue is the later entry and covers red unless red is being dragged. Being picked is not enough:
// entry 0 with Dragging false stays below. Dragging entry 1 changes nothing, as it is on top
// already.
const DrawCase kDrawCases[] = {
    {"entry order", -1, false, false},
    {"picked but not dragged", 0, false, false},
    {"dragged earlier entry on top", 0, true, true},
    {"dragged later entry on top", 1, true, false},
};

class DrawTest : public EntryListTest, public testing::WithParamInterface<DrawCase> {};

TEST_P(DrawTest, CompositesInEntryOrderWithTheDraggedEntryOnTop) {
  list_.Add(MakeEntry("AB", 10, 10, kRed));
  list_.Add(MakeEntry("AB", 20, 15, kBlue));
  list_.Selected = GetParam().selected;
  list_.Dragging = GetParam().dragging;
  FakeTarget target;
  list_.Draw(&target);
  // These two stop the test on failure, because the pixel reads below need a surface of the full
  // size.
  ASSERT_EQ(target.Calls, 1);
  ASSERT_EQ(target.Shown, list_.Composite);

  // ScanLine takes the row and the index takes the column, so this is the point (25, 17).
  const Pixel overlap = target.Shown.ScanLine(17)[25];
  if (GetParam().redOnTop) {
    EXPECT_GT(RedOf(overlap), 200);
    EXPECT_LT(BlueOf(overlap), 50);
  } else {
    EXPECT_GT(BlueOf(overlap), 200);
    EXPECT_LT(RedOf(overlap), 50);
  }
  EXPECT_GT(RedOf(target.Shown.ScanLine(12)[12]), 200) << "red alone";
  EXPECT_GT(BlueOf(target.Shown.ScanLine(22)[35]), 200) << "blue alone";
  EXPECT_EQ(target.Shown.ScanLine(50)[100], kBasePixel);
}

INSTANTIATE_TEST_SUITE_P(Table, DrawTest, testing::ValuesIn(kDrawCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& ch : name) {
    if (ch == ' ') ch = '_';
  }
  return name;
});

// A target's canvas holds the composite alone: the list's own is emptied, and the last
// Draw's picture is read from where it was made, then from the list's own again.
TEST_F(EntryListTest, DrawIntoATargetsCanvasHoldsThePictureOnce) {
  list_.Add(MakeEntry("AB", 10, 10, kRed));
  list_.Draw(nullptr);
  // A copy is needed, since the next Draw empties Composite.
  const Surface fresh = list_.Composite;
  CanvasTarget target;
  list_.Draw(&target);
  EXPECT_EQ(target.Shown, fresh);
  EXPECT_EQ(list_.Composite.Width(), 0);
  // Picture now refers to a surface that the target owns, so it can be read only while that target
  // lives. Drawing without a target brings it back to the list's own surface.
  EXPECT_EQ(&list_.Picture(), &target.Shown);
  list_.Draw(nullptr);
  EXPECT_EQ(&list_.Picture(), &list_.Composite);
  EXPECT_EQ(list_.Composite, fresh);
}

TEST_F(EntryListTest, DrawStartsFromTheBaseEveryTime) {
  list_.Add(MakeEntry("AB", 10, 10));
  list_.Draw(nullptr);
  EXPECT_GT(RedOf(list_.Composite.ScanLine(12)[12]), 200);
  EXPECT_LT(BlueOf(list_.Composite.ScanLine(12)[12]), 50);

  // The position is written straight into the layer and the list is not told, so Draw has to read
  // positions anew on each call. At x 60 the entry covers 60 to 79, and column 62 below is the
  // same spot of the text as column 12 was.
  list_.GetLayer(0).PosX = 60;  // as a drag moves it
  list_.Draw(nullptr);
  EXPECT_EQ(list_.Composite.ScanLine(12)[12], kBasePixel) << "no trace of the old place";
  EXPECT_LT(BlueOf(list_.Composite.ScanLine(12)[62]), 50);
  EXPECT_EQ(list_.Base(), base_) << "the base copy stays clean";
}

// What Draw must show: the base, every entry in order but the dragged one, then that one.
Surface ReferenceComposite(EntryList& list, int dragged) {
  Surface composite = list.Base();
  for (int i = 0; i < list.Count(); ++i) {
    TextLayer& layer = list.GetLayer(i);
    if (i != dragged) layer.DrawTo(composite, layer.PosX, layer.PosY);
  }
  if (dragged >= 0) {
    TextLayer& layer = list.GetLayer(dragged);
    layer.DrawTo(composite, layer.PosX, layer.PosY);
  }
  return composite;
}

TEST_F(EntryListTest, EveryRedrawOfADragShowsTheCurrentState) {
  list_.Add(MakeEntry("AB", 10, 10, kRed));
  list_.Add(MakeEntry("AB", 20, 15, kBlue));
  list_.Add(MakeEntry("CD", 30, 12, kRed));
  // Used by the "another entry changed" step, which puts it at (40, 40); it is not an entry
  // itself.
  auto editing = MakeEntry("XYZ", 0, 0, kBlue);

  // The steps build on each other: each one starts from the state the last one left, so their
  // order matters and a new step can shift the ones after it.
  struct Step {
    const char* what;
    std::function<void()> act;
    int dragged;  // -1: not dragging
  };
  const Step steps[] = {
      {"press on entry 2",
       [&] {
         // Entries 1 and 2 both lie under (35, 17); nothing is picked yet, so the later one wins.
         list_.PickAt(35, 17);
         list_.Dragging = list_.Selected != -1;
       },
       2},
      {"move", [&] { list_.GetLayer(2).PosX = 12; }, 2},
      {"move again", [&] { list_.GetLayer(2).PosY = 30; }, 2},
      {"another entry changed", [&] { list_.Change(0, *editing, 40, 40); }, 2},
      {"entry added", [&] { list_.Add(MakeEntry("Q", 0, 45, kBlue)); }, 2},
      {"another entry moved directly", [&] { list_.GetLayer(0).PosX = 70; }, 2},
      {"base changed",
       [&] {
         // This surface is gone when the step ends, so the list must hold its own base from here
         // on.
         Surface base(120, 60);
         base.Fill(0x00102030);
         list_.SetBase(base);
       },
       2},
      {"drop",
       [&] {
         list_.Dragging = false;
         list_.Selected = -1;
       },
       -1},
      {"press on another entry",
       [&] {
         // One pixel inside the corner, because the edges do not hit. The earlier steps left entry
         // 0 at (70, 40), so the press is at (71, 41), where no other entry lies.
         list_.PickAt(list_.GetLayer(0).PosX + 1, list_.GetLayer(0).PosY + 1);
         list_.Dragging = true;
       },
       0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    // Confirms that the step led to the intended drag before the pictures are compared.
    ASSERT_EQ(list_.Dragging ? list_.Selected : -1, step.dragged);
    // Draws after every step, so that anything Draw keeps from one call to the next is put to the
    // test by the next change.
    list_.Draw(nullptr);
    EXPECT_TRUE(list_.Composite == ReferenceComposite(list_, step.dragged));
  }
}

// A drag redraws only where the dragged entry was and is: every redraw must still show the
// base, the other entries and the dragged one on top, whatever the entry's style reaches
// (shadows and outline copies off either side, strokes, columns), over and off the edges.
struct DragStyleCase {
  // style sets fields only; the test renders the layer afterwards.
  const char* name;
  std::function<void(TextLayer&)> style;
};

const DragStyleCase kDragStyleCases[] = {
    {"plain", [](TextLayer&) {}},
    {"shadow right and below",
     [](TextLayer& layer) {
       layer.ShadowVisible = true;
       layer.ShadowOffsetX = 9;
       layer.ShadowOffsetY = 7;
       layer.BlurLevel = 3;
     }},
    {"negative shadow left and above",
     [](TextLayer& layer) {
       // The shadow lies left of and above the entry's position, so a redraw measured from PosX
       // and PosY alone would leave traces behind.
       layer.ShadowVisible = true;
       layer.BlendStyle = Negative;
       layer.ShadowOffsetX = -12;
       layer.ShadowOffsetY = -8;
       layer.BlurLevel = 7;
     }},
    {"outline copies far out",
     [](TextLayer& layer) {
       // The two copies lie on opposite sides, one 20 to the left and one 25 to the right, so the
       // redrawn area has to grow both ways.
       layer.Frames[LeftUp] = {kBlue, -20, -15, true};
       layer.Frames[RightBottom] = {kRed, 25, 18, true};
     }},
    {"two strokes",
     [](TextLayer& layer) {
       layer.Strokes[0] = {3, kBlue};
       layer.Strokes[1] = {6, 0x0000FF00};
     }},
    {"centred columns with a shadow",
     [](TextLayer& layer) {
       layer.Vertical = true;
       layer.Align = LineAlign::Center;
       layer.ShadowVisible = true;
       layer.ShadowOffsetX = 4;
       layer.ShadowOffsetY = 4;
     }},
};

class DragStyleTest : public EntryListTest, public testing::WithParamInterface<DragStyleCase> {};

TEST_P(DragStyleTest, EveryRedrawOfADragEqualsAFreshComposite) {
  Surface base(160, 90);
  for (int y = 0; y < base.Height(); ++y) {
    // Green grows with x and blue with y, so no two pixels are equal and a piece of base restored
    // from the wrong place shows up. At the far corner green is 64 + 159 = 223 and blue 96 + 89 =
    // 185, so no channel runs over into the next.
    for (int x = 0; x < base.Width(); ++x) base.ScanLine(y)[x] = 0x00204060 + x * 0x100 + y;
  }
  list_.SetBase(base);
  list_.Add(MakeEntry("AB", 10, 10, kRed));
  // Two lines of unequal length, so that the centred case has something to align. The entry is
  // added second, between two others, so a redraw must restore ink both below and above its usual
  // place.
  auto dragged = MakeEntry("CD\r\nE", 40, 30, kBlue);
  GetParam().style(*dragged);
  // Renders the mask again now that the style is set; MakeEntry rendered it plain.
  dragged->SetText(dragged->Text);
  // MakeEntry built the layer over the 120 x 60 base of the fixture, while the list now has one of
  // 160 x 90.
  dragged->SetBase(list_.Base());
  list_.Add(std::move(dragged));
  list_.Add(MakeEntry("FG", 50, 35, kRed));

  CanvasTarget target;
  // A full picture is drawn before the drag starts and the same target is used throughout, so
  // later draws can build on what its canvas already shows.
  list_.Draw(&target);
  list_.Selected = 1;
  list_.Dragging = true;
  // Begins with no move at all, then a short one where old and new places overlap, then far jumps.
  // At (-30, -20) the plain text, 20 pixels wide, lies wholly off the picture; the next three
  // places run over the right or bottom edge.
  const std::pair<int, int> places[] = {{40, 30},  {43, 31}, {90, 60}, {-30, -20},
                                        {140, 80}, {150, 5}, {0, 85},  {41, 29}};
  for (const auto& [x, y] : places) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    list_.GetLayer(1).PosX = x;
    list_.GetLayer(1).PosY = y;
    list_.Draw(&target);
    ASSERT_TRUE(target.Shown == ReferenceComposite(list_, 1));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DragStyleTest, testing::ValuesIn(kDragStyleCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (ch == ' ') ch = '_';
                           }
                           return name;
                         });

// A drag holds the base and the shown picture, nothing of their size beside them: on a
// 16000 x 16000 photo a third copy is another gigabyte.
TEST_F(EntryListTest, ADragHoldsNoThirdPicture) {
  Surface large(1200, 800);  // 3.8 MB, over the pixel memory's large-block size
  large.Fill(kBasePixel);
  list_.SetBase(std::move(large));
  list_.Add(MakeEntry("AB", 10, 10, kRed));
  list_.Add(MakeEntry("CD", 300, 200, kBlue));
  CanvasTarget target;
  list_.Draw(&target);
  // Taken after the first Draw, so the base and the shown picture are already counted, and what
  // the peak adds to it is what the drag itself needed.
  const size_t held = LargePixelBytesHeld();
  ResetLargePixelPeak();
  list_.PickAt(305, 205);
  ASSERT_EQ(list_.Selected, 1);
  list_.Dragging = true;
  for (int step = 0; step < 5; ++step) {
    list_.GetLayer(1).PosX += 40;
    list_.Draw(&target);
  }
  const size_t picture = size_t{1200} * 800 * sizeof(Pixel);
  // The drag may use working memory as long as it stays below one picture, 1200 x 800 x 4 =
  // 3,840,000 bytes.
  EXPECT_LT(LargePixelBytesPeak() - held, picture);
  EXPECT_TRUE(target.Shown == ReferenceComposite(list_, 1));
}

struct ChangeCase {
  const char* name;
  int x, y;
  int expectedX, expectedY;
};

// Only the pair (0, 0) means "stay where you are", so Change cannot move an entry to that corner;
// a single zero, as in (0, 5), is a real coordinate.
const ChangeCase kChangeCases[] = {
    {"zero keeps the place", 0, 0, 30, 20},
    {"move to top left", 10, 10, 10, 10},
    {"only zero zero keeps the place", 0, 5, 0, 5},
};

class ChangeTest : public EntryListTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeTest, EntryTakesTheSettingsAndThePosition) {
  list_.Add(MakeEntry("first", 0, 0));
  list_.Add(MakeEntry("old", 30, 20));
  // Its own place, (77, 88), matches no expected result, so a Change that took the position from
  // the editing layer instead of the arguments would be seen.
  auto editing = MakeEntry("new\r\ntext", 77, 88, kBlue);
  // Set after the text was rendered, so the mask width below can come out right only if Change
  // renders again.
  editing->BlurLevel = 2;

  list_.Change(1, *editing, GetParam().x, GetParam().y);

  const TextLayer& entry = list_.GetLayer(1);
  EXPECT_EQ(entry.PosX, GetParam().expectedX);
  EXPECT_EQ(entry.PosY, GetParam().expectedY);
  EXPECT_EQ(editing->PosX, GetParam().expectedX) << "the editing layer follows the entry";
  EXPECT_EQ(editing->PosY, GetParam().expectedY);
  EXPECT_EQ(entry.Text, "new\r\ntext");
  EXPECT_EQ(entry.Font.Color, kBlue);
  EXPECT_EQ(entry.BlurLevel, 2);
  // The longest line, "text", is 4 x 10 = 40 wide; 1 is added as for every mask here, and 4 more
  // for the blur level of 2.
  EXPECT_EQ(entry.MaskWidth, 40 + 1 + 4) << "mask rendered with the new settings";

  ListItem item;
  item.Index = 1;
  EntryRecord rec;
  FillListItem(rec, list_.Lines, item);
  EXPECT_EQ(item.SubItems,
            (std::vector<std::string>{"new\r\ntext", std::to_string(GetParam().expectedX),
                                      std::to_string(GetParam().expectedY)}));
  EXPECT_EQ(list_.GetLayer(0).Text, "first");
}

INSTANTIATE_TEST_SUITE_P(Table, ChangeTest, testing::ValuesIn(kChangeCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& ch : name) {
    if (ch == ' ') ch = '_';
  }
  return name;
});

TEST_F(EntryListTest, ChangeOfAnInvalidIndexChangesNothing) {
  list_.Add(MakeEntry("only", 30, 20));
  const std::string line = list_.Lines.Get(0);
  auto editing = MakeEntry("new", 77, 88, kBlue);
  // Just below and just above the only valid index, 0.
  for (int index : {-1, 1}) {
    SCOPED_TRACE(index);
    // Tries both meanings of the position, keeping the place and moving. The editing layer is
    // shared by all four calls, so a write to it by one of them would show in the later checks as
    // well.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{10, 10}}) {
      EXPECT_NO_THROW(list_.Change(index, *editing, x, y));
      EXPECT_EQ(list_.Lines.Get(0), line);
      EXPECT_EQ(list_.GetLayer(0).Text, "only");
      EXPECT_EQ(editing->PosX, 77);
      EXPECT_EQ(editing->PosY, 88);
    }
  }
}

// A change whose caption cannot be drawn is not half done: the entry keeps its text, record,
// line and mask, the editing layer its position, and the error reaches the command.
TEST_F(EntryListTest, ChangeThatCannotBeDrawnChangesNothingAndReports) {
  const struct {
    const char* name;
    // In the first case a drawable line comes first, so the failure falls in the middle of the
    // caption.
    std::string text;
    int x, y;
  } cases[] = {
      {"keeping the place", std::string("a\r\n") + kUndrawable, 0, 0},
      {"moving to the top left", kUndrawable, 10, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one list, so each starts from an empty one.
    list_.Clear();
    list_.Add(MakeEntry("first", 0, 0));
    list_.Add(MakeEntry("old", 30, 20));
    // This refers to the live layer and shows its state after the failed Change, while mask,
    // record and line below are copies from before it.
    const TextLayer& entry = list_.GetLayer(1);
    const Surface mask = entry.Mask;
    const std::string record = ToLine(entry.EntryRec);
    const std::string line = list_.Lines.Get(1);
    auto editing = MakeEntry("new", 77, 88, kBlue);
    editing->BlurLevel = 3;
    // Assigned directly and not through SetText, so that the caption is first rendered inside
    // Change.
    editing->Text = c.text;

    EXPECT_THROW(list_.Change(1, *editing, c.x, c.y), EAppError);

    EXPECT_EQ(entry.Text, "old");
    EXPECT_EQ(entry.BlurLevel, 0);
    EXPECT_EQ(entry.Font.Color, kRed);
    EXPECT_EQ(entry.PosX, 30);
    EXPECT_EQ(entry.Mask, mask);
    EXPECT_EQ(ToLine(entry.EntryRec), record);
    EXPECT_EQ(list_.Lines.Get(1), line);
    EXPECT_EQ(editing->PosX, 77);
    EXPECT_EQ(editing->PosY, 88);
    list_.Draw(nullptr);  // the picture can still be composed
    // The point (35, 25) lies in "old" at (30, 20) and not in "first", so red there means the old
    // mask is still drawn.
    EXPECT_GT(RedOf(list_.Composite.ScanLine(25)[35]), 200);
    EXPECT_LT(BlueOf(list_.Composite.ScanLine(25)[35]), 50);
  }
}

// SetLines: which of the list's layers each new line keeps (-1: read from the line).
struct SetLinesCase {
  // keptFrom has one element for each line of after, holding an index into before.
  const char* name;
  std::vector<std::string> before;
  std::vector<std::string> after;
  std::vector<int> keptFrom;
};

// A layer is kept when its line is found again, wherever it now stands, and can be used once only:
// of three equal lines over two layers, the third gets a new layer.
const SetLinesCase kSetLinesCases[] = {
    {"same lines keep every layer", {"a", "b", "c"}, {"a", "b", "c"}, {0, 1, 2}},
    {"reordered lines keep theirs", {"a", "b", "c"}, {"c", "a"}, {2, 0}},
    {"a changed line is read anew", {"a", "b"}, {"a", "x"}, {0, -1}},
    {"equal lines take one layer each", {"a", "a"}, {"a", "a", "a"}, {0, 1, -1}},
    {"into an empty list", {}, {"a", "b"}, {-1, -1}},
    {"no lines empty the list", {"a"}, {}, {}},
};

class SetLinesTest : public EntryListTest, public testing::WithParamInterface<SetLinesCase> {};

TEST_P(SetLinesTest, EntriesFollowTheLinesAndUnchangedOnesKeepTheirLayers) {
  const SetLinesCase& c = GetParam();
  for (const std::string& text : c.before) list_.Add(MakeEntry(text, 5, 7));
  std::vector<const TextLayer*> before;
  for (int i = 0; i < list_.Count(); ++i) before.push_back(&list_.GetLayer(i));
  std::vector<std::string> lines;
  // The lines come from fresh entries with the same settings and place as those above, so two
  // lines are equal exactly when their captions are.
  for (const std::string& text : c.after) lines.push_back(ToLine(MakeEntry(text, 5, 7)->EntryRec));

  list_.SetLines(lines, base_);

  EXPECT_EQ(LineTexts(), c.after);
  EXPECT_EQ(view_.Count, static_cast<int>(c.after.size()));
  ASSERT_EQ(list_.Count(), static_cast<int>(c.after.size()));
  for (int i = 0; i < list_.Count(); ++i) {
    SCOPED_TRACE(i);
    const TextLayer& layer = list_.GetLayer(i);
    EXPECT_EQ(layer.Text, c.after[static_cast<size_t>(i)]);
    EXPECT_EQ(ToLine(layer.EntryRec), lines[static_cast<size_t>(i)]);
    const int kept = c.keptFrom[static_cast<size_t>(i)];
    if (kept >= 0) {
      EXPECT_EQ(&layer, before[static_cast<size_t>(kept)]);
    } else {
      // This needs the old layers to be alive while the new ones are made; otherwise a new layer
      // could get the address of a freed one and look like a kept one.
      EXPECT_EQ(std::find(before.begin(), before.end(), &layer), before.end());
    }
  }
  // The entries read from their lines draw as the registered ones do.
  EntryList registered(nullptr);
  registered.SetBase(base_);
  for (const std::string& text : c.after) registered.Add(MakeEntry(text, 5, 7));
  list_.Draw(nullptr);
  registered.Draw(nullptr);
  EXPECT_EQ(list_.Composite, registered.Composite);
}

INSTANTIATE_TEST_SUITE_P(Table, SetLinesTest, testing::ValuesIn(kSetLinesCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

TEST_F(EntryListTest, SetLinesWithALineThatCannotBeReadChangesNothing) {
  for (const char* text : {"a", "b"}) list_.Add(MakeEntry(text, 0, 0));
  const TextLayer* first = &list_.GetLayer(0);
  // A good record with one field spoiled, so that the line has the right form but its colour
  // cannot be read. It comes second, after a good new line, so that SetLines must also give up the
  // entry it could read.
  EntryRecord bad = MakeEntry("bad", 0, 0)->EntryRec;
  bad.FontColor = "no colour";
  const std::vector<std::string> lines = {ToLine(MakeEntry("new", 0, 0)->EntryRec), ToLine(bad)};
  EXPECT_THROW(list_.SetLines(lines, base_), EAppError);
  EXPECT_EQ(LineTexts(), (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(list_.Count(), 2);
  // The same address shows that the old layer itself stayed and was not built again from its line.
  EXPECT_EQ(&list_.GetLayer(0), first);
  EXPECT_EQ(list_.GetLayer(1).Text, "b");
}

TEST_F(EntryListTest, SetBaseRebasesEveryEntryAndLeavesTheLines) {
  list_.Add(MakeEntry("a", 0, 0));
  list_.Add(MakeEntry("b", 5, 5));
  const std::string lines = list_.Lines.GetText();
  // Its size differs from the fixture's, so the new width and height in the layers can only come
  // from this call.
  Surface larger(300, 200);
  list_.SetBase(larger);
  EXPECT_EQ(list_.Base(), larger);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(list_.GetLayer(i).BaseWidth, 300);
    EXPECT_EQ(list_.GetLayer(i).BaseHeight, 200);
  }
  EXPECT_EQ(list_.Lines.GetText(), lines);
}

TEST_F(EntryListTest, ClearEmptiesTheListButKeepsThePick) {
  list_.Add(MakeEntry("a", 0, 0));
  list_.Add(MakeEntry("b", 0, 0));
  list_.Selected = 1;
  list_.Clear();
  EXPECT_EQ(list_.Count(), 0);
  EXPECT_EQ(list_.Lines.Count(), 0);
  EXPECT_EQ(view_.Count, 0);
  // The pick now names a row that no longer exists, so code that runs after Clear cannot take
  // Selected for a valid index.
  EXPECT_EQ(list_.Selected, 1);
}

TEST_F(EntryListTest, RebuildLinesShowsADraggedPosition) {
  list_.Add(MakeEntry("a", 5, 6));
  TextLayer& layer = list_.GetLayer(0);
  layer.PosX = 50;  // the drop writes both the layer and its record
  layer.EntryRec.PosX = "50";
  // Direct writes to a layer and its record do not reach Lines, so the row keeps showing the old
  // place until this call.
  list_.RebuildLines();
  EntryRecord rec;
  FromLine(rec, list_.Lines.Get(0));
  EXPECT_EQ(rec.PosX, "50");
  EXPECT_EQ(rec.PosY, "6");
}

// --- List-view operations ---------------------------------------------------------------

struct ColumnCase {
  // columns is the text given to SetColumns: "caption:width" items parted by spaces.
  const char* name;
  std::string columns;
  std::vector<std::pair<std::string, int>> expected;
};

// A missing or unreadable width becomes 100, and "$" marks a hexadecimal one, so "$10" is 16. All
// after the first colon counts as the width, so "5:6" is no number. Each space ends an item: a
// leading or doubled one gives a column with an empty caption, while one at the end adds nothing.
// A caption therefore cannot contain a space.
const ColumnCase kColumnCases[] = {
    {"entry columns",
     "No:40 文字列:200 X位置:45 Y位置:45 ",
     {{"No", 40}, {"文字列", 200}, {"X位置", 45}, {"Y位置", 45}}},
    {"no colon", "Name", {{"Name", 100}}},
    {"width not a number", "A:wide B:5", {{"A", 100}, {"B", 5}}},
    {"empty width", "A: B:5", {{"A", 100}, {"B", 5}}},
    {"two spaces in a row", "A:1  B:2", {{"A", 1}, {"", 100}, {"B", 2}}},
    {"trailing space adds nothing", "A:1 ", {{"A", 1}}},
    {"leading space", " A:1", {{"", 100}, {"A", 1}}},
    {"second colon", "A:5:6", {{"A", 100}}},
    {"hex width", "A:$10", {{"A", 16}}},
    {"empty caption", ":30", {{"", 30}}},
    {"empty", "", {}},
};

class SetColumnsTest : public testing::TestWithParam<ColumnCase> {};

TEST_P(SetColumnsTest, ReplacesTheColumns) {
  FakeListView view;
  // An old column that must be gone afterwards, to show that the columns are replaced and not
  // added to.
  view.Columns = {{"old", 1}};
  SetColumns(&view, GetParam().columns);
  EXPECT_TRUE(view.ReportOptions);
  EXPECT_EQ(view.Columns, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, SetColumnsTest, testing::ValuesIn(kColumnCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (ch == ' ') ch = '_';
                           }
                           return name;
                         });

struct RefreshCase {
  const char* name;
  std::vector<std::string> lines;  // empty: the text of an empty list read back
  int expectedCount;
};

const RefreshCase kRefreshCases[] = {
    {"one empty element from an empty text is no row", {}, 0},
    {"one line", {"x"}, 1},
    {"two empty elements stay", {"", ""}, 2},
    {"a line and an empty element", {"x", ""}, 2},
};

class RefreshListViewTest : public testing::TestWithParam<RefreshCase> {};

TEST_P(RefreshListViewTest, MatchesTheItemCountInOneUpdate) {
  LightStrings lines("=");
  if (GetParam().lines.empty()) {
    // Reading back the text of an empty list can leave one empty element, which must not appear as
    // a blank row.
    lines.SetText("");
  } else {
    for (const std::string& line : GetParam().lines) lines.Add(line);
  }
  FakeListView view;
  // Differs from all expected counts, so the refresh has to set the count in every case.
  view.Count = 5;
  RefreshListView(&view, lines);
  // The lines themselves are corrected, not just the view's count: a lone empty element is removed
  // from them.
  EXPECT_EQ(lines.Count(), GetParam().expectedCount);
  EXPECT_EQ(view.Count, GetParam().expectedCount);
  // Stops here when nothing was logged, since front and back need at least one event.
  ASSERT_FALSE(view.Events.empty());
  EXPECT_EQ(view.Events.front(), "BeginUpdate");
  EXPECT_EQ(view.Events.back(), "EndUpdate");
  EXPECT_EQ(view.UpdateDepth, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, RefreshListViewTest, testing::ValuesIn(kRefreshCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (ch == ' ') ch = '_';
                           }
                           return name;
                         });

TEST(RefreshListViewOrderTest, CountSelectionAndRepaintInsideTheUpdate) {
  LightStrings lines("=");
  for (int i = 0; i < 30; ++i) lines.Add("line");
  FakeListView view;
  view.Count = 20;
  view.Top = 12;
  view.Selected = 3;  // scrolled out of view above
  RefreshListView(&view, lines);
  // The count is set before the selection is shown, and both lie inside the update together with
  // the repaint.
  EXPECT_EQ(view.Events, (std::vector<std::string>{"BeginUpdate", "SetItemCount 30",
                                                   "SelectAndFocus 3", "Invalidate", "EndUpdate"}));

  view.Events.clear();
  // The first refresh brought row 3 into view, which moved Top to 3, and set the count to 30. Now
  // neither needs a change and only the repaint is left.
  RefreshListView(&view, lines);
  EXPECT_EQ(view.Events, (std::vector<std::string>{"BeginUpdate", "Invalidate", "EndUpdate"}))
      << "an unchanged count is not set again";
}

struct VisibleCase {
  const char* name;
  int count, top, selected, visibleRows;
  bool scrolled;  // the view was asked to bring the selected row into view
};

// With top 10 and 5 visible rows the view shows rows 10 to 14, so 3 and 15 must be scrolled to.
// When no row fits, even the row at the top counts as hidden. A selection of -1 asks for no
// scrolling.
const VisibleCase kVisibleCases[] = {
    {"above the view", 50, 10, 3, 5, true},           {"first visible row", 50, 10, 10, 5, false},
    {"last fully visible row", 50, 10, 14, 5, false}, {"below the view", 50, 10, 15, 5, true},
    {"nothing selected", 50, 10, -1, 5, false},       {"no items", 0, -1, -1, 5, false},
    {"no row fits the view", 50, 0, 0, 0, true},
};

class KeepSelectionVisibleTest : public testing::TestWithParam<VisibleCase> {};

TEST_P(KeepSelectionVisibleTest, KeepsTheSelectionAndBringsItIntoView) {
  const VisibleCase& c = GetParam();
  FakeListView view;
  view.Count = c.count;
  view.Top = c.top;
  view.Selected = c.selected;
  view.VisibleRows = c.visibleRows;
  KeepSelectionVisible(&view);
  // The row is shown by selecting it again, so the selection must come out the same.
  EXPECT_EQ(view.Selected, c.selected);
  const std::vector<std::string> scrolled = {"SelectAndFocus " + std::to_string(c.selected)};
  EXPECT_EQ(view.Events, c.scrolled ? scrolled : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Table, KeepSelectionVisibleTest, testing::ValuesIn(kVisibleCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (ch == ' ') ch = '_';
                           }
                           return name;
                         });

TEST(KeepSelectionVisibleFailureTest, FailuresOfTheViewAreDropped) {
  FakeListView view;
  view.Count = 3;
  view.Fail = true;
  EXPECT_NO_THROW(KeepSelectionVisible(&view));
}

// The null view must be accepted without an error, and the one line must stay in the list.
TEST(ListViewOperationsTest, AcceptNoView) {
  LightStrings lines("=");
  lines.Add("x");
  EXPECT_NO_THROW(SetupListView(nullptr, lines));
  EXPECT_NO_THROW(KeepSelectionVisible(nullptr));
  EXPECT_EQ(lines.Count(), 1);
}

}  // namespace
