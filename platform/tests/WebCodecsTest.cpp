/*
 * Checks the WebP, AVIF and HEIF codecs, and then the opening of picture files by content, on
 * small pictures computed in memory. Encoded files go back through a decoder: the program's own
 * for WebP and HEIF, libavif itself for the AVIF encoder's output. The result is compared exactly
 * where the coding keeps every sample, and by a mean difference where it does not. Files that must
 * be refused are built by cutting a good file or by overwriting the size in its header, so they
 * claim huge pictures while staying small. Those cases share one check: the error names the file
 * and the reason, and the caller's picture is left as it was.
 */
#include <avif/avif.h>
#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <webp/mux.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/AvifEncoder.h"
#include "platform/ColourProfiles.h"
#include "platform/ExifOrientation.h"
#include "platform/HeifReader.h"
#include "platform/PictureFiles.h"
#include "platform/WebpCodec.h"
#include "platform/tests/TaggedPictures.h"
#include "support/AppError.h"

namespace {

using namespace tagged;

// Soft gradients and a few hard edges, as banners have.
Surface Banner(int width, int height) {
  Surface picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Cells of 6 x 6 pixels whose column and row numbers add up to a multiple of 7 are dark,
      // which gives diagonal steps: the cell at (0, 0) is dark, and so is the one starting at (42,
      // 0).
      const bool ink = (x / 6 + y / 6) % 7 == 0;
      // Dividing by the side less one lets the last column reach red 255 and the last row green
      // 255; the floor of 1 avoids a division by zero for a side of one pixel. The fourth byte
      // stays 0, so an encoder that reads it as alpha needs Opaque first.
      picture.ScanLine(y)[x] =
          ink ? Rgb(20, 20, 30)
              : Rgb(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1), 160);
    }
  }
  return picture;
}

// The mean absolute difference per colour channel, in levels of 0 to 255; the fourth byte is left
// out. A single pixel that is 3 levels off in red alone gives 1.0. It walks a's size, so b must be
// at least as large, and a needs at least one pixel because the sum is divided by the pixel count.
// The tests assert the decoded size before calling it.
double MeanDifference(const Surface& a, const Surface& b) {
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      const Pixel p = a.ScanLine(y)[x], q = b.ScanLine(y)[x];
      sum +=
          std::abs(Red(p) - Red(q)) + std::abs(Green(p) - Green(q)) + std::abs(Blue(p) - Blue(q));
    }
  }
  return sum / (3.0 * a.Width() * a.Height());
}

// A small picture of known pixels, the second with a fourth byte that is not 0. Each call builds
// it afresh, so a picture handed to a failing decode can be compared with an untouched copy.
Surface Sentinel() {
  Surface picture(2, 1);
  picture.ScanLine(0)[0] = Rgb(1, 2, 3);
  picture.ScanLine(0)[1] = 0x5A0A0B0Cu;
  return picture;
}

using Decoder = void (*)(const uint8_t*, size_t, Surface&, const QString&, PictureExtras*);

// Decoding must fail with a message that names the file and holds the words, and leave the
// picture as it was.
void ExpectRefused(Decoder decode, const Bytes& file, const QString& words) {
  Surface picture = Sentinel();
  try {
    decode(file.data(), file.size(), picture, QStringLiteral("pictures/バナー.x"), nullptr);
    // Reached when the decoder returned without throwing. The failure is not fatal, so the
    // comparison after the catch still runs. An exception of another type is not caught here and
    // fails the test by itself.
    ADD_FAILURE() << "opened " << file.size() << " bytes";
  } catch (const EPlatformError& error) {
    const QString message = QString::fromUtf8(error.what());
    // The name holds kana, so this also shows that a name outside ASCII comes through the UTF-8
    // message intact and in quotation marks.
    EXPECT_TRUE(message.contains(QStringLiteral("\"pictures/バナー.x\""))) << error.what();
    EXPECT_TRUE(message.contains(words)) << error.what();
  }
  EXPECT_EQ(picture, Sentinel());
}

// ---- WebP ----

TEST(WebpTest, LosslessKeepsEveryPixelAndLossyComesClose) {
  const Surface banner = Banner(120, 40);
  struct Case {
    const char* what;
    WebpOptions options;
    // The largest MeanDifference allowed; 0 asks for an exact copy.
    double mean;
  };
  // The options are quality, lossless, and embedding the sRGB profile. Two very different
  // qualities are tried with lossless on, since there the number may change the effort but not a
  // pixel.
  const Case cases[] = {
      {"lossless", {90, true, false}, 0},
      {"lossless, least effort", {1, true, false}, 0},
      {"quality 90", {90, false, false}, 4},
      {"quality 40", {40, false, false}, 6},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> file = EncodeWebp(banner, c.options);
    ASSERT_TRUE(LooksLikeWebp(file.data(), file.size())) << c.what;
    Surface decoded;
    PictureExtras extras;
    DecodeWebp(file.data(), file.size(), decoded, {}, &extras);
    ASSERT_EQ(decoded.Width(), 120) << c.what;
    ASSERT_EQ(decoded.Height(), 40) << c.what;
    EXPECT_LE(MeanDifference(decoded, banner), c.mean) << c.what;
    EXPECT_TRUE(extras.IccProfile.empty()) << c.what;
    // MeanDifference leaves out the fourth byte, so the exact cases compare the surfaces
    // themselves as well.
    if (c.mean == 0) {
      EXPECT_EQ(decoded, banner) << c.what;
    }
  }
}

TEST(WebpTest, LowerQualityGivesSmallerFiles) {
  const Surface banner = Banner(200, 60);
  // The banner and the other options are the same on both sides, so the quality alone accounts for
  // the difference in size.
  EXPECT_LT(EncodeWebp(banner, {50, false, false}).size(),
            EncodeWebp(banner, {95, false, false}).size());
}

