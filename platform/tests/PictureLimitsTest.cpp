/*
 * Runs a table of picture sizes through the size check, the save and the encoder, then ties the
 * JPEG and PNG limits to the width at which encoding itself starts to fail. A row's Problem text
 * is both the switch, since an empty one means the save must succeed, and the wording expected
 * from the check and the save. The library tests bypass the table, so a wrong number there cannot
 * confirm itself.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>
#include <string>

#include "platform/JpegCodec.h"
#include "platform/PictureFiles.h"
#include "platform/PictureLimits.h"
#include "support/AppError.h"

namespace {

struct SizeCase {
  const char* Name;
  int Width;
  int Height;
  PictureFormat Format;
  const char* Problem;  // empty: the picture fits
};

// The other side is 1 pixel in each row, so even the widest picture holds only about a million
// pixels and is cheap to allocate and encode.
const SizeCase kSizeCases[] = {
    {"JpegAtTheLimit", 65500, 1, PictureFormat::Jpeg, ""},
    {"JpegTooWide", 65501, 1, PictureFormat::Jpeg,
     "JPEG の画像は幅も高さも 65,500 ピクセルまでです（この画像は 65,501 × 1 ピクセル）。"},
    {"JpegTooTall", 1, 65501, PictureFormat::Jpeg,
     "JPEG の画像は幅も高さも 65,500 ピクセルまでです（この画像は 1 × 65,501 ピクセル）。"},
    {"PngAtTheLimit", 1000000, 1, PictureFormat::Png, ""},
    {"PngTooWide", 1000001, 1, PictureFormat::Png,
     "PNG の画像は幅も高さも 1,000,000 ピクセルまでです（この画像は 1,000,001 × 1 ピクセル）。"},
    {"BmpWide", 1000001, 1, PictureFormat::Bmp, ""},
};

class PictureLimitsTest : public ::testing::TestWithParam<SizeCase> {};

// The check before encoding says which limit; the window's save names the file as well and
// leaves nothing on disk.
TEST_P(PictureLimitsTest, TooLargeForTheFormatIsRefusedBeforeEncoding) {
  const SizeCase& c = GetParam();
  EXPECT_EQ(PictureSizeProblem(c.Width, c.Height, c.Format), QString::fromUtf8(c.Problem));

  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("大きな画像.out"));
  const Surface picture(c.Width, c.Height);
  if (c.Problem[0] == '\0') {
    EXPECT_NO_THROW(SavePictureAs(picture, path, c.Format));
    EXPECT_TRUE(QFileInfo::exists(path));
    return;
  }
  try {
    SavePictureAs(picture, path, c.Format);
    // Reached only when the save returns normally; without it the message comparison would be
    // skipped silently.
    ADD_FAILURE() << "saved";
  } catch (const EPlatformError& error) {
    EXPECT_EQ(QString::fromUtf8(error.what()),
              QStringLiteral("ファイル \"%1\" を作成できません。%2")
                  .arg(path, QString::fromUtf8(c.Problem)));
  }
  // The temporary folder starts empty, so a file here could only come from the refused save.
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_THROW(EncodePicture(picture, c.Format), EPlatformError);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureLimitsTest, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The table holds the libraries' own limits: one pixel more, and the encoder itself fails.
TEST(PictureLimitsLibraryTest, TheLimitsAreTheEncodersOwn) {
  EXPECT_NO_THROW(EncodeJpeg(Surface(65500, 1)));
  EXPECT_THROW(EncodeJpeg(Surface(65501, 1)), EPlatformError);

  // Goes straight to Qt's PNG writer in memory, so the result shows Qt's own limit and not the
  // check in front of it.
  auto writesPng = [](int width) {
    QImage image(width, 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return QImageWriter(&buffer, "png").write(image);
  };
  EXPECT_TRUE(writesPng(1000000));
  EXPECT_FALSE(writesPng(1000001));
}

TEST(PictureLimitsLibraryTest, ThousandsSeparators) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {65500, "65,500"}, {-1234567, "-1,234,567"}};
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(WithThousandsSeparators(value), QString::fromUtf8(text)) << value;
  }
}

}  // namespace
