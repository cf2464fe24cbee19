#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cctype>
#include <climits>
#include <ostream>
#include <string>

#include "app/placement/QtWindowPlacement.h"
#include "settings/SettingsFile.h"
#include "support/tests/TempFolder.h"

// Failures show the rectangle, not its bytes.
void PrintTo(const QRect& r, std::ostream* os) {
  *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

namespace {

// How a window is when its placement is stored or restored.
enum class State { NeverShown, Shown, ShownThenHidden, Maximized, MaximizedThenHidden, Minimized };

const char* StateName(State state) {
  switch (state) {
    case State::NeverShown:
      return "never shown";
    case State::Shown:
      return "shown";
    case State::ShownThenHidden:
      return "shown, then hidden";
    case State::Maximized:
      return "maximized";
    case State::MaximizedThenHidden:
      return "maximized, then hidden";
    case State::Minimized:
      return "minimized";
  }
  return "?";
}

// Puts a window with the given normal rectangle into the state.
void Prepare(QWidget& window, const QRect& normal, State state) {
  window.setGeometry(normal);
  switch (state) {
    case State::NeverShown:
      break;
    case State::Shown:
      window.show();
      break;
    case State::ShownThenHidden:
      window.show();
      QApplication::processEvents();
      window.hide();
      break;
    case State::Maximized:
      window.showMaximized();
      break;
    case State::MaximizedThenHidden:
      window.showMaximized();
      QApplication::processEvents();
      window.hide();
      break;
    case State::Minimized:
      window.showMinimized();
      break;
  }
  QApplication::processEvents();
}

std::string Placement(const QRect& r) {
  return std::to_string(r.x()) + "\t" + std::to_string(r.y()) + "\t" + std::to_string(r.width()) +
         "\t" + std::to_string(r.height());
}

class QtFormPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Folder.Valid());
    Area = QGuiApplication::primaryScreen()->availableGeometry();
  }
  std::string Path() const { return Folder.Path("hakubeta.ini"); }
  // A normal rectangle well inside the screen, at an odd place and size.
  QRect Inside() const { return {Area.x() + 37, Area.y() + 61, 658, 187}; }

  QRect Area;
  TempFolder Folder;
};

// Store, save, load at the next start, restore onto a new window, store and save again:
// the numbers never move, whatever state the window had at either end. A shown window
// has a frame (2 pixels on the offscreen platform) that a hidden one does not have yet.
TEST_F(QtFormPlacementTest, StoreRestoreStoreKeepsTheNumbers) {
  const State states[] = {State::NeverShown,          State::Shown,
                          State::ShownThenHidden,     State::Maximized,
                          State::MaximizedThenHidden, State::Minimized};
  for (State before : states) {
    for (State after : {State::NeverShown, State::Shown}) {
      SCOPED_TRACE(std::string(StateName(before)) + " -> " + StateName(after));
      const QRect normal = Inside();
      {
        QWidget window;
        Prepare(window, normal, before);
        SettingsFile settings(Path());
        settings.StoreFormPlacement(QtWindowPlacement(window, "Form1"));
        EXPECT_EQ(settings.ReadValue("Form1.Pos"), Placement(normal));
        ASSERT_TRUE(settings.Save());
      }
      const std::string firstFile = TempFolder::Read(Path());

      QWidget window;  // at its design place
      Prepare(window, QRect(0, 0, 650, 153), after);
      SettingsFile settings(Path());
      ASSERT_TRUE(settings.Load());
      QtWindowPlacement placement(window, "Form1");
      settings.RestoreFormPlacement(placement);
      QApplication::processEvents();
      EXPECT_EQ(window.geometry(), normal);

      settings.StoreFormPlacement(placement);
      ASSERT_TRUE(settings.Save());
      EXPECT_EQ(TempFolder::Read(Path()), firstFile);
    }
  }
}

