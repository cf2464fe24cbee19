/*
 * Pins the Japanese wording of file errors and how whole-file reading, replacing and extension
 * lookup behave. The reason table is checked by error number alone. The link-loop and read tests
 * then provoke real failures in a temporary folder and look for the same sentences inside the
 * thrown EPlatformError, so rewording a reason can mean changing it in both places.
 */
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
      {EPERM, "アクセスが拒否されました。"},
      {EOVERFLOW, "ファイルが大きすぎて扱えません。"},
      {EEXIST, "同じ名前のファイルがすでにあります。"},
      {EISDIR, "フォルダーです。"},
      {ENOTDIR, "パスの途中にフォルダーでないものがあります。"},
      {ENOTEMPTY, "フォルダーが空ではありません。"},
      {ENAMETOOLONG, "パスが長すぎます。"},
      {ELOOP, "シンボリックリンクが循環しているか、たどるリンクが多すぎます。"},
      {EINVAL, "通常のファイルではありません。"},
      {EIO, "入出力エラーが発生しました。"},
      {ENOMEM, "メモリーが足りません。"},
      {EBUSY, "ファイルまたはフォルダーが使用中です。"},
      {ETXTBSY, "実行中のプログラムのファイルです。"},
      {EMFILE, "開いているファイルが多すぎます。"},
      {ENFILE, "開いているファイルが多すぎます。"},
      {EMLINK, "リンクの数が上限に達しています。"},
      {EXDEV, "別のファイルシステムへは移せません。"},
      {ENXIO, "装置がないか、使えない装置です。"},
      {ENODEV, "装置がないか、使えない装置です。"},
      {EOPNOTSUPP, "このファイルシステムではできない操作です。"},
      {ENOSYS, "このシステムではできない操作です。"},
      {EAGAIN, "一時的に使えません。時間をおいてやり直してください。"},
      {EWOULDBLOCK, "一時的に使えません。時間をおいてやり直してください。"},
      {EINTR, "操作が中断されました。"},
      {EBADF, "ファイルが開かれていません。"},
      {ESPIPE, "位置を移動できないファイルです。"},
      {EPIPE, "書き込み先が閉じられました。"},
      {ENOLCK, "ファイルをロックできません。"},
      {ESTALE, "ネットワーク上のファイルが古くなっています。開き直してください。"},
      {ETIMEDOUT, "応答がなく時間切れになりました。"},
      {ENOTCONN, "ネットワーク上のファイルにつながりません。"},
      {ECONNRESET, "ネットワーク上のファイルにつながりません。"},
      {EHOSTDOWN, "ネットワーク上のファイルにつながりません。"},
      {EHOSTUNREACH, "ネットワーク上のファイルにつながりません。"},
      {ENETDOWN, "ネットワーク上のファイルにつながりません。"},
      {ENETUNREACH, "ネットワーク上のファイルにつながりません。"},
      {EFAULT, "プログラムの内部エラーです。"},
      {ECANCELED, "操作が取り消されました。"},
      // Only a number no file operation gives is shown as the number.
      {EDOM,
       "思いがけないエラーです。もう一度試し、続くときは別の場所を選んでください（エラー番号 "
       "33）。"},
  };
  for (const auto& c : cases) {
    // The loop goes on after a mismatch, so the streamed number tells which row failed.
    EXPECT_EQ(FileErrorReason(c.error).toStdString(), c.text) << c.error;
  }
}

// A save through a loop of links names the loop, not an error number.
TEST(WholeFiles, SaveThroughALinkLoopSaysSo) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString a = dir.filePath(QStringLiteral("a.jpg"));
  const QString b = dir.filePath(QStringLiteral("b.jpg"));
  // QFile::link takes the target first: this makes a point to b, which does not exist yet, and the
  // next line closes the circle by pointing b to a.
  ASSERT_TRUE(QFile::link(b, a));
  ASSERT_TRUE(QFile::link(a, b));
  try {
    ReplaceFileContents(a, "bytes");
    // Without this line a save that threw nothing would pass the test.
    ADD_FAILURE() << "no error";
  } catch (const EPlatformError& error) {
    const QString message = QString::fromUtf8(error.what());
    // The reason has to be the last part of the message; whatever comes before it is left open.
    EXPECT_TRUE(message.endsWith(
        QStringLiteral("シンボリックリンクが循環しているか、たどるリンクが多すぎます。")))
        << error.what();
    // The fallback sentence for unlisted errors carries this phrase, as the EDOM row above shows.
    EXPECT_FALSE(message.contains(QStringLiteral("エラー番号"))) << error.what();
  }
  // The failed save must leave both links in place and nothing beside them. Hidden brings in dot
  // files, and System brings in links that resolve to nothing, which these two are.
  EXPECT_EQ(QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
            (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
}

// The dot belongs to the extension and case is kept. A dot in a folder name does not count, so
// "a/b.d/banner" gives "", while "banner." gives "." and ".hbproj" is all extension.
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

// A missing file fails at opening and a folder only at reading, so the two messages differ in
// their phrase as well as in their reason.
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
      // The message shows the path with the platform's own separators, so the expected path is
      // converted too.
      EXPECT_NE(message.find(QDir::toNativeSeparators(c.path).toStdString()), std::string::npos)
          << message;
      EXPECT_NE(message.find(c.start), std::string::npos) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
  }
  const QString file = dir.filePath(QStringLiteral("a.bin"));
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  // The length is given because the data holds a zero byte: 3 + 1 + 3 = 7, where a plain C string
  // would end after "abc".
  out.write("abc\0def", 7);
  // Closing flushes QFile's buffer; before that, the read below could find the file still empty.
  out.close();
  EXPECT_EQ(ReadWholeFile(file), QByteArray("abc\0def", 7));
}

}  // namespace
