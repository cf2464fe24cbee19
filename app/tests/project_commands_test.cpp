// The project commands of the main window: save, open, the title, the unsaved-changes
// question, bad files, a missing base picture, recent projects, a dropped project.
#include <sys/stat.h>

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

#include "app/tests/AppTestMain.h"
#include "app/tests/ProjectTestHelpers.h"
#include "platform/JpegCodec.h"
#include "platform/PictureFiles.h"
#include "project/CaptionProject.h"

namespace {

// The title of a window with no project and no changes. The other titles put the file name or 無題,
// an optional " *" and " - " in front of it.
const QString kPlainTitle = QStringLiteral("ヘッダー画像文字入れ補助ツール - Hakubeta 7号");

// Makes a picture whose columns and rows differ, so that a shifted or swapped picture would not
// compare equal by chance, as a plain fill would. The sizes used here stay below 256 rows, so no
// row value repeats.
Surface Gradient(int width, int height) {
  Surface picture;
  picture.SetSize32(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The shift binds tighter than the or, so x fills the lowest byte and y the one above it. At
      // (100, 50) x gives 300 & 0xFF = 44 (0x2C) and y gives 0x32, so the pixel is 0x322C.
      picture.ScanLine(y)[x] = static_cast<Pixel>((x * 3) & 0xFF) | static_cast<Pixel>(y & 0xFF)
                                                                        << 8;
    }
  }
  return picture;
}

// A red entry of 24 points at (20, 20) with no outline or shadow, as a project file holds it.
const QByteArray kRedEntry =
    "Hakubeta\tclRed\t24\tIPAPGothic\t0\t0\t0\tclBlack\t0\t0\t0\t0\t20\t20" +
    QByteArray("\tclBlack\t0\t0\t0").repeated(8);

}  // namespace

