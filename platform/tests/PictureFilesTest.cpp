#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "TaggedPictures.h"
#include "platform/AvifEncoder.h"
#include "platform/JpegCodec.h"
#include "platform/PictureFiles.h"
#include "platform/SurfaceImages.h"
#include "platform/WebpCodec.h"
#include "platform/WholeFiles.h"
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

// A BMP file with colour masks: after a 40-byte header (three masks, or four with
// compression 6), or inside a longer header (108 or 124 bytes, alpha mask included).
Bytes MakeMaskedBmp(int width, int height, int bitCount, uint32_t compression,
                    const std::vector<uint32_t>& masks, const Bytes& pixels,
                    uint32_t infoSize = 40) {
  Bytes info;
  Put32(info, infoSize);
  Put32(info, uint32_t(width));
  Put32(info, uint32_t(height));
  Put16(info, 1);
  Put16(info, unsigned(bitCount));
  Put32(info, compression);
  Put32(info, uint32_t(pixels.size()));
  Put32(info, 2835);
  Put32(info, 2835);
  Put32(info, 0);
  Put32(info, 0);
  for (uint32_t m : masks) Put32(info, m);
  if (infoSize > 40) info.resize(infoSize, 0);
  const uint32_t offset = 14 + uint32_t(info.size());
  Bytes b = {'B', 'M'};
  Put32(b, offset + uint32_t(pixels.size()));
  Put32(b, 0);
  Put32(b, offset);
  b.insert(b.end(), info.begin(), info.end());
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// An OS/2 BMP file: a 12-byte header, palette entries of three bytes.
Bytes MakeOs2Bmp(int width, int height, int bitCount, const Bytes& palette, const Bytes& pixels) {
  const uint32_t offset = 14 + 12 + uint32_t(palette.size());
  Bytes b = {'B', 'M'};
  Put32(b, offset + uint32_t(pixels.size()));
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 12);
  Put16(b, unsigned(width));
  Put16(b, unsigned(height));
  Put16(b, 1);
  Put16(b, unsigned(bitCount));
  b.insert(b.end(), palette.begin(), palette.end());
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

Bytes Words16(std::initializer_list<unsigned> values) {
  Bytes b;
  for (unsigned v : values) Put16(b, v);
  return b;
}

Bytes Words32(std::initializer_list<uint32_t> values) {
  Bytes b;
  for (uint32_t v : values) Put32(b, v);
  return b;
}

// A surface of the given size from rows of pixels, top first.
Surface Rows(std::initializer_list<std::initializer_list<Pixel>> rows) {
  Surface picture(int(rows.begin()->size()), int(rows.size()));
  int y = 0;
  for (const auto& row : rows) {
    int x = 0;
    for (Pixel p : row) picture.ScanLine(y)[x++] = p;
    ++y;
  }
  return picture;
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

uint32_t Adler32(const Bytes& data) {
  uint32_t a = 1, b = 0;
  for (uint8_t v : data) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

// A zlib stream of stored (uncompressed) deflate blocks.
Bytes Zlib(const Bytes& raw) {
  Bytes z = {0x78, 0x01};
  size_t p = 0;
  do {
    const size_t n = std::min<size_t>(raw.size() - p, 65535);
    z.push_back(p + n == raw.size() ? 1 : 0);
    Put16(z, unsigned(n));
    Put16(z, unsigned(~n & 0xFFFF));
    z.insert(z.end(), raw.begin() + long(p), raw.begin() + long(p + n));
    p += n;
  } while (p < raw.size());
  Put32BigEndian(z, Adler32(raw));
  return z;
}

// A PNG of rows of raw samples (big-endian, without filter bytes), with extra chunks such
// as tRNS before the image data.
Bytes MakePng(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType,
              const std::vector<Bytes>& rows,
              const std::vector<std::pair<const char*, Bytes>>& chunks = {}) {
  Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes header;
  Put32BigEndian(header, width);
  Put32BigEndian(header, height);
  header.insert(header.end(), {bitDepth, colourType, 0, 0, 0});
  PutPngChunk(b, "IHDR", header);
  for (const auto& [type, data] : chunks) PutPngChunk(b, type, data);
  Bytes raw;
  for (const Bytes& row : rows) {
    raw.push_back(0);  // filter: none
    raw.insert(raw.end(), row.begin(), row.end());
  }
  PutPngChunk(b, "IDAT", Zlib(raw));
  PutPngChunk(b, "IEND", {});
  return b;
}

Bytes BigEndian16(std::initializer_list<unsigned> values) {
  Bytes b;
  for (unsigned v : values) b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)});
  return b;
}

