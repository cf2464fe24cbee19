#include "app/dialogs/PictureOpening.h"

#include <QApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <exception>
#include <memory>
#include <utility>

#include "app/JapaneseUi.h"

namespace {

// What the worker and the window share. The worker may outlive the wait (a cancel returns at
// once), so it holds the job too, and the picture it makes is freed with the job.
struct OpenJob {
  std::atomic<bool> Stop{false};
  std::atomic<int> Stage{-1};
  Surface Picture;
  QString Notice;
  bool Read = false;
  std::exception_ptr Error;
};

QString StageText(int stage) {
  switch (static_cast<PictureOpenStage>(stage)) {
    case PictureOpenStage::Reading:
      return QStringLiteral("ファイルを読み込んでいます");
    case PictureOpenStage::Decoding:
      return QStringLiteral("画像を展開しています");
    case PictureOpenStage::Finishing:
      return QStringLiteral("画像の向きと色を整えています");
  }
  return QStringLiteral("画像を開いています");
}

QString ProgressText(const QString& path, int stage) {
  return StageText(stage) + QStringLiteral("…\r\n\r\n[") + path + QStringLiteral("]");
}

// One open at a time: a second one asked for while the first waits (from a timer, say) is
// read on the spot instead of nesting another wait.
bool opening = false;

}  // namespace

bool ReadPictureFileInStages(const QString& path, Surface& picture, QString* notice,
                             const PictureOpenSteps& steps) {
  return LoadPictureFile(path, picture, notice, steps);
}

bool ReadPictureInBackground(const QString& path, Surface& picture, QString* notice,
                             const SteppedPictureReader& read) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr || opening) {
    return read(path, picture, notice, {});
  }
  opening = true;
  struct Reset {
    ~Reset() { opening = false; }
  } reset;

  auto job = std::make_shared<OpenJob>();
  QFutureWatcher<void> watcher;
  bool done = false;
  QEventLoop waiting;
  QObject::connect(&watcher, &QFutureWatcherBase::finished, &waiting, [&] {
    done = true;
    waiting.quit();
  });
  watcher.setFuture(QtConcurrent::run([job, path, read] {
    try {
      const PictureOpenSteps steps = [&job](PictureOpenStage stage) {
        job->Stage = static_cast<int>(stage);
        return !job->Stop;
      };
      job->Read = read(path, job->Picture, &job->Notice, steps);
    } catch (...) {
      job->Error = std::current_exception();
    }
  }));

  // First a short wait that holds back the user's input (it is handled afterwards, as it
  // would be after an open that blocked): most pictures are open before the dialog is due.
  QTimer due;
  due.setSingleShot(true);
  QObject::connect(&due, &QTimer::timeout, &waiting, &QEventLoop::quit);
  due.start(PictureProgressDelayMs);
  if (!done) waiting.exec(QEventLoop::ExcludeUserInputEvents);

  if (!done) {
    QProgressDialog progress(ProgressText(path, job->Stage), QStringLiteral("キャンセル"), 0, 0,
                             QApplication::activeWindow());
    progress.setObjectName(QStringLiteral("pictureProgress"));
    progress.setWindowTitle(kApplicationTitle);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    QObject::connect(&progress, &QProgressDialog::canceled, &waiting, &QEventLoop::quit);
    // The stage, as the worker last said it.
    QTimer stages;
    QObject::connect(&stages, &QTimer::timeout, &progress,
                     [&] { progress.setLabelText(ProgressText(path, job->Stage)); });
    stages.start(100);
    progress.show();
    // Ends when the worker is done, at a cancel, or when the program quits meanwhile.
    if (!done) waiting.exec();
  }
  if (!done) {
    job->Stop = true;
    throw EPictureOpenStopped();
  }
  if (job->Error) std::rethrow_exception(job->Error);
  if (job->Read) picture = std::move(job->Picture);
  if (notice != nullptr) *notice = job->Notice;
  return job->Read;
}
