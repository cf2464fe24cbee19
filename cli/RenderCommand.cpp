/*
 * Carries one command line through to written pictures and an exit status. Run parses the options,
 * loads the project and fills a BatchPlan, then RunBatch draws the rows that the next lambda hands
 * out. With a table, SurveyTable must come first: it binds the placeholders and sets the first and
 * last row, on which the row count, the number of jobs and next all depend. An InputError raised
 * before drawing leaves Run and becomes kRenderUnusable in RunRenderCommand, while one raised
 * during the batch is caught in Run and becomes kRenderSomeFailed.
 */
#include "cli/RenderCommand.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

#include "cli/Batch.h"
#include "cli/CsvReader.h"
#include "cli/InputError.h"
#include "cli/JobMemory.h"
#include "cli/OutputEncoding.h"
#include "cli/Placeholders.h"
#include "cli/Progress.h"
#include "cli/ProjectPictures.h"
#include "cli/RenderOptions.h"
#include "cli/Shards.h"
#include "cli/TableSource.h"
#include "platform/Cp932.h"
#include "platform/PictureFiles.h"

namespace {

// Given to Bind for the output name only; the entries' texts are bound to the table's columns
// alone.
const QString kRowName = QStringLiteral("row");

// Writes UTF-8 whatever the locale, and flushes so that a message is out at once even when the
// stream is buffered.
void Print(std::FILE* out, const QString& text) {
  std::fputs(text.toUtf8().constData(), out);
  std::fflush(out);
}

QString NameList(const QStringList& names) {
  QStringList shown;
  for (const QString& name : names) shown << QLatin1Char('{') + name + QLatin1Char('}');
  return shown.join(QStringLiteral(", "));
}

// The entry texts with the command line's replacements, as templates.
std::vector<PlaceholderText> EntryTemplates(const ProjectPictures& project,
                                            const RenderOptions& options) {
  std::vector<QString> texts;
  for (const std::string& text : project.EntryTexts()) texts.push_back(FromCp932(text));
  for (const TextReplacement& replacement : options.Texts) {
    // Only the upper bound needs a check, since the parser has refused numbers below 1. With 3
    // entries, 4 is refused and 3 goes to index 2.
    if (replacement.Entry > static_cast<int>(texts.size())) {
      throw InputError(
          QStringLiteral("--text %1: プロジェクトの項目は %2 個です（項目の番号は 1 から %2 まで）")
              .arg(replacement.Entry)
              .arg(texts.size()));
    }
    // Replacements run in command-line order, so the last --text for an entry wins.
    texts[static_cast<size_t>(replacement.Entry - 1)] = replacement.Text;
  }
  std::vector<PlaceholderText> templates;
  for (const QString& text : texts) {
    // Without a table a brace is only text.
    templates.push_back(options.DataPath.isEmpty() ? PlaceholderText::Literal(text)
                                                   : PlaceholderText(text));
  }
  return templates;
}

// Reads the table once before anything is drawn: checks that every placeholder names a
// column and that the whole table reads (UTF-8, quotes), counts its rows, and finds the
// rows whose output name an earlier row of the run has, so that the result does not depend
// on which worker comes first. Only a hash of each name is kept.
void SurveyTable(const RenderOptions& options, const Shard& shard, TableSource& table,
                 BatchPlan& plan, int64_t& firstRow, int64_t& lastRow,
                 const std::atomic<bool>& stop) {
  const QString shown = table.ShownName();
  {
    // This scope ends the first reader before a second one starts on the same table. A full run
    // reads the table three times: twice here and once while drawing.
    CsvReader reader(table);
    plan.ColumnCount = reader.Columns().size();
    QStringList missing;
    for (PlaceholderText& text : plan.Texts) {
      for (const QString& name : text.Bind(reader.Columns())) {
        // Names are gathered over all the entries, each once, so that one message lists them all.
        if (!missing.contains(name)) missing << name;
      }
    }
    if (!missing.isEmpty()) {
      throw InputError(QStringLiteral("表 \"%1\" にない列名が項目の文字列にあります: %2")
                           .arg(shown, NameList(missing)));
    }
    missing = plan.Output.Bind(reader.Columns(), {kRowName});
    if (!missing.isEmpty()) {
      throw InputError(QStringLiteral("表 \"%1\" にない列名が出力ファイル名にあります: %2")
                           .arg(shown, NameList(missing)));
    }
    std::vector<std::string> fields;
    while (reader.Next(fields)) {
      // The row bounds are still unset here; Run tests stop right after the call and does not use
      // them.
      if (stop.load()) return;
    }
    // At the end of the table the reader's row number is that of the last row, or 0 if there was
    // none.
    plan.LastTableRow = reader.RowNumber();
  }
  if (plan.LastTableRow == 0) {
    throw InputError(QStringLiteral("表 \"%1\" に行がありません").arg(shown));
  }
  // Only a start beyond the table is an error; an end beyond it is cut back. With 10 rows, 8-20
  // gives 8 to 10, but 11- is refused.
  if (options.FirstRow > plan.LastTableRow) {
    throw InputError(QStringLiteral("--rows %1-: 表 \"%2\" の行は %3 行目までです")
                         .arg(options.FirstRow)
                         .arg(shown)
                         .arg(plan.LastTableRow));
  }
  firstRow = options.FirstRow;
  lastRow = std::min(options.LastRow, plan.LastTableRow);

  std::vector<std::pair<size_t, int64_t>> names;  // (hash of the output name, row)
  CsvReader reader(table);
  BatchRow row;
  while (reader.Next(row.Fields)) {
    if (stop.load()) return;
    row.Row = reader.RowNumber();
    if (row.Row < firstRow) continue;
    // Row numbers only rise, so nothing after this can be in range.
    if (row.Row > lastRow) break;
    if (!shard.Holds(row.Row)) continue;                  // another run's row
    // A row with the wrong number of values takes no name, so it cannot make a later good row
    // count as a duplicate.
    if (row.Fields.size() != plan.ColumnCount) continue;  // fails by itself
    names.emplace_back(qHash(plan.OutputPath(row), 0x6861'6b75'6265'7461ULL), row.Row);
  }
  std::sort(names.begin(), names.end());
  // Sorted by row within one name: the first row of the run keeps the name.
  size_t first = 0;
  // With rows 2, 5 and 9 sharing a name, 5 and 9 both map to 2, because first moves only when the
  // hash changes.
  for (size_t i = 1; i < names.size(); ++i) {
    if (names[i].first != names[first].first) {
      first = i;
    } else {
      plan.SameNameAs[names[i].second] = names[first].second;
    }
  }
}

// How many rows of first..last the shard holds.
int64_t RowsOfShard(const Shard& shard, int64_t first, int64_t last) {
  // Rows 1..x held by the shard.
  auto upTo = [&](int64_t x) { return x < shard.Index ? 0 : (x - shard.Index) / shard.Count + 1; };
  // Rows up to last, less those before first. For Index 2, Count 3 and rows 4 to 10: upTo(10) is 8
  // / 3 + 1 = 3 (rows 2, 5, 8), upTo(3) is 1 (row 2), so 2 remain. The test x < Index is needed
  // because division truncates towards zero: for x = 1 it would give 0 + 1 instead of 0.
  return upTo(last) - upTo(first - 1);
}

OutputEncoding EncodingOf(const RenderOptions& options) {
  OutputEncoding encoding;
  encoding.Quality = options.Quality;
  encoding.Lossless = options.Lossless;
  encoding.EmbedSrgb = options.EmbedSrgb;
  encoding.Scale = options.Scale;
  return encoding;
}

int Run(const QStringList& arguments, const std::atomic<bool>& stop) {
  const int defaultJobs = std::max(1, QThread::idealThreadCount());
  const RenderOptions options = ParseRenderOptions(arguments, defaultJobs);
  // Help and version end here, before the project is touched; given both, help wins.
  if (options.Help) {
    Print(stdout, RenderHelpText(defaultJobs));
    return kRenderOk;
  }
  if (options.Version) {
    Print(stdout,
          QStringLiteral("hakubeta-render %1\n").arg(QCoreApplication::applicationVersion()));
    return kRenderOk;
  }

  const std::unique_ptr<ProjectPictures> project = LoadProjectPictures(options.ProjectPath);
  for (const QString& notice : project->Notices()) {
    Print(stderr, QStringLiteral("hakubeta-render: 警告: %1\n").arg(notice));
  }
  BatchPlan plan;
  plan.Texts = EntryTemplates(*project, options);
  plan.Overwrite = options.Overwrite;
  plan.FromTable = !options.DataPath.isEmpty();
  plan.Output =
      plan.FromTable ? PlaceholderText(options.Output) : PlaceholderText::Literal(options.Output);

  plan.Encoding = EncodingOf(options);
  // This run's share of the table: --shard, a job array's index, or the whole table.
  Shard shard;
  if (plan.FromTable) {
    // An explicit --shard wins over the job array's environment. If neither gives a share, the
    // default Shard stands.
    if (options.ShardOption) {
      shard = *options.ShardOption;
    } else if (const std::optional<Shard> fromArray = ShardFromEnvironment(
                   options.ShardCount,
                   [](const char* name) { return qEnvironmentVariable(name); })) {
      shard = *fromArray;
    }
  }

  int64_t firstRow = 0;
  int64_t lastRow = 0;
  std::unique_ptr<TableSource> table;
  if (plan.FromTable) {
    table = std::make_unique<TableSource>(options.DataPath);
    SurveyTable(options, shard, *table, plan, firstRow, lastRow, stop);
    // SurveyTable returns normally when interrupted, so the flag has to be tested before its
    // results are used.
    if (stop.load()) {
      Print(stderr, QStringLiteral("hakubeta-render: 中断しました（何も書き出していません）\n"));
      return kRenderSomeFailed;
    }
  }
  // Can be 0, when the shard's first row lies beyond the range. One job then starts, finds no row,
  // and the run ends with kRenderOk.
  const int64_t total = plan.FromTable ? RowsOfShard(shard, firstRow, lastRow) : 1;
  // Compared as 64-bit numbers: the result is never above options.Jobs, so the cast to int cannot
  // overflow.
  int jobs = static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(options.Jobs, total)));
  // Each job holds pictures the size of the base: no more jobs than the memory holds.
  const int64_t jobPeak = EstimatedJobPeak(project->BaseWidth(), project->BaseHeight(),
                                           SaveFormatForPath(options.Output));
  const std::optional<int64_t> memory = MemoryForJobs();
  if (const int fit = JobsForMemory(jobs, jobPeak, memory); fit < jobs) {
    Print(stderr,
          QStringLiteral("hakubeta-render: メモリーに合わせて、同時に描く行の数を %1 から %2 "
                         "にします（1 行に約 %3 MB、使えるメモリーは約 %4 MB）\n")
              .arg(jobs)
              .arg(fit)
              .arg(Megabytes(jobPeak), Megabytes(memory.value_or(0))));
    jobs = fit;
  }

  // Shown only on a terminal, so that a log file does not fill with progress.
  Progress progress(total, plan.FromTable && !options.Quiet && isatty(STDERR_FILENO));
  std::unique_ptr<CsvReader> reader;
  if (plan.FromTable) reader = std::make_unique<CsvReader>(*table);
  bool singleHandedOut = false;
  // Hands out one row per call and returns false at the end. It moves the shared reader and the
  // single-picture flag without a lock of its own, so calls must not overlap.
  auto next = [&](BatchRow& row) {
    if (!plan.FromTable) {
      if (singleHandedOut) return false;
      singleHandedOut = true;
      row = BatchRow{};
      return true;
    }
    while (reader->Next(row.Fields)) {
      row.Row = reader->RowNumber();
      if (row.Row > lastRow) return false;
      // Rows before the range or of another shard still have to be read, since numbering comes
      // from reading.
      if (row.Row >= firstRow && shard.Holds(row.Row)) return true;
    }
    return false;
  };
  BatchResult result;
  try {
    result = RunBatch(
        plan, jobs, [&] { return project->NewMaker(); }, next, progress, stop);
  } catch (const InputError& error) {
    progress.Finish();
    // The table changed while it was being read.
    Print(stderr, QStringLiteral("hakubeta-render: %1\n").arg(error.Message()));
    // Unlike an unusable table found by the survey, this may come after some rows were written,
    // hence the other status.
    return kRenderSomeFailed;
  }
  progress.Finish();

  // Counts rows that failed and rows never handed out after an interrupt alike. An interrupt that
  // comes after the last row was written still gives kRenderOk.
  const int64_t missing = total - result.Written;
  if (missing == 0) return kRenderOk;
  if (plan.FromTable) {
    Print(stderr, QStringLiteral("hakubeta-render: %1 行のうち %2 行を書き出せませんでした%3\n")
                      .arg(total)
                      .arg(missing)
                      .arg(stop.load() ? QStringLiteral("（中断しました）") : QString()));
  } else if (stop.load()) {
    Print(stderr, QStringLiteral("hakubeta-render: 中断しました\n"));
  }
  return kRenderSomeFailed;
}

}  // namespace

int RunRenderCommand(const QStringList& arguments, const std::atomic<bool>& stop) {
  try {
    return Run(arguments, stop);
  } catch (const InputError& error) {
    Print(stderr, QStringLiteral("hakubeta-render: %1\n").arg(error.Message()));
    return kRenderUnusable;
  } catch (const std::bad_alloc&) {
    // std::bad_alloc derives from std::exception, so this handler has to stand before the general
    // one.
    Print(stderr, QStringLiteral("hakubeta-render: メモリーが足りません\n"));
    return kRenderUnusable;
  } catch (const std::exception& error) {
    // Nothing else is expected here; a failure still ends with a message, never an abort.
    Print(stderr, QStringLiteral("hakubeta-render: %1\n").arg(QString::fromUtf8(error.what())));
    return kRenderUnusable;
  }
}

bool RenderDrawsPictures(const QStringList& arguments) {
  try {
    // The job count is not looked at here, so any valid default will do.
    const RenderOptions options = ParseRenderOptions(arguments, 1);
    return !options.Help && !options.Version;
  } catch (const std::exception&) {
    return false;  // RunRenderCommand reports the mistake
  }
}
