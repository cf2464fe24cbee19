#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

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
  bool Help = false;
  bool Version = false;
};

// Reads the command line (the program's name first) with Qt's command-line parser. A usage
// error throws InputError with a message that says what is wrong.
RenderOptions ParseRenderOptions(const QStringList& arguments, int defaultJobs);

// The text of --help: every form of the command, every option, the output formats, the
// placeholders, the exit statuses.
QString RenderHelpText(int defaultJobs);