// A 16-bit sample scaled to 8 bits, rounded.
int Level16(unsigned v) { return int((v * 255u + 32767u) / 65535u); }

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
  const Bytes palette2 = {0, 0, 255, 0, 255, 0, 0, 0};                      // red, blue
  const Bytes palette3 = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};  // OS/2 entries
  // 24-bit rows are padded to four bytes; bottom-up files hold the bottom row first.
  const Bytes rows24 = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
  const Bytes rows24TopDown = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
  const Bytes rows32 = {255, 0, 0, 0x7F, 255, 255, 255, 0x7F, 0, 0, 255, 0x7F, 0, 255, 0, 0x7F};
  const Bytes rows16 = {0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03};  // 5-5-5
  const Bytes rows8 = {2, 3, 0, 0, 0, 1, 0, 0};
  const Bytes rows4 = {0x23, 0, 0, 0, 0x01, 0, 0, 0};
  const Bytes rows2 = {0xB0, 0, 0, 0, 0x10, 0, 0, 0};
  const Bytes rows1 = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
  const Bytes rle8 = {1, 2, 1, 3, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1};
  const Surface rgbw = Square(kRed, kGreen, kBlue, kWhite);
  const Pixel W = kWhite, R = kRed, G = kGreen, B = kBlue;
  return {
      {"Bgr24BottomUp", MakeBmp(2, 2, 24, 0, {}, rows24), rgbw, 0},
      {"Bgr24TopDown", MakeBmp(2, -2, 24, 0, {}, rows24TopDown), rgbw, 0},
      {"Bgrx32", MakeBmp(2, 2, 32, 0, {}, rows32), rgbw, 0},
      // n-bit values are scaled, not shifted: the white of five bits is 255, not 248.
      {"Rgb555", MakeBmp(2, 2, 16, 0, {}, rows16), rgbw, 0},
      {"Rgb555MidLevels", MakeBmp(1, 1, 16, 0, {}, Words16({0x403E, 0})),
       Rows({{Bgr(132, 8, 247)}}), 0},
      {"Rgb565Masks",
       MakeMaskedBmp(2, 2, 16, 3, {0xF800, 0x07E0, 0x001F},
                     Words16({0x001F, 0xFFFF, 0xF800, 0x07E0})),
       rgbw, 0},
      {"Rgb555Masks",
       MakeMaskedBmp(2, 2, 16, 3, {0x7C00, 0x03E0, 0x001F},
                     Words16({0x001F, 0x7FFF, 0x7C00, 0x03E0})),
       rgbw, 0},
      {"Rgb10_10_10_A2",
       MakeMaskedBmp(2, 2, 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
                     Words32({0xC00003FF, 0xFFFFFFFF, 0xFFF00000, 0xC00FFC00}), 108),
       rgbw, 0},
      {"Rgb11_11_10",
       MakeMaskedBmp(2, 2, 32, 3, {0xFFE00000, 0x001FFC00, 0x000003FF},
                     Words32({0x000003FF, 0xFFFFFFFF, 0xFFE00000, 0x001FFC00})),
       rgbw, 0},
      {"Rgba8_12_8_4",
       MakeMaskedBmp(2, 2, 32, 6, {0xFF000000, 0x00FFF000, 0x00000FF0, 0x0000000F},
                     Words32({0x00000FFF, 0xFFFFFFFF, 0xFF00000F, 0x00FFF00F})),
       rgbw, 0},
      {"Rgba1_9_2_4",
       MakeMaskedBmp(2, 2, 16, 3, {0x8000, 0x7FC0, 0x0030, 0x000F},
                     Words16({0x003F, 0xFFFF, 0x800F, 0x7FCF}), 124),
       rgbw, 0},
      {"Rgb2_3_1",
       MakeMaskedBmp(2, 2, 16, 3, {0x0030, 0x000E, 0x0001},
                     Words16({0x0001, 0x003F, 0x0030, 0x000E})),
       rgbw, 0},
      // Programs that write an alpha mask but no alpha mean an opaque picture.
      {"AlphaMaskWithoutAlpha",
       MakeMaskedBmp(2, 1, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                     Words32({0x00FF0000, 0x0000FF00}), 108),
       Rows({{R, G}}), 0},
      // 255 x 128 + 255 x 127 over 255 is 127.5: 127; 1 x 128 + 255 x 127 is 128.0: 128.
      {"AlphaLaidOnWhite",
       MakeMaskedBmp(3, 1, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                     Words32({0x80FF0000, 0x00000000, 0x80010101}), 108),
       Rows({{Bgr(255, 127, 127), W, Bgr(128, 128, 128)}}), 0},
      {"Palette8", MakeBmp(2, 2, 8, 0, palette, rows8), rgbw, 0},
      {"Palette4", MakeBmp(2, 2, 4, 0, palette, rows4), rgbw, 0},
      {"Palette2", MakeBmp(2, 2, 2, 0, palette, rows2), rgbw, 0},
      {"Palette1", MakeBmp(2, 2, 1, 0, palette2, rows1), Square(kRed, kBlue, kBlue, kRed), 0},
      {"Os2Palette8", MakeOs2Bmp(2, 2, 8, palette3, rows8), rgbw, 0},
      {"Rle8", MakeBmp(2, 2, 8, 1, palette, rle8), rgbw, 0},
      // Pixels that RLE data skips (delta, end of line, end of picture) are white.
      {"Rle8Delta", MakeBmp(4, 2, 8, 1, palette, {1, 0, 0, 2, 2, 1, 1, 1, 0, 1}),
       Rows({{W, W, W, G}, {R, W, W, W}}), 0},
      {"Rle8EndOfLine", MakeBmp(4, 2, 8, 1, palette, {1, 2, 0, 0, 2, 1, 0, 1}),
       Rows({{G, G, W, W}, {B, W, W, W}}), 0},
      {"Rle8WithoutEndCode", MakeBmp(2, 1, 8, 1, palette, {2, 0, 0, 0}), Rows({{R, R}}), 0},
      {"Rle4DeltaAndAbsolute",
       MakeBmp(4, 2, 4, 2, palette, {0, 3, 0x12, 0x30, 0, 0, 0, 2, 1, 0, 2, 0x01, 0, 1}),
       Rows({{W, R, G, W}, {G, B, W, W}}), 0},
      // A move to the start of the row below the picture ends it: the rest stays white.
      {"Rle8DeltaToTheRowBelow", MakeBmp(2, 2, 8, 1, palette, {2, 1, 0, 0, 0, 2, 0, 1}),
       Rows({{W, W}, {G, G}}), 0},
      // An absolute run of an odd number of bytes is padded to 16 bits before the next code.
      {"Rle8OddAbsoluteRun", MakeBmp(4, 1, 8, 1, palette, {0, 3, 2, 1, 0, 0, 1, 1, 0, 1}),
       Rows({{B, G, R, G}}), 0},
      {"Rle4OddAbsoluteRun",
       MakeBmp(6, 1, 4, 2, palette, {0, 5, 0x21, 0x03, 0x20, 0, 1, 0x11, 0, 1}),
       Rows({{B, G, R, W, B, G}}), 0},
      // The last row's padding is often left out: its pixels are all there.
      {"LastRowWithoutPadding", MakeBmp(2, 2, 24, 0, {}, Bytes(rows24.begin(), rows24.end() - 2)),
       rgbw, 0},
      {"Palette1LastRowWithoutPadding", MakeBmp(2, 2, 1, 0, palette2, {0x80, 0, 0, 0, 0x40}),
       Square(kRed, kBlue, kBlue, kRed), 0},
      // A 56-byte header holds the alpha mask after the three colour masks.
      {"AlphaMaskIn56ByteHeader",
       MakeMaskedBmp(3, 1, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                     Words32({0x80FF0000, 0x00000000, 0x80010101}), 56),
       Rows({{Bgr(255, 127, 127), W, Bgr(128, 128, 128)}}), 0},
  };
}

