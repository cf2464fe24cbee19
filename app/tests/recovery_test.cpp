// The recovery copy of unsaved work: written after a change, offered and restored at the
// next start after a crash, removed on a clean exit and when declined.
#include <QDir>
#include <QElapsedTimer>
#include <QLockFile>
#include <QtTest>

#include "app/tests/AppTestMain.h"
#include "app/tests/ProjectTestHelpers.h"
#include "project/CaptionProject.h"

namespace {

// A process id no running program has (above the kernel's largest).
constexpr qint64 kDeadPid = 99999999;

QString CrashedCopy() {
  return ProjectCommands::RecoveryFolder() + QStringLiteral("/recovery-%1.hbproj").arg(kDeadPid);
}

}  // namespace

class RecoveryTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QDir(ProjectCommands::RecoveryFolder()).removeRecursively(); }

  void theStateFolderIsTheTestsOwn() {
    QVERIFY(ProjectCommands::RecoveryFolder().startsWith(qEnvironmentVariable("XDG_STATE_HOME")));
    QVERIFY(ProjectCommands::RecoveryFolder().endsWith(QStringLiteral("/hakubeta")));
  }

  void aChangeIsCopiedAndTheNextStartOffersIt() {
    std::vector<std::string> lines;
    {
      RunningApp app;
      RegisterText(app, QStringLiteral("守る\r\n"), 0, 0);
      RegisterText(app, QStringLiteral("keep\tme\r\n"), 50, 20);
      lines = LinesOf(app.Main());
      const QString copy = app.Main().Projects->RecoveryPath();
      QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(copy), 20000);
      const CaptionProject saved = ReadProjectFile(copy);
      QCOMPARE(saved.Entries, lines);
      // The program dies here: its copy stays, as a crashed run's would.
      QVERIFY(QFile::rename(copy, CrashedCopy()));
    }
    RunningApp next;
    next.Dialogs.YesNoAnswers = {ModalAnswer::Yes};
    QVERIFY(next.Main().Projects->OfferRecovery());
    QCOMPARE(next.Dialogs.Questions.size(), size_t(1));
    QCOMPARE(LinesOf(next.Main()), lines);
    QVERIFY(next.Main().Projects->Unsaved());
    QVERIFY(!QFile::exists(CrashedCopy()));
    // The restored work is asked about before the program closes, and a clean exit removes
    // its copy.
    QVERIFY(QFile::exists(next.Main().Projects->RecoveryPath()));
    next.Dialogs.SaveChangesAnswers = {SaveChangesAnswer::Discard};
    QVERIFY(next.Main().close());
    QCOMPARE(next.Dialogs.SaveChangesAsked, 1);
    QVERIFY(!QFile::exists(next.Main().Projects->RecoveryPath()));
  }

  void theProjectFileOfTheWorkIsRestoredToo() {
    const QString projectFile = QDir::tempPath() + QStringLiteral("/作業 x.hbproj");
    {
      RunningApp app;
      RegisterText(app, QStringLiteral("a\r\n"), 0, 0);
      app.Dialogs.SaveProjectAnswers = {app.Path(QStringLiteral("作業 x.hbproj"))};
      app.Main().Projects->tbSaveProject->trigger();
      RegisterText(app, QStringLiteral("b\r\n"), 0, 0);
      app.Main().Projects->WriteRecovery();
      QVERIFY(QFile::rename(app.Main().Projects->RecoveryPath(), CrashedCopy()));
      RunningApp next;
      next.Dialogs.YesNoAnswers = {ModalAnswer::Yes};
      QVERIFY(next.Main().Projects->OfferRecovery());
      QCOMPARE(next.Main().Document().FileName(), app.Path(QStringLiteral("作業 x.hbproj")));
      QVERIFY(next.Main().windowTitle().startsWith(QStringLiteral("作業 x.hbproj * - ")));
      QCOMPARE(next.Main().Document().Entries().Count(), 2);
    }
  }

  // The question names the work and its time. Declining keeps the copy aside: it is asked
  // about again at the next start, and goes when a project is saved or at a second "no".
  void decliningKeepsTheCopyUntilASaveOrASecondNo() {
    const QString declined =
        ProjectCommands::RecoveryFolder() + QStringLiteral("/declined-%1.hbproj").arg(kDeadPid);
    for (const bool saveBetween : {false, true}) {
      {
        RunningApp app;
        RegisterText(app, QStringLiteral("a\r\n"), 0, 0);
        app.Dialogs.SaveProjectAnswers = {app.Path(QStringLiteral("見出し 案.hbproj"))};
        app.Main().Projects->tbSaveProject->trigger();
        RegisterText(app, QStringLiteral("lost\r\n"), 0, 0);
        app.Main().Projects->WriteRecovery();
        QVERIFY(QFile::rename(app.Main().Projects->RecoveryPath(), CrashedCopy()));
      }
      const QString when =
          QFileInfo(CrashedCopy()).lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm"));
      {
        RunningApp next;
        next.Dialogs.YesNoAnswers = {ModalAnswer::No};
        QVERIFY(!next.Main().Projects->OfferRecovery());
        QCOMPARE(next.Dialogs.Questions.size(), size_t(1));
        const QString question = next.Dialogs.Questions[0].Message;
        QVERIFY2(question.startsWith(QStringLiteral(
                     "前回、保存されないまま終了した作業があります。復元しますか？")),
                 qPrintable(question));
        QVERIFY2(question.contains(QStringLiteral("見出し 案.hbproj")), qPrintable(question));
        QVERIFY2(question.contains(when), qPrintable(question));
        QCOMPARE(next.Main().Document().Entries().Count(), 0);
        QVERIFY(!next.Main().Projects->Unsaved());
        QVERIFY(!QFile::exists(CrashedCopy()));
        QVERIFY(QFile::exists(declined));
        if (saveBetween) {
          RegisterText(next, QStringLiteral("new work\r\n"), 0, 0);
          next.Dialogs.SaveProjectAnswers = {next.Path(QStringLiteral("other.hbproj"))};
          next.Main().Projects->tbSaveProject->trigger();
          QVERIFY(!QFile::exists(declined));
        }
      }
      RunningApp again;
      if (saveBetween) {
        QVERIFY(!again.Main().Projects->OfferRecovery());
        QVERIFY(again.Dialogs.Questions.empty());
        continue;
      }
      // Offered again, as a declined one: a second "no" removes it.
      again.Dialogs.YesNoAnswers = {ModalAnswer::No};
      QVERIFY(!again.Main().Projects->OfferRecovery());
      QCOMPARE(again.Dialogs.Questions.size(), size_t(1));
      QVERIFY(again.Dialogs.Questions[0].Message.contains(QStringLiteral("見出し 案.hbproj")));
      QVERIFY(!QFile::exists(declined));
      RunningApp last;
      QVERIFY(!last.Main().Projects->OfferRecovery());
      QVERIFY(last.Dialogs.Questions.empty());
    }
  }

  // Declined once and then wanted after all: the next start restores it.
  void aDeclinedCopyCanStillBeRestored() {
    {
      RunningApp app;
      RegisterText(app, QStringLiteral("second thoughts\r\n"), 0, 0);
      app.Main().Projects->WriteRecovery();
      QVERIFY(QFile::rename(app.Main().Projects->RecoveryPath(), CrashedCopy()));
    }
    {
      RunningApp next;
      next.Dialogs.YesNoAnswers = {ModalAnswer::No};
      QVERIFY(!next.Main().Projects->OfferRecovery());
      QVERIFY(next.Dialogs.Questions[0].Message.contains(QStringLiteral("[無題")));
    }
    RunningApp again;
    again.Dialogs.YesNoAnswers = {ModalAnswer::Yes};
    QVERIFY(again.Main().Projects->OfferRecovery());
    QCOMPARE(again.Main().Document().Entries().Count(), 1);
  }

  void aCleanExitAndASaveRemoveTheCopy() {
    RunningApp app;
    RegisterText(app, QStringLiteral("x\r\n"), 0, 0);
    app.Main().Projects->WriteRecovery();
    const QString copy = app.Main().Projects->RecoveryPath();
    QVERIFY(QFile::exists(copy));
    app.Dialogs.SaveProjectAnswers = {app.Path(QStringLiteral("saved.hbproj"))};
    app.Main().Projects->tbSaveProject->trigger();
    QVERIFY(!QFile::exists(copy));
    RegisterText(app, QStringLiteral("y\r\n"), 0, 0);
    app.Main().Projects->WriteRecovery();
    QVERIFY(QFile::exists(copy));
    app.Dialogs.SaveChangesAnswers = {SaveChangesAnswer::Discard};
    QVERIFY(app.Main().close());
    QVERIFY(!QFile::exists(copy));
  }

  // The copy is written a delay after the first change, not after the last: work that
  // never pauses for that long is copied all the same.
  void aSteadyStreamOfChangesIsCopied() {
    const int delay = ProjectCommands::RecoveryDelayMs;
    ProjectCommands::RecoveryDelayMs = 300;
    RunningApp app;
    ProjectCommands::RecoveryDelayMs = delay;
    const QString copy = app.Main().Projects->RecoveryPath();
    QElapsedTimer streaming;
    streaming.start();
    // A change every 75 ms, a quarter of the delay, for up to twenty delays.
    for (int i = 0; !QFile::exists(copy) && streaming.elapsed() < 6000; ++i) {
      RegisterText(app, QStringLiteral("%1\r\n").arg(i), i, 0);
      QTest::qWait(75);
    }
    QVERIFY(QFile::exists(copy));
    QVERIFY(!ReadProjectFile(copy).Entries.empty());
  }

  // A drag is not copied half-way: the copy waits for the drop.
  void noCopyIsWrittenDuringADrag() {
    const int delay = ProjectCommands::RecoveryDelayMs;
    ProjectCommands::RecoveryDelayMs = 200;
    RunningApp app;
    ProjectCommands::RecoveryDelayMs = delay;
    Named<QAction>(app.Main(), "tbDisplayPreview")->trigger();
    RegisterText(app, QStringLiteral("drag me\r\n"), 0, 0);  // at (10, 10); the timer runs
    const QString copy = app.Main().Projects->RecoveryPath();
    QWidget* picture = app.Preview().Frame->PictureView;
    SendMouse(picture, QEvent::MouseButtonPress, QPoint(14, 14), Qt::LeftButton, Qt::LeftButton);
    SendMouse(picture, QEvent::MouseMove, QPoint(60, 30), Qt::NoButton, Qt::LeftButton);
    QVERIFY(app.Main().Document().Entries().Dragging);
    // Five delays into the drag, still no copy.
    QTest::qWait(1000);
    QVERIFY(app.Main().Document().Entries().Dragging);
    QVERIFY(!QFile::exists(copy));
    SendMouse(picture, QEvent::MouseButtonRelease, QPoint(60, 30), Qt::LeftButton, Qt::NoButton);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(copy), 10000);
    // The copy holds the entry where it was dropped.
    EntryRecord rec;
    FromLine(rec, ReadProjectFile(copy).Entries.at(0));
    QCOMPARE(rec.PosX, std::to_string(app.Entry(0).PosX));
    QVERIFY(app.Entry(0).PosX > 10);
  }

  // The program's own copy is never offered back to it, even when its lock could not be
  // taken (another holder had it for a moment) and nothing marks the copy as a living one.
  void theProgramsOwnCopyIsNotOfferedWhenItsLockFailed() {
    RunningApp app;
    RegisterText(app, QStringLiteral("mine\r\n"), 0, 0);
    const QString folder = ProjectCommands::RecoveryFolder();
    QVERIFY(QDir().mkpath(folder));
    QLockFile holder(folder +
                     QStringLiteral("/session-%1.lock").arg(QCoreApplication::applicationPid()));
    QVERIFY(holder.tryLock(0));
    app.Main().Projects->WriteRecovery();
    holder.unlock();
    const QString copy = app.Main().Projects->RecoveryPath();
    QVERIFY(QFile::exists(copy));
    QVERIFY(!app.Main().Projects->OfferRecovery());
    QVERIFY(app.Dialogs.Questions.empty());
    QVERIFY(QFile::exists(copy));
    QCOMPARE(app.Main().Document().Entries().Count(), 1);
  }

  void theCopyOfARunningProgramIsNotOffered() {
    RunningApp app;
    RegisterText(app, QStringLiteral("alive\r\n"), 0, 0);
    app.Main().Projects->WriteRecovery();
    // Another start sees the copy of a program that still runs, and leaves it alone. (Our
    // own process stands in for the other program: its lock is held.)
    RunningApp other;
    QVERIFY(!other.Main().Projects->OfferRecovery());
    QVERIFY(other.Dialogs.Questions.empty());
    QVERIFY(QFile::exists(app.Main().Projects->RecoveryPath()));
  }
};

HB_APP_TEST_MAIN(RecoveryTest)
#include "recovery_test.moc"
