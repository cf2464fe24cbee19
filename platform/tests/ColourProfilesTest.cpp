#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "platform/ColourProfiles.h"
#include "platform/JpegCodec.h"
#include "platform/PictureExtras.h"
#include "platform/PictureFiles.h"
#include "platform/PngReader.h"
#include "platform/tests/TaggedPictures.h"

// Profiles that do not fit the picture they come with, CMYK pictures with their own profile,
// and profiles a reader cannot take in: each is passed over with a notice naming the file,
// or converted as Little CMS converts the same pixels.

namespace {

using namespace tagged;

// ---- profiles made for the tests ----

// A grey profile of linear tone, which would lighten a middle grey.
Bytes GreyProfile() {
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  const cmsCIExyY white{0.3127, 0.3290, 1.0};
  Bytes profile = SavedProfile(cmsCreateGrayProfile(&white, linear));
  cmsFreeToneCurve(linear);
  return profile;
}

// A printer's CMYK -> Lab table, far from the plain inversion (255 - ink) on purpose: its
// inks are weaker and tinted, as a press's are beside a screen's primaries. The values are
// 16-bit Lab as the table holds them.
cmsInt32Number PressSampler(const cmsUInt16Number in[], cmsUInt16Number out[], void*) {
  const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
  const double lightness = 96 * (1 - 0.45 * c) * (1 - 0.5 * m) * (1 - 0.15 * y) * (1 - 0.85 * k);
  const double a = 70 * m - 35 * c - 10 * y;
  const double b = 80 * y - 45 * c - 25 * m;
  out[0] = cmsUInt16Number(std::clamp(lightness / 100.0, 0.0, 1.0) * 65535 + 0.5);
  out[1] = cmsUInt16Number(std::clamp((a + 128) * 257, 0.0, 65535.0) + 0.5);
  out[2] = cmsUInt16Number(std::clamp((b + 128) * 257, 0.0, 65535.0) + 0.5);
  return 1;
}

// A CMYK output profile whose AToB0 table is PressSampler.
Bytes CmykProfile() {
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(profile, 4.3);
  cmsSetDeviceClass(profile, cmsSigOutputClass);
  cmsSetColorSpace(profile, cmsSigCmykData);
  cmsSetPCS(profile, cmsSigLabData);
  cmsPipeline* table = cmsPipelineAlloc(nullptr, 4, 3);
  cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
  cmsStageSampleCLut16bit(clut, PressSampler, nullptr, 0);
  // The table type of a v4 profile (mAB) has curves before and after the table: plain ones.
  cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
  cmsPipelineInsertStage(table, cmsAT_END, clut);
  cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
  cmsWriteTag(profile, cmsSigAToB0Tag, table);
  cmsPipelineFree(table);
  return SavedProfile(profile);
}

// What Little CMS makes of ink amounts (C, M, Y, K; 0 no ink) through the profile, in sRGB.
std::array<double, 3> LittleCmsSrgb(const Bytes& profile, const std::array<uint8_t, 4>& ink) {
  cmsHPROFILE cmyk = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM transform =
      cmsCreateTransform(cmyk, TYPE_CMYK_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  uint8_t rgb[3] = {};
  cmsDoTransform(transform, ink.data(), rgb, 1);
  cmsDeleteTransform(transform);
  cmsCloseProfile(srgb);
  cmsCloseProfile(cmyk);
  return {double(rgb[0]), double(rgb[1]), double(rgb[2])};
}

// ---- pictures made for the tests ----

// A CMYK JPEG, every pixel of the same ink (quality 100, so that flat ink comes back within a
// level). With adobe, the file carries Adobe's marker and, as Adobe's programs do, stores 255
// less each amount; without, the amounts themselves.
Bytes CmykJpeg(const std::array<uint8_t, 4>& ink, bool adobe, const Bytes& profile, int width = 16,
               int height = 8) {
  const auto cmyk = [adobe](jpeg_compress_struct& cinfo) {
    jpeg_set_colorspace(&cinfo, JCS_CMYK);
    cinfo.write_Adobe_marker = adobe ? TRUE : FALSE;
  };
  const auto fill = [&](JSAMPLE* row, int) {
    for (int x = 0; x < width; ++x) {
      for (int i = 0; i < 4; ++i) {
        row[size_t(x) * 4 + size_t(i)] = JSAMPLE(adobe ? 255 - ink[size_t(i)] : ink[size_t(i)]);
      }
    }
  };
  return EncodeTestJpeg(width, height, 4, JCS_CMYK, cmyk, fill, {}, profile);
}

// A grey JPEG of one level.
Bytes GreyJpeg(int level, const Bytes& profile) {
  const auto fill = [level](JSAMPLE* row, int) { std::fill(row, row + 16, JSAMPLE(level)); };
  return EncodeTestJpeg(16, 8, 1, JCS_GRAYSCALE, {}, fill, {}, profile);
}

Surface Flat(Pixel colour, int width = 16, int height = 8) {
  Surface picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture.ScanLine(y)[x] = colour;
  }
  return picture;
}

void ExpectNear(Pixel p, const std::array<double, 3>& expected, double levels) {
  EXPECT_NEAR(Red(p), expected[0], levels) << "red";
  EXPECT_NEAR(Green(p), expected[1], levels) << "green";
  EXPECT_NEAR(Blue(p), expected[2], levels) << "blue";
}

class ProfileFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString Write(const QString& name, const Bytes& bytes) const {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return file.fileName();
  }

