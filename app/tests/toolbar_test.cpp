// The tool bar commands: new, open, save, show the preview window, about; with real
// picture files in a folder of the test's own.
#include <QAction>
#include <QFile>
#include <QRegularExpression>
#include <QTableView>
#include <QtTest>

#include "app/JapaneseUi.h"
#include "app/preview/ImageFrame.h"
#include "app/tests/AppTestMain.h"
#include "app/tests/AppWindows.h"
#include "app/tests/TestDialogs.h"
#include "app/widgets/EntryTableView.h"
#include "app/widgets/ImageView.h"
#include "app/widgets/SpinEdit.h"
#include "entries/EntryList.h"
#include "platform/JpegCodec.h"
#include "platform/PictureFiles.h"

namespace {

// A picture with a colour gradient, so that loading it is visible.
Surface Gradient(int width, int height) {
  Surface picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The low byte grows with x and the next with y, and the third is fixed at 90, so no pixel
      // can be white and AllWhite fails on a loaded gradient. The division comes last to keep the
      // integer result from collapsing to 0: at width 300, x = 299 gives 299 * 255 / 300 = 254.
      picture.ScanLine(y)[x] = Pixel((x * 255 / width) | ((y * 255 / height) << 8) | (90 << 16));
    }
  }
  return picture;
}