// A place stored on a screen that is gone leaves the window at its design place; a
// window with any pixel on a screen is placed as stored, moved (and made smaller) just
// enough to lie inside the screen's available area with its frame and title bar.
TEST_F(QtFormPlacementTest, PlacementOffEveryScreenIsNotApplied) {
  enum Outcome { Applied, Fitted, NotApplied };
  struct Case {
    const char* Name;
    int Left, Top, Width, Height;  // not a QRect: its right edge would overflow for some
    Outcome Expected;
  };
  const int l = Area.left(), t = Area.top(), r = Area.right(), b = Area.bottom();
  const Case cases[] = {
      {"inside", l + 37, t + 61, 658, 187, Applied},
      {"right of the screen", r + 1, t + 10, 300, 200, NotApplied},
      {"left of the screen", l - 300, t + 10, 300, 200, NotApplied},
      {"below the screen", l + 10, b + 1, 300, 200, NotApplied},
      {"above the screen", l + 10, t - 200, 300, 200, NotApplied},
      {"one pixel in on the left", l - 299, t + 10, 300, 200, Fitted},
      {"one pixel in at the bottom right", r, b, 300, 200, Fitted},
      {"title bar above the top", l + 40, t, 300, 200, Fitted},
      {"larger than the screen", l, t, Area.width() + 500, Area.height() + 300, Fitted},
      {"far right", INT_MAX - 10, t + 10, 300, 200, NotApplied},
      {"far left, wide enough to wrap", INT_MIN, t + 10, INT_MAX, 200, NotApplied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Placements are restored before the windows are first shown.
    QWidget window;
    const QRect design(l + 10, t + 40, 650, 153);
    window.setGeometry(design);

    SettingsFile settings(Path());
    settings.WriteValue("Form1.Pos", std::to_string(c.Left) + "\t" + std::to_string(c.Top) + "\t" +
                                         std::to_string(c.Width) + "\t" + std::to_string(c.Height));
    QtWindowPlacement placement(window, "Form1");
    settings.RestoreFormPlacement(placement);
    QApplication::processEvents();
    // No window has been shown here: no frame is known yet, and none is guessed for a stored
    // place (the window is fitted again with its frame when it is first shown).
    const QMargins frame = FrameMarginsOf(window, false);
    switch (c.Expected) {
      case Applied:
        EXPECT_EQ(window.geometry(), QRect(c.Left, c.Top, c.Width, c.Height));
        break;
      case NotApplied:
        EXPECT_EQ(window.geometry(), design);
        break;
      case Fitted: {
        const QRect placed = window.geometry();
        const QRect outer = placed.marginsAdded(frame);
        EXPECT_TRUE(Area.contains(outer))
            << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height();
        EXPECT_EQ(placed.width(), std::min(c.Width, Area.width() - frame.left() - frame.right()));
        EXPECT_EQ(placed.height(),
                  std::min(c.Height, Area.height() - frame.top() - frame.bottom()));
        break;
      }
    }
  }
}

// A window stored by a run that never showed it comes back where it would have been: its
// client area, not a frame's corner taken for the client's.
TEST_F(QtFormPlacementTest, ANeverShownWindowStoresItsClientArea) {
  const QRect place(Area.x() + 120, Area.y() + 90, 400, 150);
  {
    QWidget window;
    window.setGeometry(place);
    SettingsFile settings(Path());
    settings.StoreFormPlacement(QtWindowPlacement(window, "Form1"));
    ASSERT_TRUE(settings.Save());
  }
  QWidget window;
  SettingsFile settings(Path());
  ASSERT_TRUE(settings.Load());
  QtWindowPlacement placement(window, "Form1");
  settings.RestoreFormPlacement(placement);
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(window.geometry(), place);
  EXPECT_TRUE(Area.contains(window.frameGeometry()));
}

struct FitCase {
  const char* name;
  QRect client;
  QMargins frame;
  QRect area;
  QRect fitted;
};

class FitIntoAreaTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitIntoAreaTest, KeepsFrameAndTitleBarInside) {
  const FitCase& c = GetParam();
  EXPECT_EQ(FitIntoArea(c.client, c.frame, c.area), c.fitted);
}

const QMargins kFrame(3, 28, 3, 3);
const QRect kArea(0, 24, 1280, 976);  // a panel of 24 pixels at the top