  // Opens the file as the window does; the notice it gives.
  QString Open(const QString& name, const Bytes& bytes, Surface& picture) const {
    QString notice;
    EXPECT_TRUE(LoadPictureFile(Write(name, bytes), picture, &notice));
    return notice;
  }

  QString Shown(const QString& name) const { return QDir::toNativeSeparators(dir_.filePath(name)); }

 private:
  QTemporaryDir dir_;
};

// ---- profiles of another colour space than the picture's ----

// A profile whose colour space is not the picture's is passed over, as browsers do: the
// picture opens as stored, and the notice names the file and both colour spaces.
TEST_F(ProfileFilesTest, AProfileOfAnotherColourSpaceIsPassedOverWithANotice) {
  const Surface colour = Flat(Rgb(200, 60, 30));
  const std::array<uint8_t, 4> ink = {30, 200, 180, 10};
  const struct {
    const char* name;
    Bytes file;
    Bytes plain;  // the same picture without a profile
    const char* words;
  } cases[] = {
      {"colour, grey profile.jpg", TaggedJpeg(colour, {}, GreyProfile()),
       TaggedJpeg(colour, {}, {}), "カラーの画像にグレー用の色のプロファイル"},
      {"colour, CMYK profile.jpg", TaggedJpeg(colour, {}, CmykProfile()),
       TaggedJpeg(colour, {}, {}), "カラーの画像にCMYK 用の色のプロファイル"},
      {"grey, RGB profile.jpg", GreyJpeg(128, AdobeRgbLikeProfile()), GreyJpeg(128, {}),
       "グレーの画像にRGB 用の色のプロファイル"},
      {"CMYK, RGB profile.jpg", CmykJpeg(ink, true, AdobeRgbLikeProfile()), CmykJpeg(ink, true, {}),
       "CMYK の画像にRGB 用の色のプロファイル"},
      {"CMYK, grey profile.jpg", CmykJpeg(ink, false, GreyProfile()), CmykJpeg(ink, false, {}),
       "CMYK の画像にグレー用の色のプロファイル"},
      {"colour, grey profile.png", PngWithProfile(colour, GreyProfile()),
       PngWithProfile(colour, {}), "カラーの画像にグレー用の色のプロファイル"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromUtf8(c.name);
    Surface opened;
    const QString notice = Open(name, c.file, opened);
    Surface plain;
    QString none;
    LoadPictureFile(Write(QStringLiteral("plain"), c.plain), plain, &none);
    EXPECT_EQ(opened, plain);
    EXPECT_TRUE(notice.startsWith(
        QStringLiteral("画像ファイル \"%1\" の色のプロファイルを使えないため").arg(Shown(name))))
        << notice.toStdString();
    EXPECT_TRUE(notice.contains(QString::fromUtf8(c.words))) << notice.toStdString();
  }
}

// A profile of the picture's own colour space still converts: grey with grey (also a grey
// picture a reader holds as colour), colour with RGB.
TEST_F(ProfileFilesTest, AProfileOfThePicturesColourSpaceConverts) {
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"grey.jpg", GreyJpeg(128, GreyProfile())},
      {"grey in colour.jpg", TaggedJpeg(Flat(Rgb(128, 128, 128)), {}, GreyProfile())},
      {"grey in colour.png", PngWithProfile(Flat(Rgb(128, 128, 128)), GreyProfile())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Surface opened;
    EXPECT_TRUE(Open(QString::fromUtf8(c.name), c.file, opened).isEmpty());
    // Linear middle grey is sRGB's 188.
    ExpectNear(opened.ScanLine(4)[8], {188, 188, 188}, 2);
  }
}

