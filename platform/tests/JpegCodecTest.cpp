#include <gtest/gtest.h>

#include "platform/JpegCodec.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/DefaultPicture.h"
#include "support/AppError.h"

namespace {

using Bytes = std::vector<uint8_t>;

Pixel Bgr(int r, int g, int b) { return (Pixel(r) << 16) | (Pixel(g) << 8) | Pixel(b); }
int Red(Pixel p) { return (p >> 16) & 0xFF; }
int Green(Pixel p) { return (p >> 8) & 0xFF; }
int Blue(Pixel p) { return p & 0xFF; }

// A surface whose pixels come from f(x, y).
template <typename F>
Surface MakePicture(int width, int height, F f) {
  Surface picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.ScanLine(y)[x] = f(x, y);
    }
  }
  return picture;
}

// A small picture that a failed load must leave exactly as it was.
Surface Sentinel() {
  return MakePicture(3, 2, [](int x, int y) { return Bgr(10 * x, 20 * y, 77) | 0x5A000000u; });
}

::testing::AssertionResult NearColour(Pixel actual, Pixel expected, int tolerance) {
  const int d =
      std::max({std::abs(Red(actual) - Red(expected)), std::abs(Green(actual) - Green(expected)),
                std::abs(Blue(actual) - Blue(expected))});
  if (d <= tolerance && (actual >> 24) == 0) {
    return ::testing::AssertionSuccess();
  }
  char text[96];
  std::snprintf(text, sizeof text, "got %08X, expected %06X within %d (fourth byte 0)", actual,
                expected, tolerance);
  return ::testing::AssertionFailure() << text;
}

// The marker segments of a JPEG up to and including the first start of scan.
struct Segment {
  uint8_t marker;
  Bytes payload;
};

std::vector<Segment> SegmentsBeforeScan(const Bytes& jpeg) {
  std::vector<Segment> segments;
  size_t p = 2;
  while (p + 4 <= jpeg.size() && jpeg[p] == 0xFF) {
    const uint8_t marker = jpeg[p + 1];
    const size_t length = (size_t{jpeg[p + 2]} << 8) | jpeg[p + 3];
    if (length < 2 || p + 2 + length > jpeg.size()) break;
    segments.push_back({marker, Bytes(jpeg.begin() + p + 4, jpeg.begin() + p + 2 + length)});
    if (marker == 0xDA) break;
    p += 2 + length;
  }
  return segments;
}

// Writes a JPEG with libjpeg directly, for colour models the program itself never writes.
// samples holds width * height * components bytes.
struct ForeignJpeg {
  J_COLOR_SPACE input;  // what the samples are
  int components;
  J_COLOR_SPACE stored;  // what the file holds
  bool adobeMarker;
  bool progressive = false;
  J_DCT_METHOD dct = JDCT_ISLOW;
  bool arithmetic = false;
  int quality = 100;
  bool fullChroma = false;  // 4:4:4 instead of libjpeg's 4:2:0
};

Bytes WriteForeignJpeg(const ForeignJpeg& kind, int width, int height, const Bytes& samples) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  jpeg_mem_dest(&c, &out, &outSize);
  c.image_width = width;
  c.image_height = height;
  c.input_components = kind.components;
  c.in_color_space = kind.input;
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, kind.stored);
  c.write_Adobe_marker = kind.adobeMarker ? TRUE : FALSE;
  jpeg_set_quality(&c, kind.quality, TRUE);
  if (kind.fullChroma) {
    for (int i = 0; i < c.num_components; ++i) {
      c.comp_info[i].h_samp_factor = 1;
      c.comp_info[i].v_samp_factor = 1;
    }
  }
  c.dct_method = kind.dct;
  if (kind.progressive) jpeg_simple_progression(&c);
  c.arith_code = kind.arithmetic ? TRUE : FALSE;
  jpeg_start_compress(&c, TRUE);
  Bytes row;
  while (c.next_scanline < c.image_height) {
    row.assign(samples.begin() + c.next_scanline * width * kind.components,
               samples.begin() + (c.next_scanline + 1) * width * kind.components);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes bytes(out, out + outSize);
  std::free(out);
  return bytes;
}

// Decodes as plain libjpeg would with the given settings, 24-bit RGB rows.
Bytes ReferenceDecode(const Bytes& jpeg, J_DCT_METHOD method, bool fancy) {
  jpeg_decompress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, jpeg.data(), jpeg.size());
  jpeg_read_header(&c, TRUE);
  c.out_color_space = JCS_RGB;
  c.dct_method = method;
  c.do_fancy_upsampling = fancy ? TRUE : FALSE;
  jpeg_start_decompress(&c);
  Bytes rgb(size_t{c.output_width} * c.output_height * 3);
  while (c.output_scanline < c.output_height) {
    JSAMPROW rows[1] = {rgb.data() + size_t{c.output_scanline} * c.output_width * 3};
    jpeg_read_scanlines(&c, rows, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  return rgb;
}

Bytes Rgb24(const Surface& picture) {
  Bytes rgb;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const Pixel p = picture.ScanLine(y)[x];
      rgb.insert(rgb.end(), {uint8_t(Red(p)), uint8_t(Green(p)), uint8_t(Blue(p))});
    }
  }
  return rgb;
}

