// The entry commands of the main window: register, change, move to the top-left, delete,
// and loading an entry back into the controls by double-click.
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "app/preview/ImageFrame.h"
#include "app/tests/AppTestMain.h"
#include "app/tests/AppWindows.h"
#include "app/tests/TestDialogs.h"
#include "app/widgets/Editor.h"
#include "app/widgets/EntryTableView.h"
#include "app/widgets/ImageView.h"
#include "app/widgets/SpinEdit.h"
#include "composition/EntryBoxes.h"
#include "entries/EntryList.h"
#include "platform/Cp932.h"

// Works the main window through its named controls and checks the outcome in the stored layers,
// the list's cells and the preview bitmap. Qt Test runs init and cleanup around every test
// function and every data row, so each starts on a new RunningApp with no entries left from the
// one before. Most tests register an entry with Register, select its row or clear the selection,
// and then click a button or double-click the list. A command reads the selection and the scripted
// dialog answers when it is clicked, so both must be set up before the click.
class EntryCommandsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<RunningApp> app;

  MainWindow& Main() { return app->Main(); }
  QTableView* View() { return Named<QTableView>(Main(), "lvStrs"); }
  int Rows() { return app->Rows(); }
  QString Cell(int row, int column) { return app->Cell(row, column); }
  void SelectRow(int row) { View()->selectRow(row); }
  void ClearSelection() { View()->selectionModel()->clearSelection(); }
  // Replaces the whole text. The editor hands it back with a closing line break: 編集中 put in here
  // reads as 編集中\r\n from WholeText.
  void SetText(const QString& text) { Named<Editor>(Main(), "edTestStr")->SetWholeText(text); }
  // Takes the display position, not the entry's own: x 50, y 20 makes an entry at (60, 30). Both
  // fields are set each time because 登録 moves them on afterwards. Text, font size and the other
  // controls stay as the test left them.
  void Register(int x, int y) {
    Named<SpinEdit>(Main(), "seStrPosX")->setValue(x);
    Named<SpinEdit>(Main(), "seStrPosY")->setValue(y);
    QTest::mouseClick(Named<QPushButton>(Main(), "btRegist"), Qt::LeftButton);
  }
  TextLayer& Entry(int index) { return app->Entry(index); }
  // What the preview draws. With no entry it is all white, so AllWhite tells whether a caption
  // shows.
  const Surface& Shown() { return app->Preview().Frame->PictureView->Bitmap(); }

 private slots:
  void init() { app = std::make_unique<RunningApp>(); }
  void cleanup() {
    // Checked after every test, so no test has to look for dialogs it did not expect. It comes
    // before the reset because the list belongs to app; the joined texts name the dialogs in the
    // failure message.
    QVERIFY2(app->Dialogs.Unscripted.isEmpty(), qPrintable(app->Dialogs.Unscripted.join(u',')));
    app.reset();
  }

  void registerPlacesTheEntryTenPixelsInFromTheDisplayPosition_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("entryX");
    QTest::addColumn<int>("entryY");
    QTest::addColumn<bool>("shown");
    QTest::newRow("origin") << 0 << 0 << 10 << 10 << true;
    QTest::newRow("50, 20") << 50 << 20 << 60 << 30 << true;
    // The entry starts 20 pixels left of the picture, yet the rest of its text reaches in, so it
    // still shows.
    QTest::newRow("negative") << -30 << -5 << -20 << 5 << true;
    // 10 more than the largest integer stays the largest integer.
    QTest::newRow("near the integer limit")
        << INT_MAX << INT_MAX - 4 << INT_MAX << INT_MAX << false;
    // The lower limit needs no clamping, as adding 10 moves away from it. Both integer limits lie
    // far outside the picture, so nothing is drawn there.
    QTest::newRow("smallest integer")
        << INT_MIN << INT_MIN << INT_MIN + 10 << INT_MIN + 10 << false;
  }
  // The position is checked in the layer and in the cells, since the list could show a stale or
  // differently computed number. The row number in column 0 counts from 1.
  void registerPlacesTheEntryTenPixelsInFromTheDisplayPosition() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, entryX);
    QFETCH(int, entryY);
    QFETCH(bool, shown);
    Register(x, y);
    QCOMPARE(Rows(), 1);
    QCOMPARE(Entry(0).PosX, entryX);
    QCOMPARE(Entry(0).PosY, entryY);
    QCOMPARE(Cell(0, 0), QStringLiteral("1"));
    QCOMPARE(Cell(0, 1), QStringLiteral("サンプル文字列"));
    QCOMPARE(Cell(0, 2), QString::number(entryX));
    QCOMPARE(Cell(0, 3), QString::number(entryY));
    QCOMPARE(!AllWhite(Shown()), shown);
  }

  // Loading puts the entry's own position (60, 30) into the display position without taking the 10
  // pixels off again. The next 登録 adds them once more, which gives (70, 40). The auto-change box
  // is checked before and after, so a load that leaves it switched off fails here.
  void loadingAnEntryAndRegisteringAgainMakesACopyTenPixelsFurther() {
    Register(50, 20);
    SelectRow(0);
    QVERIFY(Named<QCheckBox>(Main(), "cbAutoChange")->isChecked());
    DoubleClickList(Main(), 0);
    QVERIFY(Named<QCheckBox>(Main(), "cbAutoChange")->isChecked());
    QCOMPARE(Named<SpinEdit>(Main(), "seStrPosX")->value(), 60);
    QCOMPARE(Named<SpinEdit>(Main(), "seStrPosY")->value(), 30);
    QCOMPARE(Named<SpinEdit>(Main(), "sePosX")->value(), 60);
    QTest::mouseClick(Named<QPushButton>(Main(), "btRegist"), Qt::LeftButton);
    QCOMPARE(Rows(), 2);
    QCOMPARE(Entry(1).PosX, 70);
    QCOMPARE(Entry(1).PosY, 40);
    QCOMPARE(Cell(1, 2), QStringLiteral("70"));
  }

  void doubleClickLoadsTheEntrysStyleAndText() {
    SetText(QStringLiteral("一行目\r\n二行目\r\n"));
    Named<SpinEdit>(Main(), "seFontSize")->setValue(24);
    Register(5, 5);
    // Text and size are moved away from the registered ones, so 24 and the two lines can only come
    // back from the entry.
    SetText(QStringLiteral("別の文字"));
    Named<SpinEdit>(Main(), "seFontSize")->setValue(40);
    Named<QCheckBox>(Main(), "cbAutoChange")->setChecked(false);
    SelectRow(0);
    DoubleClickList(Main(), 0);
    QVERIFY(!Named<QCheckBox>(Main(), "cbAutoChange")->isChecked());
    QCOMPARE(Named<Editor>(Main(), "edTestStr")->WholeText(),
             QStringLiteral("一行目\r\n二行目\r\n"));
    QCOMPARE(Named<Editor>(Main(), "edStr")->WholeText(), QStringLiteral("一行目\r\n二行目\r\n"));
    QCOMPARE(Named<SpinEdit>(Main(), "seFontSize")->value(), 24);
    QCOMPARE(Named<SpinEdit>(Main(), "seFontSize2")->value(), 24);
    // The edited layer holds the text in code page 932 and without the closing line break that
    // both editors show.
    QCOMPARE(Main().EditLayer->Text, ToCp932(QStringLiteral("一行目\r\n二行目")));
  }

  // The list's double-click handler runs for the left button only.
  void onlyALeftDoubleClickLoadsTheEntry_data() {
    // The button travels as a plain int and is cast back where the event is sent.
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("loads");
    QTest::newRow("left button") << int(Qt::LeftButton) << true;
    QTest::newRow("right button") << int(Qt::RightButton) << false;
    QTest::newRow("middle button") << int(Qt::MiddleButton) << false;
  }
  // The entry and the editor hold different texts, so the editor's text afterwards tells whether
  // the load ran. The other buttons must leave 編集中 in place.
  void onlyALeftDoubleClickLoadsTheEntry() {
    QFETCH(int, button);
    QFETCH(bool, loads);
    SetText(QStringLiteral("登録した文字"));
    Register(5, 5);
    SetText(QStringLiteral("編集中"));
    Named<QCheckBox>(Main(), "cbAutoChange")->setChecked(false);
    SelectRow(0);
    // visualRect answers in viewport coordinates, so the event has to go to the viewport and not
    // to the view itself.
    const QPoint row = View()->visualRect(View()->model()->index(0, 1)).center();
    SendMouse(View()->viewport(), QEvent::MouseButtonDblClick, row, Qt::MouseButton(button),
              Qt::MouseButton(button));
    QCOMPARE(Named<Editor>(Main(), "edTestStr")->WholeText(),
             loads ? QStringLiteral("登録した文字\r\n") : QStringLiteral("編集中\r\n"));
  }

  // 変更 takes the new text but keeps (60, 30), although the display position has moved on since 登録.
  // The move button also takes the text and puts the entry at (10, 10), where a caption registered
  // at display position (0, 0) lands.
  void changeKeepsThePlaceAndMoveGoesToTheTopLeft() {
    Register(50, 20);
    SetText(QStringLiteral("変更後"));
    SelectRow(0);
    QTest::mouseClick(Named<QPushButton>(Main(), "btnChangeString"), Qt::LeftButton);
    QCOMPARE(Entry(0).Text, ToCp932(QStringLiteral("変更後")));
    QCOMPARE(Entry(0).PosX, 60);
    QCOMPARE(Entry(0).PosY, 30);
    QCOMPARE(Cell(0, 1), QStringLiteral("変更後"));
    QCOMPARE(Cell(0, 2), QStringLiteral("60"));

    SetText(QStringLiteral("移動後"));
    SelectRow(0);
    QTest::mouseClick(Named<QPushButton>(Main(), "btnMove"), Qt::LeftButton);
    QCOMPARE(Entry(0).Text, ToCp932(QStringLiteral("移動後")));
    QCOMPARE(Entry(0).PosX, 10);
    QCOMPARE(Entry(0).PosY, 10);
    QCOMPARE(Cell(0, 2), QStringLiteral("10"));
    QCOMPARE(Cell(0, 3), QStringLiteral("10"));
    QVERIFY(app->Dialogs.Errors.isEmpty());
  }

  // With more entries than the list shows, 変更 leaves the selection on the entry it changed,
  // however the list is scrolled, so that the next 変更 changes that entry again; the row is
  // brought into view.
  void changeKeepsTheSelectionOnTheChangedEntry_data() {
    // Rows count from 0, so 24 is the last of the 25 entries.
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("scrolledToTheEnd");
    QTest::newRow("last row, list at its end") << 24 << true;
    QTest::newRow("last row but one, list at its end") << 23 << true;
    QTest::newRow("first row, scrolled out of view") << 0 << true;
    QTest::newRow("a row below the view") << 20 << false;
  }
  void changeKeepsTheSelectionOnTheChangedEntry() {
    QFETCH(int, row);
    QFETCH(bool, scrolledToTheEnd);
    constexpr int kEntries = 25;
    for (int i = 0; i < kEntries; ++i) Register(0, i * 4);
    SelectRow(row);
    if (scrolledToTheEnd) {
      View()->scrollToBottom();
    } else {
      View()->scrollToTop();
    }
    // Lets pending layout and scrolling finish before the view is asked which rows it shows.
    QCoreApplication::processEvents();
    QVERIFY(View()->rowAt(View()->viewport()->height() - 1) < kEntries - 1 ||
            View()->rowAt(0) > 0);  // more rows than the list shows
    // The second round does not select the row again. It reaches the same entry only if the first
    // 変更 left the selection there.
    for (const QString& text : {QStringLiteral("一回目"), QStringLiteral("二回目")}) {
      SetText(text);
      QTest::mouseClick(Named<QPushButton>(Main(), "btnChangeString"), Qt::LeftButton);
      QCOMPARE(SelectedRow(Main()), row);
      QCOMPARE(Cell(row, 1), text);
    }
    // The other 24 entries must keep the default text, which catches a change that hit a
    // neighbouring row.
    for (int i = 0; i < kEntries; ++i) {
      if (i != row) QCOMPARE(Cell(i, 1), QStringLiteral("サンプル文字列"));
    }
    QCoreApplication::processEvents();
    // The whole cell has to lie inside the viewport; a row cut off at the edge fails.
    const QRect shown = View()->visualRect(View()->model()->index(row, 0));
    QVERIFY2(View()->viewport()->rect().contains(shown),
             qPrintable(QStringLiteral("row at %1, viewport %2 high")
                            .arg(shown.top())
                            .arg(View()->viewport()->height())));
  }

  // After 登録 the display position moves on to where the next caption of the same style
  // covers none of the entries: below the last one, and past the picture's foot on in a new
  // column from the top. Each caption still lands 10 pixels in from the position it was
  // registered at. A picture with no such spot left gets the next caption 10 pixels right of
  // and below the last, where it still shows.
  void registeredCaptionsDoNotCoverOneAnother_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("room");
    QTest::addColumn<int>("earlierY");  // a caption registered first at (0, earlierY); -1: none
    QTest::newRow("one column") << 16 << 3 << true << -1;
    QTest::newRow("past the picture's foot") << 16 << 9 << true << -1;
    // The earlier caption lands at y 50, in the way of a column that starts at y 10, so the
    // position has to skip over it.
    QTest::newRow("past an earlier caption below") << 16 << 3 << true << 40;
    QTest::newRow("taller than the picture") << 120 << 3 << false << -1;
  }
  // Registers with whatever position the window proposes, instead of setting one for each caption.
  // With room, each box must lie inside the picture and apart from all boxes before it; without
  // room, only the diagonal step is checked.
  void registeredCaptionsDoNotCoverOneAnother() {
    QFETCH(int, size);
    QFETCH(int, count);
    QFETCH(bool, room);
    QFETCH(int, earlierY);
    Named<SpinEdit>(Main(), "seFontSize")->setValue(size);
    auto* x = Named<SpinEdit>(Main(), "seStrPosX");
    auto* y = Named<SpinEdit>(Main(), "seStrPosY");
    const Surface& base = Main().Document().BasePicture();
    std::vector<PixelBox> boxes;
    int first = 0;
    if (earlierY >= 0) {
      Register(0, earlierY);
      boxes.push_back(CoverBox(Entry(0)));
      first = 1;
      // Registering the earlier caption moved the display position on. It is put back to the
      // top-left so that the column under test runs into that caption.
      x->setValue(0);
      y->setValue(0);
    }
    for (int i = first; i < first + count; ++i) {
      // Read before the click, because the click itself replaces both values with the next
      // proposal.
      const int typedX = x->value();
      const int typedY = y->value();
      QTest::mouseClick(Named<QPushButton>(Main(), "btRegist"), Qt::LeftButton);
      QCOMPARE(Entry(i).PosX, typedX + 10);
      QCOMPARE(Entry(i).PosY, typedY + 10);
      // The second position field has to follow the proposal too.
      QCOMPARE(Named<SpinEdit>(Main(), "sePosY")->value(), y->value());
      // Without a free spot an entry at (10, 10) is followed by one at (20, 20). The first has no
      // predecessor to compare with, and these captions may overlap, so the box checks are
      // skipped.
      if (!room) {
        if (i > first) QCOMPARE(Entry(i).PosX, Entry(i - 1).PosX + 10);
        if (i > first) QCOMPARE(Entry(i).PosY, Entry(i - 1).PosY + 10);
        continue;
      }
      // Right and Bottom lie one past the last pixel, so a box may end exactly at the picture's
      // width or height.
      const PixelBox box = CoverBox(Entry(i));
      QVERIFY2(box.Left >= 0 && box.Top >= 0 && box.Right() <= base.Width() &&
                   box.Bottom() <= base.Height(),
               qPrintable(QStringLiteral("caption %1 at %2, %3 leaves the picture")
                              .arg(i)
                              .arg(box.Left)
                              .arg(box.Top)));
      for (size_t j = 0; j < boxes.size(); ++j) {
        QVERIFY2(box.Intersected(boxes[j]).Empty(),
                 qPrintable(QStringLiteral("caption %1 covers caption %2").arg(i).arg(j)));
      }
      boxes.push_back(box);
    }
    QCOMPARE(Rows(), first + count);
    QVERIFY(!AllWhite(Shown()));
  }

  void deleteAsksWithTheEscapedTextAndNoKeepsTheEntry() {
    SetText(QStringLiteral("A\r\nB\tC"));
    Register(0, 0);
    SelectRow(0);
    // The answer is queued before the click, as the question is asked and answered while the click
    // is handled.
    app->Dialogs.YesNoAnswers = {ModalAnswer::No};
    QTest::mouseClick(Named<QPushButton>(Main(), "Button3"), Qt::LeftButton);
    QCOMPARE(app->Dialogs.Questions.size(), size_t(1));
    // The line break and the tab inside the entry appear as ##CRLF## and ##TAB##, so the quoted
    // text stays on one line.
    QCOMPARE(app->Dialogs.Questions[0].Message,
             QStringLiteral("登録した文字列を削除します\r\n\r\n[A##CRLF##B##TAB##C]"));
    QCOMPARE(Rows(), 1);

    // Cancel has to keep the entry just as No does.
    app->Dialogs.YesNoAnswers = {ModalAnswer::Cancel};
    SelectRow(0);
    QTest::mouseClick(Named<QPushButton>(Main(), "Button3"), Qt::LeftButton);
    QCOMPARE(Rows(), 1);
  }

  void deletingTheLastEntryLeavesAnEmptyListAndTheBarePicture() {
    Register(0, 0);
    Register(100, 40);
    SelectRow(0);
    app->Dialogs.YesNoAnswers = {ModalAnswer::Yes};
    QTest::mouseClick(Named<QPushButton>(Main(), "Button3"), Qt::LeftButton);
    QCOMPARE(Rows(), 1);
    // The remaining entry moves up to index 0 and keeps its place, 100 + 10.
    QCOMPARE(Entry(0).PosX, 110);  // the former second entry
    SelectRow(0);
    app->Dialogs.YesNoAnswers = {ModalAnswer::Yes};
    QTest::mouseClick(Named<QPushButton>(Main(), "Button3"), Qt::LeftButton);
    QCOMPARE(Rows(), 0);
    // Removing the last entry must redraw the preview too, or the old caption would stay visible.
    QVERIFY(AllWhite(Shown()));
  }

  void commandsWithoutASelectedRowSayWhatIsMissing_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("change") << QStringLiteral("btnChangeString");
    QTest::newRow("move") << QStringLiteral("btnMove");
    QTest::newRow("delete") << QStringLiteral("Button3");
  }
  // An entry exists, so the missing selection is the only reason to refuse. Delete has to report
  // it before asking its question, and the entry must remain where it was.
  void commandsWithoutASelectedRowSayWhatIsMissing() {
    QFETCH(QString, button);
    Register(50, 20);
    ClearSelection();
    auto* pushButton = Main().findChild<QPushButton*>(button);
    QVERIFY(pushButton != nullptr);
    QTest::mouseClick(pushButton, Qt::LeftButton);
    QCOMPARE(app->Dialogs.Errors, QStringList{QStringLiteral("文字列を選択してください")});
    QVERIFY(app->Dialogs.Questions.empty());
    QCOMPARE(Rows(), 1);
    QCOMPARE(Entry(0).PosX, 60);
  }

  void doubleClickWithoutARowReportsTheListErrorAndRestoresAutoChange_data() {
    QTest::addColumn<bool>("autoChange");
    QTest::newRow("checked") << true;
    QTest::newRow("unchecked") << false;
  }
  // Both states of the box are tried, because a handler that simply switched it on at the end
  // would pass with the checked one alone.
  void doubleClickWithoutARowReportsTheListErrorAndRestoresAutoChange() {
    QFETCH(bool, autoChange);
    Register(0, 0);
    ClearSelection();
    Named<QCheckBox>(Main(), "cbAutoChange")->setChecked(autoChange);
    // A copy, so that the comparison below is with the text from before the double-click.
    const std::string text = Main().EditLayer->Text;
    DoubleClickList(Main(), -1);
    QCOMPARE(app->Dialogs.Errors,
             QStringList{QStringLiteral("インデックスがリストの範囲を超えています")});
    QCOMPARE(Named<QCheckBox>(Main(), "cbAutoChange")->isChecked(), autoChange);
    QCOMPARE(Main().EditLayer->Text, text);
  }
};

HB_APP_TEST_MAIN(EntryCommandsTest)
#include "entry_commands_test.moc"
