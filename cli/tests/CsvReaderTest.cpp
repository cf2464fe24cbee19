/*
 * Writes tables byte by byte into a temporary folder and checks what CsvReader makes of them: the
 * columns, the records and their numbers, or the message of the InputError. A list of small cases
 * covers quoting, blank lines and UTF-8 checks by way of one parameterised test. Further tests
 * cover tables longer than one read, records over the size bound, and paths that cannot be opened
 * or read. The error cases compare message text, so a change of wording in the reader must be made
 * here too.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "cli/CsvReader.h"
#include "cli/InputError.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// One table and its outcome. When Error is set, Columns and Data are not compared, so the refused
// cases leave them empty even where the header itself is good.
struct CsvCase {
  const char* Name;
  std::string Bytes;
  std::vector<std::string> Columns;
  Rows Data;
  const char* Error = nullptr;  // a part of the message when the table is refused
};

// Reads every record, or returns the refusal's message.
std::string ReadAll(const QString& path, std::vector<std::string>& columns, Rows& rows) {
  // Both the constructor, which reads the header, and Next can throw, so both are inside the try.
  // An empty return means the table was read to its end. After a refusal, columns and rows keep
  // what was read before it.
  try {
    CsvReader reader(path);
    columns = reader.Columns();
    std::vector<std::string> fields;
    while (reader.Next(fields)) {
      // Numbers start at 1 with the first record after the header. Blank lines and line breaks
      // inside quotes do not count, so the number can be lower than the line number in the file.
      // The check needs rows to be empty at the start.
      EXPECT_EQ(reader.RowNumber(), static_cast<int64_t>(rows.size() + 1));
      rows.push_back(fields);
    }
  } catch (const InputError& error) {
    return error.what();
  }
  return {};
}

class CsvReaderTest : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvReaderTest, ReadsTheTableOrNamesTheFault) {
  const CsvCase& c = GetParam();
  QTemporaryDir folder;
  // The name is not ASCII, so the check of the message below also shows that such a path comes
  // through unharmed.
  const QString path = folder.filePath(QStringLiteral("表.csv"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(c.Bytes.data(), static_cast<qint64>(c.Bytes.size()));
  // Closing flushes the bytes to the file before the reader opens it by name.
  file.close();

  std::vector<std::string> columns;
  Rows rows;
  const std::string error = ReadAll(path, columns, rows);
  if (c.Error) {
    // A part of the message is enough here; the text of the reader's message is passed along so a
    // failure shows it.
    EXPECT_NE(error.find(c.Error), std::string::npos) << error;
    EXPECT_NE(error.find("表.csv"), std::string::npos) << error;
  } else {
    EXPECT_EQ(error, "");
    EXPECT_EQ(columns, c.Columns);
    EXPECT_EQ(rows, c.Data);
  }
}

// Each case holds one rule of the format. A blank line is skipped while ",," is a record of three
// empty fields; a record with too few or too many fields is handed on as it is. The row in an
// expected message counts records after the header: in "OverlongUtf8" the record "ok" is row 1, so
// the bad bytes are in row 2. An unclosed quote is reported for the row in which it opens.
const CsvCase kCases[] = {
    {"Plain", "title,sub\nA,B\nC,D\n", {"title", "sub"}, {{"A", "B"}, {"C", "D"}}},
    {"CrLfAndNoFinalBreak", "title,sub\r\nA,B\r\nC,D", {"title", "sub"}, {{"A", "B"}, {"C", "D"}}},
    {"QuotedCommaQuoteAndBreak",
     "t,u\n\"a,b\",\"say \"\"hi\"\"\"\n\"two\r\nlines\",x\n",
     {"t", "u"},
     {{"a,b", "say \"hi\""}, {"two\r\nlines", "x"}}},
    {"BlanksAreKept", " t , u \n a ,\t b\n", {" t ", " u "}, {{" a ", "\t b"}}},
    {"EmptyFieldsAndBlankLines",
     "a,b,c\n\n,,\n\nx,,z\n",
     {"a", "b", "c"},
     {{"", "", ""}, {"x", "", "z"}}},
    {"ByteOrderMarkSkipped", "\xEF\xBB\xBFtitle\n見出し\n", {"title"}, {{"見出し"}}},
    {"ShortAndLongRowsAreTheCallersToCheck",
     "a,b\n1\n1,2,3\n",
     {"a", "b"},
     {{"1"}, {"1", "2", "3"}}},
    {"JapaneseAndEmoji",
     "見出し,記号\n新しい見出し,😀\n",
     {"見出し", "記号"},
     {{"新しい見出し", "😀"}}},
    {"HeaderOnly", "title\n", {"title"}, {}},
    {"Empty", "", {}, {}, "列名の行がありません"},
    {"OnlyBlankLines", "\n\r\n", {}, {}, "列名の行がありません"},
    {"ShiftJisRow",
     "title\n\x8C\xA9\x8F\x6F\x82\xB5\n",
     {},
     {},
     "行 1: UTF-8 ではない文字があります"},
    {"ShiftJisHeader", "\x8C\xA9\n", {}, {}, "列名の行: UTF-8 ではない文字があります"},
    {"OverlongUtf8", "t\nok\n\xC0\xAF\n", {}, {}, "行 2: UTF-8 ではない文字があります"},
    // "/" in three and in four bytes: as overlong as the two-byte form.
    {"OverlongUtf8ThreeBytes", "t\n\xE0\x80\xAF\n", {}, {}, "行 1: UTF-8 ではない文字があります"},
    {"OverlongUtf8FourBytes", "t\n\xF0\x80\x80\xAF\n", {}, {}, "行 1: UTF-8"},
    // The largest two-byte character, U+07FF, in three bytes; U+FFFF in four.
    {"OverlongUtf8ThreeBytesOfTheLargestTwoByteForm",
     "t\nok\n\xE0\x9F\xBF\n",
     {},
     {},
     "行 2: UTF-8 ではない文字があります"},
    {"OverlongUtf8FourBytesOfTheLargestThreeByteForm",
     "t\n\xF0\x8F\xBF\xBF\n",
     {},
     {},
     "行 1: UTF-8"},
    // The smallest characters of each length are no overlong forms.
    {"ShortestFormsOfEachLength",
     "t\n\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80\n",
     {"t"},
     {{"\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80"}}},
    {"PastTheLastCharacter", "t\n\xF4\x90\x80\x80\n", {}, {}, "行 1: UTF-8"},
    {"Utf8Surrogate", "t\n\xED\xA0\x80\n", {}, {}, "行 1: UTF-8"},
    {"CutUtf8AtTheEnd", "t\n\xE3\x81", {}, {}, "行 1: UTF-8"},
    {"StrayQuote", "t,u\nab\"c,d\n", {}, {}, "行 1: 引用符 (\") の使い方が正しくありません"},
    {"UnclosedQuote", "t\nx\n\"never closed\n", {}, {}, "行 2: 引用符 (\") が閉じられていません"},
};

// The name of a case becomes the end of the test's name, so names must be unique and made of
// letters, digits or underscores. The "Tables" prefix keeps this suite apart from the plain tests
// below that share its name.
INSTANTIATE_TEST_SUITE_P(Tables, CsvReaderTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(CsvReaderTest, LongTableReadsAcrossChunks) {
  // Records and a multi-byte character cut by the 64 KiB chunks of the reader.
  std::string bytes = "n,text\n";
  // The records come to about 458 kB, seven chunks. Their length grows with the number of digits,
  // from 16 to 24 bytes, so the chunk ends fall at different places within a record.
  for (int i = 1; i <= 20000; ++i)
    bytes += std::to_string(i) + ",\"見出し\n" + std::to_string(i) + "\"\n";
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("long.csv"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  file.close();

  CsvReader reader(path);
  std::vector<std::string> fields;
  int64_t count = 0;
  while (reader.Next(fields)) {
    ++count;
    // ASSERT ends the test at the first wrong record; with EXPECT one slip could print thousands
    // of failures.
    ASSERT_EQ(fields.size(), 2u);
    ASSERT_EQ(fields[0], std::to_string(count));
    ASSERT_EQ(fields[1], "見出し\n" + std::to_string(count));
  }
  // The loop checks the records it gets; this catches a table that ends early.
  EXPECT_EQ(count, 20000);
}

// A record longer than the bound is refused as soon as that much of it is read: one long
// field, a record of many fields, a long header, and a device that never ends.
TEST(CsvReaderTest, OverlongRecordsAreRefused) {
  // One byte over the bound, so the field's text alone is too long, whatever else is counted for a
  // record.
  const std::string longField(CsvReader::kMaxRecordBytes + 1, 'x');
  // Every empty field takes a string: a quarter of a million of them are over the bound.
  const std::string manyFields(CsvReader::kMaxRecordBytes / sizeof(std::string) + 1, ',');
  // The bound counts the strings as well as their bytes, so the longest text that fits is a little
  // shorter than the bound. Room for two strings is left free.
  const std::string underTheBound(CsvReader::kMaxRecordBytes - 2 * sizeof(std::string), 'y');
  QTemporaryDir folder;
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Error;  // nullptr: the table reads
  } cases[] = {
      {"one long field", "t,u\nok,1\n" + longField + ",2\n", "行 2: 行が長すぎます（8 MB まで）"},
      {"a long quoted field", "t\n\"" + longField + "\"\n", "行 1: 行が長すぎます（8 MB まで）"},
      {"many fields", "t\n" + manyFields + "\n", "行 1: 行が長すぎます（8 MB まで）"},
      {"a long header", longField + "\nx\n", "列名の行: 行が長すぎます（8 MB まで）"},
      {"a long last record without its line end", "t\n" + longField,
       "行 1: 行が長すぎます（8 MB まで）"},
      {"just under the bound", "t\n" + underTheBound + "\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = folder.filePath(QStringLiteral("long.csv"));
    QFile file(path);
    // The cases share one file name, so the bytes of an earlier, longer case must not remain
    // behind a shorter one.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.Bytes.data(), static_cast<qint64>(c.Bytes.size()));
    file.close();
    std::vector<std::string> columns;
    Rows rows;
    const std::string error = ReadAll(path, columns, rows);
    if (c.Error) {
      // The message is cut to 200 bytes so that a failure cannot flood the log.
      EXPECT_NE(error.find(c.Error), std::string::npos) << error.substr(0, 200);
    } else {
      EXPECT_EQ(error, "");
      ASSERT_EQ(rows.size(), 1u);
      // Comparing sizes keeps megabytes of text out of a failure's output.
      EXPECT_EQ(rows[0][0].size(), underTheBound.size());
    }
  }
  try {
    // The device gives zero bytes without end and never a line break, so the constructor, still
    // looking for the end of the header, can stop only at the bound.
    CsvReader reader(QStringLiteral("/dev/zero"));
    ADD_FAILURE() << "no error";
  } catch (const InputError& error) {
    EXPECT_EQ(error.Message(),
              QStringLiteral("表 \"/dev/zero\": 列名の行: 行が長すぎます（8 MB まで）"));
  }
}

TEST(CsvReaderTest, MissingFileIsNamed) {
  try {
    CsvReader reader(QStringLiteral("/nonexistent/titles.csv"));
    FAIL();
  } catch (const InputError& error) {
    // The path must appear as it was given, next to the words for a table that cannot be opened.
    EXPECT_NE(std::string(error.what()).find("表 \"/nonexistent/titles.csv\" を開けません"),
              std::string::npos)
        << error.what();
  }
}

// A table that cannot be opened or read: the whole message, in the program's own words.
TEST(CsvReaderTest, FileErrorsSayWhatHappened) {
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("file"));
  // An empty regular file, used below as if it were a folder in the middle of a path.
  QFile made(file);
  ASSERT_TRUE(made.open(QIODevice::WriteOnly));
  made.close();
  // Message has a %1 where the path goes, because the temporary folder's name is not known
  // beforehand.
  struct FileErrorCase {
    QString Path;
    QString Message;
  };
  const FileErrorCase cases[] = {
      {folder.filePath(QStringLiteral("missing.csv")),
       QStringLiteral("表 \"%1\" を開けません。ファイルまたはフォルダーがありません。")},
      {file + QStringLiteral("/titles.csv"),
       QStringLiteral("表 \"%1\" を開けません。パスの途中にフォルダーでないものがあります。")},
      {folder.path(), QStringLiteral("表 \"%1\": 読み込めません。フォルダーです。")},
  };
  // A folder can be opened for reading and fails at the first read, so its message says that
  // reading failed, while the other two say that opening did.
  for (const FileErrorCase& c : cases) {
    SCOPED_TRACE(c.Path.toStdString());
    try {
      CsvReader reader(c.Path);
      ADD_FAILURE() << "no error";
    } catch (const InputError& error) {
      // The whole message is compared, unlike in the tests above that look for a part, so words
      // added around it would show.
      EXPECT_EQ(error.Message(), c.Message.arg(c.Path));
    }
  }
}

}  // namespace