// Colours that change from pixel to pixel, so that DCT and upsampling differences show.
Surface Busy(int width, int height) {
  return MakePicture(width, height, [](int x, int y) {
    return Bgr((x * 37 + y * 11) & 0xFF, (x * x + 3 * y) & 0xFF, (x * y * 5 + 90) & 0xFF);
  });
}

// What a damaged file's message asks the user to do.
const std::string kSaveAgain = "元の画像からもう一度保存したファイルを開いてください。";

// The message of a decode that fails with libjpeg's message number code: what happened, what
// to do, and the number only as a detail at the end.
std::string JpegErrorText(int code, const std::string& meaning,
                          const std::string& advice = kSaveAgain) {
  return "JPEG 画像を読み込めません。" + meaning + advice + "（JPEG エラー " +
         std::to_string(code) + "）";
}
const std::string kEndsEarly = "画像データが途中で終わっています。";
const std::string kFileEndsEarly = "ファイルが途中で終わっています。";
const std::string kDamaged = "画像データが壊れています。";

// ---- what the encoder writes ----

TEST(EncodeJpeg, WritesBaselineJfif101WithUnitQuantisationAndStandardHuffmanTables) {
  const Bytes jpeg = EncodeJpeg(Busy(40, 24));
  ASSERT_GE(jpeg.size(), 4u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);  // SOI
  EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
  EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);  // EOI

  const std::vector<Segment> segments = SegmentsBeforeScan(jpeg);
  ASSERT_FALSE(segments.empty());
  ASSERT_EQ(segments.back().marker, 0xDA) << "no start of scan found";

  // JFIF APP0 first: identifier, version 1.01, density unit 0, density 1:1.
  const Segment& app0 = segments.front();
  ASSERT_EQ(app0.marker, 0xE0);
  ASSERT_GE(app0.payload.size(), 12u);
  EXPECT_EQ(std::string(app0.payload.begin(), app0.payload.begin() + 5), std::string("JFIF\0", 5));
  EXPECT_EQ(app0.payload[5], 1);
  EXPECT_EQ(app0.payload[6], 1);
  EXPECT_EQ(app0.payload[7], 0);
  EXPECT_EQ((app0.payload[8] << 8) | app0.payload[9], 1);
  EXPECT_EQ((app0.payload[10] << 8) | app0.payload[11], 1);

  int frames = 0;
  int quantTables = 0;
  int huffTables = 0;
  for (const Segment& s : segments) {
    if (s.marker >= 0xC0 && s.marker <= 0xCF && s.marker != 0xC4 && s.marker != 0xC8 &&
        s.marker != 0xCC) {
      ++frames;
      EXPECT_EQ(s.marker, 0xC0) << "frame is not baseline sequential";
      ASSERT_GE(s.payload.size(), 6u);
      EXPECT_EQ(s.payload[0], 8);                         // precision
      EXPECT_EQ((s.payload[1] << 8) | s.payload[2], 24);  // height
      EXPECT_EQ((s.payload[3] << 8) | s.payload[4], 40);  // width
      EXPECT_EQ(s.payload[5], 3);                         // components
    }
    if (s.marker == 0xDB) {
      // Each table: precision and id, then 64 entries of 8 bits (baseline).
      for (size_t p = 0; p < s.payload.size(); p += 65) {
        ++quantTables;
        ASSERT_EQ(s.payload[p] >> 4, 0) << "16-bit quantisation table";
        ASSERT_LE(p + 65, s.payload.size());
        for (int i = 1; i <= 64; ++i) {
          EXPECT_EQ(s.payload[p + i], 1) << "table " << (s.payload[p] & 15) << " entry " << i - 1;
        }
      }
    }
    if (s.marker == 0xC4) {
      // The standard tables of the JPEG standard's annex K, not ones fitted to the picture.
      static const uint8_t kLumaDcCounts[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
      static const uint8_t kLumaAcCounts[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D};
      size_t p = 0;
      while (p + 17 <= s.payload.size()) {
        ++huffTables;
        const uint8_t classAndId = s.payload[p];
        int count = 0;
        for (int i = 0; i < 16; ++i) count += s.payload[p + 1 + i];
        if (classAndId == 0x00 || classAndId == 0x10) {
          const uint8_t* expected = classAndId == 0x00 ? kLumaDcCounts : kLumaAcCounts;
          EXPECT_TRUE(std::equal(expected, expected + 16, s.payload.begin() + p + 1))
              << "Huffman table " << int(classAndId) << " is not the standard one";
        }
        p += 17 + count;
      }
    }
    EXPECT_NE(s.marker, 0xC2) << "progressive frame";
  }
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(quantTables, 2);
  EXPECT_EQ(huffTables, 4);
}

