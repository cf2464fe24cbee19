// The keyboard: the tool bar's commands and quitting from either window, Delete and Enter on a
// row of the entry list, each tool button's tool tip naming its key; Tab out of the caption
// editors, the keys on a caption just registered, the menu bar and the colour swatches.
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>
#include <cstdlib>
#include <functional>

#include "app/preview/ImageFrame.h"
#include "app/tests/AppTestMain.h"
#include "app/tests/AppWindows.h"
#include "app/tests/TestDialogs.h"
#include "app/widgets/ColorPanel.h"
#include "app/widgets/Editor.h"
#include "app/widgets/EntryTableView.h"
#include "app/widgets/SpinEdit.h"
#include "composition/EntryBoxes.h"
#include "entries/EntryList.h"

// Drives a whole running program through synthetic key presses and checks what the presses did to
// its windows, entries, dialogs and files. Each test, and each data row of one, gets its own
// program from init, so nothing carries over between them. Dialogs are answered from scripts: a
// test fills an answer list before the key that opens the dialog, then reads the recorded
// questions or requests. Focus has to go to the right widget before a key is sent, because the
// same key can mean different things in the list, an editor and the preview.
class ShortcutsTest : public QObject {
  Q_OBJECT

 private:
  // Set by init and emptied by cleanup. The helpers below dereference it unchecked, so they work
  // only inside a test body. Qt Test calls the _data slots before init, so those must not use it.
  std::unique_ptr<RunningApp> app;

  MainWindow& Main() { return app->Main(); }
  PreviewWindow& Preview() { return app->Preview(); }
  QTableView* List() { return Named<QTableView>(Main(), "lvStrs"); }
  // Focus on a widget of an active window, as a user's click gives it.
  static void Focus(QWidget* widget) {
    // A widget gets the application's keyboard focus only while its window is the active one, so
    // the window is activated before setFocus.
    QApplication::setActiveWindow(widget->window());
    widget->setFocus(Qt::OtherFocusReason);
  }

 private slots:
  void init() { app = std::make_unique<RunningApp>(); }
  void cleanup() {
    // This comes before the reset because the reset destroys the dialogs being read. It fails a
    // test that opened a dialog it had no answer for, even if its own checks passed.
    QVERIFY2(app->Dialogs.Unscripted.isEmpty(), qPrintable(app->Dialogs.Unscripted.join(u',')));
    app.reset();
  }

  void toolTipsNameTheKeys_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("toolTip");
    // The columns are QString while the rows stream plain literals; Qt Test converts these as
    // UTF-8, which keeps the Japanese text intact.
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
    // A plain findChild returns null for a missing name, so the next check can fail just this row
    // instead of crashing.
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
    // The preview has to be on screen first, or its frame could not take the focus in the second
    // row.
    Trigger(Main(), "tbDisplayPreview");
    QWidget* target = fromPreview ? static_cast<QWidget*>(Preview().Frame)
                                  : static_cast<QWidget*>(Named<Editor>(Main(), "edStr"));
    Focus(target);

