// Undo and redo of the work: one step per command and per drag, entry lines byte for byte,
// the list's selection and the base picture put back.
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "app/tests/AppTestMain.h"
#include "app/tests/ProjectTestHelpers.h"
#include "app/widgets/ColorPanel.h"
#include "app/widgets/EntryTableView.h"
#include "platform/JpegCodec.h"

// Drives a whole running application through its buttons, actions and lists, then walks the undo
// stack and compares what the user would see with what was recorded. Each test gets a fresh
// RunningApp from init, and the small accessors reach into it, so none of them works before init
// or after cleanup. The long test records a Snapshot after each command and hands them to Check on
// the way back and forward. The other tests cover the style panel, the loss of redo steps, merged
// steps and the history after a project is opened.
class UndoTest : public QObject {
  Q_OBJECT

  std::unique_ptr<RunningApp> app;

  MainWindow& Main() { return app->Main(); }
  QUndoStack& Stack() { return Main().History().Stack(); }
  TestDialogs& Dialogs() { return app->Dialogs; }
  QTableView* View() { return Named<QTableView>(Main(), "lvStrs"); }
  int Selected() { return SelectedRow(Main()); }
  const Surface& Shown() { return app->Preview().Frame->PictureView->Bitmap(); }

  // The state after one command. Step serves only to name the command in a warning when a
  // comparison fails.
  struct Snapshot {
    QString Step;
    std::vector<std::string> Lines;
    int Selection;  // the selection the command left
    int BaseWidth;
    Surface Shown;
  };
  Snapshot Take(const QString& step) {
    return {step, LinesOf(Main()), Selected(), app->Main().Document().BasePicture().Width(),
            Shown()};
  }
  // Undo puts back the selection of the moment the next command began, redo the one the
  // command left.
  void Check(const Snapshot& expected, int selection) {
    // A failed QCOMPARE or QVERIFY returns from this function only, so a caller must ask
    // QTest::currentTestFailed() afterwards to stop its own loop.
    QCOMPARE(LinesOf(Main()), expected.Lines);
    QCOMPARE(Main().Document().Entries().Count(), int(expected.Lines.size()));
    QCOMPARE(app->Rows(), int(expected.Lines.size()));
    QCOMPARE(Selected(), selection);
    QCOMPARE(app->Main().Document().BasePicture().Width(), expected.BaseWidth);
    QVERIFY(Shown() == expected.Shown);
    // One copy of the base picture, whichever step brought it back: the entries lie on the
    // document's own.
    QCOMPARE(&Main().Document().Entries().Base(), &Main().Document().BasePicture());
  }

 private slots:
  void init() {
    app = std::make_unique<RunningApp>();
    Trigger(Main(), "tbDisplayPreview");
  }
  void cleanup() {
    // Fails a test in which a dialog came up without a scripted answer. The list belongs to the
    // application, so it is read before the application is destroyed.
    QVERIFY2(Dialogs().Unscripted.isEmpty(), qPrintable(Dialogs().Unscripted.join(u',')));
    app.reset();
  }

