// The main window's style settings panel, driven like a user drives it: the first-start
// state, the twin controls of the two tabs, the automatic preview, the spin edits' range,
// the colour picks and the colour box, and text that code page 932 cannot hold.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QtTest>
#include <memory>

#include "app/tests/AppTestMain.h"
#include "app/tests/AppWindows.h"
#include "app/tests/TestDialogs.h"
#include "app/widgets/ColorBox.h"
#include "app/widgets/ColorPanel.h"
#include "app/widgets/Editor.h"
#include "app/widgets/EntryTableView.h"
#include "app/widgets/ImageView.h"
#include "app/widgets/RadioGroup.h"
#include "app/widgets/SpinEdit.h"
#include "entries/EntryList.h"
#include "platform/Cp932.h"

namespace {

// Colour values keep red in the low byte and blue in bits 16 to 23, the reverse of a surface's
// pixels. kRed is 0x0000FF, while a red pixel reads 0x00FF0000 in memory, so the two kinds must
// not be compared without swapping the bytes.
constexpr ColorValue kWhite = 0xFFFFFF;
constexpr ColorValue kBlack = 0x000000;
constexpr ColorValue kSilver = 0xC0C0C0;
constexpr ColorValue kRed = 0x0000FF;
constexpr ColorValue kGreen = 0x00FF00;
constexpr ColorValue kBlue = 0xFF0000;

// The eight outline copies' panels, without the summary panel pnFrameColor, which has the same
// "pnFrame" prefix. The length 8 is repeated where the array is turned into a list by its two
// ends, so a change of the array must reach those places too.
const char* const kFramePanels[8] = {"pnFrameLeftUp", "pnFrameUp",         "pnFrameRightUp",
                                     "pnFrameLeft",   "pnFrameRight",      "pnFrameLeftBottom",
                                     "pnFrameBottom", "pnFrameRightBottom"};

// The bounds of the pixels that are not white, ignoring the fourth byte.
QRect InkBounds(const Surface& bitmap) {
  // Starts as a null rectangle, which the union below replaces with the first pixel found. A
  // wholly white surface therefore returns an empty rectangle. Pixels at (11, 14) and (20, 12)
  // give left 11, top 12, right 20 and bottom 14; right() and bottom() are the last pixel itself,
  // not the one after it.
  QRect bounds;
  for (int y = 0; y < bitmap.Height(); ++y) {
    const Pixel* row = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      // Without the mask a white pixel stored as 0x00FFFFFF and one stored as 0xFFFFFFFF would
      // count as different colours.
      if ((row[x] & 0xFFFFFF) != 0xFFFFFF) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

// Pixels of a clear red (0x00RRGGBB in memory), the fourth byte aside.
int RedPixels(const Surface& bitmap) {
  int count = 0;
  for (int y = 0; y < bitmap.Height(); ++y) {
    const Pixel* row = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      const int red = (row[x] >> 16) & 0xFF;
      const int green = (row[x] >> 8) & 0xFF;
      const int blue = row[x] & 0xFF;
      // The comparison adds 0 or 1. The limits leave out the soft edges: 0x00FF0000 counts, but
      // red mixed half with white (0x00FF8080) fails on green 128, and grey, black and white fail
      // as well. The result is good for "some" or "none", not for an exact area.
      count += red > 200 && green < 120 && blue < 120;
    }
  }
  return count;
}

// Types text as the keyboard or an input method delivers it, one character at a time;
// unlike QTest::keyClicks it takes characters beyond Latin-1.
void TypeText(QWidget* widget, const QString& text) {
  // Goes by whole code points, not by UTF-16 units, so that a character such as U+1F600 arrives as
  // one key event with both its surrogates; split in two, each half would be an invalid character
  // of its own.
  for (const uint code : text.toUcs4()) {
    const char32_t character = code;
    // The key code carries no meaning here; the editor inserts the event's text. The length 1 is
    // needed because the single character has no terminating zero behind it.
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString::fromUcs4(&character, 1),
                        Qt::NoModifier);
  }
}

}  // namespace

// Each test, and each data row, gets a fresh window and fresh scripted dialogs from init(), while
// the document, the history and the settings live as long as the test object. A test that
// registers an entry must therefore bring its own program, as colourBoxChangesTheSelectedEntry
// does, or the entry would still be there for the tests after it.
class StylePanelTest : public QObject {
  Q_OBJECT

 private:
  // The main window alone, without start-up: its work, history and settings are its own.
  SettingsFile settings{std::string()};
  // Members are built in the order they are declared: the history takes the document, and the
  // window takes the document, the history and the settings, so this one has to stand before both.
  CaptionDocument document;
  WorkHistory history{document};
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<TestDialogs> dialogs;