    // Answering no leaves the document as it was; the recorded question is proof enough that the
    // key arrived.
    app->Dialogs.YesNoAnswers = {ModalAnswer::No};
    QTest::keyClick(target, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(app->Dialogs.Questions.size(), size_t(1));
    QCOMPARE(app->Dialogs.Questions[0].Message, QStringLiteral("新規作成をします"));

    // An empty optional answers the dialog without a file, so only the request is counted and no
    // picture is loaded.
    app->Dialogs.OpenAnswers = {std::nullopt};
    QTest::keyClick(target, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(app->Dialogs.OpenRequests.size(), 1);

    app->Dialogs.SaveAnswers = {std::nullopt};
    QTest::keyClick(target, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(app->Dialogs.SaveRequests, 1);

    // The preview is already showing from the first step, so without minimising it F5 would have
    // nothing visible to change.
    Preview().showMinimized();
    QTest::keyClick(target, Qt::Key_F5);
    QVERIFY(Preview().isVisible());
    QVERIFY(!Preview().isMinimized());
  }

  void ctrlQClosesTheProgramAndStoresThePlacements() {
    Focus(Named<Editor>(Main(), "edStr"));
    QTest::keyClick(Named<Editor>(Main(), "edStr"), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!Main().isVisible());
    // The program object still exists here, so the settings must have been written by the close
    // itself and not by the later destruction in cleanup.
    QFile settings(app->Path(QStringLiteral("hakubeta.ini")));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(settings.readAll().startsWith("Form1.Pos="));
  }

  void deleteOnARowAsksThenDeletes() {
    app->Register(0, 0);
    app->Register(40, 0);
    List()->selectRow(0);
    Focus(List());
    // The answers are used in order: the first Delete is refused and keeps both rows, the second
    // is accepted. The row is not selected again in between, so a refusal must also leave the
    // selection alone.
    app->Dialogs.YesNoAnswers = {ModalAnswer::No, ModalAnswer::Yes};
    QTest::keyClick(List(), Qt::Key_Delete);
    QCOMPARE(app->Dialogs.Questions.size(), size_t(1));
    QVERIFY(
        app->Dialogs.Questions[0].Message.startsWith(QStringLiteral("登録した文字列を削除します")));
    QCOMPARE(app->Rows(), 2);
    QTest::keyClick(List(), Qt::Key_Delete);
    QCOMPARE(app->Rows(), 1);
    // Shows which row went. Registered positions come out 10 higher than the arguments, so the
    // remaining entry reads 40 + 10 = 50, where the deleted one had 10.
    QCOMPARE(app->Cell(0, 2), QStringLiteral("50"));
  }

  void deleteInAnEditorDeletesText() {
    app->Register(0, 0);
    // A row is selected on purpose: Delete would have an entry to remove if the key reached the
    // list's command instead of the editor.
    List()->selectRow(0);
    Focus(Named<Editor>(Main(), "edStr"));
    // Delete takes the character after the cursor, so with the cursor at the end of the text
    // nothing would change.
    Named<Editor>(Main(), "edStr")->moveCursor(QTextCursor::Start);
    QTest::keyClick(Named<Editor>(Main(), "edStr"), Qt::Key_Delete);
    QVERIFY(app->Dialogs.Questions.empty());
    QCOMPARE(app->Rows(), 1);
    QCOMPARE(Named<Editor>(Main(), "edStr")->toPlainText(), QStringLiteral("ンプル文字列"));
  }

  void enterOnARowLoadsItLikeADoubleClick_data() {
    QTest::addColumn<int>("key");
    // The cast matches the declared int column; Qt Test rejects a row whose value has another type
    // than its column.
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter (keypad)") << int(Qt::Key_Enter);
  }
  void enterOnARowLoadsItLikeADoubleClick() {
    QFETCH(int, key);
    Named<SpinEdit>(Main(), "seFontSize")->setValue(44);
    app->Register(25, 35);
    // The control is moved away from 44 after registering, so reading 44 again can only come from
    // the loaded entry. The positions work likewise: 25 and 35 were registered as 35 and 45.
    Named<SpinEdit>(Main(), "seFontSize")->setValue(30);
    List()->selectRow(0);
    Focus(List());
    QTest::keyClick(List(), Qt::Key(key));
    QCOMPARE(Named<SpinEdit>(Main(), "seFontSize")->value(), 44);
    QCOMPARE(Named<SpinEdit>(Main(), "sePosX")->value(), 35);
    QCOMPARE(Named<SpinEdit>(Main(), "sePosY")->value(), 45);
  }

  // Tab in the caption editors moves on to the next control, as in every other field; Ctrl+Tab
  // still types a tab into the caption.
  void tabLeavesTheCaptionEditorAndCtrlTabTypesATab_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<int>("page");
    QTest::newRow("文字設定") << QStringLiteral("edStr") << 0;
    QTest::newRow("詳細設定") << QStringLiteral("edTestStr") << 1;
  }
  void tabLeavesTheCaptionEditorAndCtrlTabTypesATab() {
    QFETCH(QString, editor);
    QFETCH(int, page);
    auto* edit = Main().findChild<Editor*>(editor);
    // An editor on a hidden tab page cannot take the focus, so its page is brought forward first.
    Named<QTabWidget>(Main(), "PageControl1")->setCurrentIndex(page);
    Focus(edit);
    const QString before = edit->WholeText();
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(edit->WholeText(), before);
    QVERIFY(Main().focusWidget() != edit);

    Focus(edit);
    // With the cursor at the start the typed tab lands before the old text, which gives the exact
    // string expected below.
    edit->moveCursor(QTextCursor::Start);
    QTest::keyClick(edit, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(edit->WholeText(), u'\t' + before);
    QCOMPARE(Main().focusWidget(), static_cast<QWidget*>(edit));
  }

  // After 登録 the new caption is the one the centre keys and the arrow keys act on, with no
  // click in between: it is selected in the list, and the preview's picture has the keyboard
  // focus, marked around the picture.
  void keysActOnTheCaptionJustRegistered() {
    app->Register(0, 0);
    app->Register(0, 40);
    QCOMPARE(SelectedRow(Main()), 1);
    ImageFrame& frame = *Preview().Frame;
    // Waits, since the focus may arrive only once the event loop has run. The keys below go to
    // whichever widget holds it, with no call to Focus.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(frame.PictureView));
    QVERIFY(Preview().isVisible());

    const TextLayer& entry = app->Entry(1);
    // Copied as numbers before the keys, since the reference may show the moved entry afterwards.
    // An arrow moves by 1 and Shift with an arrow by 10, so the caption at (10, 50) ends at (11,
    // 60).
    const int x = entry.PosX;
    const int y = entry.PosY;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(app->Entry(1).PosX, x + 1);
    QCOMPARE(app->Entry(1).PosY, y + 10);
    QCOMPARE(app->Entry(0).PosX, 10);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_H,
                    Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(app->Dialogs.Errors.isEmpty());
    const PixelBox box = TextBox(app->Entry(1));
    const int width = Main().Document().BasePicture().Width();
    // Left plus right minus the width is twice the distance between the two centres, so 16 allows
    // 8 pixels off. In a picture 640 wide, a box from 200 to 448 gives 8, which is 4 pixels off
    // centre.
    QVERIFY2(std::abs(box.Left + box.Right() - width) <= 16,
             qPrintable(QStringLiteral("%1..%2 of %3").arg(box.Left).arg(box.Right()).arg(width)));
    QCOMPARE(app->Entry(0).PosX, 10);
  }

  // The picture marks that it has the keyboard focus along the edge of what the preview shows.
  void thePreviewMarksTheKeyboardFocus() {
    Trigger(Main(), "tbDisplayPreview");
    ImageFrame& frame = *Preview().Frame;
    QWidget* viewport = frame.ScrollArea->viewport();
    auto edge = [&] {
      const QImage shot = frame.grab().toImage();
      // Samples one pixel in from the viewport's left side at half height. The point is mapped to
      // the frame because the grabbed image uses the frame's coordinates.
      const QPoint corner = viewport->mapTo(&frame, QPoint(1, viewport->height() / 2));
      return shot.pixelColor(corner);
    };
    Focus(Named<Editor>(Main(), "edStr"));
    const QColor plain = edge();
    Focus(frame.PictureView);
    QTRY_VERIFY(frame.PictureView->hasFocus());
    const QColor marked = edge();
    QCOMPARE(marked, frame.palette().color(QPalette::Active, QPalette::Highlight));
    // Guards the comparison above: if the unfocused edge already had the highlight colour, that
    // check would pass with no mark drawn.
    QVERIFY(marked != plain);
    Focus(Named<Editor>(Main(), "edStr"));
    QTRY_COMPARE(edge(), plain);
  }

  // Every command and menu of the tool bar is in the menu bar, whose menus open with Alt and
  // their letters.
  void theToolBarIsReachableFromTheKeyboard() {
    auto* bar = Main().menuBar();
    QVERIFY(bar != nullptr && bar->isVisible());
    QSet<QString> inMenus;  // the items' texts, without their letters and keys
    QSet<QMenu*> menus;
    // A std::function, so that the lambda can call itself for submenus at any depth.
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
      menus.insert(menu);
      for (QAction* action : menu->actions()) {
        // Reduces a menu text to what the tool bar's action carries: "&New\tCtrl+N" becomes "New".
        inMenus.insert(action->text().section(u'\t', 0, 0).remove(u'&'));
        if (action->menu() != nullptr) walk(action->menu());
      }
    };
    QSet<QChar> letters;
    for (QAction* top : bar->actions()) {
      QVERIFY2(top->menu() != nullptr, qPrintable(top->text()));
      const int amp = top->text().indexOf(u'&');
      QVERIFY2(amp >= 0 && amp + 1 < top->text().size(), qPrintable(top->text()));
      const QChar letter = top->text().at(amp + 1).toUpper();
      // Two menus with the same letter would make Alt and that letter ambiguous. Letters are
      // compared in upper case, so "f" and "F" clash.
      QVERIFY2(!letters.contains(letter), qPrintable(top->text()));
      letters.insert(letter);
      walk(top->menu());
    }
    auto* toolBar = Named<QToolBar>(Main(), "ToolBar1");
    for (QAction* action : toolBar->actions()) {
      if (action->isSeparator()) continue;
      if (auto* holder = qobject_cast<QWidgetAction*>(action)) {
        auto* button = qobject_cast<QToolButton*>(holder->defaultWidget());
        QVERIFY(button != nullptr && button->menu() != nullptr);
        // Compared by pointer: the menu bar must hold the very menu the button opens, and a second
        // menu with equal items would fail. Plain actions below are matched by text instead.
        QVERIFY2(menus.contains(button->menu()), qPrintable(button->toolTip()));
        continue;
      }
      QVERIFY2(inMenus.contains(action->text()), qPrintable(action->text()));
      if (action->menu() != nullptr) QVERIFY(menus.contains(action->menu()));
    }

    // Alt and a menu's letter open it.
    Focus(Named<Editor>(Main(), "edStr"));
    QAction* first = bar->actions().front();
    const QChar letter = first->text().at(first->text().indexOf(u'&') + 1);
    QTest::keyClick(Named<Editor>(Main(), "edStr"), letter.toLatin1(), Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget() == first->menu());
    // An open popup takes the keyboard and mouse input, so it is closed before the program is torn
    // down.
    first->menu()->close();
  }

  // The colour swatches take the focus with Tab, and Space or Enter opens their colour dialog.
  void colourSwatchesWorkFromTheKeyboard_data() {
    QTest::addColumn<QString>("swatch");
    QTest::addColumn<int>("key");
    QTest::newRow("文字色, Space") << QStringLiteral("pnStrColor") << int(Qt::Key_Space);
    QTest::newRow("影色, Return") << QStringLiteral("pnBlurColor2") << int(Qt::Key_Return);
    QTest::newRow("枠色, Enter") << QStringLiteral("pnFrameColor") << int(Qt::Key_Enter);
  }
  void colourSwatchesWorkFromTheKeyboard() {
    QFETCH(QString, swatch);
    QFETCH(int, key);
    auto* panel = Main().findChild<ColorPanel*>(swatch);
    // Focus sets the focus by a direct call, which would not show that Tab can reach the swatch;
    // the policy is checked for that.
    QVERIFY(panel->focusPolicy() & Qt::TabFocus);
    Focus(panel);
    QCOMPARE(Main().focusWidget(), static_cast<QWidget*>(panel));
    app->Dialogs.ColorAnswers = {ColorValue{0x0000FF00}};
    QTest::keyClick(panel, Qt::Key(key));
    QCOMPARE(app->Dialogs.ColorRequests.size(), size_t(1));
    QCOMPARE(panel->Color(), ColorValue{0x0000FF00});
  }

  void keysOnAListWithoutSelectionDoNothing() {
    app->Register(0, 0);
    // Registering leaves the new caption's row selected, so the selection has to be cleared to get
    // the case under test.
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