  void everyCommandIsOneStepAndUndoRedoWalkTheSequence() {
    // The step lambda captures this by reference, so it must be set just before every command.
    // Reading the selection after the command would record the wrong one.
    int selectionAtCommand = -1;
    QVERIFY(!Main().Projects->tbUndo->isEnabled());
    QVERIFY(!Main().Projects->tbRedo->isEnabled());
    std::vector<Snapshot> states = {Take(QStringLiteral("start"))};
    // Entry i belongs to the command that leads from states[i] to states[i + 1], so this vector
    // stays one shorter than states.
    std::vector<int> selectionBefore;  // at the start of each command
    auto step = [&](const QString& name) {
      selectionBefore.push_back(selectionAtCommand);
      // states still lacks the new snapshot here but includes the start, so its size equals the
      // number of commands so far. After the first register both are 1, and a command that pushed
      // two steps would give 2 against 1.
      QCOMPARE(Stack().count(), int(states.size()));
      states.push_back(Take(name));
      // A step that changed nothing would make the later comparisons pass without proving
      // anything. The width counts too, for a command that replaces the base picture.
      QVERIFY(states.back().Lines != states[states.size() - 2].Lines ||
              states.back().BaseWidth != states[states.size() - 2].BaseWidth);
    };

    selectionAtCommand = Selected();
    RegisterText(*app, QStringLiteral("一つ目\r\n二行目\r\n"), 0, 0);
    step(QStringLiteral("register"));
    selectionAtCommand = Selected();
    RegisterText(*app, QStringLiteral("two\tTAB\r\n"), 100, 40);
    step(QStringLiteral("register 2"));
    selectionAtCommand = Selected();
    RegisterText(*app, QStringLiteral("three\r\n"), 200, 60);
    step(QStringLiteral("register 3"));

    View()->selectRow(0);
    selectionAtCommand = 0;
    Named<Editor>(Main(), "edTestStr")->SetWholeText(QStringLiteral("changed\r\n"));
    Named<QPushButton>(Main(), "btnChangeString")->click();
    step(QStringLiteral("change"));

    View()->selectRow(1);
    selectionAtCommand = 1;
    Named<QPushButton>(Main(), "btnMove")->click();
    step(QStringLiteral("move to the top left"));

    View()->selectRow(2);
    selectionAtCommand = 2;
    Dialogs().YesNoAnswers = {ModalAnswer::No};
    Named<QPushButton>(Main(), "Button3")->click();  // declined: no step
    // Five commands have run and states holds six snapshots, so the stack must still count 5 after
    // the refusal.
    QCOMPARE(Stack().count(), int(states.size()) - 1);
    Dialogs().YesNoAnswers = {ModalAnswer::Yes};
    Named<QPushButton>(Main(), "Button3")->click();
    step(QStringLiteral("delete"));

    // A drag of many moves is one step.
    const TextLayer& first = Main().Document().Entries().GetLayer(0);
    // The pick point lies 2 beyond the grab point on each axis, which puts it one pixel inside the
    // hit offset. With PosX 10 and HitX 0, grab is 9 and PickAt receives 11.
    const QPoint grab(first.PosX + first.HitX - 2 + 1, first.PosY + first.HitY - 2 + 1);
    Main().Document().Entries().PickAt(grab.x() + 2, grab.y() + 2);
    QVERIFY(Main().Document().Entries().Selected >= 0);
    // The trial pick is taken back, so the drag has to pick the entry itself.
    Main().Document().Entries().Selected = -1;
    selectionAtCommand = Selected();
    DragOnPreview(app->Preview(), grab, grab + QPoint(60, 30));
    step(QStringLiteral("drag"));

    const QString picture = app->Path(QStringLiteral("base.jpg"));
    // The new width must differ from the old one, since BaseWidth is what a snapshot keeps of the
    // document's picture besides the preview's pixels.
    SaveJpegFile(Filled(500, 120, 0x00804020), picture);
    Dialogs().OpenAnswers = {picture};
    selectionAtCommand = Selected();
    Named<QAction>(Main(), "tbOpenImage")->trigger();
    step(QStringLiteral("open picture"));

    Dialogs().YesNoAnswers = {ModalAnswer::Yes};
    selectionAtCommand = Selected();
    Named<QAction>(Main(), "tbNewFile")->trigger();
    step(QStringLiteral("new"));
    QVERIFY(Main().Projects->tbUndo->isEnabled());
    QVERIFY(!Main().Projects->tbRedo->isEnabled());

    // Back to the start, one step at a time.
    for (int i = int(states.size()) - 2; i >= 0; --i) {
      // The last snapshot is the present state, so the first undo must arrive at the one before
      // it. With ten snapshots i runs from 8 to 0, nine undos for nine commands.
      Main().Projects->tbUndo->trigger();
      Check(states[i], selectionBefore[i]);
      if (QTest::currentTestFailed()) {
        qWarning() << "after undoing" << states[i + 1].Step;
        return;
      }
    }
    QVERIFY(!Main().Projects->tbUndo->isEnabled());
    QVERIFY(Main().Projects->tbRedo->isEnabled());
    // And forward again.
    for (size_t i = 1; i < states.size(); ++i) {
      Main().Projects->tbRedo->trigger();
      // Redo is held to the selection the command left, not to selectionBefore, which is where the
      // two directions differ.
      Check(states[i], states[i].Selection);
      if (QTest::currentTestFailed()) {
        qWarning() << "after redoing" << states[i].Step;
        return;
      }
    }
    QVERIFY(!Main().Projects->tbRedo->isEnabled());
  }