TEST(EncodeJpeg, UsesTheFloatingPointDct) {
  const Surface busy = Busy(48, 40);
  const Bytes rgb = Rgb24(busy);
  const Bytes floating =
      WriteForeignJpeg({JCS_RGB, 3, JCS_YCbCr, false, false, JDCT_FLOAT}, 48, 40, rgb);
  EXPECT_EQ(EncodeJpeg(busy), floating);
  // The integer DCT gives other bytes, so the comparison above means something.
  EXPECT_NE(WriteForeignJpeg({JCS_RGB, 3, JCS_YCbCr, false, false, JDCT_ISLOW}, 48, 40, rgb),
            floating);
}

// The encoder reads the surface's rows as they lie in memory (blue, green, red, fourth byte)
// and hands libjpeg a block row of them at a time: the file must be the very one plain
// libjpeg writes from packed RGB rows, whatever the fourth byte holds, for sizes that end
// inside a block and a block row, every sampling and several qualities.
struct SurfaceLayoutCase {
  const char* name;
  int width;
  int height;
  Pixel fourthByte;
  JpegOptions options;
};

void PrintTo(const SurfaceLayoutCase& c, std::ostream* os) { *os << c.name; }

class EncodeJpegLayout : public ::testing::TestWithParam<SurfaceLayoutCase> {};

TEST_P(EncodeJpegLayout, WritesTheBytesOfPlainLibjpegOnPackedRgb) {
  const SurfaceLayoutCase& c = GetParam();
  const Surface busy = Busy(c.width, c.height);
  Surface picture = busy;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) picture.ScanLine(y)[x] |= c.fourthByte * Pixel((x + y) & 1);
  }
  ForeignJpeg plain{JCS_RGB, 3, JCS_YCbCr, false, false, JDCT_FLOAT};
  plain.quality = c.options.Quality;
  plain.fullChroma = c.options.ColourSampling == JpegOptions::Sampling::Yuv444;
  const Bytes expected = WriteForeignJpeg(plain, c.width, c.height, Rgb24(busy));
  EXPECT_EQ(EncodeJpeg(picture, c.options), expected);

  // Into kept memory, first after a larger picture and then after a smaller one.
  JpegBytes kept;
  EncodeJpeg(Busy(c.width + 40, c.height + 40), kept, c.options);
  EncodeJpeg(picture, kept, c.options);
  EXPECT_EQ(Bytes(kept.Data(), kept.Data() + kept.Size()), expected);
  EncodeJpeg(Busy(1, 1), kept);
  EncodeJpeg(picture, kept, c.options);
  EXPECT_EQ(Bytes(kept.Data(), kept.Data() + kept.Size()), expected);

  // And the file save writes the same bytes.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("layout.jpg"));
  SaveJpegFile(picture, path, c.options);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray saved = file.readAll();
  EXPECT_EQ(Bytes(saved.begin(), saved.end()), expected);
}

constexpr JpegOptions kFullChroma{100, JpegOptions::Sampling::Yuv444};