TEST(WebpTest, TheSrgbProfileIsEmbeddedOnlyWhenAsked) {
  const Surface banner = Banner(40, 20);
  PictureExtras extras;
  Surface decoded;
  const std::vector<uint8_t> with = EncodeWebp(banner, {90, true, true});
  DecodeWebp(with.data(), with.size(), decoded, {}, &extras);
  EXPECT_EQ(extras.IccProfile, SrgbProfile());
  EXPECT_EQ(decoded, banner);
  const std::vector<uint8_t> without = EncodeWebp(banner, {90, true, false});
  // extras still holds the profile from the first decode, so the empty profile expected next shows
  // that DecodeWebp clears what an earlier file left there.
  DecodeWebp(without.data(), without.size(), decoded, {}, &extras);
  EXPECT_TRUE(extras.IccProfile.empty());
}

TEST(WebpTest, TransparencyIsLaidOnWhite) {
  Surface picture(5, 1);
  picture.ScanLine(0)[0] = 0xFF000000u | Rgb(200, 0, 0);  // opaque
  picture.ScanLine(0)[1] = 0x00000000u | Rgb(200, 0, 0);  // transparent
  picture.ScanLine(0)[2] = 0x80000000u | Rgb(0, 0, 0);    // half
  picture.ScanLine(0)[3] = 0xFF000000u | Rgb(0, 0, 0);
  picture.ScanLine(0)[4] = 0x80000000u | Rgb(1, 1, 1);  // 1 x 128 + 255 x 127 = 128.0 x 255
  // LosslessWebp stores the fourth byte as alpha, so the five pixels reach the decoder with alpha
  // 255, 0, 128, 255 and 128.
  const Bytes file = LosslessWebp(picture);
  Surface decoded;
  DecodeWebp(file.data(), file.size(), decoded);
  // The blend is (colour x alpha + 255 x (255 - alpha)) / 255. Here (128 + 32385) / 255 = 127.502,
  // which must round to the nearest level; cutting off the fraction would give 127. Whole pixels
  // are compared, so the fourth byte must come back as 0.
  EXPECT_EQ(decoded.ScanLine(0)[4], Rgb(128, 128, 128));
  EXPECT_EQ(decoded.ScanLine(0)[0], Rgb(200, 0, 0));
  EXPECT_EQ(decoded.ScanLine(0)[1], Rgb(255, 255, 255));
  // Black at alpha 128 leaves 255 x 127 / 255 = 127 exactly, so this pixel comes out the same
  // under either way of rounding.
  EXPECT_EQ(decoded.ScanLine(0)[2], Rgb(127, 127, 127));
  EXPECT_EQ(decoded.ScanLine(0)[3], Rgb(0, 0, 0));
}

