// Program start and end with both windows: the first-start state, the placements stored at
// close and restored at the next start, and the one entry list both windows share.
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include "app/composition/CompositionTools.h"
#include "app/preview/ImageFrame.h"
#include "app/project/ProjectCommands.h"
#include "app/tests/AppTestMain.h"
#include "app/tests/AppWindows.h"
#include "app/tests/TestDialogs.h"
#include "app/widgets/EntryTableView.h"
#include "app/widgets/ImageView.h"
#include "entries/EntryList.h"

class StartUpTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir;
  QString SettingsPath() const { return dir.filePath(QStringLiteral("hakubeta.ini")); }

 private slots:
  void init() { QFile::remove(SettingsPath()); }

  void firstStartShowsTheMainWindowOnly() {
    TestDialogs dialogs;
    AppWindows app(SettingsPath());
    MainWindow& main = *app.Main;

    QVERIFY(main.isVisible());
    QVERIFY(!app.Preview->isVisible());
    QCOMPARE(main.windowTitle(), QStringLiteral("ヘッダー画像文字入れ補助ツール - Hakubeta 7号"));
    // As narrow as designed; as tall as eight rows of the entry list need (see below).
    QCOMPARE(main.width(), 554);
    QVERIFY(main.height() >= 450);
    QCOMPARE(app.Preview->windowTitle(), QStringLiteral("プレビュー画面"));
    QCOMPARE(Named<QTabWidget>(main, "PageControl1")->currentIndex(), 0);
    QCOMPARE(Named<QTabWidget>(main, "PageControl1")->tabText(0), QStringLiteral("文字設定"));

    // An empty list with the four columns.
    QTableView* view = Named<QTableView>(main, "lvStrs");
    QCOMPARE(view->model()->rowCount(), 0);
    const struct {
      const char* caption;
      int width;
    } columns[] = {{"No", 40}, {"文字列", 200}, {"X位置", 45}, {"Y位置", 45}};
    QCOMPARE(view->model()->columnCount(), 4);
    for (int c = 0; c < 4; ++c) {
      QCOMPARE(view->model()->headerData(c, Qt::Horizontal).toString(),
               QString::fromUtf8(columns[c].caption));
      QCOMPARE(view->horizontalHeader()->sectionSize(c), columns[c].width);
    }

    // The white default picture, shown in the frame.
    QCOMPARE(app.Main->Document().BasePicture().Width(), 850);
    QCOMPARE(app.Main->Document().BasePicture().Height(), 150);
    QVERIFY(AllWhite(app.Main->Document().BasePicture()));
    const Surface& shown = app.Preview->Frame->PictureView->Bitmap();
    QCOMPARE(shown.Width(), 850);
    QCOMPARE(shown.Height(), 150);
    QVERIFY(AllWhite(shown));
    QCOMPARE(app.Preview->Frame->DragFixX, 2);
    QCOMPARE(app.Preview->Frame->DragFixY, 2);
    QVERIFY(dialogs.Errors.isEmpty());
  }

  void closingWritesBothPlacementsAndTheNextStartRestoresThem() {
    const QRect mainPlace(130, 90, 554, 450);
    const QRect previewPlace(300, 420, 700, 180);
    {
      TestDialogs dialogs;
      AppWindows app(SettingsPath());
      app.Main->setGeometry(mainPlace);
      app.Preview->setGeometry(previewPlace);
      // The preview window was never shown: its placement is stored all the same.
      QVERIFY(!app.Preview->isVisible());
      QVERIFY(app.Main->close());
    }

    QFile file(SettingsPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QByteArray expected =
        "Form1.Pos=300\t420\t700\t180\r\n"
        "frmFontSetting.Pos=130\t90\t554\t450"
        "\t#_ZQDivKeyValues_#\t\t#_ZQDivMultiLine_#\t"
        "\t#_ZQDivComponent_#\t\r\n";
    QCOMPARE(bytes, expected);

    TestDialogs dialogs;
    AppWindows again(SettingsPath());
    QCOMPARE(again.Main->geometry(), mainPlace);
    QCOMPARE(again.Preview->geometry(), previewPlace);
    // Nothing but the placements is kept.
    QCOMPARE(again.Main->Document().Entries().Count(), 0);
    QVERIFY(AllWhite(again.Main->Document().BasePicture()));
  }

  // A 30-entry banner is common: the list shows eight rows or more at the window's first
  // size, with the design aids' two columns too (and their scroll bar); it grows with a
  // taller window, and its splitter trades the controls' room for more rows.
  void theEntryListGrowsWithTheWindowAndItsSplitter_data() {
    QTest::addColumn<bool>("extraColumns");
    QTest::newRow("four columns") << false;
    QTest::newRow("with the contrast and crop columns") << true;
  }
  void theEntryListGrowsWithTheWindowAndItsSplitter() {
    QFETCH(bool, extraColumns);
    TestDialogs dialogs;
    AppWindows app(SettingsPath());
    MainWindow& main = *app.Main;
    for (int i = 0; i < 30; ++i) Named<QAbstractButton>(main, "btRegist")->click();
    if (extraColumns) {
      main.Composition->ContrastCheck->setChecked(true);
      main.Composition->CropOverlay->setChecked(true);
    }
    auto* list = main.findChild<QTableView*>(QStringLiteral("lvStrs"));
    auto rowsShown = [list] {
      QCoreApplication::processEvents();
      return list->viewport()->height() / list->rowHeight(0);
    };
    const int designed = rowsShown();
    QVERIFY2(designed >= 8, qPrintable(QString::number(designed)));
    // The window's first size fits the screen's room.
    QVERIFY(main.screen()->availableGeometry().height() >= main.frameGeometry().height());

    main.resize(main.width(), main.height() + 500);
    const int taller = rowsShown();
    QVERIFY2(taller >= designed + 20,
             qPrintable(QStringLiteral("%1 -> %2").arg(designed).arg(taller)));
    // The controls keep their size; the list took the room.
    QVERIFY(main.findChild<QWidget*>(QStringLiteral("edStr"))->isVisible());

    // The splitter's handle moves room between the list and the controls.
    auto* split = main.findChild<QSplitter*>(QStringLiteral("entrySplitter"));
    QSplitterHandle* handle = split->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip - QPoint(0, 100));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(0, 100));
    QVERIFY2(rowsShown() < taller, qPrintable(QString::number(rowsShown())));
    QVERIFY(rowsShown() >= designed);
  }

  // What "open with" runs (hakubeta FILE), and work brought back after a crash, show in the
  // preview window at once; a plain start shows the main window only.
  void whatComesInAtStartIsShown_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("a picture") << QStringLiteral("picture");
    QTest::newRow("a project") << QStringLiteral("project");
    QTest::newRow("a recovered session") << QStringLiteral("recovery");
    QTest::newRow("nothing") << QString();
  }
  void whatComesInAtStartIsShown() {
    QFETCH(QString, what);
    QDir(ProjectCommands::RecoveryFolder()).removeRecursively();
    QStringList files;
    {
      TestDialogs dialogs;
      AppWindows before(dir.filePath(QStringLiteral("other.ini")));
      const QString picture = dir.filePath(QStringLiteral("写真.png"));
      QImage image(300, 100, QImage::Format_RGB32);
      image.fill(Qt::darkBlue);
      QVERIFY(image.save(picture));
      if (what == QStringLiteral("picture")) files << picture;
      before.Main->LoadBasePicture(picture);
      Named<QAbstractButton>(*before.Main, "btRegist")->click();
      if (what == QStringLiteral("project")) {
        dialogs.SaveProjectAnswers = {dir.filePath(QStringLiteral("作業.hbproj"))};
        before.Main->Projects->tbSaveProject->trigger();
        files << dir.filePath(QStringLiteral("作業.hbproj"));
      }
      if (what == QStringLiteral("recovery")) {
        before.Main->Projects->WriteRecovery();
        // As a run that died left it.
        QVERIFY(QFile::rename(
            before.Main->Projects->RecoveryPath(),
            ProjectCommands::RecoveryFolder() + QStringLiteral("/recovery-99999999.hbproj")));
      }
    }
    TestDialogs dialogs;
    dialogs.YesNoAnswers = {ModalAnswer::Yes};
    AppWindows app(SettingsPath());
    QVERIFY(!app.Preview->isVisible());
    app.Main->OpenAtStart(files);
    QCoreApplication::processEvents();
    QCOMPARE(app.Preview->isVisible(), !what.isEmpty());
    QVERIFY(dialogs.Errors.isEmpty());
    if (what.isEmpty()) return;
    // The preview shows the picture that came in (dark blue), not the white default.
    const Surface& shown = app.Preview->Frame->PictureView->Bitmap();
    QCOMPARE(shown.Width(), 300);
    QCOMPARE(shown.ScanLine(90)[290] & 0xFFFFFF, Pixel(0x000080));
    QCOMPARE(app.Main->Document().Entries().Count(), what == QStringLiteral("picture") ? 0 : 1);
  }

  void anEntryRegisteredInTheMainWindowAppearsInThePreviewAtOnce() {
    TestDialogs dialogs;
    AppWindows app(SettingsPath());
    QVERIFY(&app.Main->Document() == &app.Document);
    QVERIFY(AllWhite(app.Preview->Frame->PictureView->Bitmap()));
    Click(*app.Main, "btRegist");
    QCOMPARE(Named<QTableView>(*app.Main, "lvStrs")->model()->rowCount(), 1);
    QVERIFY(!AllWhite(app.Preview->Frame->PictureView->Bitmap()));
  }
};

HB_APP_TEST_MAIN(StartUpTest)
#include "startup_test.moc"