INSTANTIATE_TEST_SUITE_P(
    Sizes, EncodeJpegLayout,
    ::testing::Values(SurfaceLayoutCase{"OnePixel", 1, 1, 0, {}},
                      SurfaceLayoutCase{"BlockRowAndOne", 33, 17, 0xFF000000u, {}},
                      SurfaceLayoutCase{"ShortOfABlockRow", 47, 15, 0x80000000u, {}},
                      SurfaceLayoutCase{"SeveralBlockRows", 61, 50, 0x01000000u, {}},
                      SurfaceLayoutCase{"FullChroma", 29, 35, 0xFF000000u, kFullChroma},
                      SurfaceLayoutCase{"Quality75", 40, 33, 0x7F000000u, {75}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EncodeJpeg, RoundTripKeepsColoursAndClearsTheFourthByte) {
  // 32 x 32 blocks of one colour each; chroma is halved and smoothly upsampled, so only the
  // inner part of each block is expected to come back within a few levels.
  const Pixel colours[] = {Bgr(255, 0, 0),  Bgr(0, 255, 0),    Bgr(0, 0, 255), Bgr(255, 255, 0),
                           Bgr(12, 34, 56), Bgr(200, 100, 50), Bgr(0, 0, 0),   Bgr(255, 255, 255)};
  const Surface original = MakePicture(
      128, 64, [&](int x, int y) { return colours[(y / 32) * 4 + x / 32] | 0xC3000000u; });
  Surface decoded;
  const Bytes jpeg = EncodeJpeg(original);
  DecodeJpeg(jpeg.data(), jpeg.size(), decoded);
  ASSERT_EQ(decoded.Width(), 128);
  ASSERT_EQ(decoded.Height(), 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 128; ++x) {
      if (x % 32 < 4 || x % 32 > 27 || y % 32 < 4 || y % 32 > 27) {
        EXPECT_EQ(decoded.ScanLine(y)[x] >> 24, 0u);
        continue;
      }
      const Pixel expected = original.ScanLine(y)[x] & 0x00FFFFFFu;
      ASSERT_TRUE(NearColour(decoded.ScanLine(y)[x], expected, 3)) << "at " << x << "," << y;
    }
  }
}

TEST(EncodeJpeg, EmptyPictureIsAJpegError) { EXPECT_THROW(EncodeJpeg(Surface()), EPlatformError); }

// ---- what the decoder reads ----

TEST(DecodeJpeg, UsesFloatingPointDctAndSmoothUpsampling) {
  const Bytes jpeg = EncodeJpeg(Busy(48, 40));
  Surface decoded;
  DecodeJpeg(jpeg.data(), jpeg.size(), decoded);
  EXPECT_EQ(Rgb24(decoded), ReferenceDecode(jpeg, JDCT_FLOAT, true));
  // Without these the bytes would differ, so the comparison above means something.
  EXPECT_NE(ReferenceDecode(jpeg, JDCT_ISLOW, true), ReferenceDecode(jpeg, JDCT_FLOAT, true));
  EXPECT_NE(ReferenceDecode(jpeg, JDCT_FLOAT, false), ReferenceDecode(jpeg, JDCT_FLOAT, true));
}

struct ColourModelCase {
  const char* name;
  ForeignJpeg kind;
  std::vector<uint8_t> sample;  // one pixel's samples, repeated over the picture
  Pixel expected;
};

void PrintTo(const ColourModelCase& c, std::ostream* os) { *os << c.name; }

class DecodeColourModel : public ::testing::TestWithParam<ColourModelCase> {};

TEST_P(DecodeColourModel, OpensWithTheRightColours) {
  const ColourModelCase& c = GetParam();
  const int width = 24;
  const int height = 16;
  Bytes samples;
  for (int i = 0; i < width * height; ++i) {
    samples.insert(samples.end(), c.sample.begin(), c.sample.end());
  }
  const Bytes jpeg = WriteForeignJpeg(c.kind, width, height, samples);
  Surface decoded;
  DecodeJpeg(jpeg.data(), jpeg.size(), decoded);
  ASSERT_EQ(decoded.Width(), width);
  ASSERT_EQ(decoded.Height(), height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      ASSERT_TRUE(NearColour(decoded.ScanLine(y)[x], c.expected, 3)) << "at " << x << "," << y;
    }
  }
}

// Ink C 0 %, M 50 %, Y 100 %, K 20 % is an orange of red 204, green 102, blue 0.
INSTANTIATE_TEST_SUITE_P(
    Models, DecodeColourModel,
    ::testing::Values(
        ColourModelCase{
            "Grayscale", {JCS_GRAYSCALE, 1, JCS_GRAYSCALE, false}, {77}, Bgr(77, 77, 77)},
        ColourModelCase{"YCbCr", {JCS_RGB, 3, JCS_YCbCr, false}, {204, 102, 0}, Bgr(204, 102, 0)},
        ColourModelCase{"ArithmeticCoded",
                        {JCS_RGB, 3, JCS_YCbCr, false, false, JDCT_ISLOW, true},
                        {204, 102, 0},
                        Bgr(204, 102, 0)},
        ColourModelCase{
            "StoredAsRgb", {JCS_RGB, 3, JCS_RGB, true}, {204, 102, 0}, Bgr(204, 102, 0)},
        ColourModelCase{
            "PlainCmyk", {JCS_CMYK, 4, JCS_CMYK, false}, {0, 128, 255, 51}, Bgr(204, 102, 0)},
        // Adobe's programs store 255 minus the ink, and say so with their marker.
        ColourModelCase{
            "AdobeCmyk", {JCS_CMYK, 4, JCS_CMYK, true}, {255, 127, 0, 204}, Bgr(204, 102, 0)},
        ColourModelCase{
            "AdobeYcck", {JCS_CMYK, 4, JCS_YCCK, true}, {255, 127, 0, 204}, Bgr(204, 102, 0)}),
    [](const ::testing::TestParamInfo<ColourModelCase>& info) { return info.param.name; });

