// The preview window: picking and dragging entries with the mouse, and pictures dropped on
// the window from the desktop.
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFocusEvent>
#include <QImage>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QUrl>
#include <QtTest>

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

class PreviewTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<RunningApp> app;

  MainWindow& Main() { return app->Main(); }
  PreviewWindow& Preview() { return app->Preview(); }
  ImageView* Picture() { return Preview().Frame->PictureView; }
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
    DropUrls(urls);
  }
  // Drops the URLs on the preview window. The drop returns before any box is shown or any
  // picture loaded; what the drop does comes from the event loop afterwards.
  void DropUrls(const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Preview(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    const qsizetype errors = app->Dialogs.Errors.size();
    const size_t questions = app->Dialogs.Questions.size();
    const QSize size = Preview().size();
    QApplication::sendEvent(&Preview(), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(app->Dialogs.Errors.size(), errors);
    QCOMPARE(app->Dialogs.Questions.size(), questions);
    QCOMPARE(Preview().size(), size);
    QCoreApplication::processEvents();
  }
  // Shows a picture of width x height in a preview window of the given size, so that the
  // picture scrolls.
  void ShowScrolledPicture(int width, int height, QSize window) {
    Main().LoadBasePicture(WriteJpeg(app->Path(QStringLiteral("wide.jpg")), width, height));
    Preview().resize(window);
    QCoreApplication::processEvents();
  }

 private slots:
  void init() {
    app = std::make_unique<RunningApp>();
    Trigger(Main(), "tbDisplayPreview");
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
    QVERIFY(Main().Document().Entries().Dragging);
    QCOMPARE(Main().Document().Entries().Selected, 0);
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
    QVERIFY(!Main().Document().Entries().Dragging);
    QCOMPARE(Main().Document().Entries().Selected, -1);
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
    EntryList& entries = Main().Document().Entries();
    entries.Draw(nullptr);
    QVERIFY(Picture()->Bitmap() == entries.Composite);
  }

  // The entries are drawn straight into the picture the preview shows, so the window holds
  // the finished picture once (a large photo's worth of memory), through a drag too; that
  // picture is what a fresh composite gives.
  void theFinishedPictureIsHeldOnce() {
    Register(50, 20);
    EntryList& entries = Main().Document().Entries();
    const auto heldOnce = [&] {
      return entries.Composite.Width() == 0 && &entries.Picture() == &Picture()->Bitmap();
    };
    QVERIFY(heldOnce());
    Press(QPoint(80, 50));
    Move(QPoint(200, 60));
    QVERIFY(heldOnce());
    Release(QPoint(200, 60));
    QVERIFY(heldOnce());
    const Surface shown = Picture()->Bitmap();
    entries.Draw(nullptr);
    QVERIFY(shown == entries.Composite);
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
    Preview().SetClientSize(854, 154);  // the whole 850 x 150 picture in view
    QCoreApplication::processEvents();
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
    QCOMPARE(Main().Document().Entries().Selected, 0);
    Move(QPoint(6, 6));
    Release(QPoint(6, 6));
    QCOMPARE(Entry(0).PosX, -10);
    QCOMPARE(Entry(0).PosY, -10);
  }

  void aPressInAnOverlapPicksTheLaterEntryUnlessTheOtherIsPicked() {
    Register(0, 0);   // entry 0 at (10, 10)
    Register(40, 0);  // entry 1 at (50, 10), overlapping entry 0
    Press(QPoint(70, 30));
    QCOMPARE(Main().Document().Entries().Selected, 1);
    Release(QPoint(70, 30));
    QCOMPARE(Main().Document().Entries().Selected, -1);

    // Left button on entry 0 alone, then the right button in the overlap while the left is
    // still held: entry 0 stays picked.
    Press(QPoint(20, 30));
    QCOMPARE(Main().Document().Entries().Selected, 0);
    Press(QPoint(70, 30), Qt::RightButton, Qt::LeftButton);
    QCOMPARE(Main().Document().Entries().Selected, 0);
    Release(QPoint(70, 30));
  }

  // However a drag loses its mouse, it ends cleanly: no error box, the drag over, the
  // entry where it was last drawn and its row showing that place; Escape puts it back.
  void aDragThatLosesItsMouseEndsCleanly_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QPoint>("place");
    QTest::newRow("second button pressed beside every entry")
        << QStringLiteral("second button") << QPoint(110, 50);
    QTest::newRow("press beside every entry after a lost release")
        << QStringLiteral("press after lost release") << QPoint(110, 50);
    QTest::newRow("move without a button: the release went elsewhere")
        << QStringLiteral("move without button") << QPoint(110, 50);
    QTest::newRow("focus loss") << QStringLiteral("focus loss") << QPoint(110, 50);
    QTest::newRow("window hidden") << QStringLiteral("hidden") << QPoint(110, 50);
    QTest::newRow("Escape returns the entry") << QStringLiteral("escape") << QPoint(60, 30);
  }
  void aDragThatLosesItsMouseEndsCleanly() {
    QFETCH(QString, how);
    QFETCH(QPoint, place);
    Register(50, 20);  // at (60, 30)
    Press(QPoint(80, 50));
    Move(QPoint(130, 70));  // drawn at (110, 50)
    if (how == QLatin1String("second button")) {
      Press(QPoint(800, 140), Qt::RightButton, Qt::LeftButton);
    } else if (how == QLatin1String("press after lost release")) {
      Press(QPoint(800, 140));
    } else if (how == QLatin1String("move without button")) {
      Move(QPoint(300, 100), Qt::NoButton);
    } else if (how == QLatin1String("focus loss")) {
      QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
      QApplication::sendEvent(Picture(), &focusOut);
    } else if (how == QLatin1String("hidden")) {
      Preview().hide();
    } else {
      QTest::keyClick(Picture(), Qt::Key_Escape);
    }
    QVERIFY(!Main().Document().Entries().Dragging);
    QCOMPARE(Main().Document().Entries().Selected, -1);
    // Later moves and releases with the button held change nothing and show no box.
    Move(QPoint(400, 120));
    Release(QPoint(400, 120));
    QVERIFY(app->Dialogs.Errors.isEmpty());
    QCOMPARE(QPoint(Entry(0).PosX, Entry(0).PosY), place);
    QCOMPARE(Entry(0).EntryRec.PosX, std::to_string(place.x()));
    QCOMPARE(Cell(0, 2), QString::number(place.x()));
    QCOMPARE(Cell(0, 3), QString::number(place.y()));
    // The picture shows the entry there: the same as a fresh composite.
    if (how != QLatin1String("hidden")) {
      const Surface shown = Picture()->Bitmap();
      Main().Document().Entries().Draw(nullptr);
      QVERIFY(shown == Main().Document().Entries().Composite);
    }
  }

  // Only moves over the part of the picture that the scroll box shows move the entry: not
  // those over a scroll bar, nor those past the visible picture.
  void movesOffTheVisiblePictureDoNotMoveTheEntry() {
    ShowScrolledPicture(1200, 400, QSize(400, 200));
    const QWidget* viewport = Preview().Frame->ScrollArea->viewport();
    QVERIFY(viewport->width() < 390 && viewport->height() < 190);
    Register(50, 20);  // at (60, 30)
    Press(QPoint(80, 50));
    QVERIFY(Main().Document().Entries().Dragging);
    Move(QPoint(100, viewport->height() + 2));  // over the horizontal scroll bar
    Move(QPoint(viewport->width() + 2, 60));    // over the vertical scroll bar
    Move(QPoint(viewport->width() + 200, 60));  // past the visible picture
    QCOMPARE(QPoint(Entry(0).PosX, Entry(0).PosY), QPoint(60, 30));
    Move(QPoint(100, 70));
    QCOMPARE(QPoint(Entry(0).PosX, Entry(0).PosY), QPoint(80, 50));
    Release(QPoint(100, 70));
  }

  // The pick point adds the horizontal scroll position to X and the vertical one to Y.
  void pickingOnAPictureScrolledHorizontallyOnly() {
    ShowScrolledPicture(1200, 100, QSize(400, 150));
    QScrollArea* box = Preview().Frame->ScrollArea;
    QVERIFY(!box->verticalScrollBar()->isVisible());
    box->horizontalScrollBar()->setValue(300);
    QCOMPARE(box->horizontalScrollBar()->value(), 300);
    Register(340, 20);  // at (350, 30)
    Press(QPoint(370, 50));
    QCOMPARE(Main().Document().Entries().Selected, 0);
    Move(QPoint(400, 60));
    Release(QPoint(400, 60));
    QCOMPARE(QPoint(Entry(0).PosX, Entry(0).PosY), QPoint(380, 40));
  }

  // A vertical entry is picked on its tall column and dragged like any other; the list
  // keeps it vertical.
  void aVerticalEntryIsPickedOnItsColumnAndDragged() {
    Named<QCheckBox>(Main(), "cbVertical")->setChecked(true);
    Register(50, 20);  // at (60, 30)
    TextLayer& entry = Entry(0);
    QVERIFY(entry.Vertical);
    QCOMPARE(entry.EntryRec.Vertical, std::string("1"));
    QVERIFY(entry.MaskHeight > 3 * entry.MaskWidth);

    // Beside the column, where a line of the same text would lie: nothing.
    Press(QPoint(60 + entry.MaskWidth + 20, 40));
    QCOMPARE(Main().Document().Entries().Selected, -1);
    Release(QPoint(60 + entry.MaskWidth + 20, 40));

    // Far down the column: picked and dragged by exactly the mouse's movement.
    Press(QPoint(70, 130));
    QVERIFY(Main().Document().Entries().Dragging);
    QCOMPARE(Main().Document().Entries().Selected, 0);
    Move(QPoint(170, 120));
    QCOMPARE(entry.PosX, 160);
    QCOMPARE(entry.PosY, 20);
    Release(QPoint(170, 120));
    QCOMPARE(Cell(0, 2), QStringLiteral("160"));
    QCOMPARE(Cell(0, 3), QStringLiteral("20"));
    QVERIFY(Entry(0).Vertical);

    EntryList& entries = Main().Document().Entries();
    entries.Draw(nullptr);
    QVERIFY(Picture()->Bitmap() == entries.Composite);
  }

  void aPressBesideEveryEntryPicksNothing() {
    Register(0, 0);
    Press(QPoint(800, 140));
    QCOMPARE(Main().Document().Entries().Selected, -1);
    QVERIFY(!Main().Document().Entries().Dragging);
    Move(QPoint(700, 100), Qt::LeftButton);
    Release(QPoint(700, 100));
    QCOMPARE(Entry(0).PosX, 10);
  }

  void droppingOnePictureLoadsIt_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format");
    QTest::newRow("JPEG, upper-case extension") << QStringLiteral("picture.JPG") << QString();
    QTest::newRow("PNG") << QStringLiteral("picture.png") << QStringLiteral("PNG");
    QTest::newRow("BMP") << QStringLiteral("picture.bmp") << QStringLiteral("BMP");
    QTest::newRow("WebP, upper-case extension")
        << QStringLiteral("picture.WEBP") << QStringLiteral("WEBP");
    // A picture is told by its bytes: a name that says nothing still opens without a question.
    QTest::newRow("JPEG without an extension") << QStringLiteral("IMG_0001") << QString();
    QTest::newRow("PNG named as a backup")
        << QStringLiteral("banner.png.bak") << QStringLiteral("PNG");
    QTest::newRow("WebP named as a download")
        << QStringLiteral("photo.part") << QStringLiteral("WEBP");
  }
  void droppingOnePictureLoadsIt() {
    QFETCH(QString, name);
    QFETCH(QString, format);
    const QString path = app->Path(name);
    if (format.isEmpty()) {
      WriteJpeg(path, 300, 100);
    } else if (format == QLatin1String("WEBP")) {
      Surface picture(300, 100);
      picture.Fill(Pixel(0x996633));
      SaveChoices lossless;
      lossless.Lossless = true;
      SavePictureAs(picture, path, PictureFormat::Webp, lossless);
    } else {
      QImage image(300, 100, QImage::Format_RGB32);
      image.fill(QColor(0x99, 0x66, 0x33));
      QVERIFY(image.save(path, format.toLatin1().constData()));
    }
    Drop({path});
    QVERIFY(app->Dialogs.Errors.isEmpty());
    QVERIFY(app->Dialogs.Questions.empty());
    QCOMPARE(Main().Document().BasePicture().Width(), 300);
    QCOMPARE(Preview().size(), QSize(304, 104));
    QCOMPARE(Picture()->Bitmap().Width(), 300);
    if (!format.isEmpty()) {
      QCOMPARE(Main().Document().BasePicture().ScanLine(50)[150] & 0xFFFFFF, Pixel(0x996633));
    }
  }

  void droppingAnAddressThatIsNoLocalFileSaysSo() {
    DropUrls({QUrl(QStringLiteral("http://example.org/pictures/banner.jpg"))});
    QCOMPARE(app->Dialogs.Errors,
             QStringList{QStringLiteral("このコンピューターのファイルではないので開けません\r\n\r\n"
                                        "[http://example.org/pictures/banner.jpg]")});
    QVERIFY(app->Dialogs.Questions.empty());
    QCOMPARE(Main().Document().BasePicture().Width(), 850);
  }

  void droppingTwoFilesLoadsNothing() {
    const QString a = WriteJpeg(app->Path(QStringLiteral("a.jpg")), 300, 100);
    const QString b = WriteJpeg(app->Path(QStringLiteral("b.jpg")), 300, 100);
    Drop({a, b});
    QCOMPARE(app->Dialogs.Errors,
             QStringList{QStringLiteral("ファイルは１つだけドロップしてください")});
    QCOMPARE(Main().Document().BasePicture().Width(), 850);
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
    QCOMPARE(Main().Document().BasePicture().Width(), 850);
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
    QCOMPARE(Main().Document().BasePicture().Width(), 123);
    QCOMPARE(Main().Document().BasePicture().Height(), 45);
  }
};

HB_APP_TEST_MAIN(PreviewTest)
#include "preview_test.moc"