TEST(WebpTest, TheLargestSidesWebpHoldsAreWrittenAndNoLarger) {
  struct Case {
    int width, height;
    bool written;
  };
  // 16383 is 2^14 - 1, the largest side libwebp encodes. Each side is tried at the limit and one
  // above it with the other side 1, which keeps the pictures small. The 0 x 0 row stands for an
  // empty surface, which must be refused with the same error type.
  const Case cases[] = {
      {16383, 1, true}, {1, 16383, true}, {16384, 1, false}, {1, 16384, false}, {0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const Surface picture = c.width > 0 ? Surface(c.width, c.height) : Surface();
    if (!c.written) {
      EXPECT_THROW(EncodeWebp(picture, {90, true, false}), EPlatformError);
      continue;
    }
    const std::vector<uint8_t> file = EncodeWebp(picture, {90, true, false});
    Surface decoded;
    DecodeWebp(file.data(), file.size(), decoded);
    EXPECT_EQ(decoded, picture);
  }
}

TEST(WebpTest, QualitiesOutsideOneToAHundredAreClamped) {
  const Surface banner = Banner(64, 24);
  struct Case {
    int asked, used;
  };
  // Each pair is an asked quality and the one it must act as. Comparing the whole files works
  // because the same picture and options encode to the same bytes.
  const Case cases[] = {{0, 1}, {-5, 1}, {101, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    EXPECT_EQ(EncodeWebp(banner, {c.asked, false, false}),
              EncodeWebp(banner, {c.used, false, false}));
  }
  // Neighbouring qualities must give different files; otherwise the equalities above would also
  // hold for an encoder that ignored the quality.
  EXPECT_NE(EncodeWebp(banner, {1, false, false}), EncodeWebp(banner, {2, false, false}));
}

// An animation of two 16 x 16 frames whose canvas (VP8X) claims the given size; a still
// picture cannot claim more than 16384 x 16384.
Bytes ClaimingAnimation(int width, int height) {
  WebPAnimEncoderOptions options;
  WebPAnimEncoderOptionsInit(&options);
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(16, 16, &options);
  WebPConfig config;
  WebPConfigInit(&config);
  config.lossless = 1;
  for (int frame = 0; frame < 2; ++frame) {
    // The second banner is 17 wide, so its gradient differs within the first 16 columns: column 12
    // of the top row has red 204 in one and 191 in the other. The animation encoder folds a frame
    // equal to the one before into it, so equal frames would not give a real animation. Opaque is
    // needed because a banner's fourth byte is 0, which would be read as fully transparent.
    const Surface banner = Opaque(Banner(16 + frame, 16));
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.use_argb = 1;
    picture.width = 16;
    picture.height = 16;
    // The import copies 16 pixels from each row and steps by the banner's own row length, so the
    // 17th column of the second frame is skipped. The picture then owns its copy, which
    // WebPPictureFree releases.
    WebPPictureImportBGRA(&picture, banner.Bits(), banner.BytesPerLine());
    WebPAnimEncoderAdd(encoder, &picture, frame * 100, &config);
    WebPPictureFree(&picture);
  }
  // A null frame ends the animation; its timestamp of 200 gives the last frame, added at 100, its
  // duration.
  WebPAnimEncoderAdd(encoder, nullptr, 200, nullptr);
  WebPData data{};
  WebPAnimEncoderAssemble(encoder, &data);
  Bytes file(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  WebPAnimEncoderDelete(encoder);
  EXPECT_EQ(std::memcmp(file.data() + 12, "VP8X", 4), 0);
  // VP8X holds each side less one as 24 bits, lowest byte first. They start at byte 24, after 12
  // bytes of RIFF header, 8 of chunk header and 4 of flags. 100000 is stored as 99999 = 0x01869F,
  // so as 9F 86 01. The length stays the same and the frames stay 16 x 16, so only the claim is
  // untrue.
  const uint32_t w = uint32_t(width - 1), h = uint32_t(height - 1);
  const uint8_t claim[6] = {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16),
                            uint8_t(h), uint8_t(h >> 8), uint8_t(h >> 16)};
  std::copy(claim, claim + 6, file.begin() + 24);
  return file;
}

// A lossless still picture whose header (VP8L) claims the given size, at most 16384 a side.
Bytes ClaimingLossless(int width, int height) {
  Bytes file = LosslessWebp(Opaque(Banner(16, 16)));
  // The fixed offsets below hold only when VP8L is the first chunk, directly after the 12-byte
  // RIFF header: its data then starts at byte 20 with the signature, and the size follows at byte
  // 21.
  EXPECT_EQ(std::memcmp(file.data() + 12, "VP8L", 4), 0);
  // After the signature byte: 14 bits width - 1, 14 bits height - 1, then alpha and version.
  uint32_t bits = uint32_t(file[21]) | uint32_t(file[22]) << 8 | uint32_t(file[23]) << 16 |
                  uint32_t(file[24]) << 24;
  // The mask keeps the top four bits, which are alpha and version, and replaces the 28 below. For
  // 16000 x 16000 both fields become 15999. A side over 16384 would spill out of its 14 bits into
  // the next field.
  bits = (bits & 0xF0000000u) | uint32_t(width - 1) | uint32_t(height - 1) << 14;
  for (int i = 0; i < 4; ++i) file[21 + size_t(i)] = uint8_t(bits >> (8 * i));
  return file;
}

// The file with a chunk of a kind no reader knows, of the given size, after the picture.
Bytes WithUnknownChunk(const Bytes& file, size_t size) {
  // The 1 passed to the mux calls asks for copies, so the mux does not depend on file or padding.
  // The chunk makes the file longer without adding anything to the picture, to try a check that
  // weighs the file's size against the pixels it claims.
  const WebPData image{file.data(), file.size()};
  WebPMux* mux = WebPMuxCreate(&image, 1);
  const Bytes padding(size, 0);
  const WebPData chunk{padding.data(), padding.size()};
  EXPECT_EQ(WebPMuxSetChunk(mux, "PADD", &chunk, 1), WEBP_MUX_OK);
  WebPData assembled{};
  EXPECT_EQ(WebPMuxAssemble(mux, &assembled), WEBP_MUX_OK);
  Bytes bytes(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return bytes;
}

TEST(WebpTest, TheFirstFrameOfAnAnimationOpens) {
  const Bytes animation = ClaimingAnimation(16, 16);
  Surface decoded;
  DecodeWebp(animation.data(), animation.size(), decoded);
  // The expected picture is the first frame; the second, cut from a wider banner, has other
  // colours.
  EXPECT_EQ(decoded, Banner(16, 16));
}

TEST(WebpTest, BadFilesAreRefusedBeforeTheirPixelsAreMade) {
  const std::vector<uint8_t> lossy = EncodeWebp(Banner(64, 32), {80, false, false});
  const std::vector<uint8_t> lossless = EncodeWebp(Banner(64, 32), {80, true, false});
  struct Case {
    const char* what;
    Bytes file;
    QString words;
  };
  // The words tell which check refused the file, so a case fails if another one steps in first.
  // 60000 x 60000 is 3.6 thousand million pixels, below libwebp's bound of 2^32 (about 4.29
  // thousand million), while 100000 x 100000 is ten thousand million and above it; both must be
  // reported as too large. The 16000 and 16383 sides are refused because so few bytes cannot hold
  // such a picture.
  const Case cases[] = {
      {"lossy cut in half", Bytes(lossy.begin(), lossy.begin() + long(lossy.size() / 2)),
       QStringLiteral("途中で終わっています")},
      {"lossless cut in half",
       Bytes(lossless.begin(), lossless.begin() + long(lossless.size() / 2)),
       QStringLiteral("を読み込めません")},
      {"header only", Bytes(lossy.begin(), lossy.begin() + 20), QStringLiteral("を読み込めません")},
      // libwebp refuses a canvas of 2^32 pixels or more as a broken bitstream.
      {"100000 x 100000", ClaimingAnimation(100000, 100000),
       QStringLiteral("大きすぎて開けません（100000 × 100000 ピクセル")},
      {"16383 x 16383 padded to 64 KB by a chunk of no known kind",
       WithUnknownChunk(ClaimingLossless(16383, 16383), 64 * 1024),
       QStringLiteral("ファイルの大きさに見合わない大きな画像です")},
      {"text named .webp", Bytes(300, 'a'), QStringLiteral("WebP ファイルではありません")},
      {"60000 x 60000", ClaimingAnimation(60000, 60000), QStringLiteral("大きすぎて開けません")},
      {"16000 x 16000 in a few bytes", ClaimingLossless(16000, 16000),
       QStringLiteral("ファイルの大きさに見合わない大きな画像です")},
      {"an animation of 16000 x 16000 in a few bytes", ClaimingAnimation(16000, 16000),
       QStringLiteral("ファイルの大きさに見合わない大きな画像です")},
      {"RIFF of something else", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'},
       QStringLiteral("を読み込めません")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRefused(DecodeWebp, c.file, c.words);
  }
}

// ---- AVIF ----

struct AvifDecoded {
  Surface picture;
  Bytes profile;
  // The colour code points the file names, for files that carry no profile.
  int primaries = 0, transfer = 0;
  bool yuv444 = false;
};

// Reads a file with libavif directly, so that the encoder is judged apart from the program's own
// decoder. The profile and the code points are taken as the file states them, with no colour
// conversion.
AvifDecoded DecodeWithLibavif(const std::vector<uint8_t>& file) {
  AvifDecoded out;
  avifDecoder* decoder = avifDecoderCreate();
  avifImage* image = avifImageCreateEmpty();
  EXPECT_EQ(avifDecoderReadMemory(decoder, image, file.data(), file.size()), AVIF_RESULT_OK);
  out.profile.assign(image->icc.data, image->icc.data + image->icc.size);
  out.primaries = image->colorPrimaries;
  out.transfer = image->transferCharacteristics;
  out.yuv444 = image->yuvFormat == AVIF_PIXEL_FORMAT_YUV444;
  out.picture = Surface(int(image->width), int(image->height));
  avifRGBImage rgb;
  avifRGBImageSetDefaults(&rgb, image);
  rgb.format = AVIF_RGB_FORMAT_BGRA;
  rgb.depth = 8;
  // libavif writes straight into the surface's memory, so the row length given must be the
  // surface's own. BGRA in memory is the layout of a Pixel, with blue in the lowest byte on a
  // little-endian machine.
  rgb.pixels = out.picture.Bits();
  rgb.rowBytes = uint32_t(out.picture.BytesPerLine());
  EXPECT_EQ(avifImageYUVToRGB(image, &rgb), AVIF_RESULT_OK);
  // The conversion also fills in alpha; clearing it gives pixels of the form Rgb makes.
  for (int y = 0; y < out.picture.Height(); ++y) {
    for (int x = 0; x < out.picture.Width(); ++x) out.picture.ScanLine(y)[x] &= 0x00FFFFFFu;
  }
  avifImageDestroy(image);
  avifDecoderDestroy(decoder);
  return out;
}

TEST(AvifTest, EncodesAnSrgbPictureLibavifReadsBack) {
  const Surface banner = Banner(96, 40);
  struct Case {
    AvifOptions options;
    double mean;
    bool yuv444;
  };
  // 89 and 90 stand on either side of the step from halved colour planes to full colour resolution
  // (4:4:4), and the allowed difference tightens there from 3 to 2.
  const Case cases[] = {
      {{70, AvifOptions::kDefaultSpeed, false}, 4, false},
      {{89, AvifOptions::kDefaultSpeed, false}, 3, false},
      {{90, AvifOptions::kDefaultSpeed, false}, 2, true},
      {{95, AvifOptions::kDefaultSpeed, false}, 2, true},
      {{70, AvifOptions::kDefaultSpeed, true}, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "quality " << c.options.Quality << (c.options.EmbedSrgb ? " with sRGB" : ""));
    const std::vector<uint8_t> file = EncodeAvif(banner, c.options);
    const AvifDecoded decoded = DecodeWithLibavif(file);
    ASSERT_EQ(decoded.picture.Width(), 96);
    ASSERT_EQ(decoded.picture.Height(), 40);
    EXPECT_LE(MeanDifference(decoded.picture, banner), c.mean);
    EXPECT_EQ(decoded.yuv444, c.yuv444);
    // An embedded profile describes the colours by itself; without one, the code points must say
    // sRGB, or a reader would have to guess.
    if (c.options.EmbedSrgb) {
      EXPECT_EQ(decoded.profile, SrgbProfile());
    } else {
      EXPECT_TRUE(decoded.profile.empty());
      EXPECT_EQ(decoded.primaries, AVIF_COLOR_PRIMARIES_BT709);
      EXPECT_EQ(decoded.transfer, AVIF_TRANSFER_CHARACTERISTICS_SRGB);
    }
  }
}

TEST(AvifTest, EachQualityHasTheQuantiserOfLibavifsOwnTools) {
  struct Case {
    int quality, quantiser;
  };
  // The pairs fit ((100 - quality) x 63 + 50) / 100 in whole numbers: quality 70 gives (1890 + 50)
  // / 100 = 19, and quality 1 gives (6237 + 50) / 100 = 62.
  const Case cases[] = {{100, 0}, {90, 6}, {70, 19}, {50, 32}, {1, 62}};
  for (const Case& c : cases) {
    EXPECT_EQ(AvifQuantiserOf(c.quality), c.quantiser) << "quality " << c.quality;
  }
}

TEST(AvifTest, OddSizesAndLowerQuality) {
  // Where colour planes are halved, odd sides have to round up: 33 x 17 pixels need 17 x 9 colour
  // samples. The decoded picture must still have its odd size.
  const Surface odd = Banner(33, 17);
  const AvifDecoded decoded = DecodeWithLibavif(EncodeAvif(odd));
  EXPECT_EQ(decoded.picture.Width(), 33);
  EXPECT_EQ(decoded.picture.Height(), 17);
  const Surface banner = Banner(200, 80);
  EXPECT_LT(EncodeAvif(banner, {30, AvifOptions::kDefaultSpeed, false}).size(),
            EncodeAvif(banner, {90, AvifOptions::kDefaultSpeed, false}).size());
  EXPECT_THROW(EncodeAvif(Surface()), EPlatformError);
}

// ---- HEIF ----

// Flat 16 x 16 blocks: HEVC keeps them within a few levels.
Surface Tiles(int width, int height) {
  Surface picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Each block's colour follows from its column and row, wrapped at 256: the sixth column has
      // red 300 - 256 = 44. Neighbouring blocks therefore differ clearly, and a shifted or turned
      // picture does not match.
      picture.ScanLine(y)[x] = Rgb((x / 16) * 60 % 256, (y / 16) * 90 % 256, 120);
    }
  }
  return picture;
}

TEST(HeifTest, OpensAHeicByContentWithItsProfile) {
  const Surface tiles = Tiles(64, 48);
  const Bytes profile = DisplayP3LikeProfile();
  const Bytes file = Heic(tiles, profile);
  ASSERT_TRUE(LooksLikeHeif(file.data(), file.size()));
  // Formats are chosen by content, so a HEIC must not pass for a WebP as well.
  EXPECT_FALSE(LooksLikeWebp(file.data(), file.size()));
  Surface decoded;
  PictureExtras extras;
  DecodeHeif(file.data(), file.size(), decoded, {}, &extras);
  ASSERT_EQ(decoded.Width(), 64);
  ASSERT_EQ(decoded.Height(), 48);
  EXPECT_LE(MeanDifference(decoded, tiles), 3);
  // The profile must come back byte for byte: the decoder hands it on and leaves the pixels
  // unconverted, which the small difference above also relies on.
  EXPECT_EQ(extras.IccProfile, profile);
}

// The file with every image size box (ispe) claiming the size.
Bytes WithClaimedSize(Bytes file, uint32_t width, uint32_t height) {
  // The search runs over a copy, but its positions hold for the file too, since the bytes are
  // overwritten in place and nothing moves.
  const std::string text(file.begin(), file.end());
  size_t at = text.find("ispe");
  EXPECT_NE(at, std::string::npos);
  for (; at != std::string::npos; at = text.find("ispe", at + 4)) {
    // "ispe", version and flags (4 bytes), width, height: 32 bits each, big-endian.
    for (int i = 0; i < 4; ++i) {
      // The highest byte goes first: 20000 is 0x4E20 and is written as 00 00 4E 20. The coded
      // picture itself keeps its real size.
      file[at + 8 + size_t(i)] = uint8_t(width >> (24 - 8 * i));
      file[at + 12 + size_t(i)] = uint8_t(height >> (24 - 8 * i));
    }
  }
  return file;
}

// The image coded as AVIF with every sample kept, fastest; the image is destroyed.
Bytes EncodeLosslessAvif(avifImage* image) {
  avifEncoder* encoder = avifEncoderCreate();
  encoder->speed = AVIF_SPEED_FASTEST;
  // The lossless quantiser keeps the planes exactly as they are given, so any loss would have to
  // come from making the planes. Colour and alpha have separate quantisers, and both must be set.
  encoder->minQuantizer = encoder->maxQuantizer = AVIF_QUANTIZER_LOSSLESS;
  encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = AVIF_QUANTIZER_LOSSLESS;
  avifRWData output = AVIF_DATA_EMPTY;
  EXPECT_EQ(avifEncoderWrite(encoder, image, &output), AVIF_RESULT_OK);
  Bytes bytes(output.data, output.data + output.size);
  avifRWDataFree(&output);
  avifEncoderDestroy(encoder);
  avifImageDestroy(image);
  return bytes;
}

// An AVIF of the picture made by libavif with every sample kept (RGB as it is at 4:4:4, no
// quantising), transparent by the fourth byte of the pixels when alpha is asked for. adjust,
// when given, sets the file's rotation, mirror or crop.
Bytes LosslessAvif(const Surface& picture, bool alpha = false,
                   void (*adjust)(avifImage*) = nullptr) {
  avifImage* image =
      avifImageCreate(picture.Width(), picture.Height(), 8, AVIF_PIXEL_FORMAT_YUV444);
  image->yuvRange = AVIF_RANGE_FULL;
  // With the identity matrix the planes hold the red, green and blue samples themselves, so no
  // rounding comes from a conversion to YUV. It needs 4:4:4, and the full range above keeps the
  // levels unscaled.
  image->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_IDENTITY;
  avifRGBImage rgb;
  avifRGBImageSetDefaults(&rgb, image);
  rgb.format = AVIF_RGB_FORMAT_BGRA;
  // Graded pictures and banners do not all set the fourth byte the same way, so it is read as
  // alpha only on request.
  rgb.ignoreAlpha = alpha ? AVIF_FALSE : AVIF_TRUE;
  // The conversion only reads the pixels; the cast is there because the struct serves both
  // directions and has a plain pointer.
  rgb.pixels = const_cast<uint8_t*>(picture.Bits());
  rgb.rowBytes = uint32_t(picture.BytesPerLine());
  EXPECT_EQ(avifImageRGBToYUV(image, &rgb), AVIF_RESULT_OK);
  // Rotation, mirror and crop are properties stored beside the coded picture. Setting them here,
  // before encoding, leaves the samples as they are, and the reader has to apply them.
  if (adjust != nullptr) adjust(image);
  return EncodeLosslessAvif(image);
}

// A grey (4:0:0) AVIF whose left half codes the level left and right half right, in the
// given range, every sample kept; with transparency, the right half is transparent.
Bytes GreyAvif(avifRange range, uint8_t left, uint8_t right, bool transparency = false) {
  avifImage* image = avifImageCreate(64, 32, 8, AVIF_PIXEL_FORMAT_YUV400);
  image->yuvRange = range;
  avifImageAllocatePlanes(image, transparency ? AVIF_PLANES_ALL : AVIF_PLANES_YUV);
  // Without transparency no alpha plane is allocated, and the first part of the condition keeps
  // the loop from touching it.
  for (uint32_t y = 0; transparency && y < image->height; ++y) {
    for (uint32_t x = 0; x < image->width; ++x) {
      image->alphaPlane[y * image->alphaRowBytes + x] = x < 32 ? 255 : 0;
    }
  }
  for (uint32_t y = 0; y < image->height; ++y) {
    for (uint32_t x = 0; x < image->width; ++x) {
      image->yuvPlanes[AVIF_CHAN_Y][y * image->yuvRowBytes[AVIF_CHAN_Y] + x] =
          x < 32 ? left : right;
    }
  }
  return EncodeLosslessAvif(image);
}

// An AVIF grid of columns x rows flat 64 x 64 tiles (libavif's smallest).
Bytes AvifGrid(uint32_t columns, uint32_t rows) {
  std::vector<avifImage*> cells;
  for (uint32_t i = 0; i < columns * rows; ++i) {
    avifImage* cell = avifImageCreate(64, 64, 8, AVIF_PIXEL_FORMAT_YUV420);
    avifImageAllocatePlanes(cell, AVIF_PLANES_YUV);
    for (int plane = 0; plane < 3; ++plane) {
      // At 4:2:0 the two colour planes of a 64 x 64 tile are 32 x 32.
      const uint32_t side = plane == 0 ? 64 : 32;
      for (uint32_t y = 0; y < side; ++y) {
        // Colour samples of 128 are neutral, so the tiles are grey; the brightness grows by one
        // per tile from 40, which keeps the tiles distinct.
        std::fill_n(cell->yuvPlanes[plane] + y * cell->yuvRowBytes[plane], side,
                    uint8_t(plane == 0 ? 40 + i % 150 : 128));
      }
    }
    // The list holds plain pointers, so the tiles must be destroyed by hand, after the encoder
    // that was given them has finished.
    cells.push_back(cell);
  }
  avifEncoder* encoder = avifEncoderCreate();
  encoder->speed = AVIF_SPEED_FASTEST;
  encoder->minQuantizer = encoder->maxQuantizer = 40;
  EXPECT_EQ(
      avifEncoderAddImageGrid(encoder, columns, rows, cells.data(), AVIF_ADD_IMAGE_FLAG_SINGLE),
      AVIF_RESULT_OK);
  avifRWData output = AVIF_DATA_EMPTY;
  EXPECT_EQ(avifEncoderFinish(encoder, &output), AVIF_RESULT_OK);
  Bytes bytes(output.data, output.data + output.size);
  avifRWDataFree(&output);
  avifEncoderDestroy(encoder);
  for (avifImage* cell : cells) avifImageDestroy(cell);
  return bytes;
}

// Reads four bytes, highest first, as the box sizes of a HEIF file are written. There is no bounds
// check: at must leave four bytes in the file.
uint32_t BigEndian32(const Bytes& file, size_t at) {
  return uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 | uint32_t(file[at + 2]) << 8 |
         file[at + 3];
}

// The file with each item's size (ispe) listed after its other properties (the rotation, mirror
// and crop among them) in the item property associations (ipma), as some cameras write them;
// libheif then tells the size before the rotation and crop.
Bytes WithTheSizeListedLast(Bytes file) {
  const std::string text(file.begin(), file.end());
  // The properties (ipco): boxes numbered from 1; which number is the size's.
  const size_t ipco = text.find("ipco") - 4;
  const size_t ipcoEnd = ipco + BigEndian32(file, ipco);
  int ispe = 0;
  int number = 1;
  // A box starts with its size, header included, so adding it leads to the next box. The count
  // starts at 1 because the associations number the properties that way.
  for (size_t at = ipco + 8; at < ipcoEnd; at += BigEndian32(file, at), ++number) {
    if (text.compare(at + 4, 4, "ispe") == 0) ispe = number;
  }
  EXPECT_NE(ispe, 0);
  // The associations (ipma, version 0, flags 0): item (16 bits), count, then one byte each.
  size_t at = text.find("ipma") + 4;
  // Another version or other flags would widen the item numbers or the associations, and the byte
  // steps below would no longer fit.
  EXPECT_EQ(BigEndian32(file, at), 0u);
  const uint32_t items = BigEndian32(file, at + 4);
  at += 8;
  for (uint32_t item = 0; item < items; ++item) {
    const size_t count = file[at + 2];
    const auto first = file.begin() + long(at + 3);
    const auto last = first + long(count);
    // The low 7 bits are the property's number and the top bit marks it as essential, so the bit
    // is masked off for the comparison.
    const auto size = std::find_if(first, last, [&](uint8_t a) { return (a & 0x7F) == ispe; });
    // Moves the size to the end and keeps the order of the others, which matters because rotation,
    // mirror and crop apply in the order listed: 1 2 3 with the size at 1 becomes 2 3 1. The file
    // keeps its length, so the stored offsets to the coded data stay right.
    if (size != last) std::rotate(size, size + 1, last);
    // An entry is two bytes of item number, one of count and then count associations.
    at += 3 + count;
  }
  return file;
}

// 64 x 32, each pixel of its own colour (red and green from its place).
Surface Graded() {
  Surface picture(64, 32);
  for (int y = 0; y < 32; ++y) {
    // The largest values are 63 x 4 = 252 and 31 x 8 = 248, so nothing wraps and a colour tells
    // which stored pixel it came from.
    for (int x = 0; x < 64; ++x) picture.ScanLine(y)[x] = 0xFF000000u | Rgb(x * 4, y * 8, 100);
  }
  return picture;
}

TEST(HeifTest, RotatedMirroredAndCroppedPicturesOpenAsShown) {
  const Surface graded = Graded();
  const Bytes rotated = LosslessAvif(graded, false, [](avifImage* image) {
    image->transformFlags |= AVIF_TRANSFORM_IROT;
    image->irot.angle = 1;  // a quarter turn anticlockwise
  });
  const Bytes mirrored = LosslessAvif(graded, false, [](avifImage* image) {
    image->transformFlags |= AVIF_TRANSFORM_IMIR;
    image->imir.mode = 1;  // left and right swapped
  });
  const Bytes cropped = LosslessAvif(graded, false, [](avifImage* image) {
    image->transformFlags |= AVIF_TRANSFORM_CLAP;
    image->clap = {40, 1, 20, 1, 0, 1, 0, 1};  // 40 x 20 about the centre: from (12, 6)
  });
  struct Case {
    const char* what;
    Bytes file;
    int width, height;
    // Where the stored picture's top left and bottom right pixels are shown.
    int firstX, firstY, lastX, lastY;
    // Used when firstX is -1: a crop cuts away the stored corners, so its own corners are checked
    // instead.
    int fromX = 0, fromY = 0;  // the stored pixel shown at the top left of a crop
  };
  // A quarter turn anticlockwise shows stored (x, y) at (y, 63 - x): (0, 0) lands at (0, 63) and
  // (63, 31) at (31, 0). The mirror shows it at (63 - x, y). The crop starts at ((64 - 40) / 2,
  // (32 - 20) / 2) = (12, 6), so its last pixel is stored (51, 25). Listing the size last must
  // change none of this.
  const Case cases[] = {
      {"AVIF turned", rotated, 32, 64, 0, 63, 31, 0},
      {"AVIF turned, size listed last", WithTheSizeListedLast(rotated), 32, 64, 0, 63, 31, 0},
      {"AVIF mirrored", mirrored, 64, 32, 63, 0, 0, 31},
      {"AVIF cropped", cropped, 40, 20, -1, -1, -1, -1, 12, 6},
      {"AVIF cropped, size listed last", WithTheSizeListedLast(cropped), 40, 20, -1, -1, -1, -1, 12,
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Surface decoded;
    DecodeHeif(c.file.data(), c.file.size(), decoded);
    ASSERT_EQ(decoded.Width(), c.width);
    ASSERT_EQ(decoded.Height(), c.height);
    if (c.firstX >= 0) {
      EXPECT_EQ(decoded.ScanLine(c.firstY)[c.firstX], Rgb(0, 0, 100));
      EXPECT_EQ(decoded.ScanLine(c.lastY)[c.lastX], Rgb(63 * 4, 31 * 8, 100));
    } else {
      EXPECT_EQ(decoded.ScanLine(0)[0], Rgb(c.fromX * 4, c.fromY * 8, 100));
      EXPECT_EQ(decoded.ScanLine(c.height - 1)[c.width - 1],
                Rgb((c.fromX + c.width - 1) * 4, (c.fromY + c.height - 1) * 8, 100));
    }
  }
}

TEST(HeifTest, GreyPicturesInLimitedRangeAreSpreadToFullRange) {
  struct Case {
    const char* what;
    Bytes file;
    int left, right;  // the levels shown
  };
  // Limited range puts black at 16 and white at 235, so a level v is shown as (v - 16) x 255 /
  // 219, held within 0 to 255: 4 would give about -14 and 250 about 272. In the last case both
  // halves are black, and the transparent one shows the white behind it.
  const Case cases[] = {
      {"limited range, black and white", GreyAvif(AVIF_RANGE_LIMITED, 16, 235), 0, 255},
      {"limited range, below black and above white", GreyAvif(AVIF_RANGE_LIMITED, 4, 250), 0, 255},
      // (126 - 16) x 255 / 219 = 128.08; (125 - 16) x 255 / 219 = 126.92
      {"limited range, mid greys", GreyAvif(AVIF_RANGE_LIMITED, 126, 125), 128, 127},
      {"full range, as coded", GreyAvif(AVIF_RANGE_FULL, 16, 235), 16, 235},
      {"limited range, the right half transparent", GreyAvif(AVIF_RANGE_LIMITED, 16, 16, true), 0,
       255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Surface decoded;
    DecodeHeif(c.file.data(), c.file.size(), decoded);
    ASSERT_EQ(decoded.Width(), 64);
    EXPECT_EQ(decoded.ScanLine(5)[0], Rgb(c.left, c.left, c.left));
    EXPECT_EQ(decoded.ScanLine(5)[63], Rgb(c.right, c.right, c.right));
  }
}

TEST(HeifTest, TransparencyIsLaidOnWhite) {
  Surface picture(4, 2);
  for (int y = 0; y < 2; ++y) {
    picture.ScanLine(y)[0] = 0xFF000000u | Rgb(200, 0, 0);  // opaque
    picture.ScanLine(y)[1] = 0x00000000u | Rgb(200, 0, 0);  // transparent
    // The blend is the one WebP pictures get, so both decoders must agree on the levels expected
    // below: 128 here after rounding, and 127 for black at the same alpha.
    picture.ScanLine(y)[2] = 0x80000000u | Rgb(1, 1, 1);    // 1 x 128 + 255 x 127 = 128.0 x 255
    picture.ScanLine(y)[3] = 0x80000000u | Rgb(0, 0, 0);
  }
  const Bytes file = LosslessAvif(picture, true);
  Surface decoded;
  DecodeHeif(file.data(), file.size(), decoded);
  ASSERT_EQ(decoded.Width(), 4);
  EXPECT_EQ(decoded.ScanLine(1)[0], Rgb(200, 0, 0));
  EXPECT_EQ(decoded.ScanLine(1)[1], Rgb(255, 255, 255));
  EXPECT_EQ(decoded.ScanLine(1)[2], Rgb(128, 128, 128));
  EXPECT_EQ(decoded.ScanLine(1)[3], Rgb(127, 127, 127));
}

TEST(HeifTest, AGridOfMoreTilesThanItsSizeWantsIsRefusedBeforeItsTilesAreDecoded) {
  // As many as 256 x 256 tiles would cover, and 16: 2 x 2 tiles of 64 x 64 are within; 8 x 8
  // (a 512 x 512 picture, 20 allowed) are not.
  const Bytes fine = AvifGrid(2, 2);
  Surface decoded;
  // 128 x 128 pixels fit in one tile of 256 x 256, so 1 + 16 = 17 tiles are allowed and the 4 here
  // pass.
  DecodeHeif(fine.data(), fine.size(), decoded);
  EXPECT_EQ(decoded.Width(), 128);
  EXPECT_EQ(decoded.Height(), 128);
  // 512 x 512 pixels take 2 x 2 = 4 tiles of 256 x 256, and 4 + 16 = 20; the 64 tiles here are
  // over that. The message must give both the size and the number allowed.
  ExpectRefused(
      DecodeHeif, AvifGrid(8, 8),
      QStringLiteral("タイルに分けられすぎています（512 × 512 ピクセルの画像でタイル 20 個まで）"));
}

TEST(HeifTest, BadFilesAreRefusedBeforeTheirPixelsAreMade) {
  const Bytes file = Heic(Tiles(64, 48));
  struct Case {
    const char* what;
    Bytes file;
    QString words;
  };
  // The claimed sizes are written into one good file of 64 x 48, so what differs between those
  // cases is the size box. Cutting 40 bytes off the end leaves the boxes at the front readable and
  // breaks only what comes last.
  const Case cases[] = {
      {"cut in half", Bytes(file.begin(), file.begin() + long(file.size() / 2)),
       QStringLiteral("を読み込めません")},
      {"cut after the boxes", Bytes(file.begin(), file.begin() + long(file.size() - 40)),
       QStringLiteral("を読み込めません")},
      {"100000 x 100000", WithClaimedSize(file, 100000, 100000),
       QStringLiteral(
           "幅も高さも 16,384 ピクセルまでです（この画像は 100,000 × 100,000 ピクセル）")},
      // Few pixels, but a side over the program's limit: refused while libheif reads the file.
      {"20000 x 16", WithClaimedSize(file, 20000, 16),
       QStringLiteral("幅も高さも 16,384 ピクセルまでです（この画像は 20,000 × 16 ピクセル）")},
      // Its picture codes more pixels than its size box says.
      {"claiming 32 x 16", WithClaimedSize(file, 32, 16), QStringLiteral("画像の大きさが不正です")},
      {"16 x 20000", WithClaimedSize(file, 16, 20000),
       QStringLiteral("（この画像は 16 × 20,000 ピクセル）")},
      {"16000 x 16000 in a few bytes", WithClaimedSize(file, 16000, 16000),
       QStringLiteral("ファイルの大きさに見合わない大きな画像です")},
      {"only the file type box", Bytes(file.begin(), file.begin() + 24),
       QStringLiteral("を読み込めません")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRefused(DecodeHeif, c.file, c.words);
  }
  // A side of 16,384 is within the limit (the picture opens at the size it is coded at,
  // 64 x 48).
  for (const Bytes& within : {WithClaimedSize(file, 16384, 16), WithClaimedSize(file, 16, 16384)}) {
    Surface picture;
    try {
      DecodeHeif(within.data(), within.size(), picture);
      EXPECT_EQ(picture.Width(), 64);
    } catch (const EPlatformError& error) {
      // Another refusal is accepted, since the box and the coded picture disagree here; what must
      // not appear is the message about the side limit.
      EXPECT_FALSE(QString::fromUtf8(error.what()).contains(QStringLiteral("ピクセルまでです")))
          << error.what();
    }
  }
}

}  // namespace

namespace {

// ---- the one way pictures are opened ----

class OpenPictureFileTest : public ::testing::Test {
 protected:
  // Puts the bytes in the test's own temporary folder and returns the path. The QFile is closed
  // when the function returns, so the file is complete before a test opens it; the folder is
  // removed with the fixture.
  QString Write(const QString& name, const Bytes& bytes) {
    const QString path = folder_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    return path;
  }
  QTemporaryDir folder_;
};

TEST_F(OpenPictureFileTest, OpensEveryFormatByContentUprightAndInSrgb) {
  Surface stored = Tiles(48, 32);
  // The turn makes the stored picture 32 x 48. Orientation 6 asks the reader to turn it a quarter
  // clockwise, so the 48 x 32 expected in the table shows that the tag was followed.
  TurnUpright(stored, 8);  // a camera's portrait shot, tagged 6
  const std::vector<uint8_t> avif =
      EncodeAvif(Tiles(40, 24), {90, AvifOptions::kDefaultSpeed, false});
  struct Case {
    const char* name;
    Bytes file;
    int width, height;
    bool notice;
  };
  // downloaded.jpg holds a WebP, so its name must not decide the format, and photo.HEIC has its
  // ending in capitals. The profile of the last case is 500 equal bytes, which is no profile: the
  // picture must still open, with a notice.
  const Case cases[] = {
      {"photo.webp", LosslessWebp(Opaque(Tiles(40, 20))), 40, 20, false},
      {"photo.HEIC", Heic(Tiles(64, 48)), 64, 48, false},
      {"photo.heif", Heic(Tiles(32, 16), DisplayP3LikeProfile()), 32, 16, false},
      {"photo.avif", Bytes(avif.begin(), avif.end()), 40, 24, false},
      {"downloaded.jpg", LosslessWebp(Opaque(Tiles(24, 8))), 24, 8, false},
      {"portrait.jpg", TaggedJpeg(stored, ExifBlock(6), {}), 48, 32, false},
      {"camera.jpeg", TaggedJpeg(Tiles(16, 16), {}, AdobeRgbLikeProfile()), 16, 16, false},
      {"broken profile.png", PngWithProfile(Tiles(8, 8), Bytes(500, 0x21)), 8, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface picture;
    // Starts with text in it, so the empty notice expected below shows that opening a good file
    // clears what an earlier one left.
    QString notice = QStringLiteral("old");
    const QString path = Write(QString::fromUtf8(c.name), c.file);
    ASSERT_TRUE(LoadPictureFile(path, picture, &notice));
    EXPECT_EQ(picture.Width(), c.width);
    EXPECT_EQ(picture.Height(), c.height);
    // A notice must name the file by its path, and a picture without trouble must not bring one.
    EXPECT_EQ(notice.contains(path), c.notice) << notice.toStdString();
    if (!c.notice) {
      EXPECT_TRUE(notice.isEmpty());
    }
  }
}

TEST_F(OpenPictureFileTest, ContentOfNoKnownFormatIsRefusedAsItsNameSays) {
  struct Case {
    const char* name;
    QString words;
  };
  // All the files hold the same 300 bytes, which match none of the formats, so the name's ending
  // alone decides which error is given.
  const Case cases[] = {
      {"a.jpg", QStringLiteral("JPEG エラー")},
      {"a.png", QStringLiteral("BMP でも PNG でもありません")},
      {"a.webp", QStringLiteral("WebP ファイルではありません")},
      {"a.heic", QStringLiteral("HEIF ファイルではありません")},
      {"a.avif", QStringLiteral("HEIF ファイルではありません")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface picture = Sentinel();
    try {
      LoadPictureFile(Write(QString::fromUtf8(c.name), Bytes(300, 0x42)), picture);
      ADD_FAILURE() << "opened";
    } catch (const EPlatformError& error) {
      EXPECT_TRUE(QString::fromUtf8(error.what()).contains(c.words)) << error.what();
    }
    EXPECT_EQ(picture, Sentinel());
  }
  Surface picture = Sentinel();
  // An ending that belongs to none of the formats is not an error: the call returns false without
  // throwing, and the picture stays as it was.
  EXPECT_FALSE(LoadPictureFile(Write(QStringLiteral("a.gif"), Bytes(300, 0x42)), picture));
  EXPECT_EQ(picture, Sentinel());
}

}  // namespace