// Ink to light is (255 - ink) x (255 - black) / 255, rounded to the nearest level. The
// values are chosen where rounding and cutting off the fraction differ in every channel:
// 156 x 155 / 255 = 94.8, 200 x 155 / 255 = 121.6, 1 x 155 / 255 = 0.6. A flat picture at
// quality 100 comes back from the file exactly, so no tolerance hides a wrong rounding.
TEST(DecodeJpeg, CmykInkBecomesTheNearestRgbLevel) {
  const struct {
    const char* name;
    bool adobe;
    std::vector<uint8_t> sample;
  } cases[] = {
      {"plain ink", false, {99, 55, 254, 100}},
      {"Adobe's inverted ink", true, {156, 200, 1, 155}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes samples;
    for (int i = 0; i < 16 * 16; ++i)
      samples.insert(samples.end(), c.sample.begin(), c.sample.end());
    const Bytes jpeg = WriteForeignJpeg({JCS_CMYK, 4, JCS_CMYK, c.adobe}, 16, 16, samples);
    Surface decoded;
    DecodeJpeg(jpeg.data(), jpeg.size(), decoded);
    ASSERT_EQ(decoded.Width(), 16);
    EXPECT_EQ(decoded.ScanLine(0)[0], Bgr(95, 122, 1));
    EXPECT_EQ(decoded.ScanLine(15)[15], Bgr(95, 122, 1));
  }
}

// The offset of the SOF0 marker of a JPEG that the program wrote.
size_t FrameHeaderOffset(const Bytes& jpeg) {
  for (size_t p = 2; p + 4 < jpeg.size();) {
    if (jpeg[p + 1] == 0xC0) return p;
    p += 2 + ((size_t{jpeg[p + 2]} << 8) | jpeg[p + 3]);
  }
  ADD_FAILURE() << "no SOF0";
  return 0;
}

// The JPEG with a frame header that claims another size.
Bytes WithFrameSize(Bytes jpeg, int width, int height) {
  const size_t p = FrameHeaderOffset(jpeg);
  jpeg[p + 5] = uint8_t(height >> 8);
  jpeg[p + 6] = uint8_t(height);
  jpeg[p + 7] = uint8_t(width >> 8);
  jpeg[p + 8] = uint8_t(width);
  return jpeg;
}

struct BadJpegCase {
  const char* name;
  Bytes (*make)();
  std::string message;  // the exact message, or a part of it when partOnly
  bool partOnly;
};

void PrintTo(const BadJpegCase& c, std::ostream* os) { *os << c.name; }

class DecodeBadJpeg : public ::testing::TestWithParam<BadJpegCase> {};

TEST_P(DecodeBadJpeg, RaisesAndLeavesThePictureAsItWas) {
  const BadJpegCase& c = GetParam();
  const Bytes data = c.make();
  Surface picture = Sentinel();
  try {
    DecodeJpeg(data.data(), data.size(), picture);
    FAIL() << "no error";
  } catch (const EPlatformError& e) {
    if (c.partOnly) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    } else {
      EXPECT_EQ(e.what(), c.message);
    }
  }
  EXPECT_EQ(picture, Sentinel());
}

