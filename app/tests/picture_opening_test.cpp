// Opening a base picture while the windows stay alive: the picture is decoded on a worker
// thread, a progress dialog offers キャンセル, a cancel leaves the work as it was, a finished
// open shows the picture, errors read as before, and the window holds a picture's pixels
// no more often than it must.
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <functional>

#include "app/dialogs/PictureOpening.h"
#include "app/preview/ImageFrame.h"
#include "app/project/ProjectCommands.h"
#include "app/tests/AppTestMain.h"
#include "app/tests/AppWindows.h"
#include "app/tests/TestDialogs.h"
#include "app/widgets/ImageView.h"
#include "platform/JpegCodec.h"
#include "platform/PictureFiles.h"
#include "project/CaptionProject.h"
#include "render/PixelMemoryUse.h"
#include "support/AppError.h"

namespace {

// The progress dialog of an open, when it is on the screen.
QProgressDialog* ShownProgress() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* progress = qobject_cast<QProgressDialog*>(widget);
    if (progress != nullptr && progress->objectName() == QStringLiteral("pictureProgress") &&
        progress->isVisible()) {
      return progress;
    }
  }
  return nullptr;
}

// Channels of a pixel in memory (0xXXRRGGBB).
int RedOf(Pixel p) { return (p >> 16) & 0xFF; }
int BlueOf(Pixel p) { return p & 0xFF; }

// How an open is asked for: the tool bar's open command, a dropped file, a project naming
// the picture.
enum class OpenWay { ToolBar, Drop, Project };

}  // namespace

class PictureOpeningTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<RunningApp> app;
  // The worker waits here before it decodes, as it would on a very large picture.
  QSemaphore gate;
  // The worker was told to stop at its next stage.
  std::atomic<bool> workerStopped{false};

  MainWindow& Main() { return app->Main(); }
  ImageView* Picture() { return app->Preview().Frame->PictureView; }
  Pixel ShownAt(int x, int y) { return Picture()->Bitmap().ScanLine(y)[x]; }

  QString WriteJpeg(const QString& name, int width, int height, Pixel pixel) {
    const QString path = app->Path(name);
    SaveJpegFile(Filled(width, height, pixel), path);
    return path;
  }

  // The document reads its pictures through a worker that first waits for the gate.
  void GateTheReader() {
    workerStopped = false;
    app->Document().SetPictureReader([this](const QString& path, Surface& picture, QString* notice,
                                            const PictureOpenSteps& steps) {
      if (steps && !steps(PictureOpenStage::Reading)) throw EPictureOpenStopped();
      // Never for ever: an open that waited here on the window's own thread would hang.
      gate.tryAcquire(1, 10000);
      try {
        return ReadPictureFileInStages(path, picture, notice, steps);
      } catch (const EPictureOpenStopped&) {
        workerStopped = true;
        throw;
      }
    });
  }

  // Opens the picture the way given; returns when the open has ended.
  void Open(OpenWay way, const QString& picture) {
    switch (way) {
      case OpenWay::ToolBar:
        app->Dialogs.OpenAnswers = {picture};
        Trigger(Main(), "tbOpenImage");
        break;
      case OpenWay::Drop:
        app->Preview().FilesDropped({picture});
        break;
      case OpenWay::Project: {
        CaptionProject project;
        project.BasePath = picture;
        const QString file = app->Path(QStringLiteral("opened.hbproj"));
        WriteProjectFile(project, file);
        Main().Projects->OpenProject(file);
        break;
      }
    }
  }

  // While the open waits, a timer ticks; once the progress dialog is on the screen, act is
  // done to it. Returns the ticks counted meanwhile.
  int OpenWhileWatching(OpenWay way, const QString& picture,
                        const std::function<void(QProgressDialog&)>& act) {
    int ticks = 0;
    bool acted = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
      ++ticks;
      QProgressDialog* progress = ShownProgress();
      if (progress == nullptr || acted) return;
      acted = true;
      act(*progress);
    });
    watch.start(5);
    Open(way, picture);
    watch.stop();
    // The worker never waits for ever, whatever the test did.
    gate.release(100);
    QThreadPool::globalInstance()->waitForDone();
    gate.acquire(gate.available());
    return acted ? ticks : 0;
  }

 private slots:
  void init() {
    app = std::make_unique<RunningApp>();
    Trigger(Main(), "tbDisplayPreview");
  }
  void cleanup() {
    QThreadPool::globalInstance()->waitForDone();
    QVERIFY2(app->Dialogs.Unscripted.isEmpty(), qPrintable(app->Dialogs.Unscripted.join(u',')));
    app.reset();
  }

  void rowsOfOpenWays() {
    QTest::addColumn<int>("way");
    QTest::newRow("tool bar") << int(OpenWay::ToolBar);
    QTest::newRow("dropped file") << int(OpenWay::Drop);
    QTest::newRow("project") << int(OpenWay::Project);
  }

  // While a slow picture decodes the event loop runs (a timer ticks), a progress dialog
  // names the file with a cancel button, and a cancel leaves the picture, its file, the
  // entries and the undo history as they were.
  void aCancelledOpenLeavesTheWorkAsItWas_data() { rowsOfOpenWays(); }
  void aCancelledOpenLeavesTheWorkAsItWas() {
    QFETCH(int, way);
    const QString first = WriteJpeg(QStringLiteral("first.jpg"), 300, 120, 0x00336699);
    Main().LoadBasePicture(first);
    app->Register(20, 20);
    const Surface shown = Picture()->Bitmap();
    const int undoSteps = Main().History().Stack().count();
    const QString large = WriteJpeg(QStringLiteral("large.jpg"), 200, 200, 0x00CC2200);

    GateTheReader();
    QString label;
    const int ticks = OpenWhileWatching(OpenWay(way), large, [&](QProgressDialog& progress) {
      label = progress.labelText();
      QPushButton* cancel = progress.findChild<QPushButton*>();
      QVERIFY(cancel != nullptr);
      QCOMPARE(cancel->text(), QStringLiteral("キャンセル"));
      cancel->click();
    });
    QVERIFY2(ticks > 0, "the progress dialog never showed");
    QVERIFY2(label.contains(large), qPrintable(label));
    QVERIFY(ShownProgress() == nullptr);
    QVERIFY(Picture()->Bitmap() == shown);
    QCOMPARE(app->Document().BasePath(), first);
    QCOMPARE(app->Document().Entries().Count(), 1);
    QCOMPARE(Main().History().Stack().count(), undoSteps);
    // The decoding that nobody waits for any more is not done.
    QVERIFY(workerStopped);
    QVERIFY(app->Dialogs.Errors.isEmpty());
    QVERIFY(app->Dialogs.Infos.empty());
  }

  // An open that goes on to the end shows the new picture, at its size, and closes the
  // dialog.
  void aFinishedOpenShowsThePicture_data() { rowsOfOpenWays(); }
  void aFinishedOpenShowsThePicture() {
    QFETCH(int, way);
    const QString large = WriteJpeg(QStringLiteral("large.jpg"), 200, 160, 0x00CC2200);
    GateTheReader();
    const int ticks =
        OpenWhileWatching(OpenWay(way), large, [&](QProgressDialog&) { gate.release(); });
    QVERIFY2(ticks > 0, "the progress dialog never showed");
    QVERIFY(ShownProgress() == nullptr);
    QVERIFY(!workerStopped);
    QCOMPARE(app->Document().BasePath(), large);
    QCOMPARE(Picture()->Bitmap().Width(), 200);
    QCOMPARE(Picture()->Bitmap().Height(), 160);
    const Pixel middle = ShownAt(100, 80);
    QVERIFY2(RedOf(middle) > 190 && BlueOf(middle) < 20, qPrintable(QString::number(middle, 16)));
    QVERIFY(app->Dialogs.Errors.isEmpty());
  }

  // A picture that cannot be read, decoded on the worker, still says why in the same words,
  // with the dialog on the screen or not, and leaves the picture shown as it was.
  void aPictureThatCannotBeReadSaysWhy_data() {
    QTest::addColumn<bool>("slow");
    QTest::newRow("at once") << false;
    QTest::newRow("after the dialog showed") << true;
  }
  void aPictureThatCannotBeReadSaysWhy() {
    QFETCH(bool, slow);
    const QString broken = app->Path(QStringLiteral("broken.jpg"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\xFF\xD8\xFF\xE0 not a picture");
    file.close();
    QString expected;
    try {
      Surface unused;
      LoadPictureFile(broken, unused);
    } catch (const EPlatformError& error) {
      expected = QString::fromUtf8(error.what());
    }
    QVERIFY(!expected.isEmpty());
    const Surface shown = Picture()->Bitmap();

    if (slow) {
      GateTheReader();
      QVERIFY(OpenWhileWatching(OpenWay::ToolBar, broken,
                                [&](QProgressDialog&) { gate.release(); }) > 0);
    } else {
      Open(OpenWay::ToolBar, broken);
    }
    QCOMPARE(app->Dialogs.Errors, QStringList{expected});
    QVERIFY(Picture()->Bitmap() == shown);
  }

  // The window holds the base picture once and the shown picture once; a drag adds no
  // third picture-sized block.
  void aPictureIsHeldTwiceThroughADrag() {
    const int width = 1600;
    const int height = 1000;
    const QString path = WriteJpeg(QStringLiteral("photo.jpg"), width, height, 0x00336699);
    Main().LoadBasePicture(path);
    app->Register(20, 20);
    QCoreApplication::processEvents();
    const size_t picture = size_t(width) * height * sizeof(Pixel);
    const size_t held = LargePixelBytesHeld();
    QVERIFY2(held < 3 * picture, qPrintable(QString::number(held)));
    QVERIFY(&app->Document().Entries().Base() == &app->Document().BasePicture());

    ResetLargePixelPeak();
    const TextLayer& entry = app->Entry(0);
    const QPoint start =
        app->Preview().Frame->ToImage(QPointF(entry.PosX + 5, entry.PosY + 5)).toPoint();
    SendMouse(Picture(), QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(app->Document().Entries().Dragging);
    for (int step = 1; step <= 6; ++step) {
      SendMouse(Picture(), QEvent::MouseMove, start + QPoint(25 * step, 10 * step), Qt::NoButton,
                Qt::LeftButton);
    }
    SendMouse(Picture(), QEvent::MouseButtonRelease, start + QPoint(150, 60), Qt::LeftButton,
              Qt::NoButton);
    QVERIFY2(LargePixelBytesPeak() - held < picture,
             qPrintable(QString::number(LargePixelBytesPeak() - held)));
  }
};

HB_APP_TEST_MAIN(PictureOpeningTest)
#include "picture_opening_test.moc"