// Each test function, and each data row of one, runs between init and cleanup with a RunningApp of
// its own. Dialogs are scripted: a test queues the answers first and then triggers the command,
// since the command asks while it runs.
class ProjectCommandsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<RunningApp> app;

  MainWindow& Main() { return app->Main(); }
  ProjectCommands& Projects() { return *Main().Projects; }
  TestDialogs& Dialogs() { return app->Dialogs; }
  QString Path(const QString& name) { return app->Path(name); }
  // This is a reference to the live picture of the preview, which changes as the work does. A test
  // that needs the picture as it was copies it into a Surface first.
  const Surface& Shown() { return app->Preview().Frame->PictureView->Bitmap(); }

  // Some work: a picture and three entries, one Japanese and multi-line, one with a TAB.
  void MakeWork() {
    // The picture goes through a real file and the open command, so the document knows the path of
    // its base picture, which the project file and the suggested save name depend on.
    SaveJpegFile(Gradient(400, 140), Path(QStringLiteral("写真 1.jpg")));
    Dialogs().OpenAnswers = {Path(QStringLiteral("写真 1.jpg"))};
    Named<QAction>(Main(), "tbOpenImage")->trigger();
    RegisterText(*app, QStringLiteral("見出し\r\n二行目\r\n"), 0, 0);
    RegisterText(*app, QStringLiteral("tab\there\r\n"), 120, 40);
    // This place lies far outside the 400 x 140 picture, so saving and reopening must keep places
    // that show nothing.
    RegisterText(*app, QStringLiteral("far off\r\n"), 3000, -900);
    // Set after the last entry is registered, so the panel holds text that belongs to no entry and
    // has to be saved for itself.
    Named<Editor>(Main(), "edTestStr")->SetWholeText(QStringLiteral("パネルの文字\r\n"));
  }

  // Triggers the plain save command, which asks for a name while the document has no file. Once it
  // has one, the save goes to that file and the name queued here is not used.
  void SaveAs(const QString& name) {
    Dialogs().SaveProjectAnswers = {Path(name)};
    Projects().tbSaveProject->trigger();
  }

 private slots:
  void init() { app = std::make_unique<RunningApp>(); }
  void cleanup() {
    // Has to run before the reset, because the dialogs belong to app.
    QVERIFY2(Dialogs().Unscripted.isEmpty(), qPrintable(Dialogs().Unscripted.join(u',')));
    app.reset();
  }

  void theToolBarHoldsTheProjectCommandsAfterItsOwnButtons() {
    QStringList names;
    for (QAction* action : Named<QToolBar>(Main(), "ToolBar1")->actions()) {
      // Separators are skipped, so moving one does not break this test; adding, removing or
      // reordering a button does, since the lists are compared in order.
      if (action->isSeparator()) continue;
      // A button placed as a widget (the design aids' menu button) carries the name itself.
      QWidget* widget = Named<QToolBar>(Main(), "ToolBar1")->widgetForAction(action);
      names << (action->objectName().isEmpty() && widget != nullptr ? widget->objectName()
                                                                    : action->objectName());
    }
    QCOMPARE(names, QStringList({"tbNewFile", "tbOpenImage", "tbSaveImage", "tbDisplayPreview",
                                 "ToolButton5", "tbOpenProject", "tbSaveProject", "tbSaveProjectAs",
                                 "tbUndo", "tbRedo", "tbComposition"}));
    QCOMPARE(Projects().tbOpenProject->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    QCOMPARE(Projects().tbSaveProject->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    QCOMPARE(Projects().tbSaveProjectAs->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    // Redo answers to two key sequences, so the whole list is compared; shortcut() would give just
    // the first.
    QCOMPARE(Projects().tbRedo->shortcuts(),
             QList<QKeySequence>({QKeySequence(QStringLiteral("Ctrl+Shift+Z")),
                                  QKeySequence(QStringLiteral("Ctrl+Y"))}));
  }

  void savedAndReopenedWorkIsTheSame() {
    MakeWork();
    // The entries, the panel and the picture are taken before the save, so that the reopened
    // project is compared with the work itself and not with what saving made of it.
    const std::vector<std::string> lines = LinesOf(Main());
    const std::string panel = PanelLine(Main());
    const Surface composite = Shown();
    SaveAs(QStringLiteral("作業 1"));
    // The extension is added when the name has none.
    const QString file = Path(QStringLiteral("作業 1.hbproj"));
    QVERIFY(QFile::exists(file));
    // The picture lies beside the project and is stored by its bare name, not its full path. The
    // newlines on both sides make the match a whole line.
    QVERIFY(FileBytes(file).contains("\nBase\t" + QStringLiteral("写真 1.jpg").toUtf8() + "\n"));
    QCOMPARE(Main().windowTitle(), QStringLiteral("作業 1.hbproj - ") + kPlainTitle);
    // The first program saves its picture here, before the second one and its dialogs exist; the
    // bytes are compared at the end.
    Dialogs().SaveAnswers = {IUserDialogs::SaveChoice{Path(QStringLiteral("a.png")), 1, {}, {}}};
    Named<QAction>(Main(), "tbSaveImage")->trigger();

    // A second program (with dialogs of its own) opens it.
    RunningApp other;
    // OpenProject takes the path directly, without the open dialog, and returns whether the
    // project was opened.
    QVERIFY(other.Main().Projects->OpenProject(file));
    QCOMPARE(LinesOf(other.Main()), lines);
    QCOMPARE(PanelLine(other.Main()), panel);
    QCOMPARE(Named<Editor>(other.Main(), "edTestStr")->WholeText(),
             QStringLiteral("パネルの文字\r\n"));
    QCOMPARE(other.Preview().Frame->PictureView->Bitmap(), composite);
    QCOMPARE(other.Main().windowTitle(), QStringLiteral("作業 1.hbproj - ") + kPlainTitle);
    // Opening is not a step that can be undone: the opened project starts with an empty history.
    QVERIFY(!other.Main().History().Stack().canUndo());
    QVERIFY(other.Dialogs.Errors.isEmpty());

    // The picture saved from either is the same file.
    other.Dialogs.SaveAnswers = {
        IUserDialogs::SaveChoice{Path(QStringLiteral("b.png")), 1, {}, {}}};
    Named<QAction>(other.Main(), "tbSaveImage")->trigger();
    QCOMPARE(FileBytes(Path(QStringLiteral("a.png"))), FileBytes(Path(QStringLiteral("b.png"))));
  }

  void theTitleMarksUnsavedChanges() {
    QCOMPARE(Main().windowTitle(), kPlainTitle);
    RegisterText(*app, QStringLiteral("a\r\n"), 0, 0);
    // No project yet: the work is marked all the same, and undone it is as it started.
    QCOMPARE(Main().windowTitle(), QStringLiteral("無題 * - ") + kPlainTitle);
    // The mark follows the state of the work, not the number of actions: undoing back to the
    // starting point clears it and redoing sets it again.
    Projects().tbUndo->trigger();
    QCOMPARE(Main().windowTitle(), kPlainTitle);
    Projects().tbRedo->trigger();
    QCOMPARE(Main().windowTitle(), QStringLiteral("無題 * - ") + kPlainTitle);
    SaveAs(QStringLiteral("t.hbproj"));
    QCOMPARE(Main().windowTitle(), QStringLiteral("t.hbproj - ") + kPlainTitle);
    RegisterText(*app, QStringLiteral("b\r\n"), 0, 0);
    QCOMPARE(Main().windowTitle(), QStringLiteral("t.hbproj * - ") + kPlainTitle);
    // The same holds after a save, where the clean point is now the saved state: with "b" undone
    // the work equals the file again.
    Projects().tbUndo->trigger();
    QCOMPARE(Main().windowTitle(), QStringLiteral("t.hbproj - ") + kPlainTitle);
    // Save asks for no name the second time.
    RegisterText(*app, QStringLiteral("c\r\n"), 0, 0);
    Projects().tbSaveProject->trigger();
    // Two saves have run by now, but the name was requested just for the first.
    QCOMPARE(Dialogs().SaveProjectRequests.size(), 1);
    QCOMPARE(Main().windowTitle(), QStringLiteral("t.hbproj - ") + kPlainTitle);
    // The file holds "a" and "c"; "b" was undone before the second save.
    QCOMPARE(ReadProjectFile(Path(QStringLiteral("t.hbproj"))).Entries, LinesOf(Main()));
  }

  // The save-project dialog starts with a name: the base picture's, beside the picture, for
  // work never saved; the project's own file after that; none for work on the white picture.
  void theSaveDialogSuggestsTheProjectsNameAndFolder() {
    // The suggestions are full paths, so the expected names are made absolute as well. The names
    // are UTF-8 literals, hence fromUtf8.
    const auto absolute = [&](const char* name) {
      return QFileInfo(Path(QString::fromUtf8(name))).absoluteFilePath();
    };
    RegisterText(*app, QStringLiteral("a\r\n"), 0, 0);
    // An empty optional stands for a cancelled dialog: the suggestion is recorded, but nothing is
    // saved and the document still has no file.
    Dialogs().SaveProjectAnswers = {std::nullopt};
    Projects().tbSaveProjectAs->trigger();
    MakeWork();  // opens "写真 1.jpg"
    Dialogs().SaveProjectAnswers = {std::nullopt};
    Projects().tbSaveProjectAs->trigger();
    SaveAs(QStringLiteral("t.hbproj"));
    Dialogs().SaveProjectAnswers = {std::nullopt};
    Projects().tbSaveProjectAs->trigger();
    // One request for each of the four dialogs, in order. The picture's name comes twice because
    // the cancelled dialog gave the project no file, so SaveAs gets the same suggestion; after it
    // the project's own file is suggested.
    QCOMPARE(Dialogs().SaveProjectRequests,
             (QStringList{QString(), absolute("写真 1.hbproj"), absolute("写真 1.hbproj"),
                          absolute("t.hbproj")}));
  }

  // The dialog itself opens in the suggested name's folder with that name typed.
  void theSaveDialogOpensInTheSuggestedFolder() {
    const QString folder = Path(QStringLiteral("banners"));
    QVERIFY(QDir().mkpath(folder));
    QString directory;
    QString typed;
    // The callback has to be set up before SaveProject is called, because that call does not
    // return until its dialog is closed.
    WhenModalShown<QFileDialog>([&](QFileDialog* dialog) {
      directory = dialog->directory().absolutePath();
      // This finds the name field inside Qt's own file dialog by its object name. If it is not
      // found, typed stays empty and the last comparison fails.
      if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        typed = name->text();
      }
      // Closes the dialog so that SaveProject can return; a rejected dialog gives no name, which
      // the check below expects.
      dialog->reject();
    });
    // This uses the real Qt dialogs and not the scripted ones, as the folder and the typed name
    // can be seen nowhere else.
    QVERIFY(!QtUserDialogs().SaveProject(folder + QStringLiteral("/写真 1.hbproj")).has_value());
    QCOMPARE(directory, QDir(folder).absolutePath());
    QCOMPARE(typed, QStringLiteral("写真 1.hbproj"));
  }

  void unsavedWorkIsAskedAbout_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<bool>("saved");
    // Three commands with three answers give nine rows. Cancel alone stops the command, and Save
    // alone changes the project file.
    for (const QString& command :
         {QStringLiteral("new"), QStringLiteral("open project"), QStringLiteral("close")}) {
      QTest::newRow(qPrintable(command + " / save"))
          << command << int(SaveChangesAnswer::Save) << true << true;
      QTest::newRow(qPrintable(command + " / discard"))
          << command << int(SaveChangesAnswer::Discard) << true << false;
      QTest::newRow(qPrintable(command + " / cancel"))
          << command << int(SaveChangesAnswer::Cancel) << false << false;
    }
  }
  void unsavedWorkIsAskedAbout() {
    QFETCH(QString, command);
    QFETCH(int, answer);
    QFETCH(bool, goesOn);
    QFETCH(bool, saved);
    // Another project to open.
    RegisterText(*app, QStringLiteral("other\r\n"), 0, 0);
    SaveAs(QStringLiteral("other.hbproj"));
    // New asks its own yes/no question even about saved work. It also forgets the file, so the
    // next SaveAs asks for a name and does not write over other.hbproj.
    Dialogs().YesNoAnswers = {ModalAnswer::Yes};
    Named<QAction>(Main(), "tbNewFile")->trigger();
    // Cleared so that the count checked below covers the tested command alone.
    Dialogs().SaveChangesAsked = 0;

    RegisterText(*app, QStringLiteral("mine\r\n"), 0, 0);
    SaveAs(QStringLiteral("mine.hbproj"));
    RegisterText(*app, QStringLiteral("unsaved\r\n"), 20, 20);
    // The entries are taken with the unsaved one, the file's bytes without it. A save must
    // therefore change the bytes and bring the file level with these lines.
    const std::vector<std::string> before = LinesOf(Main());
    const QByteArray fileBefore = FileBytes(Path(QStringLiteral("mine.hbproj")));

    Dialogs().SaveChangesAnswers = {SaveChangesAnswer(answer)};
    bool closed = false;
    if (command == QStringLiteral("new")) {
      if (goesOn) Dialogs().YesNoAnswers = {ModalAnswer::Yes};
      Named<QAction>(Main(), "tbNewFile")->trigger();
    } else if (command == QStringLiteral("open project")) {
      // After Cancel no project may be asked for, so no answer is queued for that case.
      if (goesOn) Dialogs().OpenProjectAnswers = {Path(QStringLiteral("other.hbproj"))};
      Projects().tbOpenProject->trigger();
    } else {
      closed = Main().close();
      QCOMPARE(closed, goesOn);
    }
    QCOMPARE(Dialogs().SaveChangesAsked, 1);
    // The file must change when the answer was Save and stay byte for byte the same otherwise,
    // also when the work was discarded.
    QCOMPARE(FileBytes(Path(QStringLiteral("mine.hbproj"))) != fileBefore, saved);
    if (saved) {
      QCOMPARE(ReadProjectFile(Path(QStringLiteral("mine.hbproj"))).Entries, before);
    }
    if (!goesOn) {
      QCOMPARE(LinesOf(Main()), before);
      QVERIFY(Main().windowTitle().startsWith(QStringLiteral("mine.hbproj * - ")));
    } else if (command != QStringLiteral("close")) {
      // New and open replace the entries. Closing replaces nothing, so it is left out here.
      QVERIFY(LinesOf(Main()) != before);
    }
  }

  // New with unsaved work asks once: the save question's answers say what becomes of it.
  void newAsksOnceAboutUnsavedWork() {
    RegisterText(*app, QStringLiteral("x\r\n"), 0, 0);
    Dialogs().SaveChangesAnswers = {SaveChangesAnswer::Discard};
    Main().findChild<QAction*>(QStringLiteral("tbNewFile"))->trigger();  // Ctrl+N
    QCOMPARE(Dialogs().SaveChangesAsked, 1);
    // The yes/no question that New asks about saved work must not follow the save question.
    QVERIFY(Dialogs().Questions.empty());
    QCOMPARE(Main().Document().Entries().Count(), 0);
    // Cancel keeps the work, and nothing more is asked.
    RegisterText(*app, QStringLiteral("y\r\n"), 0, 0);
    Dialogs().SaveChangesAnswers = {SaveChangesAnswer::Cancel};
    Named<QAction>(Main(), "tbNewFile")->trigger();
    // The count runs on from the first half of the test: one question there and one here.
    QCOMPARE(Dialogs().SaveChangesAsked, 2);
    QVERIFY(Dialogs().Questions.empty());
    QCOMPARE(Main().Document().Entries().Count(), 1);
  }

  void savedWorkIsNotAskedAbout() {
    RegisterText(*app, QStringLiteral("x\r\n"), 0, 0);
    SaveAs(QStringLiteral("x.hbproj"));
    // With nothing unsaved, New puts its yes/no question in place of the save question.
    Dialogs().YesNoAnswers = {ModalAnswer::Yes};
    Named<QAction>(Main(), "tbNewFile")->trigger();
    QCOMPARE(Dialogs().SaveChangesAsked, 0);
    QCOMPARE(Main().Document().Entries().Count(), 0);
    // New forgets the file: the plain title, and save asks for a name again.
    QCOMPARE(Main().windowTitle(), kPlainTitle);
  }

  void aBadFileIsReportedAndTheWorkStaysAsItWas_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a project")
        << QByteArray("BM....") << QStringLiteral("プロジェクトファイルではありません");
    QTest::newRow("newer") << QByteArray("HakubetaProject\t2\n")
                           << QStringLiteral("このプロジェクトファイルは新しい版 (2)");
    QTest::newRow("no tab") << QByteArray("HakubetaProject\t1\nEntry\n")
                            << QStringLiteral("2 行目にタブがありません");
    QTest::newRow("bad entry")
        << QByteArray("HakubetaProject\t1\nEntry\tx\tclNope\n")
        << QStringLiteral("2 行目の文字列設定が読めません: 'clNope' は整数ではありません");
    // 0x82 can't begin a UTF-8 character, so the line is refused before its text is looked at as
    // characters.
    QTest::newRow("not UTF-8") << QByteArray("HakubetaProject\t1\nEntry\t\x82\xA0\n")
                               << QStringLiteral("2 行目に UTF-8 ではないバイトがあります");
    // Here the bytes are valid UTF-8, but the character is one that an entry can't hold; the
    // message names it.
    QTest::newRow("unmappable") << (QByteArray("HakubetaProject\t1\nEntry\t") +
                                    QStringLiteral("😀").toUtf8() + "\n")
                                << QStringLiteral("2 行目に使えない文字があります: 😀");
    QTest::newRow("bad style")
        << (QByteArray("HakubetaProject\t1\nEntry\t") + kRedEntry + "\nStyle\talign=middle\n")
        << QStringLiteral(
               "3 行目の書式設定が読めません: 'align=middle' は書式設定として読めません");
  }
  void aBadFileIsReportedAndTheWorkStaysAsItWas() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    RegisterText(*app, QStringLiteral("keep\r\n"), 0, 0);
    SaveAs(QStringLiteral("keep.hbproj"));
    // This leaves the work changed since its save, so a failed open must keep both the file name
    // and the unsaved mark.
    RegisterText(*app, QStringLiteral("unsaved\r\n"), 5, 5);
    const std::vector<std::string> lines = LinesOf(Main());
    const Surface shown = Shown();
    const QString title = Main().windowTitle();
    const QString bad = Path(QStringLiteral("bad.hbproj"));
    WriteFileBytes(bad, bytes);

    // Even a user who agrees to discard the work keeps it when the new project can't be read.
    Dialogs().SaveChangesAnswers = {SaveChangesAnswer::Discard};
    QVERIFY(!Projects().OpenProject(bad));
    QCOMPARE(Dialogs().Errors.size(), 1);
    // The beginning and the end of the message are checked apart: the reason comes first and the
    // path in brackets last, whatever stands between them.
    QVERIFY2(Dialogs().Errors.front().startsWith(message), qPrintable(Dialogs().Errors.front()));
    QVERIFY(Dialogs().Errors.front().endsWith(QStringLiteral("[") + bad + "]"));
    QCOMPARE(LinesOf(Main()), lines);
    QCOMPARE(Shown(), shown);
    QCOMPARE(Main().windowTitle(), title);
    QCOMPARE(Main().Document().FileName(), Path(QStringLiteral("keep.hbproj")));
    QVERIFY(Projects().Unsaved());
  }

  void aStyledProjectOpensStrokedAndTellsOfClampedNumbers() {
    const QString file = Path(QStringLiteral("styled.hbproj"));
    WriteFileBytes(file, QByteArray("HakubetaProject\t1\nBase\t\nEntry\t") + kRedEntry +
                             "\nStyle\ttracking=3000\tstroke1=6,$00FF0000\n");
    // A number out of range is no failure: the project opens with the nearest allowed value, and
    // the error box just tells of it.
    QVERIFY(Projects().OpenProject(file));
    QCOMPARE(Dialogs().Errors.size(), 1);
    QVERIFY2(Dialogs().Errors.front().startsWith(
                 QStringLiteral("4 行目: tracking=3000 は範囲外のため 1000 にしました")),
             qPrintable(Dialogs().Errors.front()));
    // The preview shows the blue stroke around the red text.
    int blue = 0;
    for (int y = 0; y < Shown().Height(); ++y) {
      // The project file writes colours with blue in the high byte, a Pixel holds blue in the low
      // one: $00FF0000 in the Style line is 0x0000FF here. The text is red, so it adds nothing to
      // the count.
      for (int x = 0; x < Shown().Width(); ++x) blue += (Shown().ScanLine(y)[x] & 0xFFFFFF) == 0xFF;
    }
    // A loose bound, since the exact number of pure blue pixels depends on how the font is drawn.
    QVERIFY(blue > 100);
    // Saved again, the Style line holds the clamped number.
    Projects().SaveProject();
    QVERIFY(FileBytes(file).contains("\nStyle\ttracking=1000\tstroke1=6,$00FF0000\n"));
  }

  void aMissingBasePictureOpensOnWhiteAndKeepsItsPath() {
    const QString picture = Path(QStringLiteral("消えた 画像.jpg"));
    SaveJpegFile(Gradient(300, 100), picture);
    Dialogs().OpenAnswers = {picture};
    Named<QAction>(Main(), "tbOpenImage")->trigger();
    RegisterText(*app, QStringLiteral("stays\r\n"), 40, 30);
    const std::vector<std::string> lines = LinesOf(Main());
    SaveAs(QStringLiteral("p.hbproj"));
    // Removed after the save, so that the project names a picture that is no longer there.
    QVERIFY(QFile::remove(picture));

    RunningApp other;
    QVERIFY(other.Main().Projects->OpenProject(Path(QStringLiteral("p.hbproj"))));
    // A missing picture is reported once, yet the project counts as opened.
    QCOMPARE(other.Dialogs.Errors.size(), 1);
    QVERIFY(other.Dialogs.Errors.front().endsWith(QStringLiteral("[") + picture + "]"));
    // 850 x 150 is the white picture a new document starts with, not the 300 x 100 of the lost
    // one.
    QCOMPARE(other.Main().Document().BasePicture().Width(), 850);
    QCOMPARE(other.Main().Document().BasePicture().Height(), 150);
    QCOMPARE(LinesOf(other.Main()), lines);
    // Registered at 40, the entry stands at 50, as registering adds 10. The other size of the
    // white picture must not move it.
    QCOMPARE(other.Main().Document().Entries().GetLayer(0).PosX, 50);
    // Saved again, the project still names the picture.
    other.Main().Projects->SaveProject();
    // Saving while the white picture is shown must not drop the path, or the project could not
    // find its picture once the file is back.
    QCOMPARE(ReadProjectFile(Path(QStringLiteral("p.hbproj"))).BasePath, picture);
  }

  void recentProjectsAreKeptInTheSettingsFile() {
    for (int i = 0; i < 10; ++i) {
      RegisterText(*app, QStringLiteral("%1\r\n").arg(i), 0, 0);
      SaveAs(QStringLiteral("最近 %1.hbproj").arg(i));
      // Without a file name the next SaveAs asks for a new one; otherwise it would save over the
      // project just written.
      Main().Document().SetFileName(QString());
    }
    QStringList expected;
    // Ten projects are saved and eight are kept, newest first: 9 down to 2, with 0 and 1 dropped.
    for (int i = 9; i >= 2; --i) expected << Path(QStringLiteral("最近 %1.hbproj").arg(i));
    QCOMPARE(Projects().RecentProjects(), expected);
    QCOMPARE(Projects().RecentMenu->actions().size(), 8);
    // Each with its folder.
    QCOMPARE(
        Projects().RecentMenu->actions().front()->text(),
        QStringLiteral("最近 9.hbproj [%1]").arg(QDir::toNativeSeparators(app->Folder.path())));

    // The next start reads them from the settings file.
    const QString settings = QString::fromStdString(app->Settings().FileName);
    {
      // Declared before the windows, so it outlives them and can answer until they are gone.
      TestDialogs dialogs;
      AppWindows next(settings);
      QCOMPARE(next.Main->Projects->RecentProjects(), expected);
      // Opening one from the menu; a missing one is removed with a message.
      QFile::remove(expected[1]);
      // Position 1 is project 8, whose file was just removed; that leaves seven in the list.
      next.Main->Projects->RecentMenu->actions()[1]->trigger();
      QCOMPARE(dialogs.Errors.size(), 1);
      QVERIFY(dialogs.Errors.front().endsWith(QStringLiteral("[") + expected[1] + "]"));
      QCOMPARE(next.Main->Projects->RecentProjects().size(), 7);
      // The menu is rebuilt after the removal and now runs 9, 7, 6 and so on, so position 2 is
      // project 6. Opening it moves it to the front.
      next.Main->Projects->RecentMenu->actions()[2]->trigger();
      QCOMPARE(next.Main->Document().FileName(), Path(QStringLiteral("最近 6.hbproj")));
      QCOMPARE(next.Main->Projects->RecentProjects().front(),
               Path(QStringLiteral("最近 6.hbproj")));
    }
  }

  // Two running copies share one settings file: neither loses the projects the other added,
  // whichever quits last, and each menu shows the other's.
  void twoRunningCopiesKeepEachOthersRecentProjects() {
    const QString settings = QString::fromStdString(app->Settings().FileName);
    RegisterText(*app, QStringLiteral("a\r\n"), 0, 0);
    SaveAs(QStringLiteral("first.hbproj"));
    {
      // The dialogs of both copies are answered here from now on.
      TestDialogs dialogs;
      AppWindows other(settings);
      dialogs.SaveProjectAnswers = {Path(QStringLiteral("second.hbproj"))};
      other.Main->Projects->tbSaveProjectAs->trigger();
      // The first copy's menu, opened now, shows both.
      emit Projects().RecentMenu->aboutToShow();
      QCOMPARE(Projects().RecentMenu->actions().size(), 2);
      QCOMPARE(Projects().RecentMenu->actions().front()->data().toString(),
               Path(QStringLiteral("second.hbproj")));
      // The first copy saves a third and quits; the other quits after it.
      dialogs.SaveProjectAnswers = {Path(QStringLiteral("third.hbproj"))};
      Projects().tbSaveProjectAs->trigger();
      // The order matters: the other copy quits last without having opened its menu since the
      // third project was saved, and must not write a list that lacks it.
      QVERIFY(Main().close());
      QVERIFY(other.Main->close());
      // Checked here because cleanup looks at the dialogs of app alone.
      QVERIFY(dialogs.Unscripted.isEmpty());
    }
    TestDialogs dialogs;
    AppWindows next(settings);
    // The newest comes first whichever copy saved it, so the two lists are merged by time and not
    // one after the other.
    QCOMPARE(
        next.Main->Projects->RecentProjects(),
        QStringList({Path(QStringLiteral("third.hbproj")), Path(QStringLiteral("second.hbproj")),
                     Path(QStringLiteral("first.hbproj"))}));
  }

  // Two windows on one project: the one that saves second is asked before it replaces what
  // the other saved, and its answer is followed.
  void savingOverAFileChangedOnDiskAsksFirst_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("overwrite") << int(ChangedOnDiskAnswer::Overwrite);
    QTest::newRow("save as") << int(ChangedOnDiskAnswer::SaveAs);
    QTest::newRow("cancel") << int(ChangedOnDiskAnswer::Cancel);
  }
  void savingOverAFileChangedOnDiskAsksFirst() {
    QFETCH(int, answer);
    const QString project = Path(QStringLiteral("共有.hbproj"));
    RegisterText(*app, QStringLiteral("first\r\n"), 0, 0);
    SaveAs(QStringLiteral("共有.hbproj"));
    // Saved again with nobody else about: nothing is asked.
    RegisterText(*app, QStringLiteral("second\r\n"), 0, 0);
    Projects().tbSaveProject->trigger();
    QVERIFY(Dialogs().ChangedOnDiskAsked.isEmpty());

    // The other window (the same dialogs answer both) opens the project and saves a change.
    AppWindows other(QString::fromStdString(app->Settings().FileName));
    Dialogs().OpenProjectAnswers = {project};
    other.Main->Projects->tbOpenProject->trigger();
    RegisterText(*app, QStringLiteral("mine\r\n"), 0, 0);
    // RegisterText works on a RunningApp, and this copy is an AppWindows, so the text is typed and
    // registered by hand.
    Named<Editor>(*other.Main, "edTestStr")->SetWholeText(QStringLiteral("theirs\r\n"));
    Named<QAbstractButton>(*other.Main, "btRegist")->click();
    other.Main->Projects->tbSaveProject->trigger();
    // The other copy read the file as it now stands, so its save replaces nothing it has not seen.
    QVERIFY(Dialogs().ChangedOnDiskAsked.isEmpty());
    // What the first copy finds on disk in place of the version it saved itself.
    const QByteArray theirs = FileBytes(project);

    Dialogs().ChangedOnDiskAnswers = {ChangedOnDiskAnswer(answer)};
    if (answer == int(ChangedOnDiskAnswer::SaveAs)) {
      Dialogs().SaveProjectAnswers = {Path(QStringLiteral("別名.hbproj"))};
    }
    Projects().tbSaveProject->trigger();
    QCOMPARE(Dialogs().ChangedOnDiskAsked, QStringList{project});
    switch (ChangedOnDiskAnswer(answer)) {
      case ChangedOnDiskAnswer::Overwrite:
        // Overwriting replaces the whole file with this window's entries; nothing of the other
        // window's change is merged in.
        QCOMPARE(ReadProjectFile(project).Entries, LinesOf(Main()));
        QVERIFY(!Projects().Unsaved());
        break;
      case ChangedOnDiskAnswer::SaveAs:
        QCOMPARE(FileBytes(project), theirs);
        QCOMPARE(ReadProjectFile(Path(QStringLiteral("別名.hbproj"))).Entries, LinesOf(Main()));
        // The project moves to the new name, so later saves go there and leave the shared file
        // alone.
        QCOMPARE(Main().Document().FileName(), Path(QStringLiteral("別名.hbproj")));
        break;
      case ChangedOnDiskAnswer::Cancel:
        QCOMPARE(FileBytes(project), theirs);
        QVERIFY(Projects().Unsaved());
        break;
    }
    // Once written, its own file is its own again: the next save asks nothing.
    if (answer != int(ChangedOnDiskAnswer::Cancel)) {
      RegisterText(*app, QStringLiteral("more\r\n"), 0, 0);
      Projects().tbSaveProject->trigger();
      // Still the one question from before: a save has to record the new state of the file, or the
      // program would take its own write for somebody else's.
      QCOMPARE(Dialogs().ChangedOnDiskAsked.size(), 1);
    }
    // After Cancel the work is still unsaved, so an answer stands ready in case closing down asks
    // about it.
    Dialogs().SaveChangesAnswers = {SaveChangesAnswer::Discard};
  }

  // A FIFO would keep the open waiting for a writer for ever: it, and a folder, are refused
  // for what they are, and the work stays.
  void aPathThatIsNoRegularFileIsRefusedAtOnce_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << QStringLiteral("FIFO（名前付きパイプ）");
    QTest::newRow("folder") << QStringLiteral("フォルダー");
  }
  void aPathThatIsNoRegularFileIsRefusedAtOnce() {
    QFETCH(QString, kind);
    RegisterText(*app, QStringLiteral("keep\r\n"), 0, 0);
    const std::vector<std::string> lines = LinesOf(Main());
    const QString path = Path(QStringLiteral("other.hbproj"));
    if (kind.startsWith(QLatin1String("FIFO"))) {
      // encodeName gives the path in the bytes the system call needs. The result is checked, as
      // without the FIFO the test would meet a missing file instead.
      QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
      QVERIFY(QDir().mkpath(path));
    }
    Dialogs().SaveChangesAnswers = {SaveChangesAnswer::Discard};
    QVERIFY(!Projects().OpenProject(path));
    // The row's text is the part of the message that says what the path is, so it serves both to
    // build the case and to check it.
    QCOMPARE(Dialogs().Errors,
             QStringList{QStringLiteral("プロジェクトファイルを開けません: %1です。\r\n\r\n[%2]")
                             .arg(kind, path)});
    QCOMPARE(LinesOf(Main()), lines);
  }

  void aDroppedProjectOpens() {
    RegisterText(*app, QStringLiteral("dropped\r\n"), 0, 0);
    const std::vector<std::string> lines = LinesOf(Main());
    // The upper-case extension counts as the project's own: none is added on saving, and the drop
    // below must still take the file for a project.
    SaveAs(QStringLiteral("drop me.HBPROJ"));
    Dialogs().YesNoAnswers = {ModalAnswer::Yes};
    Named<QAction>(Main(), "tbNewFile")->trigger();
    QCOMPARE(Main().Document().Entries().Count(), 0);
    DropOnPreview(app->Preview(), {Path(QStringLiteral("drop me.HBPROJ"))});
    QCOMPARE(LinesOf(Main()), lines);
    QCOMPARE(Main().Document().FileName(), Path(QStringLiteral("drop me.HBPROJ")));
    // No "not a picture" question for a project.
    QCOMPARE(Dialogs().Questions.size(), size_t(1));
  }

  void anExistingFileIsAskedAboutBeforeItIsReplaced() {
    WriteFileBytes(Path(QStringLiteral("there.hbproj")), "old");
    RegisterText(*app, QStringLiteral("x\r\n"), 0, 0);
    Dialogs().YesNoAnswers = {ModalAnswer::No};
    SaveAs(QStringLiteral("there.hbproj"));
    QCOMPARE(FileBytes(Path(QStringLiteral("there.hbproj"))), QByteArray("old"));
    // A refused replacement leaves the document without a file, so the second SaveAs asks for the
    // name again and comes to the same question.
    QVERIFY(Main().Document().FileName().isEmpty());
    Dialogs().YesNoAnswers = {ModalAnswer::Yes};
    SaveAs(QStringLiteral("there.hbproj"));
    QCOMPARE(ReadProjectFile(Path(QStringLiteral("there.hbproj"))).Entries, LinesOf(Main()));
  }
};

// Supplies the program's main. The moc output is included after it because a class with Q_OBJECT
// that is defined in a .cpp file needs its generated code in the same file.
HB_APP_TEST_MAIN(ProjectCommandsTest)
#include "project_commands_test.moc"
