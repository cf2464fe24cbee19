// Redraws while the user works: one preview per change (the twin control that a change sets
// does not draw again), and drawing that takes longer than a frame is done once from the event
// loop for all the changes made meanwhile, with the same picture as drawing each at once.
#include <QCheckBox>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/preview/ImageFrame.h"
#include "app/preview/PreviewWindow.h"
#include "app/tests/AppTestMain.h"
#include "app/tests/AppWindows.h"
#include "app/tests/TestDialogs.h"
#include "app/widgets/Editor.h"
#include "app/widgets/ImageView.h"
#include "app/widgets/SpinEdit.h"
#include "entries/EntryList.h"
#include "platform/PictureFiles.h"

class CoalescingTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<RunningApp> app;

  MainWindow& Main() { return app->Main(); }
  ImageFrame& Frame() { return *app->Preview().Frame; }

 private slots:
  void init() {
    app = std::make_unique<RunningApp>();
    Named<QCheckBox>(Main(), "cbAutoChange")->setChecked(true);
  }
  void cleanup() {
    DrawAtOnce();
    QVERIFY2(app->Dialogs.Unscripted.isEmpty(), qPrintable(app->Dialogs.Unscripted.join(u',')));
    app.reset();
  }

  void eachChangePreviewsOnce_data() {
    QTest::addColumn<QString>("control");
    for (const char* name : {"seFontSize", "seFontSize2", "seLineHeight", "seLineHeight2",
                             "cbUseBlur", "cbBlur", "edStr", "edTestStr"}) {
      QTest::newRow(name) << QString::fromLatin1(name);
    }
  }
  void eachChangePreviewsOnce() {
    QFETCH(QString, control);
    const int before = Main().PreviewsDrawn;
    if (auto* spin = Main().findChild<SpinEdit*>(control)) {
      spin->setValue(spin->value() + 3);
    } else if (auto* check = Main().findChild<QCheckBox*>(control)) {
      check->setChecked(!check->isChecked());
    } else if (auto* editor = Main().findChild<Editor*>(control)) {
      editor->SetWholeText(QStringLiteral("一行目\r\n二行目\r\n"));
    } else {
      QFAIL("no such control");
    }
    QCOMPARE(Main().PreviewsDrawn, before + 1);
    QApplication::processEvents();
    QCOMPARE(Main().PreviewsDrawn, before + 1);
  }

  // After a slow preview, a burst of changes is drawn once, in its latest state.
  void slowPreviewsWaitForTheLatestState() {
    Click(Main(), "btPreview");
    const int before = Main().PreviewsDrawn;
    MainWindow::SlowPreviewSeconds = 0.02;
    Main().LastPreviewSeconds = 1.0;
    for (int size : {20, 30, 40}) Named<SpinEdit>(Main(), "seFontSize")->setValue(size);
    QCOMPARE(Main().PreviewsDrawn, before);
    QApplication::processEvents();
    QCOMPARE(Main().PreviewsDrawn, before + 1);
    const Surface coalesced = Named<ImageView>(Main(), "Image1")->Bitmap();
    Click(Main(), "btPreview");
    QVERIFY(Named<ImageView>(Main(), "Image1")->Bitmap() == coalesced);
    QCOMPARE(Named<SpinEdit>(Main(), "seFontSize")->value(), 40);
  }

  // Registrations while composing is slow: the picture follows once, from the event loop,
  // and it is the picture that composing after each one gives; a save waits for it.
  void slowRedrawsComposeOnceForManyRegistrations() {
    Named<Editor>(Main(), "edTestStr")->SetWholeText(QStringLiteral("見出し\r\n"));
    int redraws = 0;
    const std::function<void()> earlier = Frame().Redrawn;
    Frame().Redrawn = [&] {
      ++redraws;
      if (earlier) earlier();
    };
    const Surface empty = Frame().PictureView->Bitmap();
    ImageFrame::SlowRedrawSeconds = 0;  // every composition counts as slow
    app->Register(0, 0);
    app->Register(200, 40);
    app->Register(400, 80);
    QCOMPARE(redraws, 0);
    QVERIFY(Frame().PictureView->Bitmap() == empty);
    QApplication::processEvents();
    QCOMPARE(redraws, 1);
    const Surface coalesced = Frame().PictureView->Bitmap();
    DrawAtOnce();
    Frame().RedrawEntries();
    QVERIFY(Frame().PictureView->Bitmap() == coalesced);
    QVERIFY(!(coalesced == empty));

    // A save right after a change writes the change.
    ImageFrame::SlowRedrawSeconds = 0;
    app->Register(600, 20);
    const QString path = app->Path(QStringLiteral("saved.bmp"));
    app->Dialogs.SaveAnswers = {IUserDialogs::SaveChoice{path, 2, {}, {}}};
    Trigger(Main(), "tbSaveImage");
    DrawAtOnce();
    Frame().RedrawEntries();
    Surface saved;
    QVERIFY(LoadPictureFile(path, saved));
    QVERIFY(saved == Frame().PictureView->Bitmap());
    Frame().Redrawn = earlier;
  }
};

HB_APP_TEST_MAIN(CoalescingTest)
#include "coalescing_test.moc"