// A file that cannot be opened reads as an empty array, so a missing file fails a later startsWith
// or content comparison instead of needing its own check.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class ToolBarTest : public QObject {
  Q_OBJECT

 private:
  // Made in init and dropped in cleanup, which Qt Test runs around each test function and each
  // data row, so no list, picture or dialog answer carries over. The helpers below dereference it
  // and are valid only between the two.
  std::unique_ptr<RunningApp> app;

  MainWindow& Main() { return app->Main(); }
  PreviewWindow& Preview() { return app->Preview(); }
  int Rows() { return app->Rows(); }
  QString Path(const QString& name) { return app->Path(name); }
  void Register(int x, int y) { app->Register(x, y); }
  // Returns the full path so the call can stand directly in a list of dialog answers. JPEG is
  // lossy, so tests using it check size and non-whiteness, not exact colours.
  QString WriteJpeg(const QString& name, int width, int height) {
    SaveJpegFile(Gradient(width, height), Path(name));
    return Path(name);
  }

 private slots:
  void init() { app = std::make_unique<RunningApp>(); }
  void cleanup() {
    // The joined entries become the failure text, so a test that leaves anything in Unscripted
    // fails here even if its own checks passed.
    QVERIFY2(app->Dialogs.Unscripted.isEmpty(), qPrintable(app->Dialogs.Unscripted.join(u',')));
    app.reset();
  }

  void newAnsweredYesEmptiesTheListAndRestoresTheDefaultPicture() {
    // Answers have to be in place before trigger(), because the action's work, dialogs included,
    // is done by the time trigger() returns.
    app->Dialogs.OpenAnswers = {WriteJpeg(QStringLiteral("photo.jpg"), 300, 120)};
    Named<QAction>(Main(), "tbOpenImage")->trigger();
    for (int i = 0; i < 5; ++i) Register(i * 20, 0);
    // Saved, so that new asks its own question (unsaved work gets the save question alone).
    app->Dialogs.SaveProjectAnswers = {app->Path(QStringLiteral("saved.hbproj"))};
    Named<QAction>(Main(), "tbSaveProject")->trigger();
    // Taken after the open, which may refit the window. The last check compares against it: going
    // back from a 300 wide picture to the 850 wide default must not resize the preview.
    const QSize previewSize = Preview().size();

    app->Dialogs.YesNoAnswers = {ModalAnswer::No};
    Named<QAction>(Main(), "tbNewFile")->trigger();
    QCOMPARE(Rows(), 5);
    QCOMPARE(Main().Document().BasePicture().Width(), 300);

    app->Dialogs.YesNoAnswers = {ModalAnswer::Yes};
    Named<QAction>(Main(), "tbNewFile")->trigger();
    // The refused attempt asked a question too, so back() picks the latest one.
    QCOMPARE(app->Dialogs.Questions.back().Message, QStringLiteral("新規作成をします"));
    QCOMPARE(Rows(), 0);
    QCOMPARE(Main().Document().Entries().Count(), 0);
    QCOMPARE(Main().Document().BasePicture().Width(), 850);
    QCOMPARE(Main().Document().BasePicture().Height(), 150);
    // The document and the preview hold separate views of the state, so the bitmap actually
    // displayed is checked as well as the base picture.
    const Surface& shown = Preview().Frame->PictureView->Bitmap();
    QCOMPARE(shown.Width(), 850);
    QVERIFY(AllWhite(shown));
    QCOMPARE(Preview().size(), previewSize);
  }

  void openingAPictureFitsThePreviewWindowAndShowsIt() {
    QVERIFY(!Preview().isVisible());
    Register(0, 0);
    app->Dialogs.OpenAnswers = {WriteJpeg(QStringLiteral("banner.JPEG"), 850, 150)};
    Named<QAction>(Main(), "tbOpenImage")->trigger();
    QVERIFY(Preview().isVisible());
    // The fitted size is the picture plus 4 pixels each way: 850 + 4 by 150 + 4.
    QCOMPARE(Preview().size(), QSize(854, 154));
    QCOMPARE(Main().Document().BasePicture().Width(), 850);
    // The default picture is also 850 wide, so it is the colour, not the width, that proves the
    // file was loaded.
    QVERIFY(!AllWhite(Main().Document().BasePicture()));
    // The entry keeps its place and is re-based onto the new picture.
    QCOMPARE(Main().Document().Entries().GetLayer(0).PosX, 10);
    QCOMPARE(Main().Document().Entries().GetLayer(0).BaseWidth, 850);
    QCOMPARE(Main().Document().Pictures().FileName, Path(QStringLiteral("banner.JPEG")));
  }

  void cancellingTheOpenDialogStillShowsThePreview() {
    app->Dialogs.OpenAnswers = {std::nullopt};
    Named<QAction>(Main(), "tbOpenImage")->trigger();
    QVERIFY(Preview().isVisible());
    QCOMPARE(Main().Document().BasePicture().Width(), 850);
    // This is not the fitted 854 by 154, which shows that a cancelled dialog shows the window
    // without fitting it.
    QCOMPARE(Preview().size(), QSize(650, 153));
  }

  void aFileOfAnotherTypeLoadsNothingButFitsTheWindow() {
    QFile other(Path(QStringLiteral("icon.ico")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("not a picture this program opens");
    other.close();
    app->Dialogs.OpenAnswers = {other.fileName()};
    Named<QAction>(Main(), "tbOpenImage")->trigger();
    QVERIFY(app->Dialogs.Errors.isEmpty());
    // Nothing was loaded, so the fit is to the default 850 by 150 picture.
    QCOMPARE(Preview().size(), QSize(854, 154));
    QVERIFY(AllWhite(Main().Document().BasePicture()));
  }

  // Qt Test finds this table by the _data suffix. Column names and types must match the QFETCH
  // calls in the test, or the fetch fails at run time.
  void aPictureThatCannotBeReadChangesNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty jpeg") << "empty.jpg" << QByteArray() << "（JPEG エラー ";
    // The length is explicit: 4 escaped bytes plus the 7 letters of "garbage" make 11. The letter
    // g is not a hex digit, so it ends the \xE0 escape.
    QTest::newRow("corrupt jpeg") << "corrupt.jpg" << QByteArray("\xFF\xD8\xFF\xE0garbage", 11)
                                  << "（JPEG エラー ";
    QTest::newRow("bad bitmap") << "bad.bmp" << QByteArray("BMxxxxxxxxxxxxxxxxxx") << "bad.bmp";
  }
  void aPictureThatCannotBeReadChangesNothing() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    Register(0, 0);
    QFile file(Path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // Measured before the attempt, because a failed read must leave the window unfitted, unlike a
    // file of another type.
    const QSize previewSize = Preview().size();
    app->Dialogs.OpenAnswers = {file.fileName()};
    Named<QAction>(Main(), "tbOpenImage")->trigger();
    QCOMPARE(app->Dialogs.Errors.size(), 1);
    QVERIFY2(app->Dialogs.Errors[0].contains(message), qPrintable(app->Dialogs.Errors[0]));
    QCOMPARE(Preview().size(), previewSize);
    QCOMPARE(Main().Document().BasePicture().Width(), 850);
    QVERIFY(AllWhite(Main().Document().BasePicture()));
    QCOMPARE(Main().Document().Entries().GetLayer(0).BaseWidth, 850);
  }

  void saveWritesTheFormatTheNameSays_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("magic");
    const QByteArray jpeg("\xFF\xD8\xFF", 3);
    // The filter decides only when the typed name has no extension: 1 appends .jpg and 2 appends
    // .bmp.
    QTest::newRow("jpeg filter") << "banner" << 1 << "banner.jpg" << jpeg;
    QTest::newRow("bitmap filter") << "banner" << 2 << "banner.bmp" << QByteArray("BM");
    // From here the typed extension wins over the filter: banner.JPG under filter 2 is still
    // written as JPEG, with its name unchanged.
    QTest::newRow("upper-case jpg") << "banner.JPG" << 2 << "banner.JPG" << jpeg;
    QTest::newRow("jpeg extension") << "banner.jpeg" << 2 << "banner.jpeg" << jpeg;
    QTest::newRow("png extension") << "banner.png" << 1 << "banner.png" << QByteArray("\x89PNG");
    QTest::newRow("bmp extension") << "banner.bmp" << 1 << "banner.bmp" << QByteArray("BM");
    // An unknown extension is kept in the name but gets bitmap content, even under the JPEG
    // filter.
    QTest::newRow("other extension") << "banner.txt" << 1 << "banner.txt" << QByteArray("BM");
  }
  void saveWritesTheFormatTheNameSays() {
    QFETCH(QString, typed);
    QFETCH(int, filter);
    QFETCH(QString, written);
    QFETCH(QByteArray, magic);
    // A fresh folder means the target never exists yet, so no overwrite question comes up. It is
    // deleted when the test returns.
    QTemporaryDir out;
    Register(0, 0);
    app->Dialogs.SaveAnswers = {IUserDialogs::SaveChoice{out.filePath(typed), filter, {}, {}}};
    Named<QAction>(Main(), "tbSaveImage")->trigger();
    QVERIFY(app->Dialogs.Errors.isEmpty());
    const QByteArray bytes = ReadAll(out.filePath(written));
    QVERIFY2(bytes.startsWith(magic), qPrintable(written));
    // The saved picture is the frame's: the registered entry is in it.
    if (magic != QByteArray("\xFF\xD8\xFF", 3)) {
      Surface saved;
      // The PNG row comes through here too, so this loader has to read both formats. JPEG rows are
      // left out because lossy pixels would not compare equal.
      LoadBitmapFile(out.filePath(written), saved);
      const Surface& shown = Preview().Frame->PictureView->Bitmap();
      QCOMPARE(saved.Width(), shown.Width());
      QVERIFY(!AllWhite(saved));
      for (int y = 0; y < shown.Height(); ++y) {
        for (int x = 0; x < shown.Width(); ++x) {
          // The mask drops the top byte, leaving the three colour bytes to compare.
          QCOMPARE(saved.ScanLine(y)[x] & 0xFFFFFF, shown.ScanLine(y)[x] & 0xFFFFFF);
        }
      }
    }
  }

  void saveOverAnExistingFileAsksFirst() {
    const QString target = Path(QStringLiteral("existing.jpg"));
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old content");
    file.close();

    // No and Cancel must both leave the file untouched. Each round assigns both answer lists
    // afresh, so every save gets one file choice and one reply.
    for (ModalAnswer answer : {ModalAnswer::No, ModalAnswer::Cancel}) {
      app->Dialogs.SaveAnswers = {IUserDialogs::SaveChoice{target, 1, {}, {}}};
      app->Dialogs.YesNoAnswers = {answer};
      Named<QAction>(Main(), "tbSaveImage")->trigger();
      QCOMPARE(ReadAll(target), QByteArray("old content"));
    }
    QCOMPARE(app->Dialogs.Questions.back().Message,
             QStringLiteral("すでに同じファイル名が存在しますが保存しますか？\r\n\r\n[") + target +
                 QStringLiteral("]"));

    app->Dialogs.SaveAnswers = {IUserDialogs::SaveChoice{target, 1, {}, {}}};
    app->Dialogs.YesNoAnswers = {ModalAnswer::Yes};
    Named<QAction>(Main(), "tbSaveImage")->trigger();
    // The JPEG signature in place of "old content" proves that Yes really replaced the file.
    QVERIFY(ReadAll(target).startsWith(QByteArray("\xFF\xD8\xFF", 3)));
  }

  void aSaveThatCannotBeWrittenNamesTheFile() {
    // The folder is never created, so writing fails. As the target does not exist either, no
    // overwrite answer is prepared.
    const QString target = Path(QStringLiteral("missing-folder/banner.bmp"));
    app->Dialogs.SaveAnswers = {IUserDialogs::SaveChoice{target, 2, {}, {}}};
    Named<QAction>(Main(), "tbSaveImage")->trigger();
    QCOMPARE(app->Dialogs.Errors.size(), 1);
    QVERIFY2(app->Dialogs.Errors[0].contains(QStringLiteral("banner.bmp")),
             qPrintable(app->Dialogs.Errors[0]));
  }

  void cancellingTheSaveDialogWritesNothing() {
    // An empty optional stands for a cancelled dialog, after which neither an error nor an
    // overwrite question may appear.
    app->Dialogs.SaveAnswers = {std::nullopt};
    Named<QAction>(Main(), "tbSaveImage")->trigger();
    QVERIFY(app->Dialogs.Errors.isEmpty());
    QVERIFY(app->Dialogs.Questions.empty());
  }

  void displayPreviewShowsTheWindowAndAboutShowsTheTitle() {
    Named<QAction>(Main(), "tbDisplayPreview")->trigger();
    QVERIFY(Preview().isVisible());
    // The second trigger starts from a minimized window, so the command has to restore it and not
    // merely show it.
    Preview().showMinimized();
    Named<QAction>(Main(), "tbDisplayPreview")->trigger();
    QVERIFY(!Preview().isMinimized());

    Named<QAction>(Main(), "ToolButton5")->trigger();
    // The cast gives both sides of QCOMPARE the same type, which its template needs.
    QCOMPARE(app->Dialogs.Infos.size(), size_t(1));
    QCOMPARE(app->Dialogs.Infos[0].Caption, kApplicationTitle);
    // The about box names the version ("版 7.0").
    QVERIFY2(app->Dialogs.Infos[0].Message.contains(
                 QRegularExpression(QStringLiteral("\n版 [0-9]+\\.[0-9]+"))),
             qPrintable(app->Dialogs.Infos[0].Message));
  }
};

// The class is defined in a .cpp file, so the moc output has to be included below it; without that
// the Q_OBJECT members would have no definitions at link time.
HB_APP_TEST_MAIN(ToolBarTest)
#include "toolbar_test.moc"