INSTANTIATE_TEST_SUITE_P(
    Rectangles, FitIntoAreaTest,
    ::testing::Values(
        FitCase{"inside", {100, 200, 640, 150}, kFrame, kArea, {100, 200, 640, 150}},
        FitCase{"client at the top edge", {0, 0, 640, 150}, kFrame, kArea, {3, 52, 640, 150}},
        FitCase{"right edge", {1000, 300, 640, 150}, kFrame, kArea, {637, 300, 640, 150}},
        FitCase{"bottom edge", {10, 900, 640, 150}, kFrame, kArea, {10, 847, 640, 150}},
        FitCase{"wider than the screen", {0, 100, 1924, 404}, kFrame, kArea, {3, 100, 1274, 404}},
        FitCase{"larger both ways", {-50, -50, 3000, 2000}, kFrame, kArea, {3, 52, 1274, 945}},
        FitCase{"second screen",
                {1500, 100, 400, 300},
                kFrame,
                QRect(1280, 0, 1024, 768),
                {1500, 100, 400, 300}},
        FitCase{"no frame", {-10, -10, 100, 100}, QMargins(), kArea, {0, 24, 100, 100}}),
    [](const ::testing::TestParamInfo<FitCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

struct BesideCase {
  const char* name;
  QRect anchor;  // the other window's frame
  QSize client;
  QRect area;
  QRect placed;  // client rectangle
};

class PlaceBesideTest : public ::testing::TestWithParam<BesideCase> {};

// The new window covers none of the other one and lies inside the area.
TEST_P(PlaceBesideTest, BesideOrBelowInsideTheScreen) {
  const BesideCase& c = GetParam();
  const QRect placed = PlaceBeside(c.anchor, c.client, kFrame, c.area);
  EXPECT_EQ(placed, c.placed);
  const QRect outer = placed.marginsAdded(kFrame);
  EXPECT_TRUE(c.area.contains(outer));
  EXPECT_FALSE(outer.intersects(c.anchor));
}

// The main window's frame at the top-left corner: 560 x 481 on a 1280 x 976 area below a
// panel.
const QRect kMainFrame(0, 24, 560, 481);

INSTANTIATE_TEST_SUITE_P(
    Screens, PlaceBesideTest,
    ::testing::Values(
        BesideCase{"below", kMainFrame, {650, 153}, kArea, {3, 24 + 481 + 28, 650, 153}},
        BesideCase{"beside, when below is too low",
                   kMainFrame,
                   {650, 600},
                   kArea,
                   {560 + 3, 24 + 28, 650, 600}},
        BesideCase{"smaller, when neither has room",
                   kMainFrame,
                   {1000, 700},
                   kArea,
                   {560 + 3, 24 + 28, 1280 - 560 - 6, 700}},
        // The old rule, the most room, put it beside: 720 pixels wide, the picture at 45 %.
        BesideCase{"below for a wide picture, where it shows largest",
                   kMainFrame,
                   {1600, 900},
                   kArea,
                   {3, 24 + 481 + 28, 1280 - 6, 1000 - 505 - 31}},
        BesideCase{"small screen",
                   QRect(0, 0, 560, 481),
                   {650, 153},
                   QRect(0, 0, 1024, 600),
                   {560 + 3, 28, 1024 - 560 - 6, 153}}),
    [](const ::testing::TestParamInfo<BesideCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(QtFormPlacementScreens, OddSizesAreJudgedByWhereTheWindowWouldBe) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const int l = area.left(), t = area.top();
  EXPECT_TRUE(QtWindowPlacement::IsOnScreen(l + 5, t + 5, 0, -4));  // its corner is on screen
  EXPECT_FALSE(QtWindowPlacement::IsOnScreen(l - 1, t + 5, 0, -4));
  EXPECT_TRUE(QtWindowPlacement::IsOnScreen(l + 10, t + 10, INT_MAX, INT_MAX));
}

}  // namespace

// QWidget needs a QApplication; the tests run on the offscreen platform.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
