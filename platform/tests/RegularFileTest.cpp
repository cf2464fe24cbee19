/*
 * Creates a file, a folder, a FIFO, a link to that FIFO and a bound socket in a temporary folder,
 * then checks how such paths are classified, opened and reported. One table drives both tests: the
 * first puts each path to the kind and open functions, the second loads the ones that exist but
 * are not regular files as pictures. A helper thread in the second turns an open that blocks into
 * a reported failure instead of a hung run.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/PictureFiles.h"
#include "platform/RegularFile.h"
#include "support/AppError.h"

namespace {

class RegularFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile file(Path("plain.bmp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BM");
    file.close();
    ASSERT_EQ(::mkfifo(Encoded("pipe.bmp").constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(Path("folder.jpg")));
    // The link points at the FIFO and the table expects Fifo for it, so the kind must be that of
    // the target, not of the link.
    ASSERT_EQ(::symlink(Encoded("pipe.bmp").constData(), Encoded("link.bmp").constData()), 0);
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket_, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = Encoded("socket.bmp");
    // Strictly less, so that at least one byte of the zeroed sun_path remains after the name as
    // its terminator.
    ASSERT_LT(static_cast<size_t>(name.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    // Binding is what creates the socket's entry in the folder.
    ASSERT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  void TearDown() override {
    // TearDown also runs when an assertion ends SetUp early, and socket_ is then possibly still
    // -1.
    if (socket_ >= 0) ::close(socket_);
  }
  QString Path(const char* name) const { return folder_.filePath(QString::fromUtf8(name)); }
  QByteArray Encoded(const char* name) const { return QFile::encodeName(Path(name)); }

  QTemporaryDir folder_;
  int socket_ = -1;
};

struct KindCase {
  const char* Path;  // in the test's folder unless absolute
  PathKind Kind;
  const char* Reason;  // what a picture reader says, empty for a regular file
};

const KindCase kKindCases[] = {
    {"plain.bmp", PathKind::Regular, ""},
    {"missing.bmp", PathKind::Missing, "ファイルが見つかりません。"},
    {"folder.jpg", PathKind::Folder, "フォルダーです。画像は通常のファイルから読みます。"},
    {"pipe.bmp", PathKind::Fifo, "FIFO（名前付きパイプ）です。画像は通常のファイルから読みます。"},
    {"link.bmp", PathKind::Fifo, "FIFO（名前付きパイプ）です。画像は通常のファイルから読みます。"},
    {"socket.bmp", PathKind::Socket, "ソケットです。画像は通常のファイルから読みます。"},
    {"/dev/null", PathKind::CharacterDevice,
     "キャラクターデバイスです。画像は通常のファイルから読みます。"},
};

TEST_F(RegularFileTest, KindsAreToldApartAndOnlyRegularFilesOpen) {
  for (const KindCase& c : kKindCases) {
    const QString path = c.Path[0] == '/' ? QString::fromUtf8(c.Path) : Path(c.Path);
    EXPECT_EQ(KindOfPath(path), c.Kind) << c.Path;
    EXPECT_EQ(NotARegularFileReason(c.Kind), QString::fromUtf8(c.Reason)) << c.Path;
    // Other and -1 are starting values only; no row expects Other, so a call that left kind unset
    // would fail the comparison.
    PathKind kind = PathKind::Other;
    int error = -1;
    const int fd = OpenRegularFile(path, kind, error);
    EXPECT_EQ(kind, c.Kind) << c.Path;
    EXPECT_EQ(fd >= 0, c.Kind == PathKind::Regular) << c.Path;
    if (fd >= 0) {
      // A caller must get a descriptor in ordinary blocking mode, even if the open itself used
      // O_NONBLOCK to avoid waiting on a FIFO.
      EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
      ::close(fd);
    }
  }
}

// Opening a picture that is a FIFO says what it is and never waits for a writer. Should it
// wait, a writer is brought after a while so that the test ends, and the wait is reported.
TEST_F(RegularFileTest, PictureReadersNameWhatThePathIsAndNeverWait) {
  for (const KindCase& c : kKindCases) {
    if (c.Kind == PathKind::Regular || c.Kind == PathKind::Missing) continue;
    const QString path = c.Path[0] == '/' ? QString::fromUtf8(c.Path) : Path(c.Path);
    std::atomic<bool> done{false};
    std::atomic<bool> waited{false};
    std::thread rescue([&] {
      // Up to 500 sleeps of 10 ms give the load about 5 seconds, and the loop ends early once done
      // is set.
      for (int i = 0; i < 500 && !done.load(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (done.load()) return;
      waited.store(true);
      // With O_NONBLOCK this open fails at once if nobody is reading, so the helper cannot hang
      // itself. If the load is waiting, the open releases it, and closing then gives it end of
      // file.
      const int fd = ::open(Encoded("pipe.bmp").constData(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    });
    Surface picture(3, 3);
    try {
      LoadBitmapFile(path, picture);
      ADD_FAILURE() << c.Path << " read";
    } catch (const EPlatformError& error) {
      EXPECT_NE(QString::fromUtf8(error.what()).indexOf(QString::fromUtf8(c.Reason)), -1)
          << c.Path << ": " << error.what();
    }
    // Set before the join, which would otherwise last until the helper's 5 seconds ran out.
    done.store(true);
    rescue.join();
    EXPECT_FALSE(waited.load()) << c.Path << ": the open waited for a writer";
    // A refused load must leave the caller's picture as it was, here equal to a fresh 3 by 3
    // surface.
    EXPECT_EQ(picture, Surface(3, 3));
  }
}

}  // namespace
