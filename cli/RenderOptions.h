#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "cli/Shards.h"

// A replacement of one entry's text from the command line: --text N=TEXT.
struct TextReplacement {
  int Entry = 0;  // 1-based, in list order
  QString Text;   // "\n" already turned into line breaks (CR LF)
};

// What hakubeta-render is asked to do.
struct RenderOptions {
  QString ProjectPath;
  QString Output;  // a file name, or with --data the pattern of the file names
  std::vector<TextReplacement> Texts;
  QString DataPath;  // empty: one picture
  int Jobs = 1;
  bool HasRows = false;
  int64_t FirstRow = 1;
  int64_t LastRow = INT64_MAX;  // INT64_MAX: to the end of the table
  bool Overwrite = false;
  bool Quiet = false;
  // How the pictures are written: see OutputEncoding.h.
  int Quality = 0;  // --quality N, 1..100; 0: the format's own default
  bool Lossless = false;
  bool EmbedSrgb = false;
  double Scale = 1.0;  // --scale, 0 < scale <= 1
  // Spreading a table over several runs: --shard K/N, or --shards N with a job array's
  // environment (ShardFromEnvironment).
  std::optional<Shard> ShardOption;
  int ShardCount = 0;
  bool Help = false;
  bool Version = false;
};

// Reads the command line (the program's name first) with Qt's command-line parser. A usage
// error throws InputError with a message that says what is wrong.
RenderOptions ParseRenderOptions(const QStringList& arguments, int defaultJobs);

// The text of --help: every form of the command, every option, the output formats, the
// placeholders, the exit statuses.
QString RenderHelpText(int defaultJobs);
