// Keyboard shortcuts: the tool bar's commands and quitting from either window, Delete and
// Enter on a row of the entry list; each tool button's tool tip names its key.
#include <QAction>
#include <QFile>
#include <QTableView>
#include <QtTest>

#include "app/preview/ImageFrame.h"
#include "app/tests/AppTestMain.h"
#include "app/tests/AppWindows.h"
#include "app/tests/TestDialogs.h"
#include "app/widgets/Editor.h"
#include "app/widgets/EntryTableView.h"
#include "app/widgets/SpinEdit.h"
#include "entries/EntryList.h"

class ShortcutsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<RunningApp> app;

  MainWindow& Main() { return app->Main(); }
  PreviewWindow& Preview() { return app->Preview(); }
  QTableView* List() { return Named<QTableView>(Main(), "lvStrs"); }
  // Focus on a widget of an active window, as a user's click gives it.
  static void Focus(QWidget* widget) {
    QApplication::setActiveWindow(widget->window());
    widget->setFocus(Qt::OtherFocusReason);
  }

 private slots:
  void init() { app = std::make_unique<RunningApp>(); }
  void cleanup() {
    QVERIFY2(app->Dialogs.Unscripted.isEmpty(), qPrintable(app->Dialogs.Unscripted.join(u',')));
    app.reset();
  }

  void toolTipsNameTheKeys_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("new") << "tbNewFile"
                         << "新規作成 (Ctrl+N)";
    QTest::newRow("open") << "tbOpenImage"
                          << "画像を開く (Ctrl+O)";
    QTest::newRow("save") << "tbSaveImage"
                          << "画像を保存 (Ctrl+E)";
    QTest::newRow("preview") << "tbDisplayPreview"
                             << "プレビュー画面を表示 (F5)";
    QTest::newRow("open project") << "tbOpenProject"
                                  << "プロジェクトを開く (Ctrl+Shift+O)";
    QTest::newRow("save project") << "tbSaveProject"
                                  << "プロジェクトを保存 (Ctrl+S)";
    QTest::newRow("save project as") << "tbSaveProjectAs"
                                     << "名前を付けてプロジェクトを保存 (Ctrl+Shift+S)";
    QTest::newRow("undo") << "tbUndo"
                          << "元に戻す (Ctrl+Z)";
    QTest::newRow("redo") << "tbRedo"
                          << "やり直し (Ctrl+Shift+Z)";
  }
  void toolTipsNameTheKeys() {
    QFETCH(QString, action);
    QFETCH(QString, toolTip);
    auto* found = Main().findChild<QAction*>(action);
    QVERIFY(found != nullptr);
    QCOMPARE(found->toolTip(), toolTip);
  }

  // Each key runs its command from the main window and from the preview window alike.
  void keysRunTheToolBarCommands_data() {
    QTest::addColumn<bool>("fromPreview");
    QTest::newRow("main window") << false;
    QTest::newRow("preview window") << true;
  }
  void keysRunTheToolBarCommands() {
    QFETCH(bool, fromPreview);
    Trigger(Main(), "tbDisplayPreview");
    QWidget* target = fromPreview ? static_cast<QWidget*>(Preview().Frame)
                                  : static_cast<QWidget*>(Named<Editor>(Main(), "edStr"));
    Focus(target);

    app->Dialogs.YesNoAnswers = {ModalAnswer::No};
    QTest::keyClick(target, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(app->Dialogs.Questions.size(), size_t(1));
    QCOMPARE(app->Dialogs.Questions[0].Message, QStringLiteral("新規作成をします"));

    app->Dialogs.OpenAnswers = {std::nullopt};
    QTest::keyClick(target, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(app->Dialogs.OpenRequests.size(), 1);

    app->Dialogs.SaveAnswers = {std::nullopt};
    QTest::keyClick(target, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(app->Dialogs.SaveRequests, 1);

    Preview().showMinimized();
    QTest::keyClick(target, Qt::Key_F5);
    QVERIFY(Preview().isVisible());
    QVERIFY(!Preview().isMinimized());
  }

  void ctrlQClosesTheProgramAndStoresThePlacements() {
    Focus(Named<Editor>(Main(), "edStr"));
    QTest::keyClick(Named<Editor>(Main(), "edStr"), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!Main().isVisible());
    QFile settings(app->Path(QStringLiteral("hakubeta.ini")));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(settings.readAll().startsWith("Form1.Pos="));
  }

  void deleteOnARowAsksThenDeletes() {
    app->Register(0, 0);
    app->Register(40, 0);
    List()->selectRow(0);
    Focus(List());
    app->Dialogs.YesNoAnswers = {ModalAnswer::No, ModalAnswer::Yes};
    QTest::keyClick(List(), Qt::Key_Delete);
    QCOMPARE(app->Dialogs.Questions.size(), size_t(1));
    QVERIFY(
        app->Dialogs.Questions[0].Message.startsWith(QStringLiteral("登録した文字列を削除します")));
    QCOMPARE(app->Rows(), 2);
    QTest::keyClick(List(), Qt::Key_Delete);
    QCOMPARE(app->Rows(), 1);
    QCOMPARE(app->Cell(0, 2), QStringLiteral("50"));
  }

  void deleteInAnEditorDeletesText() {
    app->Register(0, 0);
    List()->selectRow(0);
    Focus(Named<Editor>(Main(), "edStr"));
    Named<Editor>(Main(), "edStr")->moveCursor(QTextCursor::Start);
    QTest::keyClick(Named<Editor>(Main(), "edStr"), Qt::Key_Delete);
    QVERIFY(app->Dialogs.Questions.empty());
    QCOMPARE(app->Rows(), 1);
    QCOMPARE(Named<Editor>(Main(), "edStr")->toPlainText(), QStringLiteral("ンプル文字列"));
  }

  void enterOnARowLoadsItLikeADoubleClick_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter (keypad)") << int(Qt::Key_Enter);
  }
  void enterOnARowLoadsItLikeADoubleClick() {
    QFETCH(int, key);
    Named<SpinEdit>(Main(), "seFontSize")->setValue(44);
    app->Register(25, 35);
    Named<SpinEdit>(Main(), "seFontSize")->setValue(30);
    List()->selectRow(0);
    Focus(List());
    QTest::keyClick(List(), Qt::Key(key));
    QCOMPARE(Named<SpinEdit>(Main(), "seFontSize")->value(), 44);
    QCOMPARE(Named<SpinEdit>(Main(), "sePosX")->value(), 35);
    QCOMPARE(Named<SpinEdit>(Main(), "sePosY")->value(), 45);
  }

  void keysOnAListWithoutSelectionDoNothing() {
    app->Register(0, 0);
    List()->clearSelection();
    Focus(List());
    QTest::keyClick(List(), Qt::Key_Delete);
    QTest::keyClick(List(), Qt::Key_Return);
    QVERIFY(app->Dialogs.Errors.isEmpty());
    QVERIFY(app->Dialogs.Questions.empty());
    QCOMPARE(app->Rows(), 1);
  }
};

HB_APP_TEST_MAIN(ShortcutsTest)
#include "shortcuts_test.moc"
