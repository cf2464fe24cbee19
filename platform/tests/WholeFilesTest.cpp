#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

#include "platform/WholeFiles.h"
#include "support/AppError.h"

namespace {

TEST(WholeFiles, FileErrorReasonsSayWhatHappened) {
  const struct {
    int error;
    const char* text;
  } cases[] = {
      {ENOSPC, "ディスクに空きがありません。"},
      {EDQUOT, "ディスクに空きがありません。"},
      {EFBIG, "ファイルの大きさの上限を超えます。"},
      {EROFS, "読み取り専用のファイルシステムです。"},
      {EACCES, "アクセスが拒否されました。"},
      {ENOENT, "ファイルまたはフォルダーがありません。"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileErrorReason(c.error).toStdString(), c.text) << c.error;
  }
}

TEST(WholeFiles, ExtensionIsFromTheFileNamesLastDotAsWritten) {
  const struct {
    const char* path;
    const char* extension;
  } cases[] = {
      {"banner.JPG", ".JPG"},     {"a/b.d/banner", ""},
      {"banner.jpg.bak", ".bak"}, {"banner.", "."},
      {".hbproj", ".hbproj"},     {"フォルダ/見出し.Hbproj", ".Hbproj"},
      {"/tmp/x.y/z.png", ".png"}, {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileExtension(QString::fromUtf8(c.path)).toStdString(), c.extension) << c.path;
  }
}

TEST(WholeFiles, ReadWholeFileTellsAMissingFileFromAFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString missing = dir.filePath(QStringLiteral("なし.bin"));
  const struct {
    QString path;
    const char* start;
    const char* reason;
  } cases[] = {
      {missing, "を開けません。", "ファイルまたはフォルダーがありません。"},
      {dir.path(), "を読み込めません。", "フォルダーです。"},
  };
  for (const auto& c : cases) {
    try {
      ReadWholeFile(c.path);
      ADD_FAILURE() << "no error for " << c.path.toStdString();
    } catch (const EPlatformError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(QDir::toNativeSeparators(c.path).toStdString()), std::string::npos)
          << message;
      EXPECT_NE(message.find(c.start), std::string::npos) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
  }
  const QString file = dir.filePath(QStringLiteral("a.bin"));
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("abc\0def", 7);
  out.close();
  EXPECT_EQ(ReadWholeFile(file), QByteArray("abc\0def", 7));
}

}  // namespace
