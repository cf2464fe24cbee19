// The caption document: the one copy of the base picture that the entries and the undo
// steps share, and what a picture that cannot be read leaves.
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include "app/document/CaptionDocument.h"
#include "app/document/WorkHistory.h"
#include "app/tests/AppTestMain.h"
#include "app/tests/AppWindows.h"
#include "platform/DefaultPicture.h"
#include "platform/JpegCodec.h"
#include "project/tests/ProjectTestLines.h"
#include "support/AppError.h"

class DocumentTest : public QObject {
  Q_OBJECT

 private slots:
  // The document, its entries and a captured step hold the same picture, not copies.
  void theBasePictureIsHeldOnce() {
    CaptionDocument document;
    QCOMPARE(document.BasePicture(), DefaultBasePicture());
    QCOMPARE(&document.Entries().Base(), &document.BasePicture());

    QSignalSpy changed(&document, &CaptionDocument::basePictureChanged);
    document.SetBasePicture(Filled(300, 100, 0x336699), QStringLiteral("/p/banner.jpg"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(document.BasePicture(), Filled(300, 100, 0x336699));
    QCOMPARE(document.BasePath(), QStringLiteral("/p/banner.jpg"));
    QCOMPARE(&document.Entries().Base(), &document.BasePicture());
    const WorkState banner = document.Capture();
    QCOMPARE(banner.Base.get(), &document.BasePicture());

    document.ResetBasePicture();
    QCOMPARE(document.BasePicture(), DefaultBasePicture());
    QCOMPARE(&document.Entries().Base(), &document.BasePicture());

    // A step brought back brings its own picture, still the only copy.
    document.Restore(banner);
    QCOMPARE(&document.BasePicture(), banner.Base.get());
    QCOMPARE(&document.Entries().Base(), banner.Base.get());

    // A step with the same pixels: both keep the step's one.
    const auto same = std::make_shared<const Surface>(document.BasePicture());
    document.ShareBase(same);
    QCOMPARE(&document.BasePicture(), same.get());
    QCOMPARE(&document.Entries().Base(), same.get());
  }

  // A file that cannot be read throws and leaves the picture (the very same one) and its
  // path; a name that is no picture's reads nothing.
  void aPictureThatCannotBeReadChangesNothing() {
    QTemporaryDir folder;
    CaptionDocument document;
    const QString good = folder.filePath(QStringLiteral("good.jpg"));
    SaveJpegFile(Filled(40, 20, 0xFFFFFF), good);
    QVERIFY(document.OpenBasePicture(good));
    const Surface* before = &document.BasePicture();

    const QString broken = folder.filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\xFF\xD8\xFF\xE0 not a picture");
    file.close();
    QVERIFY_THROWS_EXCEPTION(EPlatformError, document.OpenBasePicture(broken));
    // A file of no picture format, its name promising none, is not opened.
    QFile notes(folder.filePath(QStringLiteral("notes.txt")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("words, no picture");
    notes.close();
    QVERIFY(!document.OpenBasePicture(notes.fileName()));
    QCOMPARE(&document.BasePicture(), before);
    QCOMPARE(document.BasePath(), good);
    QCOMPARE(document.BasePicture().Width(), 40);
  }

  // Undo and redo say what the step changed: a step that changed only the entries' text
  // redraws the entries and leaves the picture (and the preview window's size) alone; a
  // step that changed the picture says so.
  void undoSaysWhatTheStepChanged() {
    CaptionDocument document;
    WorkHistory history(document);
    document.SetBasePicture(Filled(300, 100, 0x336699), QStringLiteral("/p/banner.jpg"));
    history.Reset();
    const auto setText = [&](const QString& text) {
      WorkStep step(&history, QStringLiteral("変更"));
      document.Entries().SetLines({MakeEntryLine({text})}, document.BasePicture());
    };
    setText(QStringLiteral("見出し"));
    setText(QStringLiteral("新しい見出し"));

    QSignalSpy entries(&document, &CaptionDocument::entriesChanged);
    QSignalSpy picture(&document, &CaptionDocument::basePictureChanged);
    history.Stack().undo();
    QCOMPARE(document.Entries().GetLayer(0).EntryRec.Text, ToCp932(QStringLiteral("見出し")));
    QCOMPARE(entries.count(), 1);
    QCOMPARE(picture.count(), 0);
    history.Stack().redo();
    QCOMPARE(entries.count(), 2);
    QCOMPARE(picture.count(), 0);

    {
      WorkStep step(&history, QStringLiteral("画像"));
      document.SetBasePicture(Filled(200, 50, 0xFFFFFF), QStringLiteral("/p/other.jpg"));
    }
    entries.clear();
    picture.clear();
    history.Stack().undo();
    QCOMPARE(document.BasePath(), QStringLiteral("/p/banner.jpg"));
    QCOMPARE(picture.count(), 1);
  }
};

HB_APP_TEST_MAIN(DocumentTest)
#include "document_test.moc"
