/*
 * Tests the route a caption picture takes: the base is read by LoadProjectBase or LoadPictureFile,
 * entry lines are drawn on it by ComposePicture, and the result goes out through SavePicture. The
 * fixture installs a Qt text rasterizer around each test and gives it a temporary folder, so files
 * written by one test are not seen by another. A base that cannot be used must still yield the
 * default picture plus a message, while a good one leaves the message empty. The round-trip test
 * ties the stages together by comparing pictures before and after a project file is written and
 * read.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/DefaultPicture.h"
#include "platform/JpegCodec.h"
#include "platform/PictureFiles.h"
#include "platform/QtTextRasterizer.h"
#include "project/CaptionProject.h"
#include "project/ProjectPicture.h"
#include "project/tests/ProjectTestLines.h"
#include "render/TextRasterizer.h"
#include "support/AppError.h"

namespace {

class ProjectPictureTest : public ::testing::Test {
 protected:
  // Keeps the rasterizer that was installed before, because rasterizer_ dies with the fixture;
  // TearDown must put the old one back first, or the installed pointer would dangle.
  void SetUp() override { previous_ = InstallTextRasterizer(&rasterizer_); }
  void TearDown() override { InstallTextRasterizer(previous_); }
  QString Path(const QString& name) const { return dir_.filePath(name); }

  // A small picture with a gradient, so that every pixel tells where it came from.
  static Surface Gradient(int width, int height) {
    Surface picture;
    picture.SetSize32(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Blue carries the column, green the row, and red is fixed at 0x40: pixel (3, 2) is
        // 0x400A15, from 3 * 7 = 0x15 and 2 * 5 = 0x0A. Both factors are odd, so a value repeats
        // only after 256 columns or rows.
        picture.ScanLine(y)[x] =
            static_cast<Pixel>((x * 7) & 0xFF) | static_cast<Pixel>((y * 5) & 0xFF) << 8 | 0x400000;
      }
    }
    return picture;
  }

  QtTextRasterizer rasterizer_;
  ITextRasterizer* previous_ = nullptr;
  QTemporaryDir dir_;
};

TEST_F(ProjectPictureTest, EmptyPathIsTheDefaultWhitePicture) {
  // Starts non-empty so that the last check proves a successful load clears the message, not
  // merely that it leaves it alone.
  QString message = QStringLiteral("stale");
  const Surface base = LoadProjectBase(QString(), &message);
  EXPECT_EQ(base.Width(), 850);
  EXPECT_EQ(base.Height(), 150);
  EXPECT_EQ(base, DefaultBasePicture());
  EXPECT_TRUE(message.isEmpty());
}

TEST_F(ProjectPictureTest, MissingOrUnreadableBaseGivesTheDefaultAndAMessage) {
  struct Case {
    QString Name;
    QByteArray Bytes;  // empty: no file
  };
  // A missing file, damaged files behind picture extensions, and a file whose name promises no
  // picture all have to end the same way.
  const Case cases[] = {{QStringLiteral("無い 画像.jpg"), {}},
                        {QStringLiteral("broken.jpg"), "not a jpeg at all"},
                        {QStringLiteral("broken.bmp"), "BM nonsense"},
                        {QStringLiteral("notes.txt"), "text"}};
  for (const Case& c : cases) {
    const QString path = Path(c.Name);
    if (!c.Bytes.isEmpty()) {
      // The file object lives only in this block, so its destructor flushes and closes the file
      // before the load below reads it.
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.Bytes);
    }
    QString message;
    EXPECT_EQ(LoadProjectBase(path, &message), DefaultBasePicture()) << c.Name.toStdString();
    // The message ends with a blank line and the path in brackets; the wording before that depends
    // on the cause and is not pinned here.
    EXPECT_TRUE(message.endsWith(QStringLiteral("\r\n\r\n[") + path + "]"))
        << message.toStdString();
  }
}

// A base picture that is a FIFO, a folder or a device is named for what it is (never "not
// found"), and opening it never waits.
TEST_F(ProjectPictureTest, BaseThatIsNoFileSaysWhatItIs) {
  // No writer ever opens this pipe, so a plain blocking open for reading would hang the test
  // instead of failing it. The picture extension keeps the name from being the ground for refusal.
  ASSERT_EQ(::mkfifo(QFile::encodeName(Path(QStringLiteral("pipe.jpg"))).constData(), 0600), 0);
  ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("folder.bmp"))));
  const std::pair<QString, QString> cases[] = {
      {Path(QStringLiteral("pipe.jpg")), QStringLiteral("FIFO（名前付きパイプ）です。")},
      {Path(QStringLiteral("folder.bmp")), QStringLiteral("フォルダーです。")},
      {QStringLiteral("/dev/zero"), QStringLiteral("キャラクターデバイスです。")},
  };
  for (const auto& [path, kind] : cases) {
    QString message;
    EXPECT_EQ(LoadProjectBase(path, &message), DefaultBasePicture()) << path.toStdString();
    EXPECT_NE(message.indexOf(kind), -1) << message.toStdString();
    EXPECT_EQ(message.indexOf(QStringLiteral("見つかりません")), -1) << message.toStdString();
    // A 2 by 2 picture stands in for the caller's own: when the load throws, it must be left with
    // its size and pixels unchanged.
    Surface picture(2, 2);
    EXPECT_THROW(LoadPictureFile(path, picture), EPlatformError) << path.toStdString();
    EXPECT_EQ(picture, Surface(2, 2));
  }
}

TEST_F(ProjectPictureTest, BaseLoadsByExtension) {
  const Surface picture = Gradient(31, 17);
  struct Case {
    QString Name;
    PictureFormat Format;
  };
  // The first name has an upper-case extension, a space and non-ASCII letters, so it covers case
  // folding and file name encoding as well as the format.
  const Case cases[] = {{QStringLiteral("見出し 画像.BMP"), PictureFormat::Bmp},
                        {QStringLiteral("a.png"), PictureFormat::Png},
                        {QStringLiteral("a.jpeg"), PictureFormat::Jpeg}};
  for (const Case& c : cases) {
    SavePictureAs(picture, Path(c.Name), c.Format);
    QString message;
    const Surface loaded = LoadProjectBase(Path(c.Name), &message);
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    EXPECT_EQ(loaded.Width(), 31);
    EXPECT_EQ(loaded.Height(), 17);
    // JPEG is lossy, so its pixels may differ from the source and the size checks above must do
    // for it.
    if (c.Format != PictureFormat::Jpeg) {
      EXPECT_EQ(loaded, picture) << c.Name.toStdString();
    }
  }
  // A file of no picture format whose name promises none is not opened.
  QFile text(Path(QStringLiteral("a.gif")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("GIF89a? no, just words");
  text.close();
  // Here the refusal is a false return, not an exception, and the target picture must keep its
  // contents.
  Surface untouched = picture;
  EXPECT_FALSE(LoadPictureFile(Path(QStringLiteral("a.gif")), untouched));
  EXPECT_EQ(untouched, picture);
}

TEST_F(ProjectPictureTest, SavedAndReopenedProjectComposesTheSameBytes) {
  const Surface base = Gradient(300, 120);
  SavePictureAs(base, Path(QStringLiteral("base.bmp")), PictureFormat::Bmp);
  CaptionProject project;
  project.BasePath = Path(QStringLiteral("base.bmp"));
  // The texts hold a line break and a tab, which would split the line-based, tab-separated file if
  // they were written raw. The third entry lies at (-5000, 9000), outside the 300 by 120 base, and
  // has to survive the round trip too.
  project.Entries = {
      MakeEntryLine({QStringLiteral("見出し\r\n二行目"), "clYellow"}),
      MakeEntryLine({QStringLiteral("Tab\there"), "$000080FF", "clNavy", "clWhite", "40", "60"}),
      MakeEntryLine({QStringLiteral("far off"), "clRed", "clBlack", "clRed", "-5000", "9000"})};
  // Composed before anything is written, so it is a reference that the project file cannot have
  // influenced.
  const Surface composed = ComposePicture(base, project.Entries);
  EXPECT_NE(composed, base);  // the entries left ink

  WriteProjectFile(project, Path(QStringLiteral("p.hbproj")));
  const CaptionProject reopened = ReadProjectFile(Path(QStringLiteral("p.hbproj")));
  QString message;
  const Surface reopenedBase = LoadProjectBase(reopened.BasePath, &message);
  EXPECT_TRUE(message.isEmpty());
  EXPECT_EQ(ComposePicture(reopenedBase, reopened.Entries), composed);

  // Each picture is encoded twice, once from the original and once from the reopened project.
  // Comparing whole files this way works even for JPEG, since equal pixels through the same
  // encoder should give equal bytes.
  for (const char* name : {"out.jpg", "out.png", "out.bmp", "out"}) {
    const QString path = Path(QString::fromLatin1(name));
    SavePicture(composed, path);
    const QString again = Path(QStringLiteral("again-") + QString::fromLatin1(name));
    SavePicture(ComposePicture(reopenedBase, reopened.Entries), again);
    QFile a(path), b(again);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll()) << name;
  }
}

TEST_F(ProjectPictureTest, EntriesFarOffThePictureLeaveItAsItWas) {
  const Surface base = Gradient(64, 32);
  // Positions of 100000 either way put the text wholly outside a 64 by 32 picture, so clipping has
  // to drop all of it, including shadow and frames.
  const std::vector<std::string> lines = {
      MakeEntryLine({QStringLiteral("left"), "clRed", "clBlack", "clRed", "-100000", "0"}),
      MakeEntryLine({QStringLiteral("below"), "clRed", "clBlack", "clRed", "0", "100000"})};
  Surface expected = base;
  expected.Make32Bit();
  EXPECT_EQ(ComposePicture(base, lines), expected);
}

TEST_F(ProjectPictureTest, SavedFormatFollowsTheExtension) {
  const Surface picture = Gradient(8, 8);
  struct Case {
    const char* Name;
    QByteArray Magic;
  };
  // Checks the leading bytes rather than the name: the extension is matched without regard to
  // case, and an unknown or absent one falls back to BMP. In "\x89PNG" the hex escape ends at P,
  // which is no hex digit.
  const Case cases[] = {{"a.JPG", "\xFF\xD8\xFF"}, {"a.jpeg", "\xFF\xD8\xFF"},
                        {"a.png", "\x89PNG"},      {"a.bmp", "BM"},
                        {"a.txt", "BM"},           {"noextension", "BM"}};
  for (const Case& c : cases) {
    const QString path = Path(QString::fromLatin1(c.Name));
    SavePicture(picture, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith(c.Magic)) << c.Name;
  }
}

}  // namespace