// ---- CMYK pictures with their profile ----

// A CMYK JPEG with its CMYK profile comes out as Little CMS converts the same ink through
// that profile: plain ink amounts and Adobe's inverted ones alike, small pictures and large
// ones (converted while they decode). Without the profile, the ink is turned into RGB plainly.
TEST_F(ProfileFilesTest, ACmykJpegIsConvertedThroughItsProfile) {
  const Bytes profile = CmykProfile();
  const struct {
    std::array<uint8_t, 4> ink;
    bool adobe;
    int width, height;  // 1024 x 320: converted while it decodes
  } cases[] = {
      {{0, 0, 0, 0}, false, 16, 8},      {{200, 30, 10, 20}, false, 16, 8},
      {{90, 90, 90, 120}, false, 16, 8}, {{0, 0, 0, 0}, true, 16, 8},
      {{200, 30, 10, 20}, true, 16, 8},  {{10, 180, 220, 0}, true, 16, 8},
      {{0, 0, 0, 255}, true, 16, 8},     {{10, 180, 220, 0}, true, 1024, 320},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.adobe ? "Adobe, " : "") << int(c.ink[0]) << "," << int(c.ink[1]) << ","
                 << int(c.ink[2]) << "," << int(c.ink[3]) << ", width " << c.width);
    Surface opened;
    EXPECT_TRUE(Open(QStringLiteral("print.jpg"),
                     CmykJpeg(c.ink, c.adobe, profile, c.width, c.height), opened)
                    .isEmpty());
    ExpectNear(opened.ScanLine(c.height / 2)[c.width / 2], LittleCmsSrgb(profile, c.ink), 3);
    EXPECT_EQ(opened.ScanLine(0)[0] >> 24, 0u) << "the black ink stays in the fourth byte";
  }
  // The profile is far from the plain inversion, so that the test tells them apart.
  const std::array<uint8_t, 4> ink = {200, 30, 10, 20};
  Surface plain;
  EXPECT_TRUE(Open(QStringLiteral("plain.jpg"), CmykJpeg(ink, true, {}), plain).isEmpty());
  const std::array<double, 3> expected = LittleCmsSrgb(profile, ink);
  EXPECT_GT(std::abs(Red(plain.ScanLine(4)[8]) - expected[0]) +
                std::abs(Green(plain.ScanLine(4)[8]) - expected[1]) +
                std::abs(Blue(plain.ScanLine(4)[8]) - expected[2]),
            60);
}

// ---- profiles a reader cannot take in ----

// A PNG whose profile inflates past the side chunks' limit opens without it, with a notice.
TEST_F(ProfileFilesTest, AnOversizedPngProfileIsPassedOver) {
  const Surface picture = Flat(Rgb(40, 180, 60), 5, 3);
  for (const size_t megabytes : {size_t{16}, size_t{100}}) {
    SCOPED_TRACE(megabytes);
    Bytes huge(megabytes << 20, 0);
    const Bytes small = AdobeRgbLikeProfile();
    std::copy(small.begin(), small.end(), huge.begin());
    Surface opened;
    const QString notice =
        Open(QStringLiteral("big profile.png"), PngWithProfile(picture, huge), opened);
    EXPECT_EQ(opened, picture);
    EXPECT_TRUE(
        notice.startsWith(QStringLiteral("画像ファイル \"%1\" の色のプロファイルを使えないため")
                              .arg(Shown(QStringLiteral("big profile.png")))))
        << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("大きすぎます"))) << notice.toStdString();
  }
  // One within the limit is still read and used.
  Surface opened;
  EXPECT_TRUE(
      Open(QStringLiteral("profile.png"), PngWithProfile(picture, AdobeRgbLikeProfile()), opened)
          .isEmpty());
  EXPECT_NE(opened, picture);
}