  // After undo and redo the style panel shows the selected entry as it now is, so that the
  // next 変更 does not bring back what was undone. With no entry selected the panel keeps
  // what the user was writing: no command can write it into an entry before one is chosen.
  void thePanelFollowsUndoAndRedo_data() {
    QTest::addColumn<QString>("command");
    // Both buttons write the panel's text and size into the selected entry, so the same
    // expectations serve for both.
    QTest::newRow("change") << QStringLiteral("btnChangeString");
    QTest::newRow("move to the top left") << QStringLiteral("btnMove");
  }
  void thePanelFollowsUndoAndRedo() {
    QFETCH(QString, command);
    auto* size = Named<SpinEdit>(Main(), "seFontSize");
    auto* size2 = Named<SpinEdit>(Main(), "seFontSize2");
    // Text is typed into edTestStr and read back through edStr, so the test also needs the two
    // editors to agree, as it does the two size boxes.
    auto* text = Named<Editor>(Main(), "edStr");
    auto* x = Named<SpinEdit>(Main(), "seStrPosX");
    RegisterText(*app, QStringLiteral("見出し\r\n"), 40, 20);
    RegisterText(*app, QStringLiteral("ほか\r\n"), 40, 80);
    View()->selectRow(0);
    DoubleClickList(Main(), 0);
    QCOMPARE(size->value(), 30);
    size->setValue(48);
    Named<Editor>(Main(), "edTestStr")->SetWholeText(QStringLiteral("大きな見出し\r\n"));
    Main().findChild<QPushButton*>(command)->click();
    QCOMPARE(app->Entry(0).Font.Size, 48);
    const std::string changed = LinesOf(Main())[0];

    Main().Projects->tbUndo->trigger();
    QCOMPARE(app->Entry(0).Font.Size, 30);
    QCOMPARE(Selected(), 0);
    QCOMPARE(size->value(), 30);
    QCOMPARE(size2->value(), 30);
    QCOMPARE(text->WholeText(), QStringLiteral("見出し\r\n"));
    // An entry registered at 40 lies at 50, so the position box must return to 50 even when the
    // undone command was the move.
    QCOMPARE(x->value(), 50);

    Main().Projects->tbRedo->trigger();
    QCOMPARE(size->value(), 48);
    QCOMPARE(text->WholeText(), QStringLiteral("大きな見出し\r\n"));
    QCOMPARE(LinesOf(Main())[0], changed);

    // Undone once more, a change of the colour alone leaves the size as undone.
    Main().Projects->tbUndo->trigger();
    Dialogs().ColorAnswers = {ColorValue{0x000000FF}};
    Named<ColorPanel>(Main(), "pnStrColor")->clicked();
    Named<QPushButton>(Main(), "btnChangeString")->click();
    // Had the panel kept 48 after the undo, this change would have written it into the entry along
    // with the colour.
    QCOMPARE(app->Entry(0).Font.Size, 30);
    QCOMPARE(app->Entry(0).Font.Color, ColorValue{0x000000FF});
    QCOMPARE(app->Cell(0, 1), QStringLiteral("見出し"));

    // Nothing selected after the undo: the panel keeps the caption being written.
    View()->clearSelection();
    // Registered while nothing is selected, so the selection that its undo puts back is none.
    RegisterText(*app, QStringLiteral("下書き\r\n"), 0, 0);
    View()->clearSelection();
    Named<Editor>(Main(), "edTestStr")->SetWholeText(QStringLiteral("書きかけ\r\n"));
    size->setValue(60);
    Main().Projects->tbUndo->trigger();
    QCOMPARE(Selected(), -1);
    QCOMPARE(text->WholeText(), QStringLiteral("書きかけ\r\n"));
    QCOMPARE(size->value(), 60);
  }

  void aNewCommandAfterUndoDropsTheRedoSteps() {
    RegisterText(*app, QStringLiteral("a\r\n"), 0, 0);
    RegisterText(*app, QStringLiteral("b\r\n"), 0, 0);
    Main().Projects->tbUndo->trigger();
    RegisterText(*app, QStringLiteral("c\r\n"), 0, 0);
    QVERIFY(!Main().Projects->tbRedo->isEnabled());
    QCOMPARE(Main().Document().Entries().Count(), 2);
    // The stack now holds a and c, so the second row must be c and b can no longer be reached.
    QCOMPARE(app->Cell(1, 1), QStringLiteral("c"));
  }

  void stepsWithTheSameMergeIdBecomeOne() {
    RegisterText(*app, QStringLiteral("nudged\r\n"), 0, 0);
    const std::vector<std::string> before = LinesOf(Main());
    for (int i = 0; i < 3; ++i) {
      // Declared inside the loop, so each pass opens a step of its own around the edits below it.
      // The shared id 7 is what lets the three join.
      WorkStep nudge(&Main().History(), QStringLiteral("nudge"), 7);
      TextLayer& layer = Main().Document().Entries().GetLayer(0);
      layer.PosX += 1;
      // The layer holds its position as a number and again as text in its record, so both are set
      // before the lines are rebuilt.
      layer.EntryRec.PosX = std::to_string(layer.PosX);
      Main().Document().Entries().RebuildLines();
    }
    // Registering at 0 places the entry at 10, and three nudges make 13. The stack counts 2, the
    // registration and one merged nudge, so a single undo takes back all three.
    QCOMPARE(Main().Document().Entries().GetLayer(0).PosX, 13);
    QCOMPARE(Stack().count(), 2);
    Main().Projects->tbUndo->trigger();
    QCOMPARE(LinesOf(Main()), before);
  }

  void openingAProjectStartsAFreshHistory() {
    RegisterText(*app, QStringLiteral("a\r\n"), 0, 0);
    Dialogs().SaveProjectAnswers = {app->Path(QStringLiteral("h.hbproj"))};
    Main().Projects->tbSaveProject->trigger();
    // Registered after the save, so the work has unsaved changes and steps on the stack when the
    // project is opened. Both must be gone afterwards.
    RegisterText(*app, QStringLiteral("b\r\n"), 0, 0);
    QVERIFY(Main().Projects->OpenProject(app->Path(QStringLiteral("h.hbproj"))));
    QCOMPARE(Stack().count(), 0);
    QVERIFY(!Main().Projects->tbUndo->isEnabled());
    QVERIFY(!Main().Projects->Unsaved());
  }
};

HB_APP_TEST_MAIN(UndoTest)
#include "undo_test.moc"
