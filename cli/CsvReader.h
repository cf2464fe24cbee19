#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

struct csv_parser;
class TableSource;

// Reads a CSV table (RFC 4180: comma-separated, double quotes around fields that hold
// commas, quotes or line breaks, a doubled quote for a quote) record by record through
// libcsv, so that a table of any length is read in a bounded amount of memory.
//
// The first record holds the column names. The file must be UTF-8; a leading byte order
// mark is skipped. Blank lines are skipped. Blanks around unquoted fields are kept, as the
// standard says. Every fault of the table as a whole (a file that cannot be read, bytes
// that are not UTF-8, a stray or unclosed quote, no header, a record longer than
// kMaxRecordBytes) throws InputError naming the file and the row; the number of fields of a
// row is the caller's to check.
class CsvReader {
 public:
  // The largest record read, in the memory its fields take (their bytes, and a string for
  // each): a caption's texts take a few kB, so a larger record is no table, or a device that
  // never ends (/dev/zero).
  static constexpr size_t kMaxRecordBytes = size_t{8} << 20;

  explicit CsvReader(const QString& path);  // reads the header
  // Reads one pass of the source (see TableSource), copying what it reads where the source
  // asks.
  explicit CsvReader(TableSource& source);
  ~CsvReader();
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // The column names, as they stand in the first record.
  const std::vector<std::string>& Columns() const { return columns_; }
  // The index of a column by its name, or -1.
  int ColumnIndex(const std::string& name) const;

  // Reads the next data record; false at the end of the table.
  bool Next(std::vector<std::string>& fields);
  // The number of the record Next returned last: 1 for the first record after the header.
  int64_t RowNumber() const { return rowNumber_; }

 private:
  static void OnField(void* data, size_t size, void* reader);
  static void OnRecordEnd(int terminator, void* reader);
  void Start();
  bool FillQueue();
  // Hands one chunk of the file to libcsv; throws what libcsv refuses.
  void ParseChunk(const QByteArray& chunk);
  [[noreturn]] void Fail(const QString& reason, int64_t row) const;
  QString RowName(int64_t row) const;

  // Frees what libcsv holds, then the parser itself; also when the constructor throws.
  struct ParserDeleter {
    void operator()(csv_parser* parser) const;
  };
  // The open file, closed with the reader (also when the constructor throws).
  struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor();
  };

  QString path_;  // as messages show it
  FileDescriptor file_;
  FileDescriptor copy_;
  std::unique_ptr<csv_parser, ParserDeleter> parser_;
  bool atEnd_ = false;
  bool startOfFile_ = true;
  int64_t recordsParsed_ = 0;  // records completed by the parser, the header included
  int64_t rowNumber_ = 0;
  std::vector<std::string> current_;
  std::deque<std::vector<std::string>> ready_;
  std::vector<std::string> columns_;
  bool badUtf8_ = false;
  int64_t badUtf8Record_ = 0;
  size_t recordBytes_ = 0;   // of the record being read, the fields done so far
  int64_t longRecord_ = -1;  // the first record found longer than kMaxRecordBytes
};

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF).
bool IsUtf8(const char* data, size_t size);
