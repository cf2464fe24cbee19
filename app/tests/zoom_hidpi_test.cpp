// The preview on a screen with a device pixel ratio of 2: the picture stays sharp, each
// picture pixel a block of whole device pixels, never blended with its neighbours.
#define HB_APP_TEST_SCREEN 1280, 1024, 2.0

#include <QtTest>

#include "app/tests/AppTestMain.h"
#include "app/widgets/ImageView.h"

namespace {

// A picture whose every pixel differs from its neighbours, so any blending shows.
Surface Checkers(int width, int height) {
  Surface picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.ScanLine(y)[x] = Pixel(((x * 53 + y * 17) & 0xFF) | (((x * y * 7) & 0xFF) << 8) |
                                     ((((x + y) % 2) * 255) << 16));
    }
  }
  return picture;
}

}  // namespace

class ZoomHiDpiTest : public QObject {
  Q_OBJECT

 private slots:
  void sharpAtEveryWholeZoom_data() {
    QTest::addColumn<int>("percent");
    QTest::newRow("50 %: a device pixel a picture pixel") << 50;
    QTest::newRow("100 %: 2 x 2 device pixels") << 100;
    QTest::newRow("200 %: 4 x 4 device pixels") << 200;
  }
  void sharpAtEveryWholeZoom() {
    QFETCH(int, percent);
    ImageView view;
    view.SetBitmapSize(40, 30);
    view.Bitmap() = Checkers(40, 30);
    view.SetZoom(percent / 100.0);
    view.show();
    QCOMPARE(view.devicePixelRatioF(), 2.0);
    const QImage shown = view.grab().toImage();
    const int block = 2 * percent / 100;  // device pixels per picture pixel
    QCOMPARE(shown.size(), QSize(40 * block, 30 * block));
    const Surface& picture = view.Bitmap();
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        const QRgb expected = 0xFF000000u | (picture.ScanLine(y / block)[x / block] & 0xFFFFFF);
        if (shown.pixel(x, y) != expected) {
          QFAIL(qPrintable(QStringLiteral("device pixel %1,%2").arg(x).arg(y)));
        }
      }
    }
  }

  // Between whole numbers of device pixels (75 % is 1.5 of them here) the picture is
  // interpolated: a black and white edge shows a grey between them, not blocks of 1 and 2.
  void interpolatedBetweenWholeZooms() {
    ImageView view;
    view.SetBitmapSize(40, 30);
    Surface picture(40, 30);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) picture.ScanLine(y)[x] = x % 2 == 0 ? 0x000000 : 0xFFFFFF;
    }
    view.Bitmap() = picture;
    view.SetZoom(0.75);
    view.show();
    const QImage shown = view.grab().toImage();
    bool between = false;
    for (int x = 0; x < shown.width(); ++x) {
      const int grey = qGray(shown.pixel(x, shown.height() / 2));
      between = between || (grey > 40 && grey < 215);
    }
    QVERIFY(between);
  }
};

HB_APP_TEST_MAIN(ZoomHiDpiTest)
#include "zoom_hidpi_test.moc"