INSTANTIATE_TEST_SUITE_P(
    Files, DecodeBadJpeg,
    ::testing::Values(
        BadJpegCase{"ZeroBytes", [] { return Bytes(); },
                    JpegErrorText(JERR_INPUT_EMPTY, "ファイルが空です。"), false},
        BadJpegCase{"NotAJpeg",
                    [] { return Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0}; },
                    JpegErrorText(JERR_NO_SOI, "JPEG ファイルではありません。",
                                  "画像ファイルかどうか、ファイルの名前と中身を確かめてください。"),
                    false},
        // Rows are missing: libjpeg would fill them with grey.
        BadJpegCase{"TruncatedInThePixels",
                    [] {
                      Bytes jpeg = EncodeJpeg(Busy(64, 64));
                      jpeg.resize(jpeg.size() / 2);
                      return jpeg;
                    },
                    JpegErrorText(JWRN_HIT_MARKER, kEndsEarly), false},
        // Whole scans are missing: libjpeg would show a coarse or colourless picture.
        BadJpegCase{
            "ProgressiveTruncatedBetweenScans",
            [] {
              const Surface busy = Busy(64, 64);
              Bytes rgb;
              for (int y = 0; y < 64; ++y) {
                for (int x = 0; x < 64; ++x) {
                  const Pixel p = busy.ScanLine(y)[x];
                  rgb.insert(rgb.end(), {uint8_t(Red(p)), uint8_t(Green(p)), uint8_t(Blue(p))});
                }
              }
              Bytes jpeg = WriteForeignJpeg({JCS_RGB, 3, JCS_YCbCr, false, true}, 64, 64, rgb);
              // Cut just before the third start of scan.
              int scans = 0;
              for (size_t p = 0; p + 1 < jpeg.size(); ++p) {
                if (jpeg[p] == 0xFF && jpeg[p + 1] == 0xDA && ++scans == 3) {
                  jpeg.resize(p);
                  break;
                }
              }
              return jpeg;
            },
            JpegErrorText(JWRN_JPEG_EOF, kFileEndsEarly), false},
        // Cut short but closed with an end marker, as some tools save broken uploads.
        BadJpegCase{"ScanDataCutShort",
                    [] {
                      Bytes jpeg = EncodeJpeg(Busy(64, 64));
                      jpeg.resize(jpeg.size() / 2);
                      jpeg.insert(jpeg.end(), {0xFF, 0xD9});
                      return jpeg;
                    },
                    JpegErrorText(JWRN_HIT_MARKER, kEndsEarly), false},
        // The arithmetic decoder makes up zeros for missing data without a warning.
        BadJpegCase{"ArithmeticCodedCutShort",
                    [] {
                      Bytes jpeg =
                          WriteForeignJpeg({JCS_RGB, 3, JCS_YCbCr, false, false, JDCT_ISLOW, true},
                                           64, 64, Rgb24(Busy(64, 64)));
                      jpeg.resize(jpeg.size() / 2);
                      return jpeg;
                    },
                    JpegErrorText(JWRN_JPEG_EOF, kFileEndsEarly), false},
        // Eight stuffed 0xFF bytes are 64 one bits: no Huffman code is all ones, so the
        // damage is met whatever code it lands in.
        BadJpegCase{"BadHuffmanCodeInTheMiddle",
                    [] {
                      Bytes jpeg = EncodeJpeg(Busy(64, 64));
                      for (size_t i = 0; i < 8; ++i) {
                        jpeg[jpeg.size() / 2 + 2 * i] = 0xFF;
                        jpeg[jpeg.size() / 2 + 2 * i + 1] = 0x00;
                      }
                      return jpeg;
                    },
                    JpegErrorText(JWRN_HUFF_BAD_CODE, kDamaged), false},
        BadJpegCase{"TruncatedInTheHeader",
                    [] {
                      Bytes jpeg = EncodeJpeg(Busy(16, 8));
                      jpeg.resize(100);
                      return jpeg;
                    },
                    "（JPEG エラー ", true},
        BadJpegCase{"TwelveBitSamples",
                    [] {
                      Bytes jpeg = EncodeJpeg(Busy(16, 8));
                      jpeg[FrameHeaderOffset(jpeg) + 4] = 12;
                      return jpeg;
                    },
                    JpegErrorText(JERR_BAD_PRECISION,
                                  "この精度（1 色 8 ビット以外）の JPEG には対応していません。",
                                  "ほかのプログラムで通常の JPEG か PNG に保存し直してから開いて"
                                  "ください。"),
                    false},
        BadJpegCase{
            "HugeDimensions", [] { return WithFrameSize(EncodeJpeg(Busy(16, 8)), 65000, 65000); },
            "大きすぎて開けません（65000 × 65000 ピクセル、上限は 268435456 ピクセル）", true},
        // A header of a few hundred bytes that claims the largest allowed picture.
        BadJpegCase{"LargeClaimWithoutData",
                    [] { return WithFrameSize(EncodeJpeg(Busy(16, 8)), 16383, 16383); },
                    JpegErrorText(JWRN_HIT_MARKER, kEndsEarly), false}),
    [](const ::testing::TestParamInfo<BadJpegCase>& info) { return info.param.name; });

// The same damage wherever it lies in the scan data, also where a whole buffer of data lies
// ahead of it (early in a large file): libjpeg's fast path, taken for such a buffer, would
// read it as zeros and go on.
TEST(DecodeJpeg, DamageAnywhereInTheScanDataIsMet) {
  const Bytes good = EncodeJpeg(Busy(256, 256));
  size_t scan = 0;  // the first byte of the scan data
  for (size_t p = 2; p + 4 < good.size(); p += 2 + ((size_t{good[p + 2]} << 8) | good[p + 3])) {
    if (good[p + 1] == 0xDA) {
      scan = p + 2 + ((size_t{good[p + 2]} << 8) | good[p + 3]);
      break;
    }
  }
  ASSERT_GT(scan, 0u);
  ASSERT_GT(good.size() - scan, size_t{64} << 10);
  for (size_t at = scan + 8; at + 2048 < good.size(); at += 509) {
    SCOPED_TRACE("damage at byte " + std::to_string(at) + " of " + std::to_string(good.size()));
    Bytes jpeg = good;
    for (size_t i = 0; i < 8; ++i) {
      jpeg[at + 2 * i] = 0xFF;
      jpeg[at + 2 * i + 1] = 0x00;
    }
    Surface picture = Sentinel();
    try {
      DecodeJpeg(jpeg.data(), jpeg.size(), picture);
      ADD_FAILURE() << "no error";
    } catch (const EPlatformError& e) {
      EXPECT_EQ(e.what(), JpegErrorText(JWRN_HUFF_BAD_CODE, kDamaged));
    }
    EXPECT_EQ(picture, Sentinel());
  }
}

