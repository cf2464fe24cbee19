#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/JpegCodec.h"
#include "platform/PictureFiles.h"
#include "support/AppError.h"

namespace {

using Bytes = std::vector<uint8_t>;

Pixel Bgr(int r, int g, int b) { return (Pixel(r) << 16) | (Pixel(g) << 8) | Pixel(b); }

const Pixel kRed = Bgr(255, 0, 0);
const Pixel kGreen = Bgr(0, 255, 0);
const Pixel kBlue = Bgr(0, 0, 255);
const Pixel kWhite = Bgr(255, 255, 255);

// A 2 x 2 surface: top row a, b; bottom row c, d.
Surface Square(Pixel a, Pixel b, Pixel c, Pixel d) {
  Surface picture(2, 2);
  picture.ScanLine(0)[0] = a;
  picture.ScanLine(0)[1] = b;
  picture.ScanLine(1)[0] = c;
  picture.ScanLine(1)[1] = d;
  return picture;
}

// A picture that a failed load must leave exactly as it was.
Surface Sentinel() { return Square(Bgr(1, 2, 3), Bgr(4, 5, 6), Bgr(7, 8, 9), 0x5A0A0B0Cu); }

// A colourful picture with a fourth byte that saving must not care about.
Surface Banner() {
  Surface picture(40, 12);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 40; ++x) {
      picture.ScanLine(y)[x] = Bgr(x * 6, y * 20, 255 - x * 3) | 0x33000000u;
    }
  }
  return picture;
}

Surface WithoutFourthByte(Surface picture) {
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) picture.ScanLine(y)[x] &= 0x00FFFFFFu;
  }
  return picture;
}