// APP2 segments holding the given pieces "ICC_PROFILE\0" + number + count + the number's part
// of the profile, put right after the JPEG's start marker.
Bytes WithProfilePieces(const Bytes& jpeg, const std::vector<std::array<int, 2>>& numbers,
                        const Bytes& profile) {
  Bytes pieces;
  const size_t count = size_t(numbers.front()[1]);
  const size_t each = (profile.size() + count - 1) / count;
  for (size_t i = 0; i < numbers.size(); ++i) {
    // Piece n holds the n-th part of the profile, as its number says.
    const size_t from = std::min(profile.size(), size_t(numbers[i][0] - 1) * each);
    const size_t to = std::min(profile.size(), from + each);
    const size_t length = 2 + 14 + (to - from);
    pieces.insert(pieces.end(), {0xFF, 0xE2, uint8_t(length >> 8), uint8_t(length)});
    const char tag[] = "ICC_PROFILE";
    pieces.insert(pieces.end(), tag, tag + sizeof tag);
    pieces.push_back(uint8_t(numbers[i][0]));
    pieces.push_back(uint8_t(numbers[i][1]));
    pieces.insert(pieces.end(), profile.begin() + long(from), profile.begin() + long(to));
  }
  Bytes file(jpeg.begin(), jpeg.begin() + 2);
  file.insert(file.end(), pieces.begin(), pieces.end());
  file.insert(file.end(), jpeg.begin() + 2, jpeg.end());
  return file;
}

// A JPEG profile in pieces that do not fit together (numbers repeated, one missing, more
// than the count) is passed over with a notice naming the file; pieces in any order that
// fit are put together.
TEST_F(ProfileFilesTest, AJpegProfileInPiecesThatDoNotFitIsPassedOverWithANotice) {
  const Surface picture = Flat(Rgb(40, 180, 60));
  const Bytes plainJpeg = TaggedJpeg(picture, {}, {});
  Bytes big = AdobeRgbLikeProfile();
  big.resize(250 * 100, 0);  // room for 250 pieces of 100 bytes
  std::vector<std::array<int, 2>> repeated;
  for (int i = 0; i < 500; ++i) repeated.push_back({i / 2 + 1, 250});
  std::vector<std::array<int, 2>> missing = {{1, 3}, {3, 3}};
  std::vector<std::array<int, 2>> reversed = {{3, 3}, {2, 3}, {1, 3}};
  const struct {
    const char* name;
    Bytes file;
    bool fits;
  } cases[] = {
      {"500 pieces, numbers repeated.jpg", WithProfilePieces(plainJpeg, repeated, big), false},
      {"a piece missing.jpg", WithProfilePieces(plainJpeg, missing, AdobeRgbLikeProfile()), false},
      {"pieces reversed.jpg", WithProfilePieces(plainJpeg, reversed, AdobeRgbLikeProfile()), true},
  };
  Surface plain;
  DecodeJpeg(plainJpeg.data(), plainJpeg.size(), plain);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromUtf8(c.name);
    Surface opened;
    const QString notice = Open(name, c.file, opened);
    if (c.fits) {
      EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
      EXPECT_NE(opened, plain);
    } else {
      EXPECT_EQ(opened, plain);
      EXPECT_TRUE(notice.startsWith(
          QStringLiteral("画像ファイル \"%1\" の色のプロファイルを使えないため").arg(Shown(name))))
          << notice.toStdString();
      EXPECT_TRUE(notice.contains(QStringLiteral("APP2"))) << notice.toStdString();
    }
  }
}

}  // namespace