  // Looks for both the type and the name, so a control of another class under the same name counts
  // as missing. A missing control ends the whole program through qFatal instead of failing one
  // test, which is why callers use the result without a null check.
  template <class T>
  T* Find(const char* name) {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) qFatal("no control %s", name);
    return found;
  }

  // Returns the surface by value, so a test can keep one drawing and compare it with what the pane
  // holds after a change.
  Surface Pane() { return Named<ImageView>(*window, "Image1")->Bitmap(); }

  // Puts a text into a spin edit as typed, then leaves it as a user does, by moving on.
  void TypeIntoSpin(SpinEdit* spin, const QString& text) {
    // Keyboard focus needs an active window and a visible tab, so the caller shows the right tab
    // first. A QVERIFY that fails in here returns from this helper only: the test is marked as
    // failed but runs on.
    spin->setFocus();
    QVERIFY(spin->hasFocus());
    // Selecting and deleting the old value first makes the typed text replace it; an empty text
    // leaves the box empty when the focus moves on, which the "empty, size" row depends on.
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(spin, Qt::Key_Backspace);
    QTest::keyClicks(spin, text);
    // Moving the focus to the button does not press it. That matters to automaticPreview, where
    // the pane must keep its old drawing until a real click.
    Named<QPushButton>(*window, "btPreview")->setFocus();
    QVERIFY(!spin->hasFocus());
  }

  // A control on a tab page that is not the current one is invisible and cannot take the focus, so
  // the tests that type or click call this before they touch it.
  void ShowTab(QWidget* tab) {
    Named<QTabWidget>(*window, "PageControl1")->setCurrentWidget(tab);
    QVERIFY(tab->isVisible());
  }

 private slots:
  // The dialogs are created before the window and released after it, so they are in place for the
  // window's whole life.
  void init() {
    dialogs = std::make_unique<TestDialogs>();
    window = std::make_unique<MainWindow>(document, history, settings);
    window->show();
    window->activateWindow();
    // hasFocus() is true only inside the active window. Without this wait the typing tests would
    // depend on how quickly the window system activates the window.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
  }

  // Runs after each test and each data row, so all of them also check that no dialog appeared
  // without a scripted answer and that no error was shown. A test that expects an error would have
  // to empty the list before it ends.
  void cleanup() {
    QVERIFY2(dialogs->Unscripted.isEmpty(), qPrintable(dialogs->Unscripted.join(", ")));
    QVERIFY(dialogs->Errors.isEmpty());
    window.reset();
    dialogs.reset();
  }

  void windowLayout() {
    QCOMPARE(window->objectName(), QStringLiteral("frmFontSetting"));
    QCOMPARE(window->windowTitle(),
             QStringLiteral("ヘッダー画像文字入れ補助ツール - Hakubeta 7号"));
    QCOMPARE(window->size(), QSize(554, 450));
    // The designed size is the smallest; the window grows for a longer entry list.
    QCOMPARE(window->minimumSize(), QSize(554, 450));
    QCOMPARE(Named<ImageView>(*window, "Image1")->size(), QSize(550, 99));
    QCOMPARE(Named<QTabWidget>(*window, "PageControl1")->count(), 3);
    QCOMPARE(Named<QTabWidget>(*window, "PageControl1")->tabText(0), QStringLiteral("文字設定"));
    QCOMPARE(Named<QTabWidget>(*window, "PageControl1")->tabText(1), QStringLiteral("詳細設定"));
    QCOMPARE(Named<QTabWidget>(*window, "PageControl1")->tabText(2), QStringLiteral("文字組み"));
    QCOMPARE(Named<QTabWidget>(*window, "PageControl1")->currentWidget(),
             Named<QWidget>(*window, "TabSheet2"));

    // Writes the tool bar as one string with "|" for a separator, so a single comparison covers
    // which actions there are, their order and their grouping.
    QStringList tools;
    for (QAction* action : Named<QToolBar>(*window, "ToolBar1")->actions()) {
      tools << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
      if (!action->isSeparator()) QVERIFY(!action->toolTip().isEmpty());
      if (!action->isSeparator()) QVERIFY(!action->icon().isNull());
    }
    QCOMPARE(tools.join(QLatin1Char(' ')),
             QStringLiteral("tbNewFile tbOpenImage tbSaveImage | tbDisplayPreview | ToolButton5"));
    QCOMPARE(Named<QAction>(*window, "ToolButton5")->toolTip(),
             QStringLiteral("このツールについて"));
    QCOMPARE(Named<QToolBar>(*window, "ToolBar1")->iconSize(), QSize(16, 16));

    // TabSheet1 is not the current page at the first start, so isVisible() would be false for
    // anything on it. isVisibleTo asks whether the box would show if its page did.
    QVERIFY(
        Named<QCheckBox>(*window, "cbVertical")->isVisibleTo(Named<QWidget>(*window, "TabSheet1")));
    QVERIFY(Named<QCheckBox>(*window, "cbVertical")->isEnabled());
    QCOMPARE(Named<QCheckBox>(*window, "cbVertical")->text(), QStringLiteral("縦書き"));
    QVERIFY(!Named<SpinEdit>(*window, "sePosX")->isVisible());
    QVERIFY(Named<QPushButton>(*window, "btPreview")->font().bold());
    QCOMPARE(Named<QPushButton>(*window, "btPreview")->font().pointSize(), 11);
    for (QPushButton* button :
         {Named<QPushButton>(*window, "btRegist"), Named<QPushButton>(*window, "btnChangeString"),
          Named<QPushButton>(*window, "Button3")}) {
      QCOMPARE(button->font().pointSize(), 12);
      QCOMPARE(button->property("Tag").toInt(), 0);
    }
    // btnMove is the one button here with Tag 1, and it keeps the application's own font size,
    // which is read from QApplication because it is not a fixed number like the 12 points above.
    QCOMPARE(Named<QPushButton>(*window, "btnMove")->property("Tag").toInt(), 1);
    QCOMPARE(Named<QPushButton>(*window, "btnMove")->font().pointSize(),
             QApplication::font().pointSize());
    QCOMPARE(Named<QTableView>(*window, "lvStrs")->objectName(), QStringLiteral("lvStrs"));
  }

  // The outline copies' switches at the window's first size, with the program's font and with
  // a larger desktop font (the tab then has less room than it asks for): each one whole, as
  // large as it asks to be and inside the window, laid out as a compass (up above, left to the
  // left), and a click on one switches its copy on and off in the preview.
  void theOutlineSwitchesAreVisibleAndClickable_data() {
    // 0 points stands for "leave the program's font alone"; the other rows build the window anew
    // under a larger font.
    QTest::addColumn<int>("points");
    QTest::newRow("the program's font") << 0;
    QTest::newRow("a desktop font of 10 points") << 10;
    QTest::newRow("a desktop font of 11 points") << 11;
  }

  void theOutlineSwitchesAreVisibleAndClickable() {
    QFETCH(int, points);
    const QFont programFont = QApplication::font();
    if (points > 0) {
      QFont larger = programFont;
      larger.setPointSize(points);
      QApplication::setFont(larger);
      // The old window is destroyed before the new one is built. With the assignment alone,
      // make_unique would construct the second window while the first still worked on the same
      // document and history. The new window is not waited for to become active, as the rest of
      // this test uses clicks and setters and no typing.
      window.reset();
      window = std::make_unique<MainWindow>(document, history, settings);
      window->show();
    }
    // Runs at each way out from here on, including the early return of a failed QVERIFY, so that a
    // larger font cannot leak into the tests that follow, which measure sizes and pixels. No check
    // that could return stands between setting the font and this line.
    const auto restoreFont = qScopeGuard([&] { QApplication::setFont(programFont); });
    ShowTab(Named<QWidget>(*window, "TabSheet1"));
    // The exact size is checked for the program's font alone; for the larger fonts the checks
    // below ask that the switches fit the window, whatever its size.
    if (points == 0) QCOMPARE(window->size(), QSize(554, 450));
    const std::vector<FrameCellControls> cells = FrameCellsOf(*window);
    QList<QRect> places;
    for (const FrameCellControls& cell : cells) {
      QCheckBox* check = cell.Check;
      const QByteArray name = check->objectName().toLatin1();
      QVERIFY2(check->isVisible(), name.constData());
      // A layout that is short of room squeezes its widgets below their size hints while
      // isVisible() still says true, so the hint is compared separately.
      const QSize wanted = check->sizeHint();
      QVERIFY2(check->width() >= wanted.width() && check->height() >= wanted.height(),
               qPrintable(QStringLiteral("%1 is %2 x %3, wants %4 x %5")
                              .arg(check->objectName())
                              .arg(check->width())
                              .arg(check->height())
                              .arg(wanted.width())
                              .arg(wanted.height())));
      // Nothing covers or clips it.
      QCOMPARE(check->visibleRegion().boundingRect(), check->rect());
      // Converted to window coordinates, because positions relative to different parents cannot be
      // compared. Each place is tested against the ones already collected, so every pair of
      // switches is checked for overlap once.
      const QRect place(check->mapTo(window.get(), QPoint(0, 0)), check->size());
      QVERIFY2(window->rect().contains(place), name.constData());
      for (const QRect& other : places) QVERIFY2(!other.intersects(place), name.constData());
      places << place;
    }
    // FrameIndex order: left-up, up, right-up, left, right, left-bottom, bottom, right-bottom.
    const auto centre = [&](int i) { return places[i].center(); };
    // The numbers are places in the order given above. The columns are 0 over 3 over 5 on the
    // left, 1 over 6 in the middle and 2 over 4 over 7 on the right; the middle has no third cell.
    for (const auto& [above, below] : {std::pair{0, 3}, {3, 5}, {1, 6}, {2, 4}, {4, 7}}) {
      QVERIFY(centre(above).y() < centre(below).y());
    }
    // The rows from left to right: 0, 1, 2 at the top, 3 and 4 in the middle, 5, 6, 7 at the
    // bottom. With the columns above, a swap of two neighbours fails in one of the two loops.
    for (const auto& [left, right] : {std::pair{0, 1}, {1, 2}, {3, 4}, {5, 6}, {6, 7}}) {
      QVERIFY(centre(left).x() < centre(right).x());
    }

    Named<Editor>(*window, "edTestStr")->SetWholeText(QStringLiteral("枠\r\n"));
    // Black letters and a red copy, so that the copy's pixels are told from the letters'.
    Named<ColorPanel>(*window, "pnFontColor")->SetColor(kBlack);
    // The shadow is switched off too, so that the reference drawing holds the letter and nothing
    // else.
    Named<QCheckBox>(*window, "cbUseBlur")->setChecked(false);
    for (const FrameCellControls& cell : cells) cell.ColorSwatch->SetColor(kRed);
    // The press draws all the settings made so far, and the pane is then kept as the reference. It
    // must hold no red yet, or the count after a click would prove nothing.
    Click(*window, "btPreview");
    const Surface plain = Pane();
    QCOMPARE(RedPixels(plain), 0);
    for (const FrameCellControls& cell : cells) {
      // One copy is on at a time: it is switched off again before the next one, so any red pixel
      // comes from this copy alone. Off again, the pane must equal the reference exactly and not
      // merely lose its red.
      QTest::mouseClick(cell.Check, Qt::LeftButton, Qt::NoModifier, cell.Check->rect().center());
      QVERIFY2(cell.Check->isChecked(), qPrintable(cell.Check->objectName()));
      QVERIFY2(RedPixels(Pane()) > 0, qPrintable(cell.Check->objectName()));
      QTest::mouseClick(cell.Check, Qt::LeftButton, Qt::NoModifier, cell.Check->rect().center());
      QVERIFY(!cell.Check->isChecked());
      QVERIFY(Pane() == plain);
    }
  }

  // Every control of both tabs starts at its design value.
  void designValues_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    const auto row = [](const char* name, QVariant value) {
      QTest::newRow(name) << QString::fromLatin1(name) << value;
    };
    row("seFontSize", 30);
    row("seFontSize2", 30);
    row("seLineHeight", 0);
    row("seLineHeight2", 0);
    row("seStrPosX", 0);
    row("seStrPosY", 0);
    row("sePosX", 0);
    row("sePosY", 0);
    row("seBlurLevel", 2);
    row("seBlurOfsX", 1);
    row("seBlurOfsY", 1);
    row("seFrameLeftUpOfsX", -1);
    row("seFrameLeftUpOfsY", -1);
    row("seFrameUpOfsX", 0);
    row("seFrameUpOfsY", 1);
    row("seFrameRightUpOfsX", 1);
    row("seFrameRightUpOfsY", -1);
    row("seFrameLeftOfsX", -1);
    row("seFrameLeftOfsY", 0);
    row("seFrameRightOfsX", 1);
    row("seFrameRightOfsY", 0);
    row("seFrameLeftBottomOfsX", -1);
    row("seFrameLeftBottomOfsY", 1);
    row("seFrameBottomOfsX", 0);
    row("seFrameBottomOfsY", 1);
    row("seFrameRightBottomOfsX", 1);
    row("seFrameRightBottomOfsY", 1);
    row("pnFontColor", kWhite);
    row("pnStrColor", kWhite);
    row("pnBlurColor", kBlack);
    row("pnBlurColor2", kBlack);
    row("pnFrameColor", kSilver);
    for (const char* panel : kFramePanels) row(panel, kSilver);
    row("cbAutoChange", true);
    row("cbChangeMode", false);
    row("cbUseBlur", true);
    row("cbBlur", true);
    row("cbVertical", false);
    for (const char* check :
         {"cbFrameLeftUp", "cbFrameUp", "cbFrameRightUp", "cbFrameLeft", "cbFrameRight",
          "cbFrameLeftBottom", "cbFrameBottom", "cbFrameRightBottom"}) {
      row(check, false);
    }
    row("cbBlurStyle", QStringLiteral("乗算"));
    row("rgColorSelector", QStringLiteral("無効"));
    // The editors' whole text ends with a line break, although the text that reaches the layer
    // does not (see firstStartPreview).
    row("edStr", QStringLiteral("サンプル文字列\r\n"));
    row("edTestStr", QStringLiteral("サンプル文字列\r\n"));
  }

  void designValues() {
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QObject* control = window->findChild<QObject*>(name);
    QVERIFY(control != nullptr);
    QVariant actual;
    // Each control matches the branch of its own class, so the order of the casts does not matter.
    // A control of a class without a branch leaves the value invalid, which reads as an empty text
    // and fails, since no row expects an empty one.
    if (auto* spin = qobject_cast<SpinEdit*>(control)) actual = spin->value();
    if (auto* panel = qobject_cast<ColorPanel*>(control)) actual = panel->Color();
    if (auto* check = qobject_cast<QCheckBox*>(control)) actual = check->isChecked();
    if (auto* box = qobject_cast<QComboBox*>(control)) actual = box->currentText();
    if (auto* editor = qobject_cast<Editor*>(control)) actual = editor->WholeText();
    if (auto* group = qobject_cast<RadioGroup*>(control)) {
      actual = group->findChildren<QRadioButton*>().value(group->ItemIndex())->text();
    }
    // Compared as text, so that one comparison serves all the types: kWhite becomes "16777215" on
    // both sides, and a set check box "true". A switch can thus not be mistaken for a number 1.
    QCOMPARE(actual.toString(), value.toString());
  }

  // INT_MIN and INT_MAX stand for a box without limits. The frame offsets are not symmetric: they
  // go from -10 to 99.
  void ranges_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::newRow("size") << "seFontSize" << 0 << 999;
    QTest::newRow("size twin") << "seFontSize2" << 0 << 999;
    QTest::newRow("blur level") << "seBlurLevel" << 0 << 7;
    QTest::newRow("frame offset") << "seFrameRightBottomOfsY" << -10 << 99;
    QTest::newRow("line spacing, no limit") << "seLineHeight" << INT_MIN << INT_MAX;
    QTest::newRow("position, no limit") << "seStrPosX" << INT_MIN << INT_MAX;
  }

  void ranges() {
    QFETCH(QString, name);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    auto* spin = window->findChild<SpinEdit*>(name);
    QVERIFY(spin != nullptr);
    QCOMPARE(spin->minimum(), minimum);
    QCOMPARE(spin->maximum(), maximum);
  }

  // Design values: white text with a black shadow blurred at level 2 and offset (1, 1), no
  // outline. The white text leaves the white pane as it is, so only the shadow shows: its
  // mask lies at (10 + 1, 10 + 1), the glyphs inside it at (2, 2), blurred by up to 2
  // pixels. Nothing can be drawn above row 11 or left of column 11.
  void firstStartPreview() {
    const TextLayer& layer = *window->EditLayer;
    // The layer's text has lost the line break that ends the editor's text.
    QCOMPARE(layer.Text, ToCp932(QStringLiteral("サンプル文字列")));
    // The position controls read 0 at this point (see designValues); the preview draws its layer
    // at (10, 10) all the same, so that an outline or shadow to the left or above has some room.
    QCOMPARE(layer.PosX, 10);
    QCOMPARE(layer.PosY, 10);
    QCOMPARE(layer.Font.Size, 30);
    QVERIFY(layer.MaskWidth > 100);

    const Surface pane = Pane();
    QCOMPARE(pane.Width(), 550);
    QCOMPARE(pane.Height(), 99);
    const QRect ink = InkBounds(pane);
    QVERIFY(!ink.isEmpty());
    QVERIFY2(ink.left() >= 11 && ink.top() >= 11,
             qPrintable(QString::number(ink.left()) + "," + QString::number(ink.top())));
    // The upper limits catch a drawing that has moved away: the first ink must lie within 12
    // columns and 16 rows of the mask's corner at (11, 11).
    QVERIFY(ink.left() < 11 + 12);
    QVERIFY(ink.top() < 11 + 16);
    // The mask covers the columns 11 to 11 + MaskWidth - 1, so ink in the column 11 + MaskWidth
    // would lie outside it; the same holds for the rows below.
    QVERIFY(ink.right() < 11 + layer.MaskWidth);
    QVERIFY(ink.bottom() < 11 + layer.MaskHeight);
    // 30 points are 30 * 96 / 72 = 40 pixels at 96 dots per inch, so the seven characters take
    // about 280 pixels. The limit of 150 leaves room for a font with narrower characters.
    QVERIFY(ink.width() > 150);  // seven characters of a 40-pixel font
  }

  // The pane shows the surface as it is in memory; its fourth byte 0 is no transparency.
  void paneShowsTheSurface() {
    // Takes the picture from the widget as it paints itself, not from its surface, so an error
    // made while painting shows up here.
    const QImage shown = Named<ImageView>(*window, "Image1")
                             ->grab()
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    const Surface pane = Pane();
    // The sizes agree as long as one surface pixel is painted as one device pixel; on a screen
    // scaled by 2 the grabbed picture would be twice as large.
    QCOMPARE(shown.size(), QSize(pane.Width(), pane.Height()));
    const QRect ink = InkBounds(pane);
    // The first and the last pixel of the 550 x 99 pane show a picture that is shifted or cut off;
    // the two points from the ink's bounds lie in the drawn area. The expected value is made
    // opaque by setting its fourth byte to 0xFF.
    for (const QPoint& point : {QPoint(0, 0), QPoint(549, 98), ink.center(), ink.topLeft()}) {
      const QRgb expected = 0xFF000000u | (pane.ScanLine(point.y())[point.x()] & 0xFFFFFF);
      QCOMPARE(shown.pixel(point), expected);
    }
  }

  // A change on either tab shows on the other one; the echo back stops after one pass.
  void twinsStayEqual_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("twin");
    QTest::addColumn<bool>("redraws");  // the change shows in the preview
    QTest::newRow("size, text tab") << "seFontSize2"
                                    << "seFontSize" << true;
    QTest::newRow("size, detailed tab") << "seFontSize"
                                        << "seFontSize2" << true;
    // One line: the spacing between lines does not show.
    QTest::newRow("line spacing, text tab") << "seLineHeight2"
                                            << "seLineHeight" << false;
    QTest::newRow("line spacing, detailed tab") << "seLineHeight"
                                                << "seLineHeight2" << false;
    // The preview layer stays at its own place whatever these controls hold, so a new position
    // reaches the twin but leaves the pane's pixels as they were.
    QTest::newRow("position X") << "seStrPosX"
                                << "sePosX" << false;
    QTest::newRow("position X, hidden twin") << "sePosX"
                                             << "seStrPosX" << false;
    QTest::newRow("position Y") << "seStrPosY"
                                << "sePosY" << false;
    QTest::newRow("position Y, hidden twin") << "sePosY"
                                             << "seStrPosY" << false;
    QTest::newRow("shadow on, text tab") << "cbBlur"
                                         << "cbUseBlur" << true;
    QTest::newRow("shadow on, detailed tab") << "cbUseBlur"
                                             << "cbBlur" << true;
    QTest::newRow("text, text tab") << "edStr"
                                    << "edTestStr" << true;
    QTest::newRow("text, detailed tab") << "edTestStr"
                                        << "edStr" << true;
    QTest::newRow("font, text tab") << "cbFontName2"
                                    << "cbFontName" << true;
    QTest::newRow("font, detailed tab") << "cbFontName"
                                        << "cbFontName2" << true;
  }

  void twinsStayEqual() {
    QFETCH(QString, source);
    QFETCH(QString, twin);
    QFETCH(bool, redraws);
    QWidget* from = window->findChild<QWidget*>(source);
    QWidget* to = window->findChild<QWidget*>(twin);
    QVERIFY(from != nullptr && to != nullptr);
    // isHidden() is true for a control that was itself hidden, not for one on a tab that is out of
    // sight. The latter gets its tab shown here; the hidden position twins are left alone and set
    // directly further down.
    if (!from->isHidden()) {
      ShowTab(Named<QWidget>(*window, "TabSheet2")->isAncestorOf(from)
                  ? Named<QWidget>(*window, "TabSheet2")
                  : Named<QWidget>(*window, "TabSheet1"));
    }

    const auto valueOf = [](QWidget* control) -> QVariant {
      if (auto* spin = qobject_cast<SpinEdit*>(control)) return spin->value();
      if (auto* check = qobject_cast<QCheckBox*>(control)) return check->isChecked();
      if (auto* editor = qobject_cast<Editor*>(control)) return editor->WholeText();
      if (auto* box = qobject_cast<QComboBox*>(control)) return box->currentText();
      return {};
    };
    // The signal is chosen by the twin's class and then used for both spies, so a row must name
    // two controls of the same kind. The text form of the signal lets one variable serve four
    // classes.
    const char* changeSignal = nullptr;
    if (qobject_cast<SpinEdit*>(to)) changeSignal = SIGNAL(valueChanged(int));
    if (qobject_cast<QCheckBox*>(to)) changeSignal = SIGNAL(toggled(bool));
    if (qobject_cast<Editor*>(to)) changeSignal = SIGNAL(textChanged());
    if (qobject_cast<QComboBox*>(to)) changeSignal = SIGNAL(currentIndexChanged(int));
    // Both spies start after the tab is shown and before the change, so they count the signals of
    // the change alone.
    QSignalSpy twinChanges(to, changeSignal);
    QSignalSpy sourceChanges(from, changeSignal);
    const Surface before = Pane();

    if (auto* spin = qobject_cast<SpinEdit*>(from)) {
      if (spin->isVisible()) {
        TypeIntoSpin(spin, QStringLiteral("44"));
      } else {
        spin->setValue(44);  // the hidden twin is set by the entry commands, never typed
      }
      QCOMPARE(spin->value(), 44);
    } else if (auto* check = qobject_cast<QCheckBox*>(from)) {
      // A click counts only on a check box's mark and caption, not on the empty room to their
      // right. 8 pixels from the left edge hits the mark however wide the box is.
      QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
      QVERIFY(!check->isChecked());
    } else if (auto* editor = qobject_cast<Editor*>(from)) {
      editor->setFocus();
      editor->moveCursor(QTextCursor::End);
      QTest::keyClick(editor, Qt::Key_Return);
      TypeText(editor, QStringLiteral("二行目"));
      QCOMPARE(editor->WholeText(), QStringLiteral("サンプル文字列\r\n二行目\r\n"));
    } else if (auto* box = qobject_cast<QComboBox*>(from)) {
      // A font other than the one the layer already draws with.
      int index = -1;
      for (const char* family : {"IPAMincho", "IPAPMincho", "DejaVu Serif", "DejaVu Sans"}) {
        if (index < 0) index = box->findText(QString::fromLatin1(family));
      }
      QVERIFY(index >= 0);
      box->setFocus();
      box->setCurrentIndex(index);
    }

    QCOMPARE(valueOf(to), valueOf(from));
    // Every change of the source reached the twin once, and the twin set nothing back.
    QVERIFY(sourceChanges.count() >= 1);
    // Typing a line break and three characters changes the source several times; equal counts show
    // that no step was skipped or sent twice.
    QCOMPARE(twinChanges.count(), sourceChanges.count());
    // Checks both directions: the rows marked false fail when the pane changes. It compares
    // pixels, so a repaint with the same result counts as no change.
    QCOMPARE(Pane() != before, redraws);
  }

  void textEndingInLineBreaksIsDrawnWithoutThem() {
    ShowTab(Named<QWidget>(*window, "TabSheet2"));
    Named<Editor>(*window, "edStr")->setFocus();
    Named<Editor>(*window, "edStr")->moveCursor(QTextCursor::End);
    QTest::keyClick(Named<Editor>(*window, "edStr"), Qt::Key_Return);
    QTest::keyClick(Named<Editor>(*window, "edStr"), Qt::Key_Return);
    // The editor's own closing line break plus the two typed here make three. The layer drops all
    // of them and not just the last one.
    QCOMPARE(Named<Editor>(*window, "edTestStr")->WholeText(),
             QStringLiteral("サンプル文字列\r\n\r\n\r\n"));
    QCOMPARE(window->EditLayer->Text, ToCp932(QStringLiteral("サンプル文字列")));
  }

  void automaticPreview() {
    ShowTab(Named<QWidget>(*window, "TabSheet2"));
    // The height at the design size of 30 is the measure for both later steps: size 20 must come
    // out lower and size 50 higher.
    const int firstHeight = InkBounds(Pane()).height();

    TypeIntoSpin(Named<SpinEdit>(*window, "seFontSize2"), QStringLiteral("20"));
    const Surface smaller = Pane();
    QVERIFY(InkBounds(smaller).height() < firstHeight);
    QCOMPARE(window->EditLayer->Font.Size, 20);

    // Without automatic change the pane keeps the old drawing until the button is pressed.
    ShowTab(Named<QWidget>(*window, "TabSheet1"));
    QTest::mouseClick(Named<QCheckBox>(*window, "cbAutoChange"), Qt::LeftButton, {},
                      QPoint(8, Named<QCheckBox>(*window, "cbAutoChange")->height() / 2));
    QVERIFY(!Named<QCheckBox>(*window, "cbAutoChange")->isChecked());
    QVERIFY(Pane() == smaller);
    TypeIntoSpin(Named<SpinEdit>(*window, "seFontSize"), QStringLiteral("50"));
    // The switch governs the drawing, not the twins: the other tab's box follows at once, while
    // the pane and the layer stay at size 20.
    QCOMPARE(Named<SpinEdit>(*window, "seFontSize2")->value(), 50);
    // Switching on an outline copy is a second kind of change that must wait for the button as
    // well.
    FrameCellsOf(*window)[Bottom].Check->setChecked(true);
    QVERIFY(Pane() == smaller);
    QCOMPARE(window->EditLayer->Font.Size, 20);

    // One press brings in everything that was held back, the new size as well as the outline copy.
    QTest::mouseClick(Named<QPushButton>(*window, "btPreview"), Qt::LeftButton);
    QCOMPARE(window->EditLayer->Font.Size, 50);
    QVERIFY(InkBounds(Pane()).height() > firstHeight);
  }

  // The "縦書き" check box sets the text in columns at once, and unchecking it gives back the
  // horizontal drawing byte for byte.
  void verticalCheckBoxDrawsColumns() {
    ShowTab(Named<QWidget>(*window, "TabSheet1"));
    const Surface horizontal = Pane();
    const QRect lineInk = InkBounds(horizontal);
    QVERIFY(lineInk.width() > lineInk.height());

    QTest::mouseClick(Named<QCheckBox>(*window, "cbVertical"), Qt::LeftButton, {},
                      QPoint(8, Named<QCheckBox>(*window, "cbVertical")->height() / 2));
    QVERIFY(Named<QCheckBox>(*window, "cbVertical")->isChecked());
    QVERIFY(window->EditLayer->Vertical);
    // The mask is compared as well as the ink, because the pane cuts the ink off at its 99 rows
    // and so cannot show the column's full length.
    QVERIFY(window->EditLayer->MaskHeight > window->EditLayer->MaskWidth);
    const QRect columnInk = InkBounds(Pane());
    // One column of 40-pixel characters, running down past the pane's bottom.
    QVERIFY(columnInk.width() < lineInk.width() / 3);
    // Seven characters of 40 pixels run about 280 pixels down from row 10, so the pane's 99 rows
    // are filled to the bottom: ink must reach row 89 or lower.
    QVERIFY(columnInk.height() > lineInk.height());
    QVERIFY(columnInk.bottom() >= Pane().Height() - 10);
    QVERIFY(columnInk.left() >= 10 && columnInk.top() >= 10);

    QTest::mouseClick(Named<QCheckBox>(*window, "cbVertical"), Qt::LeftButton, {},
                      QPoint(8, Named<QCheckBox>(*window, "cbVertical")->height() / 2));
    QVERIFY(!window->EditLayer->Vertical);
    QVERIFY(Pane() == horizontal);
  }

  // A value outside the range ends at the nearest bound once the box is left; a text that
  // is no number reads as the minimum.
  void spinValueHeldToRange_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    QTest::newRow("1000 into 0..999") << "seFontSize"
                                      << "1000" << 999;
    QTest::newRow("1000 into the twin") << "seFontSize2"
                                        << "1000" << 999;
    QTest::newRow("below the minimum") << "seFontSize"
                                       << "-5" << 0;
    QTest::newRow("blur level 9") << "seBlurLevel"
                                  << "9" << 7;
    QTest::newRow("frame offset -20") << "seFrameUpOfsX"
                                      << "-20" << -10;
    QTest::newRow("frame offset 100") << "seFrameUpOfsY"
                                      << "100" << 99;
    // A lone minus is a legal start of a number, so the box lets it be typed; it turns into the
    // minimum when the box is left, which is -10 here and 0 for the size below.
    QTest::newRow("no number, frame offset") << "seFrameLeftOfsX"
                                             << "-" << -10;
    QTest::newRow("no number, size") << "seFontSize"
                                     << "-" << 0;
    QTest::newRow("empty, size") << "seFontSize"
                                 << "" << 0;
    QTest::newRow("no limit") << "seLineHeight"
                              << "123456" << 123456;
    QTest::newRow("no limit, negative") << "seStrPosX"
                                        << "-4000" << -4000;
    // The letter is refused while typing, so the box holds "5" and not a text that would fall back
    // to the minimum.
    QTest::newRow("letters are not taken") << "seBlurOfsX"
                                           << "a5" << 5;
  }

  void spinValueHeldToRange() {
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(int, value);
    auto* spin = window->findChild<SpinEdit*>(name);
    QVERIFY(spin != nullptr);
    // Among the names in these rows, the one that ends in 2 (seFontSize2) is on TabSheet2; the
    // others are typed into with TabSheet1 shown. A new row whose name breaks this pattern would
    // fail to get the focus.
    ShowTab(name.endsWith(QLatin1Char('2')) ? Named<QWidget>(*window, "TabSheet2")
                                            : Named<QWidget>(*window, "TabSheet1"));
    TypeIntoSpin(spin, typed);
    QCOMPARE(spin->value(), value);
    // The text is checked besides the value: after "1000" the box must show "999" and not keep
    // what was typed.
    QCOMPARE(spin->text(), QString::number(value));
    // The corrected value has to reach the twin too: after "1000" in either box both read 999.
    if (name.startsWith(QLatin1String("seFontSize"))) {
      QCOMPARE(Named<SpinEdit>(*window, "seFontSize")->value(), value);
      QCOMPARE(Named<SpinEdit>(*window, "seFontSize2")->value(), value);
    }
  }

  // The colour dialog answers; which panels take the colour.
  void colourPicks_data() {
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QStringList>("changed");
    QTest::addColumn<bool>("framesReset");  // the eight frame panels go back to pnFrameColor
    // The two pointers are the ends of a range, so the list gets the eight names and not two
    // elements.
    const QStringList allFrames = {kFramePanels, kFramePanels + 8};
    QTest::newRow("frame colour, text tab")
        << "pnFrameColor" << (QStringList{"pnFrameColor"} + allFrames) << false;
    QTest::newRow("one frame, detailed tab") << "pnFrameUp" << QStringList{"pnFrameUp"} << false;
    // Picking the text or shadow colour on the text tab also gives the eight outline panels the
    // summary colour again; the same pick on the detailed tab, in the last two rows, leaves them
    // as they are.
    QTest::newRow("text colour, text tab")
        << "pnStrColor" << QStringList{"pnStrColor", "pnFontColor"} << true;
    QTest::newRow("shadow colour, text tab")
        << "pnBlurColor2" << QStringList{"pnBlurColor2", "pnBlurColor"} << true;
    QTest::newRow("text colour, detailed tab")
        << "pnFontColor" << QStringList{"pnFontColor", "pnStrColor"} << false;
    QTest::newRow("shadow colour, detailed tab")
        << "pnBlurColor" << QStringList{"pnBlurColor", "pnBlurColor2"} << false;
  }

  void colourPicks() {
    QFETCH(QString, clicked);
    QFETCH(QStringList, changed);
    QFETCH(bool, framesReset);
    // A colour of its own on one frame first, as the detailed tab allows.
    ShowTab(Named<QWidget>(*window, "TabSheet1"));
    // One outline panel must differ from the summary colour before the pick, since with all of
    // them silver a reset could not be seen. The blue stays on this panel alone; pnFrameColor
    // keeps its silver.
    dialogs->ColorAnswers = {kBlue};
    QTest::mouseClick(Find<ColorPanel>("pnFrameLeft"), Qt::LeftButton);
    QCOMPARE(Find<ColorPanel>("pnFrameLeft")->Color(), kBlue);
    QCOMPARE(Named<ColorPanel>(*window, "pnFrameColor")->Color(), kSilver);

    // Remembers each colour panel in the window, so the check after the pick also covers the
    // panels that should not have moved.
    QMap<QString, ColorValue> before;
    for (ColorPanel* panel : window->findChildren<ColorPanel*>()) {
      before[panel->objectName()] = panel->Color();
    }
    auto* target = Find<ColorPanel>(clicked.toLatin1().constData());
    ShowTab(target->window() == window.get() &&
                    Named<QWidget>(*window, "TabSheet2")->isAncestorOf(target)
                ? Named<QWidget>(*window, "TabSheet2")
                : Named<QWidget>(*window, "TabSheet1"));
    const ColorValue preselected = target->Color();
    const Surface pane = Pane();
    dialogs->ColorAnswers = {kRed};
    QTest::mouseClick(target, Qt::LeftButton);
    // The dialog has to open with the colour of the panel that was clicked, read before the answer
    // replaced it.
    QCOMPARE(dialogs->ColorRequests.back(), preselected);

    for (auto it = before.cbegin(); it != before.cend(); ++it) {
      ColorValue expected = it.value();
      // For a pick on pnStrColor, for example: pnStrColor and pnFontColor turn red, pnFrameLeft
      // goes from blue back to silver, and pnBlurColor keeps its black.
      if (changed.contains(it.key())) {
        expected = kRed;
      } else if (framesReset && it.key().startsWith(QLatin1String("pnFrame")) &&
                 it.key() != QLatin1String("pnFrameColor")) {
        // Reading the summary colour now is the same as reading it before the pick, since no row
        // with a reset changes pnFrameColor. That panel shares the prefix and is therefore
        // excluded by name above.
        expected = Named<ColorPanel>(*window, "pnFrameColor")->Color();
      }
      QVERIFY2(Find<ColorPanel>(it.key().toLatin1().constData())->Color() == expected,
               qPrintable(it.key()));
    }
    if (clicked != QLatin1String("pnFrameColor") && clicked != QLatin1String("pnFrameUp")) {
      QVERIFY(Pane() != pane);  // the frames are off: only text and shadow colours show
    }
    // A cancelled dialog changes nothing.
    dialogs->ColorAnswers = {std::nullopt};
    QTest::mouseClick(target, Qt::LeftButton);
    QCOMPARE(target->Color(), kRed);
  }

  // The colour box sets the summary colour chosen by the radio group, or nothing.
  void colourBox_data() {
    QTest::addColumn<QString>("targetItem");
    QTest::addColumn<QStringList>("changed");
    const QStringList allFrames = {kFramePanels, kFramePanels + 8};
    QTest::newRow("無効") << "無効" << QStringList{};
    QTest::newRow("文字色") << "文字色" << QStringList{"pnStrColor", "pnFontColor"};
    QTest::newRow("枠色") << "枠色" << (QStringList{"pnFrameColor"} + allFrames);
    QTest::newRow("影色") << "影色" << QStringList{"pnBlurColor2", "pnBlurColor"};
  }

  void colourBox() {
    QFETCH(QString, targetItem);
    QFETCH(QStringList, changed);
    ShowTab(Named<QWidget>(*window, "TabSheet2"));
    for (QRadioButton* item :
         Named<RadioGroup>(*window, "rgColorSelector")->findChildren<QRadioButton*>()) {
      // The group is set by a click near the button's left edge, as a user would do it, and the
      // index is then read back to make sure that the click took effect.
      if (item->text() == targetItem) QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, 6));
    }
    QCOMPARE(Named<RadioGroup>(*window, "rgColorSelector")
                 ->findChildren<QRadioButton*>()
                 .value(Named<RadioGroup>(*window, "rgColorSelector")->ItemIndex())
                 ->text(),
             targetItem);
    QMap<QString, ColorValue> before;
    for (ColorPanel* panel : window->findChildren<ColorPanel*>()) {
      before[panel->objectName()] = panel->Color();
    }
    const Surface pane = Pane();

    // From black, the entry below is the second standard colour.
    Named<ColorBox>(*window, "cbSelectColor")->setFocus();
    QCOMPARE(Named<ColorBox>(*window, "cbSelectColor")->Selected(), kBlack);
    QTest::keyClick(Named<ColorBox>(*window, "cbSelectColor"), Qt::Key_Down);
    const ColorValue chosen = Named<ColorBox>(*window, "cbSelectColor")->Selected();
    // 0x000080 is a dark red, because colour values keep red in the low byte.
    QCOMPARE(chosen, ColorValue{0x000080});

    // Without a chosen target the list is empty, so all panels must keep their colours although
    // the box's own selection has moved.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
      const ColorValue expected = changed.contains(it.key()) ? chosen : it.value();
      QVERIFY2(Find<ColorPanel>(it.key().toLatin1().constData())->Color() == expected,
               qPrintable(it.key()));
    }
    // The pane stays the same in two cases: nothing was changed, or only the outline's colours
    // were, and those do not show while all eight copies are off.
    QCOMPARE(Pane() == pane, changed.isEmpty() || targetItem == QStringLiteral("枠色"));
    // Stepping to a standard colour must not open the colour dialog; the custom entry does that
    // (next test).
    QVERIFY(dialogs->ColorRequests.empty());
  }

  void colourBoxCustomEntry() {
    ShowTab(Named<QWidget>(*window, "TabSheet2"));
    Named<RadioGroup>(*window, "rgColorSelector")->SetItemIndex(0);
    Named<ColorBox>(*window, "cbSelectColor")->setFocus();
    // The custom entry is the first one; choosing it asks the colour dialog.
    dialogs->ColorAnswers = {ColorValue{0x123456}};
    // The box starts at black, so one step up reaches the custom entry. After the dialog's answer
    // the box reports the picked colour, and the text colour on both tabs follows it.
    QTest::keyClick(Named<ColorBox>(*window, "cbSelectColor"), Qt::Key_Up);
    QCOMPARE(dialogs->ColorRequests.size(), size_t{1});
    QCOMPARE(Named<ColorBox>(*window, "cbSelectColor")->Selected(), ColorValue{0x123456});
    QCOMPARE(Named<ColorPanel>(*window, "pnStrColor")->Color(), ColorValue{0x123456});
    QCOMPARE(Named<ColorPanel>(*window, "pnFontColor")->Color(), ColorValue{0x123456});

    // Cancelled: the box goes back to the entry it had, and nothing changes.
    Named<ColorBox>(*window, "cbSelectColor")->Select(kGreen);
    dialogs->ColorAnswers = {std::nullopt};
    // Home jumps straight to the custom entry, so the dialog is asked again, this time to be
    // cancelled.
    QTest::keyClick(Named<ColorBox>(*window, "cbSelectColor"), Qt::Key_Home);
    QCOMPARE(Named<ColorBox>(*window, "cbSelectColor")->Selected(), kGreen);
    QCOMPARE(Named<ColorPanel>(*window, "pnStrColor")->Color(), ColorValue{0x123456});
  }

  // With cbChangeMode the selected entry takes the style at once: the style of the last
  // preview, so without automatic change it misses the colour just picked.
  void colourBoxChangesTheSelectedEntry_data() {
    // The entry turns maroon only when all three switches are on. With autoChange off the panel
    // already shows maroon, but the layer of the last preview still has the design's white, and
    // that is what the entry gets.
    QTest::addColumn<bool>("changeMode");
    QTest::addColumn<bool>("autoChange");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<ColorValue>("entryColor");
    const ColorValue maroon = 0x000080;
    QTest::newRow("change mode, automatic preview") << true << true << true << maroon;
    QTest::newRow("change mode, no automatic preview") << true << false << true << kWhite;
    QTest::newRow("change mode, no entry selected") << true << true << false << kWhite;
    QTest::newRow("no change mode") << false << true << true << kWhite;
  }

  void colourBoxChangesTheSelectedEntry() {
    QFETCH(bool, changeMode);
    QFETCH(bool, autoChange);
    QFETCH(bool, selected);
    QFETCH(ColorValue, entryColor);
    // Declared before the windows, so the folder with their settings file is removed after they
    // are gone.
    QTemporaryDir folder;
    AppWindows app(folder.filePath(QStringLiteral("hakubeta.ini")));
    MainWindow& main = *app.Main;
    QTest::mouseClick(Named<QPushButton>(main, "btRegist"), Qt::LeftButton);
    QCOMPARE(main.Document().Entries().Count(), 1);
    // Both cases are set outright, so the test does not depend on what registering an entry leaves
    // selected.
    if (selected) {
      Named<QTableView>(main, "lvStrs")->selectRow(0);
    } else {
      Named<QTableView>(main, "lvStrs")->clearSelection();
    }
    QCOMPARE(SelectedRow(main), selected ? 0 : -1);
    Named<QCheckBox>(main, "cbChangeMode")->setChecked(changeMode);
    Named<QCheckBox>(main, "cbAutoChange")->setChecked(autoChange);
    Named<RadioGroup>(main, "rgColorSelector")->SetItemIndex(0);  // "文字色"

    Named<ColorBox>(main, "cbSelectColor")->setFocus();
    QTest::keyClick(Named<ColorBox>(main, "cbSelectColor"), Qt::Key_Down);
    // The panel takes the colour in all four rows; what differs from row to row is whether the
    // registered entry follows.
    QCOMPARE(Named<ColorPanel>(main, "pnFontColor")->Color(), ColorValue{0x000080});
    QCOMPARE(main.Document().Entries().GetLayer(0).Font.Color, entryColor);
    QCOMPARE(main.Document().Entries().GetLayer(0).PosX, 10);  // a change keeps the place
  }

  // A layer's style goes into the controls of both tabs and comes back out unchanged; the
  // text tab's frame colour stays as it was.
  void layerRoundTrip_data() {
    // An empty name in the second column means that the lists show no font at all.
    QTest::addColumn<QString>("fontName");
    QTest::addColumn<QString>("listed");  // what both font lists show afterwards
    QTest::newRow("installed font") << "IPAPGothic"
                                    << "IPAPGothic";
    // A Windows font is listed under its own name and drawn by its installed stand-in.
    QTest::newRow("Windows font with a stand-in") << "ＭＳ 明朝"
                                                  << "ＭＳ 明朝";
    QTest::newRow("font not installed") << "ありえないフォント名"
                                        << "";
  }

  void layerRoundTrip() {
    QFETCH(QString, fontName);
    QFETCH(QString, listed);
    // The row for the missing font expects an empty name and is never skipped; the other two need
    // their font in the list to mean anything.
    if (!listed.isEmpty() && Named<QComboBox>(*window, "cbFontName")->findText(listed) < 0) {
      QSKIP("the font is not installed here");
    }
    // With automatic change off, filling the controls does not redraw the preview with the values
    // under test.
    Named<QCheckBox>(*window, "cbAutoChange")->setChecked(false);
    TextLayer layer(Named<ImageView>(*window, "Image1")->Bitmap());
    // The values below differ from the design values, so a setting that is lost on the way in or
    // out shows up as a difference.
    layer.Font.Name = ToCp932(fontName);
    layer.Font.Size = 24;
    layer.Font.Color = kRed;
    layer.LineSpacing = -3;
    layer.Vertical = true;
    layer.ShadowVisible = false;
    layer.ShadowColor = kGreen;
    layer.ShadowOffsetX = 4;
    layer.ShadowOffsetY = -2;
    layer.BlurLevel = 5;
    layer.BlendStyle = Negative;
    // Each copy gets its own colour, offsets and switch, so that two copies mixed up on the way
    // are noticed: number 2 gets 0x030303, -1, 1 and on, number 7 gets 0x080808, 4, -4 and off.
    for (int i = 0; i < 8; ++i)
      layer.Frames[i] = {ColorValue(0x010101 * (i + 1)), i - 3, 3 - i, i % 2 == 0};
    layer.SetText(ToCp932(QStringLiteral("一行目\r\n二行目")));
    layer.PosX = 30;
    layer.PosY = 40;

    window->LayerToControls(layer);
    // The call writes into the layer it is given: the place goes from (30, 40) to (0, 0). A caller
    // that still needs the place has to keep it beforehand.
    QCOMPARE(layer.PosX, 0);
    QCOMPARE(layer.PosY, 0);
    QCOMPARE(Named<QComboBox>(*window, "cbFontName")->currentText(), listed);
    QCOMPARE(Named<QComboBox>(*window, "cbFontName2")->currentText(), listed);
    QCOMPARE(Named<SpinEdit>(*window, "seFontSize2")->value(), 24);
    QCOMPARE(Named<SpinEdit>(*window, "seLineHeight2")->value(), -3);
    QVERIFY(Named<QCheckBox>(*window, "cbVertical")->isChecked());
    QVERIFY(!Named<QCheckBox>(*window, "cbBlur")->isChecked());
    QCOMPARE(Named<ColorPanel>(*window, "pnStrColor")->Color(), kRed);
    QCOMPARE(Named<ColorPanel>(*window, "pnBlurColor2")->Color(), kGreen);
    QCOMPARE(Named<ColorPanel>(*window, "pnFrameColor")->Color(), kSilver);
    QCOMPARE(Named<Editor>(*window, "edStr")->WholeText(), QStringLiteral("一行目\r\n二行目\r\n"));
    QCOMPARE(Named<QComboBox>(*window, "cbBlurStyle")->currentText(), QStringLiteral("ネガ"));

    TextLayer copy(Named<ImageView>(*window, "Image1")->Bitmap());
    // A marker that shows whether the font name gets written. When the lists show no font,
    // ControlsToLayer leaves the name the layer already has, while the size, the colours and all
    // the rest are still copied.
    copy.Font.Name = "unchanged";
    window->ControlsToLayer(copy);
    QCOMPARE(copy.Font.Name, listed.isEmpty() ? std::string("unchanged") : layer.Font.Name);
    QCOMPARE(copy.Font.Size, layer.Font.Size);
    QCOMPARE(copy.Font.Color, layer.Font.Color);
    QCOMPARE(copy.LineSpacing, layer.LineSpacing);
    QCOMPARE(copy.Vertical, layer.Vertical);
    QCOMPARE(copy.ShadowVisible, layer.ShadowVisible);
    QCOMPARE(copy.ShadowColor, layer.ShadowColor);
    QCOMPARE(copy.ShadowOffsetX, layer.ShadowOffsetX);
    QCOMPARE(copy.ShadowOffsetY, layer.ShadowOffsetY);
    QCOMPARE(copy.BlurLevel, layer.BlurLevel);
    QCOMPARE(copy.BlendStyle, layer.BlendStyle);
    QVERIFY(copy.Frames == layer.Frames);
    // The editors add a closing line break to the text; it is taken off again on the way back, and
    // the break between the two lines stays.
    QCOMPARE(copy.Text, layer.Text);
  }

  // A character code page 932 cannot hold is pointed out under both editors and drawn as
  // "?"; the editors keep it, and the remark goes once it is deleted.
  void unmappableCharacterIsPointedOut() {
    ShowTab(Named<QWidget>(*window, "TabSheet2"));
    Named<Editor>(*window, "edStr")->setFocus();
    Named<Editor>(*window, "edStr")->moveCursor(QTextCursor::End);
    // An ordinary letter goes in first, to show that the remark names the character that cannot be
    // held and not the text around it.
    QTest::keyClicks(Named<Editor>(*window, "edStr"), QStringLiteral("A"));
    TypeText(Named<Editor>(*window, "edStr"), QStringLiteral("😀"));
    QCOMPARE(Named<Editor>(*window, "edStr")->WholeText(), QStringLiteral("サンプル文字列A😀\r\n"));
    QCOMPARE(Named<Editor>(*window, "edTestStr")->WholeText(),
             Named<Editor>(*window, "edStr")->WholeText());
    // The emoji takes two UTF-16 units but becomes a single "?".
    QCOMPARE(window->EditLayer->Text, ToCp932(QStringLiteral("サンプル文字列A?")));
    for (Editor* editor : {Named<Editor>(*window, "edStr"), Named<Editor>(*window, "edTestStr")}) {
      QVERIFY(editor->Notice().contains(QStringLiteral("😀")));
      QVERIFY(!editor->Notice().contains(QStringLiteral("A")));
    }
    // Only this editor's label is tested for visibility, as the twin editor is on the other tab
    // and out of sight; its remark is checked through Notice() above.
    QVERIFY(
        Named<Editor>(*window, "edStr")->findChild<QLabel*>(QStringLiteral("notice"))->isVisible());
    // Showing the remark must not take the focus away, or the user's next key, such as the
    // Backspace below, would miss the editor.
    QVERIFY(Named<Editor>(*window, "edStr")->hasFocus());

    // One Backspace removes the whole character. Half of a surrogate pair left behind would keep
    // the remark in place and fail the checks below.
    QTest::keyClick(Named<Editor>(*window, "edStr"), Qt::Key_Backspace);
    QCOMPARE(Named<Editor>(*window, "edStr")->WholeText(), QStringLiteral("サンプル文字列A\r\n"));
    QVERIFY(Named<Editor>(*window, "edStr")->Notice().isEmpty());
    QVERIFY(Named<Editor>(*window, "edTestStr")->Notice().isEmpty());
  }
};

HB_APP_TEST_MAIN(StylePanelTest)
#include "style_panel_test.moc"
