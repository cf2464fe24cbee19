// Where the two windows open: the first run, a run after one that never showed the preview
// window, a stored place that does not fit the screen, and a picture wider than the screen.
// The screen is 1280 x 1024.
#include <QFile>
#include <QScreen>
#include <QtTest>
#include <cmath>

#include "app/tests/AppTestMain.h"
#include "app/tests/AppWindows.h"
#include "app/tests/TestDialogs.h"
#include "platform/JpegCodec.h"

namespace {

QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

void WriteSettings(const QString& path, const QByteArray& keyLines) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(keyLines + "\t#_ZQDivKeyValues_#\t\t#_ZQDivMultiLine_#\t\t#_ZQDivComponent_#\t\r\n");
}

// Both windows inside the screen, frames and title bars included, covering each other nowhere.
void VerifyBothInsideApart(const AppWindows& app) {
  const QRect mainFrame = app.Main->frameGeometry();
  const QRect previewFrame = app.Preview->frameGeometry();
  QVERIFY2(Area().contains(mainFrame), "main window outside the screen");
  QVERIFY2(Area().contains(previewFrame), "preview window outside the screen");
  QVERIFY2(!mainFrame.intersects(previewFrame), "the windows overlap");
}

}  // namespace

class PlacementsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir;
  QString SettingsPath() const { return dir.filePath(QStringLiteral("hakubeta.ini")); }

 private slots:
  void init() { QFile::remove(SettingsPath()); }

  void theFirstRunOpensThePreviewBelowTheMainWindow() {
    TestDialogs dialogs;
    AppWindows app(SettingsPath());
    Trigger(*app.Main, "tbDisplayPreview");
    QApplication::processEvents();
    // The main window's frame in the screen's top-left corner, the preview window below it.
    QCOMPARE(app.Main->frameGeometry().topLeft(), Area().topLeft());
    QCOMPARE(app.Preview->frameGeometry().left(), Area().left());
    QVERIFY(app.Preview->frameGeometry().top() > app.Main->frameGeometry().bottom());
    QCOMPARE(app.Preview->size(), QSize(650, 153));
    VerifyBothInsideApart(app);
  }

  // A run that never showed the preview window stores the place it would have had; the next
  // run shows it there, not with its client area where its frame should have been.
  void aPreviewNeverShownComesBackWhereItWouldHaveBeen() {
    QRect firstRunPlace;
    {
      TestDialogs dialogs;
      AppWindows app(SettingsPath());
      QVERIFY(!app.Preview->isVisible());
      QVERIFY(app.Main->close());
      firstRunPlace = app.Preview->geometry();
    }
    {
      // Where the first run would have shown it.
      TestDialogs dialogs;
      AppWindows app(QString{});
      Trigger(*app.Main, "tbDisplayPreview");
      QApplication::processEvents();
      QCOMPARE(app.Preview->geometry(), firstRunPlace);
    }
    for (int run = 0; run < 2; ++run) {
      TestDialogs dialogs;
      AppWindows app(SettingsPath());
      Trigger(*app.Main, "tbDisplayPreview");
      QApplication::processEvents();
      QCOMPARE(app.Preview->geometry(), firstRunPlace);
      VerifyBothInsideApart(app);
      QVERIFY(app.Main->close());
    }
  }

  // Files written before kept a never-shown window's client area at the frame's corner
  // (0, 0): the title bar comes back inside the screen.
  void aStoredPlaceWithTheTitleBarOffTheScreenIsMovedIn() {
    WriteSettings(SettingsPath(), "Form1.Pos=0\t0\t650\t153\r\nfrmFontSetting.Pos=0\t0\t554\t450");
    TestDialogs dialogs;
    AppWindows app(SettingsPath());
    Trigger(*app.Main, "tbDisplayPreview");
    QApplication::processEvents();
    for (QWidget* window :
         {static_cast<QWidget*>(app.Main.get()), static_cast<QWidget*>(app.Preview.get())}) {
      QVERIFY(Area().contains(window->frameGeometry()));
      // Moved in as little as a frame's title bar.
      QVERIFY(window->frameGeometry().top() <= Area().top() + 40);
    }
    QCOMPARE(app.Preview->size(), QSize(650, 153));
  }

  // A place stored on a larger screen: the window is made to fit.
  void aScreenSmallerThanTheStoredPlace() {
    WriteSettings(SettingsPath(),
                  "Form1.Pos=300\t200\t1900\t1400\r\nfrmFontSetting.Pos=1100\t900\t554\t450");
    TestDialogs dialogs;
    AppWindows app(SettingsPath());
    Trigger(*app.Main, "tbDisplayPreview");
    QApplication::processEvents();
    QVERIFY(Area().contains(app.Main->frameGeometry()));
    QCOMPARE(app.Main->size(), QSize(554, 450));
    const QRect preview = app.Preview->frameGeometry();
    QVERIFY(Area().contains(preview));
    // As large as the screen allows, but for the frame, estimated before the first showing.
    QVERIFY(preview.width() >= Area().width() - 40);
    QVERIFY(preview.height() >= Area().height() - 40);
  }

  // A picture opened while the preview window shows goes beside the main window, never over
  // it, whatever its shape: a portrait photo to the right, a wide one below.
  void aPictureOpensBesideTheMainWindow_data() {
    QTest::addColumn<QSize>("picture");
    QTest::newRow("portrait photo") << QSize(900, 1600);
    QTest::newRow("tall but narrow") << QSize(500, 900);
    QTest::newRow("wide photo") << QSize(1600, 900);
    QTest::newRow("small") << QSize(300, 200);
  }

  void aPictureOpensBesideTheMainWindow() {
    QFETCH(QSize, picture);
    TestDialogs dialogs;
    AppWindows app(SettingsPath());
    Trigger(*app.Main, "tbDisplayPreview");
    QApplication::processEvents();
    const QRect mainPlace = app.Main->geometry();
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    Surface photo(picture.width(), picture.height());
    photo.Fill(0x00808080);
    SaveJpegFile(photo, path);
    dialogs.OpenAnswers = {path};
    Trigger(*app.Main, "tbOpenImage");
    QApplication::processEvents();
    QCOMPARE(app.Main->geometry(), mainPlace);
    VerifyBothInsideApart(app);
    // As large as the room beside the main window allows, or the picture's size.
    const QSize client = app.Preview->size();
    QVERIFY(client.width() >= std::min(picture.width() + 4, 400) ||
            client.height() >= std::min(picture.height() + 4, 400));
  }

  // The preview window where the user put it: a picture that fits there keeps it there, and
  // so do hiding and showing it and the next start.
  void aMovedPreviewStaysWhereTheUserPutIt() {
    QPoint put;
    {
      TestDialogs dialogs;
      AppWindows app(SettingsPath());
      Trigger(*app.Main, "tbDisplayPreview");
      QApplication::processEvents();
      put = Area().topLeft() + QPoint(Area().width() - 500, Area().height() - 400);
      app.Preview->move(put);
      QApplication::processEvents();
      QCOMPARE(app.Preview->pos(), put);
      const QString path = dir.filePath(QStringLiteral("small.jpg"));
      Surface small(300, 200);
      small.Fill(0x00808080);
      SaveJpegFile(small, path);
      dialogs.OpenAnswers = {path};
      Trigger(*app.Main, "tbOpenImage");
      QApplication::processEvents();
      QCOMPARE(app.Preview->pos(), put);
      QCOMPARE(app.Preview->size(), QSize(304, 204));
      app.Preview->close();
      Trigger(*app.Main, "tbDisplayPreview");
      QApplication::processEvents();
      QCOMPARE(app.Preview->pos(), put);
      QVERIFY(app.Main->close());
    }
    TestDialogs dialogs;
    AppWindows app(SettingsPath());
    Trigger(*app.Main, "tbDisplayPreview");
    QApplication::processEvents();
    QCOMPARE(app.Preview->pos(), put);
    QCOMPARE(app.Preview->size(), QSize(304, 204));
  }

  // A banner wider than the screen: the window opens as wide as the screen allows, and as
  // high as the banner fitted to that width.
  void aPictureWiderThanTheScreenOpensTheWindowAtTheScreensWidth() {
    TestDialogs dialogs;
    AppWindows app(SettingsPath());
    const QString path = dir.filePath(QStringLiteral("banner.jpg"));
    Surface banner(1920, 400);
    banner.Fill(0x00808080);
    SaveJpegFile(banner, path);
    dialogs.OpenAnswers = {path};
    Trigger(*app.Main, "tbOpenImage");
    QApplication::processEvents();
    const QRect frame = app.Preview->frameGeometry();
    QVERIFY(Area().contains(frame));
    QCOMPARE(frame.width(), Area().width());
    const int fitted = static_cast<int>(std::ceil(400.0 * (app.Preview->width() - 4) / 1920));
    QCOMPARE(app.Preview->height(), fitted + 4);
    // A picture that fits gets a window that fits it.
    Surface small(600, 100);
    small.Fill(0x00808080);
    SaveJpegFile(small, path);
    dialogs.OpenAnswers = {path};
    Trigger(*app.Main, "tbOpenImage");
    QCOMPARE(app.Preview->size(), QSize(604, 104));
    QVERIFY(Area().contains(app.Preview->frameGeometry()));
  }
};

HB_APP_TEST_MAIN(PlacementsTest)
#include "placements_test.moc"