// The offset of the frame header (baseline, progressive or arithmetic) of a JPEG.
size_t AnyFrameHeaderOffset(const Bytes& jpeg) {
  for (size_t p = 2; p + 4 < jpeg.size();) {
    const uint8_t m = jpeg[p + 1];
    if (m == 0xC0 || m == 0xC1 || m == 0xC2 || m == 0xC9 || m == 0xCA) return p;
    p += 2 + ((size_t{jpeg[p + 2]} << 8) | jpeg[p + 3]);
  }
  ADD_FAILURE() << "no frame header";
  return 0;
}

Bytes ClaimingSize(Bytes jpeg, int width, int height) {
  const size_t p = AnyFrameHeaderOffset(jpeg);
  jpeg[p + 5] = uint8_t(height >> 8);
  jpeg[p + 6] = uint8_t(height);
  jpeg[p + 7] = uint8_t(width >> 8);
  jpeg[p + 8] = uint8_t(width);
  return jpeg;
}

// The process's address space in bytes, from /proc.
size_t AddressSpaceInUse() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmSize:")) return line.mid(7).trimmed().split(' ')[0].toULongLong() << 10;
  }
  return 0;
}

// A header of a few hundred bytes that claims 16383 x 16383 pixels must fail within a few
// tens of MB: the decode runs with the address space limited to 128 MB more than in use.
TEST(DecodeJpeg, MemoryIsBoundedByWhatTheDataHoldsNotByTheHeader) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves address space of its own";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer reserves address space of its own";
#endif
#endif
  const Bytes small = Rgb24(Busy(16, 8));
  const struct {
    const char* name;
    Bytes file;
    std::string message;
  } cases[] = {
      {"baseline", ClaimingSize(EncodeJpeg(Busy(16, 8)), 16383, 16383),
       JpegErrorText(JWRN_HIT_MARKER, kEndsEarly)},
      {"progressive",
       ClaimingSize(WriteForeignJpeg({JCS_RGB, 3, JCS_YCbCr, false, true}, 16, 8, small), 16383,
                    16383),
       JpegErrorText(JERR_NO_BACKING_STORE, "ファイルの大きさに見合わない大きな画像です。",
                     "画像を小さくしてから開いてください。")},
      // Its data ends with the end marker, after which the decoder would make up zeros for
      // every missing row: refused by the limit of pixels a byte can hold.
      {"arithmetic",
       ClaimingSize(
           WriteForeignJpeg({JCS_RGB, 3, JCS_YCbCr, false, false, JDCT_ISLOW, true}, 16, 8, small),
           16383, 16383),
       "画像を読み込めません。ファイルの大きさに見合わない大きな画像です。"},
      {"arithmetic cut short",
       [&] {
         Bytes jpeg =
             ClaimingSize(WriteForeignJpeg({JCS_RGB, 3, JCS_YCbCr, false, false, JDCT_ISLOW, true},
                                           16, 8, small),
                          2000, 2000);
         jpeg.resize(jpeg.size() - 2);
         return jpeg;
       }(),
       JpegErrorText(JWRN_JPEG_EOF, kFileEndsEarly)},
  };
  const size_t inUse = AddressSpaceInUse();
  ASSERT_GT(inUse, 0u);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_LT(c.file.size(), 1000u);
    std::string message = "no error";
    {
      rlimit limited = saved;
      limited.rlim_cur = inUse + (size_t{128} << 20);
      ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
      Surface picture;
      try {
        DecodeJpeg(c.file.data(), c.file.size(), picture);
      } catch (const EPlatformError& e) {
        message = e.what();
      } catch (const std::bad_alloc&) {
        message = "out of memory";
      }
      setrlimit(RLIMIT_AS, &saved);
    }
    EXPECT_EQ(message, c.message);
  }
}

// Arithmetic-coded data can hold far more picture than a Huffman-coded file of its size:
// such a picture is not refused but grows past its first room as the rows arrive.
TEST(DecodeJpeg, AHighlyCompressedPictureGrowsAsItsRowsArrive) {
  const int width = 5000;
  const int height = 3000;
  Bytes rgb(size_t{width} * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
      p[0] = uint8_t(y / 256 * 20);
      p[1] = uint8_t(x / 1024 * 40);
      p[2] = 200;
    }
  }
  const Bytes jpeg =
      WriteForeignJpeg({JCS_RGB, 3, JCS_YCbCr, false, false, JDCT_ISLOW, true}, width, height, rgb);
  ASSERT_LT(jpeg.size() * 2048 + (16 << 20), size_t{width} * height * 4 / 2)
      << jpeg.size() << " bytes: the picture must be more than twice its first room";
  Surface decoded;
  DecodeJpeg(jpeg.data(), jpeg.size(), decoded);
  ASSERT_EQ(decoded.Height(), height);
  EXPECT_EQ(Rgb24(decoded), ReferenceDecode(jpeg, JDCT_FLOAT, true));
}

