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
#include "entries/EntryList.h"
#include "platform/Cp932.h"

class EntryCommandsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<RunningApp> app;

  MainWindow& Main() { return app->Main(); }
  QTableView* View() { return Named<QTableView>(Main(), "lvStrs"); }
  int Rows() { return app->Rows(); }
  QString Cell(int row, int column) { return app->Cell(row, column); }
  void SelectRow(int row) { View()->selectRow(row); }
  void ClearSelection() { View()->selectionModel()->clearSelection(); }
  void SetText(const QString& text) { Named<Editor>(Main(), "edTestStr")->SetWholeText(text); }
  void Register(int x, int y) {
    Named<SpinEdit>(Main(), "seStrPosX")->setValue(x);
    Named<SpinEdit>(Main(), "seStrPosY")->setValue(y);
    QTest::mouseClick(Named<QPushButton>(Main(), "btRegist"), Qt::LeftButton);
  }
  TextLayer& Entry(int index) { return app->Entry(index); }
  const Surface& Shown() { return app->Preview().Frame->PictureView->Bitmap(); }

 private slots:
  void init() { app = std::make_unique<RunningApp>(); }
  void cleanup() {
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
    QTest::newRow("negative") << -30 << -5 << -20 << 5 << true;
    // 10 more than the largest integer stays the largest integer.
    QTest::newRow("near the integer limit")
        << INT_MAX << INT_MAX - 4 << INT_MAX << INT_MAX << false;
    QTest::newRow("smallest integer")
        << INT_MIN << INT_MIN << INT_MIN + 10 << INT_MIN + 10 << false;
  }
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
    QCOMPARE(Main().EditLayer->Text, ToCp932(QStringLiteral("一行目\r\n二行目")));
  }

  // The list's double-click handler runs for the left button only.
  void onlyALeftDoubleClickLoadsTheEntry_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("loads");
    QTest::newRow("left button") << int(Qt::LeftButton) << true;
    QTest::newRow("right button") << int(Qt::RightButton) << false;
    QTest::newRow("middle button") << int(Qt::MiddleButton) << false;
  }
  void onlyALeftDoubleClickLoadsTheEntry() {
    QFETCH(int, button);
    QFETCH(bool, loads);
    SetText(QStringLiteral("登録した文字"));
    Register(5, 5);
    SetText(QStringLiteral("編集中"));
    Named<QCheckBox>(Main(), "cbAutoChange")->setChecked(false);
    SelectRow(0);
    const QPoint row = View()->visualRect(View()->model()->index(0, 1)).center();
    SendMouse(View()->viewport(), QEvent::MouseButtonDblClick, row, Qt::MouseButton(button),
              Qt::MouseButton(button));
    QCOMPARE(Named<Editor>(Main(), "edTestStr")->WholeText(),
             loads ? QStringLiteral("登録した文字\r\n") : QStringLiteral("編集中\r\n"));
  }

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

  void deleteAsksWithTheEscapedTextAndNoKeepsTheEntry() {
    SetText(QStringLiteral("A\r\nB\tC"));
    Register(0, 0);
    SelectRow(0);
    app->Dialogs.YesNoAnswers = {ModalAnswer::No};
    QTest::mouseClick(Named<QPushButton>(Main(), "Button3"), Qt::LeftButton);
    QCOMPARE(app->Dialogs.Questions.size(), size_t(1));
    QCOMPARE(app->Dialogs.Questions[0].Message,
             QStringLiteral("登録した文字列を削除します\r\n\r\n[A##CRLF##B##TAB##C]"));
    QCOMPARE(Rows(), 1);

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
    QCOMPARE(Entry(0).PosX, 110);  // the former second entry
    SelectRow(0);
    app->Dialogs.YesNoAnswers = {ModalAnswer::Yes};
    QTest::mouseClick(Named<QPushButton>(Main(), "Button3"), Qt::LeftButton);
    QCOMPARE(Rows(), 0);
    QVERIFY(AllWhite(Shown()));
  }

  void commandsWithoutASelectedRowSayWhatIsMissing_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("change") << QStringLiteral("btnChangeString");
    QTest::newRow("move") << QStringLiteral("btnMove");
    QTest::newRow("delete") << QStringLiteral("Button3");
  }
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
  void doubleClickWithoutARowReportsTheListErrorAndRestoresAutoChange() {
    QFETCH(bool, autoChange);
    Register(0, 0);
    ClearSelection();
    Named<QCheckBox>(Main(), "cbAutoChange")->setChecked(autoChange);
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