void Put16(Bytes& b, unsigned v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(Bytes& b, uint32_t v) {
  b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}
void Put32BigEndian(Bytes& b, uint32_t v) {
  b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

// A BMP file with a 40-byte info header. A negative height stores the rows top-down.
Bytes MakeBmp(int width, int height, int bitCount, uint32_t compression, const Bytes& palette,
              const Bytes& pixels) {
  const uint32_t offset = 14 + 40 + uint32_t(palette.size());
  Bytes b = {'B', 'M'};
  Put32(b, offset + uint32_t(pixels.size()));
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, uint32_t(width));
  Put32(b, uint32_t(height));
  Put16(b, 1);
  Put16(b, unsigned(bitCount));
  Put32(b, compression);
  Put32(b, uint32_t(pixels.size()));
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, uint32_t(palette.size() / 4));
  Put32(b, 0);
  b.insert(b.end(), palette.begin(), palette.end());
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutPngChunk(Bytes& b, const char* type, const Bytes& data) {
  Bytes chunk(type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  Put32BigEndian(b, uint32_t(data.size()));
  b.insert(b.end(), chunk.begin(), chunk.end());
  Put32BigEndian(b, Crc32(chunk.data(), chunk.size()));
}

// A PNG of the given size whose image data is only a few bytes of nonsense.
Bytes PngWithoutPixels(uint32_t width, uint32_t height) {
  Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes header;
  Put32BigEndian(header, width);
  Put32BigEndian(header, height);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  PutPngChunk(b, "IHDR", header);
  PutPngChunk(b, "IDAT", {0x78, 0x9C, 0x03, 0x00});
  PutPngChunk(b, "IEND", {});
  return b;
}

class PictureFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString PathOf(const QString& name) const { return dir_.filePath(name); }

  QString Write(const QString& name, const Bytes& bytes) const {
    QFile file(PathOf(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return file.fileName();
  }

  static QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QStringList Entries() const {
    return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }

  QTemporaryDir dir_;
};

// Expects an EPlatformError whose message names the file, and the picture unchanged.
template <typename Load>
void ExpectLoadFails(Load load, const QString& path, const std::string& part = "") {
  Surface picture = Sentinel();
  try {
    load(path, picture);
    ADD_FAILURE() << "no error for " << path.toStdString();
  } catch (const EPlatformError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find(QDir::toNativeSeparators(path).toStdString()), std::string::npos)
        << message;
    EXPECT_NE(message.find(part), std::string::npos) << message;
  }
  EXPECT_EQ(picture, Sentinel());
}

// ---- reading bitmaps ----

struct BmpCase {
  const char* name;
  Bytes file;
  Surface expected;
  int tolerance;
};

std::vector<BmpCase> BmpCases() {
  const Bytes palette = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
  const Bytes palette2 = {0, 0, 255, 0, 255, 0, 0, 0};  // red, blue
  // 24-bit rows are padded to four bytes; bottom-up files hold the bottom row first.
  const Bytes rows24 = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
  const Bytes rows24TopDown = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
  const Bytes rows32 = {255, 0, 0, 0x7F, 255, 255, 255, 0x7F, 0, 0, 255, 0x7F, 0, 255, 0, 0x7F};
  const Bytes rows16 = {0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03};  // 5-5-5
  const Bytes rows8 = {2, 3, 0, 0, 0, 1, 0, 0};
  const Bytes rows4 = {0x23, 0, 0, 0, 0x01, 0, 0, 0};
  const Bytes rows1 = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
  const Bytes rle8 = {1, 2, 1, 3, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1};
  const Surface rgbw = Square(kRed, kGreen, kBlue, kWhite);
  return {
      {"Bgr24BottomUp", MakeBmp(2, 2, 24, 0, {}, rows24), rgbw, 0},
      {"Bgr24TopDown", MakeBmp(2, -2, 24, 0, {}, rows24TopDown), rgbw, 0},
      {"Bgrx32", MakeBmp(2, 2, 32, 0, {}, rows32), rgbw, 0},
      // Five bits per colour: 31 may come back as 248 rather than 255.
      {"Rgb555", MakeBmp(2, 2, 16, 0, {}, rows16), rgbw, 7},
      {"Palette8", MakeBmp(2, 2, 8, 0, palette, rows8), rgbw, 0},
      {"Palette4", MakeBmp(2, 2, 4, 0, palette, rows4), rgbw, 0},
      {"Palette1", MakeBmp(2, 2, 1, 0, palette2, rows1), Square(kRed, kBlue, kBlue, kRed), 0},
      {"Rle8", MakeBmp(2, 2, 8, 1, palette, rle8), rgbw, 0},
  };
}

TEST_F(PictureFilesTest, ReadsBmpVariantsIntoThe32BitSurface) {
  for (const BmpCase& c : BmpCases()) {
    SCOPED_TRACE(c.name);
    const QString path = Write(QString::fromLatin1(c.name) + ".bmp", c.file);
    Surface picture = Sentinel();
    LoadBitmapFile(path, picture);
    ASSERT_EQ(picture.Width(), 2);
    ASSERT_EQ(picture.Height(), 2);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x) {
        const Pixel got = picture.ScanLine(y)[x];
        const Pixel want = c.expected.ScanLine(y)[x];
        EXPECT_EQ(got >> 24, 0u) << "fourth byte at " << x << "," << y;
        for (int shift = 0; shift < 24; shift += 8) {
          EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), c.tolerance)
              << "at " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(PictureFilesTest, BadBitmapFilesGiveAnErrorNamingTheFile) {
  const Bytes good = MakeBmp(2, 2, 24, 0, {}, Bytes(16, 0));
  Bytes badInfoSize = good;
  badInfoSize[14] = 7;
  Bytes badBitCount = good;
  badBitCount[28] = 13;
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"truncated.bmp", Bytes(good.begin(), good.begin() + 20)},
      {"info-size.bmp", badInfoSize},
      {"bit-count.bmp", badBitCount},
      {"empty.bmp", {}},
      {"zero-width.bmp", MakeBmp(0, 2, 24, 0, {}, Bytes(16, 0))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectLoadFails(LoadBitmapFile, Write(QString::fromLatin1(c.name), c.file));
  }
  ExpectLoadFails(LoadBitmapFile, PathOf(QStringLiteral("存在しない.bmp")));
}

TEST_F(PictureFilesTest, HugePicturesAreRefusedBeforeTheirPixelsAreRead) {
  // No pixel data follows either header: a reader that tried to allocate would fail
  // differently, and one that allocated first would need gigabytes.
  ExpectLoadFails(LoadBitmapFile, Write("huge.png", PngWithoutPixels(20000, 20000)),
                  "大きすぎて開けません（20000 × 20000 ピクセル、上限は 268435456 ピクセル）");
  ExpectLoadFails(LoadBitmapFile, Write("huge.bmp", MakeBmp(20000, 20000, 24, 0, {}, {})));
}

TEST_F(PictureFilesTest, TransparentPixelsAreLaidOnWhite) {
  QImage image(2, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(255, 0, 0, 128));
  image.setPixel(1, 0, qRgba(0, 0, 255, 0));
  Surface picture;
  FromQImage(image, picture);
  ASSERT_EQ(picture.Width(), 2);
  EXPECT_EQ(picture.ScanLine(0)[0], Bgr(255, 127, 127));
  EXPECT_EQ(picture.ScanLine(0)[1], kWhitePixel);
}

TEST_F(PictureFilesTest, ToQImageIsAnOpaqueCopy) {
  const Surface picture = Banner();
  const QImage image = ToQImage(picture);
  ASSERT_EQ(image.format(), QImage::Format_RGB32);
  ASSERT_EQ(image.size(), QSize(40, 12));
  EXPECT_EQ(image.pixel(7, 5), 0xFF000000u | (picture.ScanLine(5)[7] & 0x00FFFFFFu));
  Surface back;
  FromQImage(image, back);
  EXPECT_EQ(back, WithoutFourthByte(picture));
}

// ---- opening by extension ----

TEST_F(PictureFilesTest, OpensByExtensionWithoutRegardToCase) {
  const Surface white(16, 8);
  const std::vector<uint8_t> jpeg = EncodeJpeg(white);
  const Bytes jpegBytes(jpeg.begin(), jpeg.end());
  const Bytes bmp = MakeBmp(2, 2, 24, 0, {}, Bytes(16, 255));
  const struct {
    const char* name;
    const Bytes* file;
    bool loads;
    int width;
  } cases[] = {
      {"a.jpg", &jpegBytes, true, 16},  {"b.JPG", &jpegBytes, true, 16},
      {"c.jpeg", &jpegBytes, true, 16}, {"d.Jpeg", &jpegBytes, true, 16},
      {"e.bmp", &bmp, true, 2},         {"f.BMP", &bmp, true, 2},
      {"g.png", &bmp, false, 0},        {"h.ico", &bmp, false, 0},
      {"jpg", &jpegBytes, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Surface picture = Sentinel();
    EXPECT_EQ(LoadPictureFile(Write(QString::fromLatin1(c.name), *c.file), picture), c.loads);
    if (c.loads) {
      EXPECT_EQ(picture.Width(), c.width);
    } else {
      EXPECT_EQ(picture, Sentinel());
    }
  }
}

// ---- saving ----

enum class Kind { Jpeg, Bmp, Png };

Kind KindOf(const QByteArray& bytes) {
  if (bytes.startsWith("\xFF\xD8\xFF")) return Kind::Jpeg;
  if (bytes.startsWith("\x89PNG")) return Kind::Png;
  EXPECT_TRUE(bytes.startsWith("BM")) << "neither JPEG, PNG nor BMP";
  return Kind::Bmp;
}

TEST_F(PictureFilesTest, SaveChoosesTheFormatByExtension) {
  // The bytes are what the extension says, in any case; unknown extensions get BMP data.
  const struct {
    const char* name;
    Kind kind;
  } cases[] = {
      {"banner.jpg", Kind::Jpeg},  {"banner.JPG", Kind::Jpeg},    {"banner.Jpg", Kind::Jpeg},
      {"banner.jpeg", Kind::Jpeg}, {"banner.JPEG", Kind::Jpeg},   {"banner.png", Kind::Png},
      {"banner.PNG", Kind::Png},   {"banner.bmp", Kind::Bmp},     {"banner.txt", Kind::Bmp},
      {"banner", Kind::Bmp},       {"banner.jpg.bak", Kind::Bmp},
  };
  const Surface picture = Banner();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = PathOf(QString::fromLatin1(c.name));
    SavePicture(picture, path);
    const QByteArray bytes = Read(path);
    EXPECT_EQ(KindOf(bytes), c.kind);
    if (c.kind == Kind::Bmp) {
      EXPECT_EQ(uint8_t(bytes.at(28)), 24) << "bits per pixel";
    }
    if (c.kind != Kind::Jpeg) {
      Surface loaded;
      LoadBitmapFile(path, loaded);
      EXPECT_EQ(loaded, WithoutFourthByte(picture));
    }
  }
}

TEST_F(PictureFilesTest, SavePictureAsWritesTheGivenFormatLosslessly) {
  const Surface picture = Banner();
  const struct {
    PictureFormat format;
    Kind kind;
  } cases[] = {{PictureFormat::Png, Kind::Png}, {PictureFormat::Bmp, Kind::Bmp}};
  for (const auto& c : cases) {
    const QString path = PathOf(QStringLiteral("out.dat"));
    SavePictureAs(picture, path, c.format);
    EXPECT_EQ(KindOf(Read(path)), c.kind);
    Surface loaded;
    LoadBitmapFile(path, loaded);
    EXPECT_EQ(loaded, WithoutFourthByte(picture));
  }
}

TEST_F(PictureFilesTest, SaveReplacesAnExistingFileUnderANonAsciiName) {
  const QString path = Write(QStringLiteral("ヘッダー.bmp"), {'o', 'l', 'd'});
  SavePicture(Banner(), path);
  Surface loaded;
  LoadPictureFile(path, loaded);
  EXPECT_EQ(loaded, WithoutFourthByte(Banner()));
  EXPECT_EQ(Entries(), QStringList{QStringLiteral("ヘッダー.bmp")});
}

TEST_F(PictureFilesTest, FailedSaveNamesTheFileAndChangesNothing) {
  QDir(dir_.path()).mkdir(QStringLiteral("folder.jpg"));
  const QByteArray old = "the picture that was here";
  Write("keep.jpg", Bytes(old.begin(), old.end()));
  Write("keep.bmp", Bytes(old.begin(), old.end()));
  Write("plain-file", {'x'});
  const QStringList before = Entries();

  const struct {
    const char* name;
    Surface picture;
  } cases[] = {
      {"no such folder/banner.jpg", Banner()},
      {"no such folder/banner.bmp", Banner()},
      {"plain-file/banner.bmp", Banner()},
      {"folder.jpg", Banner()},
      // The picture cannot be encoded: the existing files must survive.
      {"keep.jpg", Surface()},
      {"keep.bmp", Surface()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = PathOf(QString::fromUtf8(c.name));
    try {
      SavePicture(c.picture, path);
      ADD_FAILURE() << "no error";
    } catch (const EPlatformError& e) {
      const std::string message = e.what();
      if (!c.picture.Empty()) {
        EXPECT_NE(message.find(QDir::toNativeSeparators(path).toStdString()), std::string::npos)
            << message;
      }
    }
  }
  EXPECT_EQ(Read(PathOf("keep.jpg")), old);
  EXPECT_EQ(Read(PathOf("keep.bmp")), old);
  EXPECT_EQ(Entries(), before) << "a temporary file was left behind";
}

}  // namespace
