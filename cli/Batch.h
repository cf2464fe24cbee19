#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "cli/OutputEncoding.h"
#include "cli/Placeholders.h"
#include "cli/Progress.h"
#include "render/Surface.h"

// Makes the composed picture of one row. Each worker thread makes its own (on that thread,
// after its text rasteriser is installed), so nothing of it is shared between threads.
class PictureMaker {
 public:
  virtual ~PictureMaker() = default;
  // The picture with the entries carrying these texts (code page 932, one per entry, in list
  // order), valid until the next call. Throws on failure; the message names the reason.
  virtual const Surface& Make(const std::vector<std::string>& entryTexts) = 0;
};
using PictureMakerFactory = std::function<std::unique_ptr<PictureMaker>()>;

// One row to render: its number (1-based; 0 for the single picture without a table) and
// its fields (UTF-8).
struct BatchRow {
  int64_t Row = 0;
  std::vector<std::string> Fields;
};

// How every row is turned into a picture file.
struct BatchPlan {
  std::vector<PlaceholderText> Texts;  // one per entry, bound to the table's columns
  PlaceholderText Output;              // bound; "{row}" is the row number
  bool FromTable = false;              // false: one picture, texts and output taken as they are
  size_t ColumnCount = 0;
  int64_t LastTableRow = 0;  // the table's last row number, for the width of "{row}"
  bool Overwrite = false;
  OutputEncoding Encoding;  // quality, scale ... of the written pictures
  // Rows whose output name an earlier row of the run already has: row -> that earlier row.
  std::unordered_map<int64_t, int64_t> SameNameAs;

  // The file name a row is written to.
  QString OutputPath(const BatchRow& row) const;
  // The entry texts of a row as code page 932; characters it cannot hold become "?" and
  // are listed in *warning (empty when there is none).
  std::vector<std::string> EntryTexts(const BatchRow& row, QString* warning) const;
};

struct BatchResult {
  int64_t Written = 0;
  int64_t Failed = 0;  // rows handed out and not written; rows never handed out are neither
};

// Renders the rows that next() hands out (false at the end), jobs of them at a time on
// worker threads, and writes each picture as soon as it is made. Rows wait in a queue of a
// few rows only, so memory does not grow with the number of rows. Failures and warnings
// of the rows go to progress; the run stops handing out rows once stop is set.
BatchResult RunBatch(const BatchPlan& plan, int jobs, const PictureMakerFactory& factory,
                     const std::function<bool(BatchRow&)>& next, Progress& progress,
                     const std::atomic<bool>& stop);

// The row label of the messages: "行 12: ", or nothing for the single picture.
QString RowLabel(int64_t row);
