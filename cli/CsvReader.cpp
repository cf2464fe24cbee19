#include "cli/CsvReader.h"

#include <csv.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <algorithm>

#include "cli/InputError.h"
#include "cli/TableSource.h"
#include "platform/WholeFiles.h"
#include "support/FileCalls.h"

namespace {

constexpr qint64 kChunkSize = 64 * 1024;

// The standard keeps the blanks of a field: libcsv trims them unless told that nothing is
// a blank.
int NothingIsBlank(unsigned char) { return 0; }

}  // namespace

bool IsUtf8(const char* data, size_t size) {
  const auto* s = reinterpret_cast<const unsigned char*>(data);
  size_t i = 0;
  while (i < size) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2, code = c & 0x1F, least = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3, code = c & 0x0F, least = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4, code = c & 0x07, least = 0x10000;
    } else {
      return false;
    }
    if (size - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      code = (code << 6) | (s[i + k] & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

void CsvReader::ParserDeleter::operator()(csv_parser* parser) const {
  // A value-initialised parser holds no buffer yet, so this is safe before csv_init too.
  csv_free(parser);
  delete parser;
}

CsvReader::FileDescriptor::~FileDescriptor() {
  if (fd >= 0) ::close(fd);
}

CsvReader::CsvReader(const QString& path)
    : path_(QDir::toNativeSeparators(path)), parser_(new csv_parser()) {
  file_.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (file_.fd < 0) {
    throw InputError(
        QStringLiteral("表 \"%1\" を開けません。%2").arg(path_, FileErrorReason(errno)));
  }
  Start();
}

CsvReader::CsvReader(TableSource& source) : path_(source.ShownName()), parser_(new csv_parser()) {
  const TableSource::Pass pass = source.Open();
  file_.fd = pass.Fd;
  copy_.fd = pass.CopyTo;
  Start();
}

void CsvReader::Start() {
  if (csv_init(parser_.get(), CSV_STRICT | CSV_STRICT_FINI) != 0) {
    throw InputError(QStringLiteral("表 \"%1\" を読むためのメモリーがありません").arg(path_));
  }
  csv_set_space_func(parser_.get(), NothingIsBlank);
  while (ready_.empty()) {
    if (!FillQueue()) Fail(QStringLiteral("列名の行がありません"), -1);
  }
  columns_ = std::move(ready_.front());
  ready_.pop_front();
}

CsvReader::~CsvReader() = default;

int CsvReader::ColumnIndex(const std::string& name) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i] == name) return static_cast<int>(i);
  }
  return -1;
}

bool CsvReader::Next(std::vector<std::string>& fields) {
  while (ready_.empty()) {
    if (!FillQueue()) return false;
  }
  fields = std::move(ready_.front());
  ready_.pop_front();
  ++rowNumber_;
  return true;
}

void CsvReader::OnField(void* data, size_t size, void* self) {
  auto* reader = static_cast<CsvReader*>(self);
  const char* text = data ? static_cast<const char*>(data) : "";
  if (!reader->badUtf8_ && !IsUtf8(text, size)) {
    reader->badUtf8_ = true;
    reader->badUtf8Record_ = reader->recordsParsed_;
  }
  reader->current_.emplace_back(text, size);
  // What the field holds in memory: its bytes and the string that holds them, so that a
  // record of many empty fields is bounded too.
  reader->recordBytes_ += size + sizeof(std::string);
  if (reader->recordBytes_ > kMaxRecordBytes && reader->longRecord_ < 0) {
    reader->longRecord_ = reader->recordsParsed_;
  }
}

void CsvReader::OnRecordEnd(int, void* self) {
  auto* reader = static_cast<CsvReader*>(self);
  reader->ready_.push_back(std::move(reader->current_));
  reader->current_.clear();
  reader->recordBytes_ = 0;
  ++reader->recordsParsed_;
}

bool CsvReader::FillQueue() {
  if (atEnd_) return false;
  QByteArray chunk(kChunkSize, Qt::Uninitialized);
  const ssize_t got = RetryOnInterrupt(
      [&] { return ::read(file_.fd, chunk.data(), static_cast<size_t>(chunk.size())); });
  if (got < 0) Fail(QStringLiteral("読み込めません。%1").arg(FileErrorReason(errno)), -1);
  chunk.truncate(static_cast<qsizetype>(got));
  if (copy_.fd >= 0 && !WriteAll(copy_.fd, chunk.constData(), static_cast<size_t>(chunk.size()))) {
    const int error = errno;
    Fail(QStringLiteral("一時ファイルに写せません。%1").arg(FileErrorReason(error)), -1);
  }
  if (startOfFile_) {
    // A leading byte order mark is no part of the first column's name. A file shorter
    // than one chunk comes whole, so the mark is never cut.
    if (chunk.startsWith("\xEF\xBB\xBF")) chunk.remove(0, 3);
    startOfFile_ = false;
  }
  if (chunk.isEmpty()) {
    atEnd_ = true;
    if (csv_fini(parser_.get(), OnField, OnRecordEnd, this) != 0) {
      Fail(QStringLiteral("引用符 (\") が閉じられていません"), recordsParsed_);
    }
  } else {
    // libcsv grows the field it gathers by a fixed block: with its own block of 128 bytes an
    // 8 MB field would take 65,536 reallocations, each copying the field so far. A block as
    // large as the field (and at least a chunk) doubles it instead.
    csv_set_blk_size(parser_.get(), std::max(static_cast<size_t>(kChunkSize), parser_->entry_size));
    ParseChunk(chunk);
  }
  if (badUtf8_) Fail(QStringLiteral("UTF-8 ではない文字があります"), badUtf8Record_);
  // The record being read: its finished fields and the field libcsv is gathering. A chunk
  // adds at most its own size, so this holds the memory within a chunk of the bound.
  if (longRecord_ < 0 && recordBytes_ + parser_->entry_pos > kMaxRecordBytes) {
    longRecord_ = recordsParsed_;
  }
  if (longRecord_ >= 0) {
    Fail(QStringLiteral("行が長すぎます（%1 MB まで）").arg(kMaxRecordBytes >> 20), longRecord_);
  }
  return !ready_.empty() || !atEnd_;
}

void CsvReader::ParseChunk(const QByteArray& chunk) {
  if (csv_parse(parser_.get(), chunk.constData(), static_cast<size_t>(chunk.size()), OnField,
                OnRecordEnd, this) == static_cast<size_t>(chunk.size())) {
    return;
  }
  if (csv_error(parser_.get()) == CSV_EPARSE) {
    Fail(QStringLiteral("引用符 (\") の使い方が正しくありません"), recordsParsed_);
  }
  Fail(QString::fromUtf8(csv_strerror(csv_error(parser_.get()))), recordsParsed_);
}

QString CsvReader::RowName(int64_t record) const {
  if (record == 0) return QStringLiteral("列名の行");
  return QStringLiteral("行 %1").arg(record);
}

void CsvReader::Fail(const QString& reason, int64_t record) const {
  const QString where = record < 0 ? QString() : RowName(record) + QStringLiteral(": ");
  throw InputError(QStringLiteral("表 \"%1\": %2%3").arg(path_, where, reason));
}
