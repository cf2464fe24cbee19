#include "cli/Batch.h"

#include <QDir>
#include <QSet>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "cli/OutputEncoding.h"
#include "cli/OutputFile.h"
#include "platform/Cp932.h"
#include "platform/JpegCodec.h"
#include "platform/PictureFiles.h"
#include "platform/PictureLimits.h"
#include "platform/QtTextRasterizer.h"
#include "render/TextRasterizer.h"
#include "support/AppError.h"
#include "support/TextFiles.h"

namespace {

// At most this many characters are shown in a warning about characters code page 932
// cannot hold, as the window's notice does.
constexpr int kShownCharacters = 8;

// A bounded queue of rows between the reader and the workers.
class RowQueue {
 public:
  explicit RowQueue(size_t capacity) : capacity_(capacity) {}

  bool Push(BatchRow&& row) {
    std::unique_lock lock(mutex_);
    notFull_.wait(lock, [&] { return rows_.size() < capacity_ || closed_; });
    if (closed_) return false;
    rows_.push_back(std::move(row));
    notEmpty_.notify_one();
    return true;
  }
  bool Pop(BatchRow& row) {
    std::unique_lock lock(mutex_);
    notEmpty_.wait(lock, [&] { return !rows_.empty() || closed_; });
    if (rows_.empty()) return false;
    row = std::move(rows_.front());
    rows_.pop_front();
    notFull_.notify_one();
    return true;
  }
  // No more rows: the workers take what is queued and end.
  void Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    notEmpty_.notify_all();
    notFull_.notify_all();
  }
  size_t Drop() {
    std::lock_guard lock(mutex_);
    const size_t dropped = rows_.size();
    rows_.clear();
    return dropped;
  }

 private:
  std::mutex mutex_;
  std::condition_variable notEmpty_;
  std::condition_variable notFull_;
  std::deque<BatchRow> rows_;
  size_t capacity_;
  bool closed_ = false;
};

// Writes one worker's pictures on a thread of its own, one picture behind the drawing: while
// a file is flushed to the disk (the slow part of writing it), the worker draws and encodes
// the next row. The worker hands over a picture only when the one before is written, so
// it never has more than two pictures' bytes (Buffer() alternates between two). Without a
// thread of its own (none could be started) it writes at once on the worker's thread.
class PictureWriter {
 public:
  // write(row, path, bytes) writes one picture and reports how it went.
  using WriteFunction = std::function<void(int64_t, const QString&, const QByteArray&)>;

  explicit PictureWriter(WriteFunction write) : write_(std::move(write)) {
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      // no thread: Submit writes at once
    }
  }
  ~PictureWriter() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  PictureWriter(const PictureWriter&) = delete;
  PictureWriter& operator=(const PictureWriter&) = delete;

  // The buffer for the next picture's JPEG bytes: not the one being written.
  JpegBytes& Buffer() { return buffers_[next_]; }

  // Writes bytes (which may lie in Buffer()) to path once the picture before is written.
  void Submit(int64_t row, const QString& path, const QByteArray& bytes) {
    if (!thread_.joinable()) {
      write_(row, path, bytes);
      return;
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !pending_; });
    row_ = row;
    path_ = path;
    bytes_ = bytes;
    pending_ = true;
    next_ ^= 1;
    changed_.notify_all();
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return pending_ || closed_; });
      if (!pending_) return;
      lock.unlock();
      write_(row_, path_, bytes_);
      lock.lock();
      bytes_ = QByteArray();
      pending_ = false;
      changed_.notify_all();
    }
  }

  WriteFunction write_;
  JpegBytes buffers_[2];
  int next_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool pending_ = false;
  bool closed_ = false;
  int64_t row_ = 0;
  QString path_;
  QByteArray bytes_;
  std::thread thread_;  // last: started when everything else is ready
};

QString ReasonOf(const std::exception& error) {
  // The core's own errors carry code page 932 text; the rest is UTF-8.
  if (dynamic_cast<const EAppError*>(&error)) return FromCp932(error.what());
  return QString::fromUtf8(error.what());
}

QString UnmappableWarning(const std::vector<UnmappableChar>& unmappable) {
  QStringList shown;
  QSet<char32_t> seen;
  for (const UnmappableChar& c : unmappable) {
    if (seen.contains(c.Code)) continue;
    seen.insert(c.Code);
    if (shown.size() == kShownCharacters) {
      shown << QStringLiteral("…");
      break;
    }
    shown << QString::fromUcs4(&c.Code, 1);
  }
  return shown.join(QLatin1Char(' '));
}

}  // namespace

QString RowLabel(int64_t row) { return row > 0 ? QStringLiteral("行 %1: ").arg(row) : QString(); }

QString BatchPlan::OutputPath(const BatchRow& row) const {
  if (!FromTable) return Output.Fill({});
  return Output.Fill(row.Fields, SafeFileNamePart,
                     [&](const QString&) { return PaddedRowNumber(row.Row, LastTableRow); });
}

std::vector<std::string> BatchPlan::EntryTexts(const BatchRow& row, QString* warning) const {
  std::vector<std::string> texts;
  texts.reserve(Texts.size());
  QStringList notes;
  for (size_t i = 0; i < Texts.size(); ++i) {
    const QString text = FromTable ? Texts[i].Fill(row.Fields, NormalizeLineBreaks,
                                                   [](const QString& n) {
                                                     return QLatin1Char('{') + n + QLatin1Char('}');
                                                   })
                                   : Texts[i].Fill({});
    std::vector<UnmappableChar> unmappable;
    texts.push_back(ToCp932(text, &unmappable));
    if (!unmappable.empty()) {
      notes << QStringLiteral("項目 %1 に使えない文字があります（「?」で描かれます）: %2")
                   .arg(i + 1)
                   .arg(UnmappableWarning(unmappable));
    }
  }
  if (warning) *warning = notes.join(QStringLiteral("; "));
  return texts;
}

