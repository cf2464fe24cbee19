// The preview's zoom: fit and 25-400 %, Ctrl+wheel and the keys, shown in the window; picking
// and dragging in picture coordinates at every zoom. The screen is 1280 x 1024.
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

#include "app/preview/ImageFrame.h"
#include "app/preview/PreviewZoom.h"
#include "app/tests/AppTestMain.h"
#include "app/tests/AppWindows.h"
#include "app/tests/TestDialogs.h"
#include "app/widgets/ImageView.h"
#include "entries/EntryList.h"
#include "platform/JpegCodec.h"

class ZoomTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<RunningApp> app;

  MainWindow& Main() { return app->Main(); }
  PreviewWindow& Preview() { return app->Preview(); }
  ImageView* Picture() { return Preview().Frame->PictureView; }
  PreviewZoom& Zoom() { return *Preview().Frame->Zoom; }
  TextLayer& Entry(int index) { return app->Entry(index); }
  // The point of the picture widget over a picture point at the zoom in use.
  QPoint Over(int x, int y) { return Picture()->ToView(QPointF(x, y)).toPoint(); }
  void Press(QPoint p) {
    SendMouse(Picture(), QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
  }
  void Move(QPoint p) { SendMouse(Picture(), QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
  void Release(QPoint p) {
    SendMouse(Picture(), QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
  }
  void Wheel(int delta, Qt::KeyboardModifiers modifiers, QPoint at = QPoint(100, 50)) {
    QWidget* viewport = Preview().Frame->ScrollArea->viewport();
    QWheelEvent event(QPointF(at), QPointF(viewport->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
  }
  QString OpenPicture(int width, int height) {
    const QString path = app->Path(QStringLiteral("picture%1x%2.jpg").arg(width).arg(height));
    Surface picture(width, height);
    picture.Fill(0x00C08040);
    SaveJpegFile(picture, path);
    app->Dialogs.OpenAnswers = {path};
    Trigger(Main(), "tbOpenImage");
    QApplication::processEvents();
    return path;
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

  // Scrolls the picture so that the picture point is in view, and gives the picture widget's
  // point over it.
  QPoint InView(int x, int y) {
    const QPoint at = Over(x, y);
    Preview().Frame->ScrollArea->ensureVisible(at.x(), at.y(), 4, 4);
    return at;
  }

  void atEveryZoom_data() {
    QTest::addColumn<int>("percent");
    QTest::newRow("50 %") << 50;
    QTest::newRow("100 %") << 100;
    QTest::newRow("200 %") << 200;
  }

  // An entry is picked under the cursor and moves by the mouse movement divided by the zoom:
  // the same picture points give the same places at every zoom.
  void atEveryZoom() {
    QFETCH(int, percent);
    Preview().SetClientSize(1204, 604);
    QApplication::processEvents();
    app->Register(50, 20);  // at (60, 30)
    Zoom().SetPercent(percent);
    QCOMPARE(Zoom().Percent(), percent);
    QCOMPARE(Preview().Frame->zoom(), percent / 100.0);
    QCOMPARE(Picture()->size(), QSize(850 * percent / 100, 150 * percent / 100));

    // Beside the entry: nothing is picked.
    Press(InView(40, 20));
    QCOMPARE(Main().Document().Entries().Selected, -1);
    Release(Over(40, 20));

    Press(InView(80, 50));
    QCOMPARE(Main().Document().Entries().Selected, 0);
    Move(InView(130, 70));
    QCOMPARE(Entry(0).PosX, 110);
    QCOMPARE(Entry(0).PosY, 50);
    // A move of 10 screen pixels moves the entry by 10 / zoom picture pixels.
    const QPoint now = Over(130, 70);
    Move(now + QPoint(10, 10));
    QCOMPARE(Entry(0).PosX, 110 + 10 * 100 / percent);
    QCOMPARE(Entry(0).PosY, 50 + 10 * 100 / percent);
    Release(now + QPoint(10, 10));
    QCOMPARE(app->Cell(0, 2), QString::number(110 + 10 * 100 / percent));

    // The limits as before: 30 pixels before the right and bottom edges; none below 3 at
    // the top left (reached to within the picture pixels a screen pixel covers).
    Press(InView(Entry(0).PosX + 10, Entry(0).PosY + 10));
    QCOMPARE(Main().Document().Entries().Selected, 0);
    Move(InView(848, 148));
    QCOMPARE(Entry(0).PosX, 820);
    QCOMPARE(Entry(0).PosY, 120);
    // Back to the top left, diagonally over the part of the picture in view.
    InView(0, 0);
    const QSize room = Preview().Frame->ScrollArea->viewport()->size();
    const QPoint corner = Over(848, 148);
    for (QPoint at(std::min(corner.x(), room.width() - 1), std::min(corner.y(), room.height() - 1));
         at.x() >= 0; at -= QPoint(1, 1)) {
      Move(QPoint(at.x(), std::max(at.y(), 0)));
    }
    Release(QPoint(0, 0));
    const int coarse = std::max(1, 100 / percent);
    QVERIFY2(Entry(0).PosX >= 3 && Entry(0).PosX < 3 + coarse,
             qPrintable(QString::number(Entry(0).PosX)));
    QVERIFY2(Entry(0).PosY >= 3 && Entry(0).PosY < 3 + coarse,
             qPrintable(QString::number(Entry(0).PosY)));
  }

  void dragRulesAtEveryZoom_data() {
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("how");
    for (int percent : {50, 100, 200}) {
      for (const char* how : {"press that misses", "escape", "past the visible picture"}) {
        QTest::addRow("%d %%, %s", percent, how) << percent << QString::fromLatin1(how);
      }
    }
  }

  // The drag's rules hold at every zoom: a press that misses ends the drag where the entry
  // is, Escape takes it back, moves off the visible picture move nothing.
  void dragRulesAtEveryZoom() {
    QFETCH(int, percent);
    QFETCH(QString, how);
    const bool past = how == QLatin1String("past the visible picture");
    // A small window scrolls the picture at every zoom; a large one shows most of it.
    Preview().SetClientSize(past ? 320 : 1204, past ? 160 : 604);
    QApplication::processEvents();
    app->Register(50, 20);  // at (60, 30)
    Zoom().SetPercent(percent);
    const QPoint press = InView(80, 50);
    Press(press);
    QVERIFY(Main().Document().Entries().Dragging);
    const int step = 10 * 100 / percent;  // picture pixels for 10 screen pixels
    if (past) {
      const QWidget* viewport = Preview().Frame->ScrollArea->viewport();
      const QPoint shown = Picture()->mapTo(viewport, press);
      // Over the horizontal scroll bar, and past the visible picture.
      Move(Picture()->mapFrom(viewport, QPoint(shown.x(), viewport->height() + 2)));
      const QPoint beyond = Picture()->mapFrom(viewport, QPoint(viewport->width() + 50, shown.y()));
      QVERIFY(Picture()->rect().contains(beyond));
      Move(beyond);
      QCOMPARE(QPoint(Entry(0).PosX, Entry(0).PosY), QPoint(60, 30));
      Move(press + QPoint(10, 10));
      QCOMPARE(QPoint(Entry(0).PosX, Entry(0).PosY), QPoint(60 + step, 30 + step));
      Release(press + QPoint(10, 10));
      QVERIFY(!Main().Document().Entries().Dragging);
      return;
    }
    Move(press + QPoint(10, 10));
    QCOMPARE(QPoint(Entry(0).PosX, Entry(0).PosY), QPoint(60 + step, 30 + step));
    if (how == QLatin1String("escape")) {
      QTest::keyClick(Picture(), Qt::Key_Escape);
    } else {
      Press(InView(800, 140));
    }
    QVERIFY(!Main().Document().Entries().Dragging);
    QCOMPARE(Main().Document().Entries().Selected, -1);
    const QPoint place =
        how == QLatin1String("escape") ? QPoint(60, 30) : QPoint(60 + step, 30 + step);
    QCOMPARE(QPoint(Entry(0).PosX, Entry(0).PosY), place);
    QCOMPARE(app->Cell(0, 2), QString::number(place.x()));
    // Later moves with the button held change nothing.
    Move(Over(300, 100));
    Release(Over(300, 100));
    QCOMPARE(QPoint(Entry(0).PosX, Entry(0).PosY), place);
  }

  void ctrlWheelStepsTheZoomAboutTheCursor() {
    OpenPicture(600, 100);
    QCOMPARE(Zoom().Percent(), 100);
    Wheel(120, Qt::NoModifier);
    QCOMPARE(Zoom().Percent(), 100);
    Wheel(120, Qt::ControlModifier, QPoint(100, 50));
    QCOMPARE(Zoom().Percent(), 125);
    Wheel(120, Qt::ControlModifier, QPoint(100, 50));
    QCOMPARE(Zoom().Percent(), 150);
    // The picture point under the cursor stayed there: (100, 50) at 100 %.
    QScrollArea* box = Preview().Frame->ScrollArea;
    const QPoint underCursor = Picture()->ToPicture(
        QPointF(box->horizontalScrollBar()->value() + 100, box->verticalScrollBar()->value() + 50));
    QVERIFY2((underCursor - QPoint(100, 50)).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(underCursor.x()).arg(underCursor.y())));
    for (int i = 0; i < 20; ++i) Wheel(-120, Qt::ControlModifier);
    QCOMPARE(Zoom().Percent(), PreviewZoom::kMinPercent);
    for (int i = 0; i < 20; ++i) Wheel(120, Qt::ControlModifier);
    QCOMPARE(Zoom().Percent(), PreviewZoom::kMaxPercent);
  }

  // Below "fit" the picture lies in the middle of the window; Ctrl+wheel from there to a zoom
  // above it keeps the picture point under the cursor where it was.
  void belowFitThePictureIsCentredAndTheWheelKeepsThePoint() {
    OpenPicture(1000, 600);
    Preview().SetClientSize(604, 304);
    QApplication::processEvents();
    Zoom().SetPercent(33);  // 330 x 198 in a 600 x 300 viewport; fit would be 50 %
    QApplication::processEvents();
    QWidget* viewport = Preview().Frame->ScrollArea->viewport();
    const QRect placed(Picture()->mapTo(viewport, QPoint(0, 0)), Picture()->size());
    const QRect room = viewport->rect();
    QVERIFY2(std::abs(placed.center().x() - room.center().x()) <= 1 &&
                 std::abs(placed.center().y() - room.center().y()) <= 1,
             qPrintable(QStringLiteral("picture at %1,%2 in %3x%4")
                            .arg(placed.x())
                            .arg(placed.y())
                            .arg(room.width())
                            .arg(room.height())));

    // One step from the middle of the window: at 50 % (500 x 300) the picture still fits and
    // lies centred, at 67 % (670 x 402) it overflows and is scrolled. The cursor is over
    // picture point (600, 240), off the middle.
    Zoom().SetPercent(50);
    QApplication::processEvents();
    const QPoint at = Picture()->mapTo(viewport, Over(600, 240));
    Wheel(120, Qt::ControlModifier, at);
    QCOMPARE(Zoom().Percent(), 67);
    QApplication::processEvents();
    const QPointF kept = QPointF(Picture()->mapFrom(viewport, QPointF(at))) / Picture()->Zoom();
    QVERIFY2(std::abs(kept.x() - 600) <= 4 && std::abs(kept.y() - 240) <= 4,
             qPrintable(QStringLiteral("%1,%2").arg(kept.x()).arg(kept.y())));
  }

  void theKeysFitAndShowAtFullSize() {
    OpenPicture(1000, 300);
    Preview().SetClientSize(504, 154);
    QApplication::setActiveWindow(&Preview());
    Preview().Frame->setFocus();
    QTest::keyClick(Preview().Frame, Qt::Key_0, Qt::ControlModifier);
    QVERIFY(Zoom().Fitting());
    QCOMPARE(Zoom().Percent(), 50);  // 500 / 1000 across, 150 / 300 down
    QCOMPARE(Zoom().Button()->text(), QStringLiteral("合わせる 50 %"));
    // Fitting follows the window's size.
    Preview().SetClientSize(254, 154);
    QCOMPARE(Zoom().Percent(), 25);
    QTest::keyClick(Preview().Frame, Qt::Key_1, Qt::ControlModifier);
    QVERIFY(!Zoom().Fitting());
    QCOMPARE(Zoom().Percent(), 100);
    QCOMPARE(Zoom().Button()->text(), QStringLiteral("100 %"));
    QVERIFY(Zoom().Button()->isVisible());
  }

  // A banner wider than the screen opens fitted, its right end in view; one that fits opens
  // at 100 %.
  void aWideBannerOpensWhole() {
    OpenPicture(1920, 400);
    QVERIFY(Zoom().Fitting());
    QVERIFY(Zoom().Percent() < 100);
    const QSize room = Preview().Frame->ScrollArea->viewport()->size();
    QVERIFY(Picture()->width() <= room.width());
    QVERIFY(Picture()->height() <= room.height());
    // The window holds the fitted picture with no empty band beside or below it.
    QVERIFY2(room.width() - Picture()->width() <= 1 && room.height() - Picture()->height() <= 1,
             qPrintable(QStringLiteral("%1x%2 in %3x%4")
                            .arg(Picture()->width())
                            .arg(Picture()->height())
                            .arg(room.width())
                            .arg(room.height())));
    QVERIFY(Preview().frameGeometry().width() <= 1280);
    OpenPicture(850, 150);
    QVERIFY(!Zoom().Fitting());
    QCOMPARE(Zoom().Percent(), 100);
  }

  // What the window shows at 50 %: the picture reduced, the entries on it.
  void theZoomedPictureIsShownReduced() {
    OpenPicture(400, 200);
    Zoom().SetPercent(50);
    QApplication::processEvents();
    const QImage shown = Picture()->grab().toImage();
    QCOMPARE(shown.size(), QSize(200, 100));
    QCOMPARE(QColor(shown.pixel(100, 50)), QColor(0xC0, 0x80, 0x40));
  }
};

HB_APP_TEST_MAIN(ZoomTest)
#include "zoom_test.moc"