TEST(DecodeJpeg, OpensFilesWhoseFlawsCostNoPixels) {
  const Surface original = Busy(32, 16);
  const Bytes good = EncodeJpeg(original);
  Surface expected;
  DecodeJpeg(good.data(), good.size(), expected);

  Bytes strayBytes = good;  // junk between two marker segments
  strayBytes.insert(strayBytes.begin() + FrameHeaderOffset(good), {0x12, 0x34, 0x56});
  const Bytes noEndMarker(good.begin(), good.end() - 2);
  const struct {
    const char* name;
    const Bytes& file;
  } cases[] = {{"StrayBytes", strayBytes}, {"NoEndMarker", noEndMarker}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Surface picture;
    DecodeJpeg(c.file.data(), c.file.size(), picture);
    EXPECT_EQ(picture, expected);
  }
}

// ---- files ----

TEST(JpegFile, SavesAndLoadsUnderANonAsciiName) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("見出し画像.jpg"));
  const Surface original = MakePicture(32, 16, [](int, int) { return Bgr(30, 60, 90); });
  SaveJpegFile(original, path);
  Surface loaded;
  LoadJpegFile(path, loaded);
  ASSERT_EQ(loaded.Width(), 32);
  ASSERT_EQ(loaded.Height(), 16);
  EXPECT_TRUE(NearColour(loaded.ScanLine(8)[16], Bgr(30, 60, 90), 2));
}

// The message names the file, says what happened and what to do; libjpeg's number comes
// last, as a detail.
TEST(JpegFile, ErrorsNameTheFileAndSayWhatHappened) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("切れた画像.jpg"));
  Bytes jpeg = EncodeJpeg(Busy(64, 64));
  jpeg.resize(jpeg.size() / 2);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(jpeg.data()), qint64(jpeg.size()));
  file.close();
  Surface picture = Sentinel();
  try {
    LoadJpegFile(path, picture);
    FAIL() << "no error";
  } catch (const EPlatformError& e) {
    EXPECT_EQ(std::string(e.what()), "画像ファイル \"" +
                                         QDir::toNativeSeparators(path).toStdString() +
                                         "\" を読み込めません。画像データが途中で終わっています。" +
                                         kSaveAgain + "（JPEG エラー 117）");
  }
  EXPECT_EQ(picture, Sentinel());
}

TEST(JpegFile, MissingFileNamesTheFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("ない.jpg"));
  Surface picture = Sentinel();
  try {
    LoadJpegFile(path, picture);
    FAIL() << "no error";
  } catch (const EPlatformError& e) {
    EXPECT_NE(std::string(e.what()).find("ない.jpg"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("ファイルまたはフォルダーがありません。"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(picture, Sentinel());
}

// ---- the default picture ----

// The C array of DefaultPicture.cpp for the given bytes.
std::string AsCArray(const Bytes& bytes) {
  std::string text;
  char item[8];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(item, sizeof item, "0x%02X,", bytes[i]);
    text += (i % 16 == 0) ? "\n    " : " ";
    text += item;
  }
  return text + "\n";
}

TEST(DefaultPicture, IsTheEncoderOutputOfAWhite850x150Surface) {
  const Bytes expected = EncodeJpeg(Surface(kDefaultPictureWidth, kDefaultPictureHeight));
  const std::span<const uint8_t> embedded = DefaultPictureJpeg();
  if (!std::equal(embedded.begin(), embedded.end(), expected.begin(), expected.end())) {
    // Leave the array to paste into DefaultPicture.cpp when the encoder has changed on purpose.
    const QString path = QDir::temp().filePath(QStringLiteral("DefaultPicture.array.txt"));
    QFile out(path);
    if (out.open(QIODevice::WriteOnly)) out.write(AsCArray(expected).c_str());
    ADD_FAILURE() << "embedded " << embedded.size() << " bytes, the encoder writes "
                  << expected.size() << "; new array in " << path.toStdString();
  }
}

TEST(DefaultPicture, DecodesToPlainWhite850x150) {
  const Surface picture = DefaultBasePicture();
  ASSERT_EQ(picture.Width(), 850);
  ASSERT_EQ(picture.Height(), 150);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      ASSERT_EQ(picture.ScanLine(y)[x], kWhitePixel) << "at " << x << "," << y;
    }
  }
  const std::vector<Segment> segments =
      SegmentsBeforeScan(Bytes(DefaultPictureJpeg().begin(), DefaultPictureJpeg().end()));
  const auto frame = std::find_if(segments.begin(), segments.end(),
                                  [](const Segment& s) { return s.marker == 0xC0; });
  ASSERT_NE(frame, segments.end()) << "not baseline";
  EXPECT_EQ(frame->payload[5], 3);
}

}  // namespace