BatchResult RunBatch(const BatchPlan& plan, int jobs, const PictureMakerFactory& factory,
                     const std::function<bool(BatchRow&)>& next, Progress& progress,
                     const std::atomic<bool>& stop) {
  RowQueue queue(static_cast<size_t>(jobs) * 2);
  // Each picture is flushed before it takes its name; the folders' names are flushed once,
  // when the run ends, however it ends (see the end of this function and FolderSyncs).
  FolderSyncs folderSyncs;
  std::atomic<int64_t> written{0};
  std::atomic<int64_t> failed{0};

  auto fail = [&](int64_t row, const QString& reason) {
    failed.fetch_add(1);
    progress.Message(QStringLiteral("hakubeta-render: %1%2").arg(RowLabel(row), reason));
  };

  auto work = [&] {
    // The rasteriser keeps caches: each worker draws with one of its own.
    QtTextRasterizer rasterizer;
    ITextRasterizer* previous = InstallThreadTextRasterizer(&rasterizer);
    std::unique_ptr<PictureMaker> maker;
    PictureWriter writer([&](int64_t row, const QString& path, const QByteArray& bytes) {
      try {
        WriteWholeFile(path, bytes, plan.Overwrite, &folderSyncs);
        written.fetch_add(1);
      } catch (const std::bad_alloc&) {
        fail(row, QStringLiteral("メモリーが足りません"));
      } catch (const std::exception& error) {
        fail(row, ReasonOf(error));
      }
      progress.RowDone();
    });
    BatchRow row;
    while (queue.Pop(row)) {
      try {
        if (!maker) maker = factory();
        if (plan.FromTable && row.Fields.size() != plan.ColumnCount) {
          const QString reason = row.Fields.size() < plan.ColumnCount
                                     ? QStringLiteral("値が %1 個しかありません（列は %2 個）")
                                     : QStringLiteral("値が %1 個あります（列は %2 個だけです）");
          fail(row.Row, reason.arg(row.Fields.size()).arg(plan.ColumnCount));
        } else if (auto same = plan.SameNameAs.find(row.Row); same != plan.SameNameAs.end()) {
          fail(row.Row, QStringLiteral("出力ファイル \"%1\" は行 %2 と同じ名前です")
                            .arg(plan.OutputPath(row))
                            .arg(same->second));
        } else {
          QString warning;
          const std::vector<std::string> texts = plan.EntryTexts(row, &warning);
          if (!warning.isEmpty()) {
            progress.Message(
                QStringLiteral("hakubeta-render: 警告: %1%2").arg(RowLabel(row.Row), warning));
          }
          const QString path = plan.OutputPath(row);
          // The format follows the extension, as the window's save does.
          const PictureFormat format = SaveFormatForPath(path);
          // A name whose extension came from the row: the command line could not say.
          if (const QString problem = LosslessProblem(format, path);
              plan.Encoding.Lossless && !problem.isEmpty()) {
            throw OutputError(problem);
          }
          const Surface& picture = maker->Make(texts);
          const bool scaled = plan.Encoding.Scale < 1.0;
          if (const QString problem = PictureSizeProblem(picture.Width(), picture.Height(), format);
              !scaled && !problem.isEmpty()) {
            throw OutputError(QStringLiteral("\"%1\" を書き出せません。%2")
                                  .arg(QDir::toNativeSeparators(path), problem));
          }
          QByteArray bytes;
          if (format == PictureFormat::Jpeg && !scaled && plan.Encoding.Quality == 0 &&
              !plan.Encoding.EmbedSrgb) {
            // The usual JPEG at quality 100 is encoded into the writer's reused buffer.
            JpegBytes& jpeg = writer.Buffer();
            EncodeJpeg(picture, jpeg);
            bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(jpeg.Data()),
                                            static_cast<qsizetype>(jpeg.Size()));
          } else {
            bytes = EncodeOutput(picture, path, plan.Encoding);
          }
          writer.Submit(row.Row, path, bytes);  // counts the row as done when written
          continue;
        }
      } catch (const std::bad_alloc&) {
        fail(row.Row, QStringLiteral("メモリーが足りません"));
      } catch (const std::exception& error) {
        fail(row.Row, ReasonOf(error));
      }
      progress.RowDone();
    }
    maker.reset();
    InstallThreadTextRasterizer(previous);
  };

  std::vector<std::thread> workers;
  workers.reserve(static_cast<size_t>(jobs));
  for (int i = 0; i < jobs; ++i) workers.emplace_back(work);

  // A table that turns out unreadable half way stops the run; the rows already queued
  // are still written, and the workers are joined before the error goes on.
  std::exception_ptr readError;
  try {
    BatchRow row;
    while (!stop.load() && next(row)) {
      if (!queue.Push(std::move(row))) break;
    }
  } catch (...) {
    readError = std::current_exception();
  }
  if (stop.load()) queue.Drop();
  queue.Close();
  for (std::thread& worker : workers) worker.join();
  // Every written picture is on the disk under its name before the run returns, also when
  // it was interrupted or the table failed.
  folderSyncs.SyncAll();
  if (readError) std::rethrow_exception(readError);

  BatchResult result;
  result.Written = written.load();
  result.Failed = failed.load();
  return result;
}
