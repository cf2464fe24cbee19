#pragma once

#include <QString>

// Where a table is read from, pass after pass (the renderer reads its table more than once:
// to check it and count its rows before anything is drawn, then to draw). A regular file is
// opened anew for each pass. A pipe, a FIFO, a terminal or standard input ("-") gives its
// bytes only once: the first pass copies what it reads into an unnamed temporary file, and
// every later pass reads that copy, so the table is read from its source exactly once.
class TableSource {
 public:
  // "-" is standard input. Nothing is opened yet.
  explicit TableSource(const QString& path);
  ~TableSource();
  TableSource(const TableSource&) = delete;
  TableSource& operator=(const TableSource&) = delete;

  // The name messages show: the path, or "標準入力".
  const QString& ShownName() const { return shown_; }

  // One pass: a descriptor that reads the table from its start, and the descriptor the pass
  // copies every byte it reads into (-1: none). The caller closes both. Passes run one after
  // the other, never at once. Throws InputError when the table cannot be opened.
  struct Pass {
    int Fd = -1;
    int CopyTo = -1;
  };
  Pass Open();

 private:
  void OpenSource();
  void DrainSource();
  [[noreturn]] void Fail(const QString& what, int error) const;

  QString path_;
  QString shown_;
  bool opened_ = false;
  bool once_ = false;  // read from the source once, through the copy
  int source_ = -1;    // while the source is not read to its end
  int copy_ = -1;      // the unnamed temporary file
};
