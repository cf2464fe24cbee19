// The preview window: picking and dragging entries with the mouse, and pictures dropped on
// the window from the desktop.
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollArea>
#include <QTableView>
#include <QUrl>
#include <QtTest>

#include "app/ImageFrame.h"
#include "app/ImageView.h"
#include "app/SpinEdit.h"
#include "app/tests/AppTestMain.h"
#include "app/tests/AppWindows.h"
#include "app/tests/TestDialogs.h"
#include "entries/EntryList.h"
#include "platform/EntryTableView.h"
#include "platform/JpegCodec.h"

namespace {

Surface Filled(int width, int height, Pixel pixel) {
  Surface picture(width, height);
  picture.Fill(pixel);
  return picture;
}

}  // namespace

class PreviewTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<RunningApp> app;

  MainWindow& Main() { return app->Main(); }
  PreviewWindow& Preview() { return app->Preview(); }
  ImageView* Picture() { return Preview().Frame->Image1; }
  TextLayer& Entry(int index) { return app->Entry(index); }
  QString Cell(int row, int column) { return app->Cell(row, column); }
  void Register(int x, int y) { app->Register(x, y); }
  void Press(QPoint p, Qt::MouseButton button = Qt::LeftButton,
             Qt::MouseButtons held = Qt::NoButton) {
    SendMouse(Picture(), QEvent::MouseButtonPress, p, button, held | button);
  }
  void Move(QPoint p, Qt::MouseButtons held = Qt::LeftButton) {
    SendMouse(Picture(), QEvent::MouseMove, p, Qt::NoButton, held);
  }
  void Release(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
    SendMouse(Picture(), QEvent::MouseButtonRelease, p, button, Qt::NoButton);
  }
  QString WriteJpeg(const QString& path, int width, int height) {
    SaveJpegFile(Filled(width, height, 0x00336699), path);
    return path;
  }
  void Drop(const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Preview(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Preview(), &drop);
  }

 private slots:
  void init() {
    app = std::make_unique<RunningApp>();
    Main().tbDisplayPreviewClick();
  }
  void cleanup() {
    QVERIFY2(app->Dialogs.Unscripted.isEmpty(), qPrintable(app->Dialogs.Unscripted.join(u',')));
    app.reset();
  }

  void anEntryMovesByExactlyTheMouseMovement_data() {
    QTest::addColumn<int>("button");
    QTest::newRow("left button") << int(Qt::LeftButton);
    QTest::newRow("right button") << int(Qt::RightButton);
  }
  void anEntryMovesByExactlyTheMouseMovement() {
    QFETCH(int, button);
    const auto mouseButton = Qt::MouseButton(button);
    Register(50, 20);  // at (60, 30)
    Press(QPoint(80, 50), mouseButton);
    QVERIFY(Main().Entries->Dragging);
    QCOMPARE(Main().Entries->Selected, 0);
    Move(QPoint(130, 70), mouseButton);
    QCOMPARE(Entry(0).PosX, 110);
    QCOMPARE(Entry(0).PosY, 50);
    QCOMPARE(Entry(0).EntryRec.PosX, std::string("110"));
    // The list view shows the new place only at the drop.
    QCOMPARE(Cell(0, 2), QStringLiteral("60"));
    Move(QPoint(100, 95), mouseButton);
    QCOMPARE(Entry(0).PosX, 80);
    QCOMPARE(Entry(0).PosY, 75);
    Release(QPoint(100, 95), mouseButton);
    QVERIFY(!Main().Entries->Dragging);
    QCOMPARE(Main().Entries->Selected, -1);
    QCOMPARE(Cell(0, 2), QStringLiteral("80"));
    QCOMPARE(Cell(0, 3), QStringLiteral("75"));
  }

  void theDraggedEntryIsDrawnAndShownWhereItMoved() {
    Register(50, 20);
    const Surface before = Picture()->Bitmap();
    Press(QPoint(80, 50));
    Move(QPoint(380, 50));
    QVERIFY(!(Picture()->Bitmap() == before));
    Release(QPoint(380, 50));
    // The same entry drawn at its new place by a fresh composite.
    EntryList& entries = *Main().Entries;
    entries.Draw(nullptr);
    QVERIFY(Picture()->Bitmap() == entries.Composite);
  }

  void aSlowDragToTheTopLeftStopsAtThree() {
    Register(50, 20);
    Press(QPoint(80, 50));
    for (int step = 1; step <= 80; ++step) Move(QPoint(80 - step, std::max(0, 50 - step)));
    Release(QPoint(0, 0));
    QCOMPARE(Entry(0).PosX, 3);
    QCOMPARE(Entry(0).PosY, 3);
  }

  void dragsStopThirtyPixelsBeforeTheRightAndBottomEdges() {
    Register(50, 20);
    Press(QPoint(80, 50));
    Move(QPoint(849, 149));
    Release(QPoint(849, 149));
    QCOMPARE(Entry(0).PosX, 820);
    QCOMPARE(Entry(0).PosY, 120);
  }

  void onAPictureNarrowerThan33PixelsTheEdgeRuleGivesANegativePlace() {
    const QString path = WriteJpeg(app->Path(QStringLiteral("narrow.jpg")), 20, 20);
    Main().LoadBasePicture(path);
    Register(-10, -10);  // at (0, 0)
    Press(QPoint(5, 5));
    QCOMPARE(Main().Entries->Selected, 0);
    Move(QPoint(6, 6));
    Release(QPoint(6, 6));
    QCOMPARE(Entry(0).PosX, -10);
    QCOMPARE(Entry(0).PosY, -10);
  }

  void aPressInAnOverlapPicksTheLaterEntryUnlessTheOtherIsPicked() {
    Register(0, 0);   // entry 0 at (10, 10)
    Register(40, 0);  // entry 1 at (50, 10), overlapping entry 0
    Press(QPoint(70, 30));
    QCOMPARE(Main().Entries->Selected, 1);
    Release(QPoint(70, 30));
    QCOMPARE(Main().Entries->Selected, -1);

    // Left button on entry 0 alone, then the right button in the overlap while the left is
    // still held: entry 0 stays picked.
    Press(QPoint(20, 30));
    QCOMPARE(Main().Entries->Selected, 0);
    Press(QPoint(70, 30), Qt::RightButton, Qt::LeftButton);
    QCOMPARE(Main().Entries->Selected, 0);
    Release(QPoint(70, 30));
  }

  // A vertical entry is picked on its tall column and dragged like any other; the list
  // keeps it vertical.
  void aVerticalEntryIsPickedOnItsColumnAndDragged() {
    Main().cbVertical->setChecked(true);
    Register(50, 20);  // at (60, 30)
    TextLayer& entry = Entry(0);
    QVERIFY(entry.Vertical);
    QCOMPARE(entry.EntryRec.Vertical, std::string("1"));
    QVERIFY(entry.MaskHeight > 3 * entry.MaskWidth);

    // Beside the column, where a line of the same text would lie: nothing.
    Press(QPoint(60 + entry.MaskWidth + 20, 40));
    QCOMPARE(Main().Entries->Selected, -1);
    Release(QPoint(60 + entry.MaskWidth + 20, 40));

    // Far down the column: picked and dragged by exactly the mouse's movement.
    Press(QPoint(70, 130));
    QVERIFY(Main().Entries->Dragging);
    QCOMPARE(Main().Entries->Selected, 0);
    Move(QPoint(170, 120));
    QCOMPARE(entry.PosX, 160);
    QCOMPARE(entry.PosY, 20);
    Release(QPoint(170, 120));
    QCOMPARE(Cell(0, 2), QStringLiteral("160"));
    QCOMPARE(Cell(0, 3), QStringLiteral("20"));
    QVERIFY(Entry(0).Vertical);

    EntryList& entries = *Main().Entries;
    entries.Draw(nullptr);
    QVERIFY(Picture()->Bitmap() == entries.Composite);
  }

  void aPressBesideEveryEntryPicksNothing() {
    Register(0, 0);
    Press(QPoint(800, 140));
    QCOMPARE(Main().Entries->Selected, -1);
    QVERIFY(!Main().Entries->Dragging);
    Move(QPoint(700, 100), Qt::LeftButton);
    Release(QPoint(700, 100));
    QCOMPARE(Entry(0).PosX, 10);
  }

  void droppingOnePictureLoadsIt() {
    const QString path = WriteJpeg(app->Path(QStringLiteral("picture.JPG")), 300, 100);
    Drop({path});
    QVERIFY(app->Dialogs.Errors.isEmpty());
    QVERIFY(app->Dialogs.Questions.empty());
    QCOMPARE(Preview().BasePicture.Width(), 300);
    QCOMPARE(Preview().size(), QSize(304, 104));
    QCOMPARE(Picture()->Bitmap().Width(), 300);
  }

  void droppingTwoFilesLoadsNothing() {
    const QString a = WriteJpeg(app->Path(QStringLiteral("a.jpg")), 300, 100);
    const QString b = WriteJpeg(app->Path(QStringLiteral("b.jpg")), 300, 100);
    Drop({a, b});
    QCOMPARE(app->Dialogs.Errors,
             QStringList{QStringLiteral("ファイルは１つだけドロップしてください")});
    QCOMPARE(Preview().BasePicture.Width(), 850);
  }

  void droppingAnotherKindOfFileAsksFirst() {
    QFile text(app->Path(QStringLiteral("notes.txt")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("hello");
    text.close();
    const QSize before = Preview().size();

    app->Dialogs.YesNoAnswers = {ModalAnswer::No};
    Drop({text.fileName()});
    QCOMPARE(app->Dialogs.Questions.size(), size_t(1));
    QVERIFY(app->Dialogs.Questions[0].Message.contains(text.fileName()));
    QCOMPARE(Preview().size(), before);

    app->Dialogs.YesNoAnswers = {ModalAnswer::Yes};
    Drop({text.fileName()});
    QVERIFY(app->Dialogs.Errors.isEmpty());
    QCOMPARE(Preview().BasePicture.Width(), 850);
    QCOMPARE(Preview().size(), QSize(854, 154));
  }

  void aLongPathOpensTheFileThatWasDropped() {
    QString folder = app->Folder.path();
    for (int i = 0; i < 6; ++i) {
      folder += QStringLiteral("/とても長いフォルダの名前%1_abcdefghij").arg(i);
    }
    QVERIFY(QDir().mkpath(folder));
    const QString path = WriteJpeg(folder + QStringLiteral("/写真.jpg"), 123, 45);
    QVERIFY(path.toUtf8().size() > 254);
    Drop({path});
    QVERIFY(app->Dialogs.Errors.isEmpty());
    QCOMPARE(Preview().BasePicture.Width(), 123);
    QCOMPARE(Preview().BasePicture.Height(), 45);
  }
};

HB_APP_TEST_MAIN(PreviewTest)
#include "preview_test.moc"
