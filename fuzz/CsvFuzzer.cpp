// The renderer's CSV reader on any file: every record, or the reader's own error naming the
// file and the row; a table's records are whole UTF-8 texts.

#include "cli/CsvReader.h"
#include "cli/InputError.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScratchFile file(".csv");
  file.Write(data, size);
  try {
    CsvReader reader(QString::fromStdString(file.Path()));
    for (const std::string& column : reader.Columns()) {
      FUZZ_CHECK(IsUtf8(column.data(), column.size()));
    }
    std::vector<std::string> fields;
    int64_t rows = 0;
    while (reader.Next(fields)) {
      FUZZ_CHECK(reader.RowNumber() == ++rows);
      for (const std::string& field : fields) FUZZ_CHECK(IsUtf8(field.data(), field.size()));
    }
  } catch (const InputError&) {
  }
  return 0;
}