TEST_F(PictureFilesTest, ReadsBmpVariantsIntoThe32BitSurface) {
  for (const BmpCase& c : BmpCases()) {
    SCOPED_TRACE(c.name);
    const QString path = Write(QString::fromLatin1(c.name) + ".bmp", c.file);
    Surface picture = Sentinel();
    try {
      LoadBitmapFile(path, picture);
    } catch (const EPlatformError& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    ASSERT_EQ(picture.Width(), c.expected.Width());
    ASSERT_EQ(picture.Height(), c.expected.Height());
    for (int y = 0; y < picture.Height(); ++y) {
      for (int x = 0; x < picture.Width(); ++x) {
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
  const Bytes palette = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
  const std::string shortData = "ファイルが途中で終わっています";
  const std::string badRle = "圧縮データが壊れています";
  const std::string pastPalette = "パレットにない色番号が使われています";
  const struct {
    const char* name;
    Bytes file;
    std::string part;
  } cases[] = {
      {"truncated.bmp", Bytes(good.begin(), good.begin() + 20), shortData},
      {"info-size.bmp", badInfoSize, "対応していない種類の BMP です"},
      {"bit-count.bmp", badBitCount, "対応していない種類の BMP です"},
      {"empty.bmp", {}, "BMP でも PNG でもありません"},
      {"zero-width.bmp", MakeBmp(0, 2, 24, 0, {}, Bytes(16, 0)), "画像の大きさが不正です"},
      // The bottom row is there, the top one is not.
      {"rows-missing.bmp", MakeBmp(2, 2, 24, 0, {}, Bytes(8, 0)), shortData},
      {"rle-cut-off.bmp", MakeBmp(4, 2, 8, 1, palette, {4, 0, 2}),
       "圧縮データが途中で終わっています"},
      {"rle-past-the-row.bmp", MakeBmp(4, 2, 8, 1, palette, {9, 0, 0, 1}), badRle},
      {"rle-delta-outside.bmp", MakeBmp(4, 2, 8, 1, palette, {0, 2, 0, 5, 0, 1}), badRle},
      {"rle-top-down.bmp", MakeBmp(2, -2, 8, 1, palette, {0, 1}), "対応していない種類の BMP です"},
      {"index-past-palette.bmp", MakeBmp(2, 2, 8, 0, palette, {0, 1, 0, 0, 2, 200, 0, 0}),
       pastPalette},
      {"rle-index-past-palette.bmp", MakeBmp(2, 1, 8, 1, palette, {2, 9, 0, 1}), pastPalette},
      // The palette holds colours 0 to 3: 4 is the first past it.
      {"index-equal-to-the-palette-size.bmp",
       MakeBmp(2, 2, 8, 0, palette, {0, 1, 0, 0, 3, 4, 0, 0}), pastPalette},
      {"rle-index-equal-to-the-palette-size.bmp", MakeBmp(2, 1, 8, 1, palette, {2, 4, 0, 1}),
       pastPalette},
      {"rle-delta-right-of-the-row-below.bmp", MakeBmp(4, 2, 8, 1, palette, {0, 2, 1, 2, 0, 1}),
       badRle},
      // Two rows of 1-bit pixels need 4 bytes and one more: the last row's byte is missing.
      {"last-row-short.bmp", MakeBmp(2, 2, 1, 0, {0, 0, 255, 0, 255, 0, 0, 0}, {0x80, 0, 0, 0}),
       shortData},
      // The pixels begin after two of the 256 colours an OS/2 header implies.
      {"os2-short-palette.bmp", MakeOs2Bmp(2, 1, 8, {0, 0, 255, 255, 0, 0}, {1, 5, 0, 0}),
       pastPalette},
      {"mask-with-a-gap.bmp", MakeMaskedBmp(1, 1, 16, 3, {0x7C00, 0x0360, 0x001F}, {0, 0, 0, 0}),
       "色のマスクが不正です"},
      {"not-a-picture.bmp",
       {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0},
       "BMP でも PNG でもありません"},
      {"png-cut-short.bmp", PngWithoutPixels(2, 2), "を読み込めません。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectLoadFails(LoadBitmapFile, Write(QString::fromLatin1(c.name), c.file), c.part);
  }
  ExpectLoadFails(LoadBitmapFile, PathOf(QStringLiteral("存在しない.bmp")),
                  "ファイルまたはフォルダーがありません。");
}

TEST_F(PictureFilesTest, HugePicturesAreRefusedBeforeTheirPixelsAreRead) {
  // No pixel data follows either header: a reader that tried to allocate would fail
  // differently, and one that allocated first would need gigabytes.
  ExpectLoadFails(LoadBitmapFile, Write("huge.png", PngWithoutPixels(20000, 20000)),
                  "大きすぎて開けません（20000 × 20000 ピクセル、上限は 268435456 ピクセル）");
  ExpectLoadFails(LoadBitmapFile, Write("huge.bmp", MakeBmp(20000, 20000, 24, 0, {}, {})));
  // Within the size limit, but the data holds nothing like it: refused before the picture
  // is made, whichever way the rows run.
  ExpectLoadFails(LoadBitmapFile, Write("claim.bmp", MakeBmp(16383, 16383, 24, 0, {}, {})),
                  "ファイルが途中で終わっています");
  ExpectLoadFails(LoadBitmapFile,
                  Write("claim-top-down.bmp", MakeBmp(16383, -16383, 24, 0, {}, {})),
                  "ファイルが途中で終わっています");
  ExpectLoadFails(LoadBitmapFile,
                  Write("claim-rle.bmp", MakeBmp(16383, 16383, 8, 1, Bytes(4, 0), {0, 1})),
                  "ファイルの大きさに見合わない大きな画像です。");
  ExpectLoadFails(LoadBitmapFile, Write("claim.png", PngWithoutPixels(16000, 16000)),
                  "ファイルの大きさに見合わない大きな画像です。");
}

// ---- reading PNG ----

struct PngCase {
  const char* name;
  Bytes file;
  Surface expected;
};

std::vector<PngCase> PngCases() {
  const Pixel W = kWhite;
  const Bytes plte = {255, 0, 0, 0, 0, 255};  // red, blue
  return {
      // The transparent colour is compared at 16 bits: a pixel one level above it is opaque.
      {"Rgb16TransparentColour",
       MakePng(3, 1, 16, 2,
               {BigEndian16({0x1234, 0x5678, 0x9ABC, 0x1234, 0x5678, 0x9ABD, 0xFFFF, 0x8080, 0})},
               {{"tRNS", BigEndian16({0x1234, 0x5678, 0x9ABC})}}),
       Rows({{W, Bgr(Level16(0x1234), Level16(0x5678), Level16(0x9ABD)), Bgr(255, 128, 0)}})},
      {"Gray16TransparentGrey",
       MakePng(2, 1, 16, 0, {BigEndian16({0x8000, 0x80FF})}, {{"tRNS", BigEndian16({0x8000})}}),
       Rows({{W, Bgr(128, 128, 128)}})},
      {"Rgba8OnWhite", MakePng(3, 1, 8, 6, {{255, 0, 0, 128, 1, 1, 1, 128, 0, 0, 255, 0}}),
       Rows({{Bgr(255, 127, 127), Bgr(128, 128, 128), W}})},
      {"Rgba16OnWhite", MakePng(1, 1, 16, 6, {BigEndian16({0xFFFF, 0, 0, 0x8000})}),
       Rows({{Bgr(255, 127, 127)}})},
      {"PaletteTransparentEntry", MakePng(2, 1, 8, 3, {{0, 1}}, {{"PLTE", plte}, {"tRNS", {0}}}),
       Rows({{W, kBlue}})},
      {"Gray1", MakePng(4, 1, 1, 0, {{0xA0}}), Rows({{W, 0, W, 0}})},
      // 16-bit samples are scaled to 8 bits rounded, not cut off: 0x0081 is 0.502 of a step
      // (1, where cutting gives 0), 0xFF7F is 254.502 (255), and 0xFF00 is 254.008 (254,
      // where the high byte alone gives 255).
      {"Rgb16SamplesRoundToNearest",
       MakePng(2, 1, 16, 2, {BigEndian16({0x0081, 0xFF7F, 0xFF00, 0x7FC0, 0x0080, 0xFFFF})}),
       Rows({{Bgr(1, 255, 254), Bgr(127, 0, 255)}})},
      // Laid on white at 16 bits first, rounded: 1 x 0xFF7F / 0xFFFF + 0x80 is 128.998, 129
      // (1 at 8 bits); cut off it would be 128 (0).
      {"Rgba16LaidOnWhiteRoundsToNearest", MakePng(1, 1, 16, 6, {BigEndian16({1, 0, 0, 0xFF7F})}),
       Rows({{Bgr(1, 0, 0)}})},
  };
}

TEST_F(PictureFilesTest, ReadsPngColourTypesAndTransparency) {
  for (const PngCase& c : PngCases()) {
    SCOPED_TRACE(c.name);
    Surface picture = Sentinel();
    try {
      LoadBitmapFile(Write(QString::fromLatin1(c.name) + ".png", c.file), picture);
    } catch (const EPlatformError& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    EXPECT_EQ(picture, c.expected);
  }
}

TEST_F(PictureFilesTest, TransparentPixelsAreLaidOnWhite) {
  QImage image(3, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(255, 0, 0, 128));
  image.setPixel(1, 0, qRgba(0, 0, 255, 0));
  // 1 x 128 + 255 x 127 = 32513, over 255 is 127.5: rounded 128, cut off 127.
  image.setPixel(2, 0, qRgba(1, 1, 1, 128));
  Surface picture;
  FromQImage(image, picture);
  ASSERT_EQ(picture.Width(), 3);
  EXPECT_EQ(picture.ScanLine(0)[0], Bgr(255, 127, 127));
  EXPECT_EQ(picture.ScanLine(0)[1], kWhitePixel);
  EXPECT_EQ(picture.ScanLine(0)[2], Bgr(128, 128, 128));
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

// ---- opening by content ----

// The content says what a picture is, whatever its name: other names of the formats (".jfif",
// ".jpe", ".HIF"), no extension, a wrong or an unknown one. A file of no picture format is
// not opened (false) when its name promises none, however it starts.
TEST_F(PictureFilesTest, OpensEveryPictureByItsContentWhateverTheName) {
  const Surface small(16, 8);
  const auto bytesOf = [](const std::vector<uint8_t>& file) {
    return Bytes(file.begin(), file.end());
  };
  const Bytes jpeg = bytesOf(EncodeJpeg(small));
  const Bytes bmp = MakeBmp(2, 2, 24, 0, {}, Bytes(16, 255));
  const Bytes png = MakePng(3, 1, 8, 2, {{1, 2, 3, 4, 5, 6, 7, 8, 9}});
  const Bytes webp = bytesOf(EncodeWebp(Surface(5, 4), {90, true, false}));
  const Bytes heic = tagged::Heic(tagged::Opaque(Surface(6, 4)));
  const Bytes avif = bytesOf(EncodeAvif(Surface(7, 4)));
  const std::string textWords = "BM and then words, a text that starts like a bitmap\n";
  const Bytes text(textWords.begin(), textWords.end());
  const Bytes empty;
  const struct {
    const char* name;
    const Bytes* file;
    bool loads;
    int width;
  } cases[] = {
      {"a.jpg", &jpeg, true, 16},     {"b.JPG", &jpeg, true, 16},
      {"c.jpeg", &jpeg, true, 16},    {"d.Jpeg", &jpeg, true, 16},
      {"e.jfif", &jpeg, true, 16},    {"f.JPE", &jpeg, true, 16},
      {"g.jif", &jpeg, true, 16},     {"jpg", &jpeg, true, 16},
      {"photo", &jpeg, true, 16},     {"k.jpg.bak", &jpeg, true, 16},
      {"e.bmp", &bmp, true, 2},       {"f.BMP", &bmp, true, 2},
      {"i.ico", &bmp, true, 2},       {"j.dib", &bmp, true, 2},
      {"g.png", &png, true, 3},       {"h.PNG", &png, true, 3},
      {"p.txt", &png, true, 3},       {"w.webp", &webp, true, 5},
      {"w.gif", &webp, true, 5},      {"IMG_0001.HIF", &heic, true, 6},
      {"IMG_0002", &heic, true, 6},   {"a.avif", &avif, true, 7},
      {"a.heic", &avif, true, 7},     {"a.jpg.download", &avif, true, 7},
      {"notes.txt", &text, false, 0}, {"notes", &text, false, 0},
      {"empty", &empty, false, 0},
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

// A file of no picture format whose name promises one is refused with that format's words.
TEST_F(PictureFilesTest, ANamedPictureOfNoFormatIsRefusedAsTheNameSays) {
  const std::string words = "BM and then words";
  const Bytes text(words.begin(), words.end());
  const std::pair<const char*, QString> cases[] = {
      {"a.jfif", QStringLiteral("JPEG")},
      {"a.dib", QStringLiteral("ファイルが途中で終わっています")},
      {"a.HIF", QStringLiteral("を読み込めません")},
  };
  for (const auto& [name, kind] : cases) {
    SCOPED_TRACE(name);
    Surface picture = Sentinel();
    try {
      LoadPictureFile(Write(QString::fromLatin1(name), text), picture);
      ADD_FAILURE() << "opened";
    } catch (const EPlatformError& error) {
      EXPECT_TRUE(QString::fromUtf8(error.what()).contains(kind)) << error.what();
    }
    EXPECT_EQ(picture, Sentinel());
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

// Why a save failed, in words a user understands.
// The file size limit stops the save the way a full disk would: the process lives on (its
// signal would end it), the message says why, the old file and the folder stay as they were.
TEST_F(PictureFilesTest, SaveOverTheFileSizeLimitSaysSoAndKeepsTheOldFile) {
  const QByteArray old = "the picture that was here";
  Write("banner.jpg", Bytes(old.begin(), old.end()));
  Write("banner.bmp", Bytes(old.begin(), old.end()));
  const QStringList before = Entries();
  Surface picture(300, 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x)
      picture.ScanLine(y)[x] = Bgr(x * 7 & 255, y * 13 & 255, x * y & 255);
  }
  signal(SIGXFSZ, SIG_DFL);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  for (const char* name : {"banner.jpg", "banner.bmp"}) {
    SCOPED_TRACE(name);
    const QString path = PathOf(QString::fromLatin1(name));
    std::string message = "no error";
    {
      rlimit small = saved;
      small.rlim_cur = 4096;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
      try {
        SavePicture(picture, path);
      } catch (const EPlatformError& e) {
        message = e.what();
      }
      setrlimit(RLIMIT_FSIZE, &saved);
    }
    EXPECT_EQ(message,
              QStringLiteral("ファイル \"%1\" を作成できません。ファイルの大きさの上限を超えます。")
                  .arg(QDir::toNativeSeparators(path))
                  .toStdString());
    EXPECT_EQ(Read(path), old);
  }
  EXPECT_EQ(Entries(), before) << "a temporary file was left behind";
}

// A read-only file system says so. The child process mounts one of its own (a private
// mount namespace, gone with the child), which needs root; otherwise the test is skipped.
TEST_F(PictureFilesTest, SaveOnAReadOnlyFileSystemSaysSo) {
  const QByteArray folder = QFile::encodeName(PathOf(QStringLiteral("readonly")));
  ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
  const QString path = PathOf(QStringLiteral("readonly/banner.bmp"));
  const Surface picture = Banner();
  const pid_t child = fork();
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder.constData(), "tmpfs", MS_RDONLY, "size=1m") != 0) {
      _exit(77);
    }
    try {
      SavePicture(picture, path);
    } catch (const EPlatformError& e) {
      const std::string expected =
          QStringLiteral("ファイル \"%1\" を作成できません。読み取り専用のファイルシステムです。")
              .arg(QDir::toNativeSeparators(path))
              .toStdString();
      _exit(e.what() == expected ? 0 : 1);
    }
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot mount a file system here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: another message; 2: no error";
}

// Every format goes through the same safe save: the encoder's bytes land in the file as
// they are, the permission bits stay, and a file with two names keeps both.
// A saved picture keeps its permission bits; another name (hard link) of the old file keeps
// the old bytes, so that a save killed midway never leaves the only copy half-written.
TEST_F(PictureFilesTest, SavesKeepPermissionsAndLeaveOtherLinksTheOldBytes) {
  const Surface picture = Banner();
  for (const char* name : {"linked.jpg", "linked.bmp", "linked.png"}) {
    SCOPED_TRACE(name);
    const QString path = Write(QString::fromLatin1(name), {'o', 'l', 'd'});
    const QString other = path + QStringLiteral(".other-name");
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    SavePicture(picture, path);
    EXPECT_EQ(Read(other), QByteArray("old"));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(status.st_nlink, 1u);
    if (SaveFormatForPath(path) == PictureFormat::Jpeg) {
      const std::vector<uint8_t> jpeg = EncodeJpeg(picture);
      EXPECT_EQ(Read(path),
                QByteArray(reinterpret_cast<const char*>(jpeg.data()), qsizetype(jpeg.size())));
    }
  }
}

}  // namespace
