#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <climits>
#include <ostream>
#include <string>

#include "platform/QtWindowPlacement.h"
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
// window with any pixel on a screen is placed as stored.
TEST_F(QtFormPlacementTest, PlacementOffEveryScreenIsNotApplied) {
  struct Case {
    const char* Name;
    int Left, Top, Width, Height;  // not a QRect: its right edge would overflow for some
    bool Applied;
  };
  const int l = Area.left(), t = Area.top(), r = Area.right(), b = Area.bottom();
  const Case cases[] = {
      {"inside", l + 37, t + 61, 658, 187, true},
      {"right of the screen", r + 1, t + 10, 300, 200, false},
      {"left of the screen", l - 300, t + 10, 300, 200, false},
      {"below the screen", l + 10, b + 1, 300, 200, false},
      {"above the screen", l + 10, t - 200, 300, 200, false},
      {"one pixel in on the left", l - 299, t + 10, 300, 200, true},
      {"one pixel in at the bottom right", r, b, 300, 200, true},
      {"far right", INT_MAX - 10, t + 10, 300, 200, false},
      {"far left, wide enough to wrap", INT_MIN, t + 10, INT_MAX, 200, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Placements are restored before the windows are first shown. (A shown window on the
    // offscreen platform would also be pushed 2 pixels in whenever its frame crosses the
    // screen's left or top edge.)
    QWidget window;
    const QRect design(l, t, 650, 153);
    window.setGeometry(design);

    SettingsFile settings(Path());
    settings.WriteValue("Form1.Pos", std::to_string(c.Left) + "\t" + std::to_string(c.Top) + "\t" +
                                         std::to_string(c.Width) + "\t" + std::to_string(c.Height));
    QtWindowPlacement placement(window, "Form1");
    settings.RestoreFormPlacement(placement);
    QApplication::processEvents();
    EXPECT_EQ(window.geometry(), c.Applied ? QRect(c.Left, c.Top, c.Width, c.Height) : design);
  }
}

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
