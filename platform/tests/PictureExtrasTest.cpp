/*
 * Checks how opened pictures are turned upright and brought into sRGB, first step by step on bare
 * pixels and then through encoded JPEG, PNG, WebP and HEIC files. The file tests share one path:
 * build a tagged file in memory, decode it into a Surface and a PictureExtras, then pass both to
 * FinishOpenedPicture, which applies what the decoder reported. Expected colours come from a
 * separate floating-point calculation with its own matrices and curves, so the conversion is not
 * measured against itself. Tolerances are in 8-bit levels and allow for rounding and lossy coding;
 * where no conversion is due, bytes must match exactly.
 */
#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "platform/ColourProfiles.h"
#include "platform/ExifOrientation.h"
#include "platform/HeifReader.h"
#include "platform/JpegCodec.h"
#include "platform/PictureExtras.h"
#include "platform/PngReader.h"
#include "platform/WebpCodec.h"
#include "platform/tests/TaggedPictures.h"

namespace {

using namespace tagged;

// ---- orientation ----

// A 3 x 2 picture whose pixels are numbered 1..6 in reading order:
//   1 2 3
//   4 5 6
Surface Numbered() {
  Surface picture(3, 2);
  // Row i / 3 and column i % 3 give reading order: i = 3 lands at row 1, column 0 and holds 4.
  for (int i = 0; i < 6; ++i) picture.ScanLine(i / 3)[i % 3] = Pixel(i + 1);
  return picture;
}

// Nested rows compare shape as well as content, so a turn that moves the pixels but forgets to
// swap width and height fails too.
std::vector<std::vector<int>> Rows(const Surface& picture) {
  std::vector<std::vector<int>> rows;
  for (int y = 0; y < picture.Height(); ++y) {
    rows.emplace_back();
    for (int x = 0; x < picture.Width(); ++x) rows.back().push_back(int(picture.ScanLine(y)[x]));
  }
  return rows;
}

TEST(TurnUprightTest, EachOrientationShowsThePictureAsAViewerDoes) {
  struct Case {
    int orientation;
    std::vector<std::vector<int>> shown;
  };
  // Orientations 5 to 8 swap the sides, hence three rows of two. For 6, the stored left column 1,
  // 4 read from the bottom up becomes the top row 4, 1.
  const Case cases[] = {
      {1, {{1, 2, 3}, {4, 5, 6}}},   {2, {{3, 2, 1}, {6, 5, 4}}},  // mirrored left-right
      {3, {{6, 5, 4}, {3, 2, 1}}},                                 // turned half way
      {4, {{4, 5, 6}, {1, 2, 3}}},                                 // mirrored top-bottom
      {5, {{1, 4}, {2, 5}, {3, 6}}},                               // transposed
      {6, {{4, 1}, {5, 2}, {6, 3}}},                               // shown turned clockwise
      {7, {{6, 3}, {5, 2}, {4, 1}}},                               // transverse
      {8, {{3, 6}, {2, 5}, {1, 4}}},                               // shown turned anticlockwise
      {0, {{1, 2, 3}, {4, 5, 6}}},                                 // unknown values: as stored
      {9, {{1, 2, 3}, {4, 5, 6}}},
  };
  for (const Case& c : cases) {
    Surface picture = Numbered();
    TurnUpright(picture, c.orientation);
    EXPECT_EQ(Rows(picture), c.shown) << "orientation " << c.orientation;
  }
}

TEST(ReadExifOrientationTest, ReadsTheTagAndTakesAnythingElseAsUpright) {
  for (int value = 1; value <= 8; ++value) {
    // Both temporary blocks live until the end of the full expression, so the pointer stays valid
    // during the call. The size comes from a second block built from the same value.
    EXPECT_EQ(ReadExifOrientation(ExifBlock(value).data(), ExifBlock(value).size()), value);
    const Bytes motorola = ExifBlock(value, true);
    EXPECT_EQ(ReadExifOrientation(motorola.data(), motorola.size()), value) << "big-endian";
  }
  struct Case {
    const char* what;
    Bytes block;
  };
  const Bytes six = ExifBlock(6);
  // Values just outside 1 to 8, the largest 16-bit value and truncated or foreign data must all
  // give 1, the orientation that changes nothing.
  const Case cases[] = {
      {"0", ExifBlock(0)},
      {"9", ExifBlock(9)},
      {"65535", ExifBlock(65535)},
      {"cut inside the tag", Bytes(six.begin(), six.begin() + 20)},
      {"cut after the header", Bytes(six.begin(), six.begin() + 8)},
      {"header only", Bytes{'E', 'x', 'i', 'f', 0, 0}},
      {"not EXIF", Bytes(64, 0xAB)},
      {"empty", Bytes{}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadExifOrientation(c.block.data(), c.block.size()), 1) << c.what;
  }
}

// A picture of flat 8 x 8 blocks (JPEG keeps them to a level or two), no two alike, so that
// any turn or mirror shows.
Surface Blocks(int width, int height) {
  Surface picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Each 8 x 8 block takes its colour from its column and row: block (1, 1) is red 60, green
      // 100, blue 115. Red rises with the column and green with the row, so a swap of axes shows
      // in both.
      const int bx = x / 8, by = y / 8;
      picture.ScanLine(y)[x] =
          Rgb((bx * 40 + 20) % 256, (by * 70 + 30) % 256, (bx * by * 25 + 90) % 256);
    }
  }
  return picture;
}

// Gives the worst single channel difference, not a sum or an average. It walks the size of a, so b
// must be at least as wide and as high.
int LargestDifference(const Surface& a, const Surface& b) {
  int largest = 0;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      const Pixel p = a.ScanLine(y)[x], q = b.ScanLine(y)[x];
      largest = std::max({largest, std::abs(Red(p) - Red(q)), std::abs(Green(p) - Green(q)),
                          std::abs(Blue(p) - Blue(q))});
    }
  }
  return largest;
}

// The turn a camera stores for each orientation: the inverse of the one shown.
int StoredTurn(int orientation) {
  // Only the quarter turns 6 and 8 undo each other. The mirrors, the half turn and the two
  // diagonal flips are their own inverse, so they map to themselves.
  return orientation == 6 ? 8 : orientation == 8 ? 6 : orientation;
}

TEST(OpenedJpegTest, EveryOrientationOpensUpright) {
  // The sides differ, so a missing or doubled quarter turn shows in the width and height, not just
  // in the pixels.
  const Surface upright = Blocks(48, 32);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(testing::Message() << "orientation " << orientation);
    Surface stored = upright;
    TurnUpright(stored, StoredTurn(orientation));
    const Bytes jpeg = TaggedJpeg(stored, ExifBlock(orientation), {});
    Surface opened;
    PictureExtras extras;
    DecodeJpeg(jpeg.data(), jpeg.size(), opened, &extras);
    EXPECT_EQ(extras.Orientation, orientation);
    EXPECT_TRUE(extras.IccProfile.empty());
    // Decoding must come first: it fills extras, and the turn applied here depends on the
    // orientation found there.
    FinishOpenedPicture(opened, extras);
    // These stop the test on a wrong size, because the comparison below reads both pictures at the
    // same coordinates.
    ASSERT_EQ(opened.Width(), 48);
    ASSERT_EQ(opened.Height(), 32);
    EXPECT_LE(LargestDifference(opened, upright), 2);
  }
}

TEST(OpenedJpegTest, ABrokenOrUnknownTagOpensAsStored) {
  const Surface stored = Blocks(24, 16);
  const Bytes six = ExifBlock(6);
  // The last block is an orientation 6 cut off after 20 bytes. If it were obeyed, the 24 x 16
  // picture would open 16 wide.
  for (const Bytes& exif : {ExifBlock(0), ExifBlock(9), Bytes(six.begin(), six.begin() + 20)}) {
    const Bytes jpeg = TaggedJpeg(stored, exif, {});
    Surface opened;
    PictureExtras extras;
    DecodeJpeg(jpeg.data(), jpeg.size(), opened, &extras);
    FinishOpenedPicture(opened, extras);
    EXPECT_EQ(opened.Width(), 24);
    EXPECT_LE(LargestDifference(opened, stored), 2);
  }
}

TEST(OpenedJpegTest, SavedFilesCarryNoOrientationNorProfile) {
  const std::vector<uint8_t> saved = EncodeJpeg(Blocks(16, 16));
  // Building the string from a range keeps the zero bytes, so the search covers the whole file and
  // does not end at the first zero.
  const std::string bytes(saved.begin(), saved.end());
  EXPECT_EQ(bytes.find("Exif"), std::string::npos);
  EXPECT_EQ(bytes.find("ICC_PROFILE"), std::string::npos);
}

// ---- colour ----

// A picture in one colour.
Surface Flat(Pixel colour, int width = 16, int height = 8) {
  // With one colour throughout there are no edges for lossy coding to blur, so a test can sample a
  // single pixel.
  Surface picture(width, height);
  picture.Fill(colour);
  return picture;
}

// sRGB of a colour in an RGB space of the given primaries (D65) and tone curve, worked out
// in floating point: to linear light, through XYZ into linear sRGB, clipped, encoded.
struct Space {
  // The x and y chromaticities of red, green and blue. White is not stored, since ToXyz assumes
  // D65 for every space.
  double xr, yr, xg, yg, xb, yb;
  // Takes an encoded value from 0 to 1 and returns linear light in the same range. As a plain
  // function pointer it accepts only lambdas that capture nothing.
  double (*toLinear)(double);
};
// The exponent 563 / 256 is 2.19921875, the exact gamma of Adobe RGB.
double Gamma563(double v) { return std::pow(v, 563.0 / 256.0); }
double SrgbToLinear(double v) {
  // The straight part near black meets the power curve at 0.04045, which is 0.0031308 in linear
  // light, the threshold LinearToSrgb uses for the way back.
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double LinearToSrgb(double v) {
  // A colour outside sRGB gives linear values below 0 or above 1. Clamping before encoding puts
  // them on the nearest end, as with the red of Adobe green, which becomes 0.
  v = std::clamp(v, 0.0, 1.0);
  return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}
// Adobe RGB shares its red and blue primaries with kSrgb below; only the green primary and the
// curve differ.
const Space kAdobe{0.64, 0.33, 0.21, 0.71, 0.15, 0.06, Gamma563};
const Space kP3{0.680, 0.320, 0.265, 0.690, 0.150, 0.060, SrgbToLinear};
const Space kSrgb{0.64, 0.33, 0.30, 0.60, 0.15, 0.06, SrgbToLinear};
double Bt709ToLinear(double v) {
  // The inverse of the BT.709 camera curve: its linear part has slope 4.5 and ends at 0.018 in
  // light, which is 0.081 encoded.
  return v < 0.081 ? v / 4.5 : std::pow((v + 0.099) / 1.099, 1 / 0.45);
}
const Space kBt2020{0.708, 0.292, 0.170, 0.797, 0.131, 0.046, Bt709ToLinear};
// This space and the next two keep the primaries of kP3 and change only the curve, so a wrong
// curve cannot be mistaken for wrong primaries.
const Space kP3Gamma22{
    0.680, 0.320, 0.265, 0.690, 0.150, 0.060, [](double v) { return std::pow(v, 2.2); }};
const Space kP3Gamma28{
    0.680, 0.320, 0.265, 0.690, 0.150, 0.060, [](double v) { return std::pow(v, 2.8); }};
const Space kP3Linear{0.680, 0.320, 0.265, 0.690, 0.150, 0.060, [](double v) { return v; }};

// The RGB -> XYZ matrix of primaries with the D65 white.
void ToXyz(const Space& s, double m[3][3]) {
  const double xs[3] = {s.xr, s.xg, s.xb}, ys[3] = {s.yr, s.yg, s.yb};
  double p[3][3];
  for (int i = 0; i < 3; ++i) {
    // Column i is the XYZ of primary i scaled to Y = 1: X = x / y and Z = (1 - x - y) / y. The
    // sRGB red gives about 1.939, 1, 0.091. A y of zero would divide by zero.
    p[0][i] = xs[i] / ys[i];
    p[1][i] = 1;
    p[2][i] = (1 - xs[i] - ys[i]) / ys[i];
  }
  // D65 white at Y = 1, about 0.9505, 1, 1.0891. Full red, green and blue must add up to it, which
  // fixes how strong each primary is.
  const double white[3] = {0.3127 / 0.3290, 1, (1 - 0.3127 - 0.3290) / 0.3290};
  // Solve p * k = white (Cramer's rule).
  auto det = [](const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const double d = det(p);
  double k[3];
  for (int c = 0; c < 3; ++c) {
    double q[3][3];
    for (int r = 0; r < 3; ++r) {
      // Column c is replaced by the white; the determinant of that matrix over d is the strength
      // of primary c. The primaries must not lie on one line, or d would be zero.
      for (int j = 0; j < 3; ++j) q[r][j] = j == c ? white[r] : p[r][j];
    }
    k[c] = det(q) / d;
  }
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m[r][c] = p[r][c] * k[c];
  }
}

// Returns unrounded levels from 0 to 255, so tolerances are measured from the exact value. Adobe
// grey 128 is 0.2196 in linear light; both spaces have the same white, so it stays grey and comes
// out near 129.
std::array<double, 3> ExpectedSrgb(const Space& from, int r, int g, int b) {
  double a[3][3], s[3][3];
  ToXyz(from, a);
  ToXyz(kSrgb, s);
  const double lin[3] = {from.toLinear(r / 255.0), from.toLinear(g / 255.0),
                         from.toLinear(b / 255.0)};
  double xyz[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) xyz[i] += a[i][j] * lin[j];
  }
  // Inverse of the sRGB matrix by cofactors.
  const double d = s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) -
                   s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
                   s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
  double inv[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Taking the next two indices cyclically gives each cofactor its sign without a separate
      // factor. Rows follow j and columns follow i, which also does the transpose an inverse
      // needs.
      const int r1 = (j + 1) % 3, r2 = (j + 2) % 3, c1 = (i + 1) % 3, c2 = (i + 2) % 3;
      inv[i][j] = (s[r1][c1] * s[r2][c2] - s[r1][c2] * s[r2][c1]) / d;
    }
  }
  std::array<double, 3> out{};
  for (int i = 0; i < 3; ++i) {
    double v = 0;
    for (int j = 0; j < 3; ++j) v += inv[i][j] * xyz[j];
    out[size_t(i)] = LinearToSrgb(v) * 255;
  }
  return out;
}

// The math and profile of a case must describe the same space: one gives the expected colour, the
// other the bytes under test. The profile is a function, so it is built only when a test calls it.
struct ColourCase {
  const char* space;
  const Space* math;
  Bytes (*profile)();
  int r, g, b;
};

// Saturated colours test the primaries, with a green that falls outside sRGB. Grey isolates the
// curve, since equal channels stay equal between spaces of the same white, and white must stay at
// 255.
const ColourCase kColourCases[] = {
    {"Adobe RGB", &kAdobe, AdobeRgbLikeProfile, 40, 180, 60},
    {"Adobe RGB", &kAdobe, AdobeRgbLikeProfile, 200, 30, 120},
    {"Adobe RGB", &kAdobe, AdobeRgbLikeProfile, 128, 128, 128},
    {"Display P3", &kP3, DisplayP3LikeProfile, 40, 180, 60},
    {"Display P3", &kP3, DisplayP3LikeProfile, 230, 90, 40},
    {"Display P3", &kP3, DisplayP3LikeProfile, 255, 255, 255},
};

void ExpectNear(Pixel p, const std::array<double, 3>& expected, double levels) {
  EXPECT_NEAR(Red(p), expected[0], levels);
  EXPECT_NEAR(Green(p), expected[1], levels);
  EXPECT_NEAR(Blue(p), expected[2], levels);
}

TEST(ConvertToSrgbTest, MatchesTheColourMathOfItsProfile) {
  for (const ColourCase& c : kColourCases) {
    SCOPED_TRACE(testing::Message() << c.space << " " << c.r << "," << c.g << "," << c.b);
    // The fourth byte is neither 0 nor 255, so clearing or filling it would show.
    Surface picture = Flat(Rgb(c.r, c.g, c.b) | 0x5A000000u);
    const Bytes profile = c.profile();
    ASSERT_TRUE(ConvertToSrgb(picture, profile.data(), profile.size()));
    ExpectNear(picture.ScanLine(3)[5], ExpectedSrgb(*c.math, c.r, c.g, c.b), 1.5);
    EXPECT_EQ(picture.ScanLine(3)[5] >> 24, 0x5Au) << "the fourth byte stays";
  }
}

// Fixed numbers are used here in place of ExpectedSrgb, so a mistake in that helper cannot hide a
// wrong conversion.
TEST(ConvertToSrgbTest, AdobeGreenComesOutAsTheWebShowsIt) {
  // A camera's Adobe RGB green (40, 180, 60) is about sRGB (0, 180, 42), not (40, 180, 60).
  Surface picture = Flat(Rgb(40, 180, 60));
  const Bytes profile = AdobeRgbLikeProfile();
  ASSERT_TRUE(ConvertToSrgb(picture, profile.data(), profile.size()));
  ExpectNear(picture.ScanLine(0)[0], {0, 180, 42}, 3);
}

TEST(ConvertToSrgbTest, AGreyProfileConvertsTheGreyOfAllThreeChannels) {
  // A grey of linear tone: its middle grey is lighter in sRGB.
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  const cmsCIExyY white{0.3127, 0.3290, 1.0};
  const Bytes profile = SavedProfile(cmsCreateGrayProfile(&white, linear));
  // The saved bytes stand on their own, so the curve can go once the profile has been written.
  cmsFreeToneCurve(linear);
  Surface picture = Flat(Rgb(128, 128, 128));
  ASSERT_TRUE(ConvertToSrgb(picture, profile.data(), profile.size()));
  // The profile's tone is already linear, so only the sRGB encoding remains: 128 / 255 is 0.502
  // and comes out near level 188.
  const double expected = LinearToSrgb(128 / 255.0) * 255;
  ExpectNear(picture.ScanLine(0)[0], {expected, expected, expected}, 1.5);
}

TEST(ConvertToSrgbTest, ProfilesThatCannotBeUsedLeaveThePictureAsItIs) {
  const Bytes adobe = AdobeRgbLikeProfile();
  Bytes damaged = adobe;
  // An ICC header is 128 bytes long. Damage starts behind it, so the header still looks right and
  // the fault must be found in the tags.
  for (size_t i = 128; i < damaged.size(); i += 3) damaged[i] ^= 0x5A;
  const cmsCIExyY d50{0.3457, 0.3585, 1.0};
  struct Case {
    const char* what;
    Bytes profile;
  };
  // The 132-byte case keeps the header and the four-byte tag count but none of the tags. The Lab
  // profile is well formed and is refused for its colour space, not for damage.
  const Case cases[] = {
      {"garbage", Bytes(600, 0x41)},
      {"cut short", Bytes(adobe.begin(), adobe.begin() + long(adobe.size() / 2))},
      {"header only", Bytes(adobe.begin(), adobe.begin() + 132)},
      {"damaged tags", damaged},
      {"too short for a header", Bytes(20, 0)},
      {"Lab, not RGB", SavedProfile(cmsCreateLab4Profile(&d50))},
  };
  for (const Case& c : cases) {
    Surface picture = Flat(Rgb(40, 180, 60));
    QString reason;
    EXPECT_FALSE(ConvertToSrgb(picture, c.profile.data(), c.profile.size(), &reason)) << c.what;
    // A failed conversion must not leave some pixels changed, because the caller goes on using the
    // picture.
    EXPECT_EQ(picture, Flat(Rgb(40, 180, 60))) << c.what;
    EXPECT_FALSE(reason.isEmpty()) << c.what;
  }
}

TEST(ConvertToSrgbTest, LargePicturesConvertAsSmallOnesDo) {
  // Large pictures are converted in two halves at once: every row as a single row would be.
  Surface large(1024, 300);
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 1024; ++x) large.ScanLine(y)[x] = Rgb(x % 256, y % 256, (x + y) % 256);
  }
  const Bytes profile = DisplayP3LikeProfile();
  Surface converted = large;
  ASSERT_TRUE(ConvertToSrgb(converted, profile.data(), profile.size()));
  // Rows 149 and 150 lie on either side of the middle, where the halves meet; 0 and 299 are the
  // outer ends. The comparison is exact, so a row skipped or converted twice shows.
  for (int y : {0, 149, 150, 299}) {
    Surface row(1024, 1);
    std::copy(large.ScanLine(y), large.ScanLine(y) + 1024, row.ScanLine(0));
    ASSERT_TRUE(ConvertToSrgb(row, profile.data(), profile.size()));
    EXPECT_TRUE(std::equal(row.ScanLine(0), row.ScanLine(0) + 1024, converted.ScanLine(y)))
        << "row " << y;
  }
}

TEST(SrgbProfileTest, IsAnSrgbProfileThatChangesNothingMuch) {
  const std::vector<uint8_t>& srgb = SrgbProfile();
  // More than 132 bytes means there is something beyond the header and the tag count.
  ASSERT_GT(srgb.size(), 132u);
  EXPECT_LT(srgb.size(), 8192u);
  Surface picture = Flat(Rgb(40, 180, 60));
  ASSERT_TRUE(ConvertToSrgb(picture, srgb.data(), srgb.size()));
  ExpectNear(picture.ScanLine(0)[0], {40, 180, 60}, 1);
}

// ---- profiles in files ----

struct Container {
  // Gives the formats one shape: make builds a file from a picture and a profile, and decode hides
  // the differing decoder signatures. The extras pointer may be null.
  const char* name;
  Bytes (*make)(const Surface&, const Bytes&);
  void (*decode)(const Bytes&, Surface&, PictureExtras*);
  double levels;  // what the file's own coding may add
};

// PNG and lossless WebP get the 1.5 levels allowed for a direct conversion; JPEG gets one more for
// its lossy coding.
const Container kContainers[] = {
    {"JPEG (APP2)", [](const Surface& p, const Bytes& icc) { return TaggedJpeg(p, {}, icc); },
     [](const Bytes& f, Surface& p, PictureExtras* e) { DecodeJpeg(f.data(), f.size(), p, e); },
     2.5},
    {"PNG (iCCP)", PngWithProfile,
     [](const Bytes& f, Surface& p, PictureExtras* e) { DecodePng(f.data(), f.size(), p, {}, e); },
     1.5},
    {"WebP (ICCP)", [](const Surface& p, const Bytes& icc) { return LosslessWebp(Opaque(p), icc); },
     [](const Bytes& f, Surface& p, PictureExtras* e) { DecodeWebp(f.data(), f.size(), p, {}, e); },
     1.5},
};

TEST(OpenedProfileTest, EachFormatsProfileIsConvertedToSrgb) {
  for (const Container& container : kContainers) {
    for (const ColourCase& c : kColourCases) {
      SCOPED_TRACE(testing::Message()
                   << container.name << ", " << c.space << " " << c.r << "," << c.g << "," << c.b);
      const Bytes profile = c.profile();
      const Bytes file = container.make(Flat(Rgb(c.r, c.g, c.b)), profile);
      Surface opened;
      PictureExtras extras;
      container.decode(file, opened, &extras);
      // The profile must come out byte for byte as it went in, because FinishOpenedPicture
      // converts from these bytes.
      EXPECT_EQ(extras.IccProfile, profile);
      QString notice;
      FinishOpenedPicture(opened, extras, QStringLiteral("a.jpg"), &notice);
      EXPECT_TRUE(notice.isEmpty());
      ExpectNear(opened.ScanLine(4)[8], ExpectedSrgb(*c.math, c.r, c.g, c.b), container.levels);
    }
  }
}

TEST(OpenedProfileTest, WithoutAProfileEveryByteStays) {
  const Surface picture = Blocks(32, 16);
  for (const Container& container : kContainers) {
    if (std::string(container.name).rfind("PNG", 0) == 0) continue;  // always writes iCCP
    const Bytes file = container.make(picture, {});
    Surface plain;
    // Decoding the same file without extras gives the reference. Both results carry the same
    // coding loss, so they can be compared exactly even for JPEG.
    container.decode(file, plain, nullptr);
    Surface opened;
    PictureExtras extras;
    container.decode(file, opened, &extras);
    EXPECT_TRUE(extras.IccProfile.empty()) << container.name;
    FinishOpenedPicture(opened, extras);
    EXPECT_EQ(opened, plain) << container.name;
  }
}

TEST(OpenedProfileTest, ABrokenProfileOpensAsSrgbWithANotice) {
  const Bytes garbage(700, 0x33);
  for (const Container& container : kContainers) {
    const Surface picture = Flat(Rgb(40, 180, 60));
    const Bytes file = container.make(picture, garbage);
    Surface opened;
    PictureExtras extras;
    container.decode(file, opened, &extras);
    // Copied after decoding and before finishing, so only a change made by FinishOpenedPicture can
    // break the equality.
    Surface plain = opened;
    QString notice;
    FinishOpenedPicture(opened, extras, QStringLiteral("/photos/写真.jpg"), &notice);
    EXPECT_EQ(opened, plain) << container.name;
    // Only the opening sentence is compared; text that follows it may vary.
    EXPECT_TRUE(notice.startsWith(
        QStringLiteral("画像ファイル \"/photos/写真.jpg\" の色のプロファイルを使えないため、sRGB "
                       "として開きました。")))
        << notice.toStdString();
  }
}

// A HEIC that names its colours by code points (an "nclx" box, as phones write them) instead
// of a profile: wide primaries are converted to sRGB like a profile; sRGB's own primaries,
// unspecified ones and an HDR curve keep the decoded bytes.
TEST(OpenedProfileTest, HeicColourCodePointsAreConvertedLikeAProfile) {
  struct CodedCase {
    const char* Name;
    // The first number names the primaries and the second the transfer curve. Codes 1 and 14 share
    // one curve, so both BT.2020 cases use kBt2020.
    CodedColours Coded;
    const Space* Math;  // null: not converted
    int R, G, B;
  };
  // The dark grey separates gamma 2.2 from the sRGB curve: 20 / 255 to the power 2.2 is 0.0037 in
  // linear light, which comes out near level 12. Read with the sRGB curve it would stay 20, well
  // beyond the tolerance of 3.
  const CodedCase cases[] = {
      {"Display P3, sRGB curve", {12, 13}, &kP3, 40, 180, 60},
      {"Display P3, sRGB curve", {12, 13}, &kP3, 230, 90, 40},
      {"BT.2020, BT.709 curve", {9, 1}, &kBt2020, 120, 140, 100},
      {"BT.2020, BT.2020 10-bit curve", {9, 14}, &kBt2020, 200, 60, 90},
      {"Display P3, gamma 2.2", {12, 4}, &kP3Gamma22, 20, 20, 20},  // dark: sRGB's curve differs
      {"Display P3, gamma 2.8", {12, 5}, &kP3Gamma28, 230, 90, 40},
      {"Display P3, linear", {12, 8}, &kP3Linear, 230, 90, 40},
      {"BT.709 primaries", {1, 13}, nullptr, 40, 180, 60},
      {"unspecified primaries", {2, 13}, nullptr, 40, 180, 60},
      {"BT.2020 with PQ", {9, 16}, nullptr, 40, 180, 60},
  };
  for (const CodedCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Name << " " << c.R << "," << c.G << "," << c.B);
    const Bytes file = Heic(Flat(Rgb(c.R, c.G, c.B)), {}, c.Coded);
    Surface opened;
    PictureExtras extras;
    DecodeHeif(file.data(), file.size(), opened, {}, &extras);
    // The file holds no ICC data, so a profile found here was made from the code points. An empty
    // one means the colours are kept as decoded.
    EXPECT_EQ(extras.IccProfile.empty(), c.Math == nullptr);
    const Surface decoded = opened;
    QString notice;
    FinishOpenedPicture(opened, extras, QStringLiteral("a.heic"), &notice);
    EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
    if (c.Math == nullptr) {
      EXPECT_EQ(opened, decoded);
      // Equality alone would miss a conversion made inside the decoder, so the pixel is also
      // compared with the colour that was encoded.
      ExpectNear(opened.ScanLine(4)[8], {double(c.R), double(c.G), double(c.B)}, 3);
    } else {
      ExpectNear(opened.ScanLine(4)[8], ExpectedSrgb(*c.Math, c.R, c.G, c.B), 3);
    }
  }
}

TEST(CodedColourSpaceTest, OnlyKnownCurvesMakeAProfile) {
  // The fields are x and y of red, green, blue and white, then the transfer code. Code 13 gives a
  // profile here, so the failures below come from the one field that changes.
  CodedColourSpace p3{0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290, 13};
  EXPECT_FALSE(ProfileForCodedColourSpace(p3).empty());
  for (const int transfer : {16, 18, 0, 3, 99}) {
    p3.Transfer = transfer;
    EXPECT_TRUE(ProfileForCodedColourSpace(p3).empty()) << transfer;
  }
  // Primaries that make no RGB space: all on one point, unknown (zeros), out of range.
  const CodedColourSpace bad[] = {
      {0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3127, 0.3290, 13},
      {0, 0, 0, 0, 0, 0, 0, 0, 13},
      {0.68, 0.32, 0.265, 0.69, 0.15, 0.06, 0.3127, 0, 13},
      {0.68, 0.32, 0.265, 0.69, 0.15, 0.06, 0.3127, std::nan(""), 13},
      {1.5, 0.32, 0.265, 0.69, 0.15, 0.06, 0.3127, 0.3290, 13},
  };
  // Primaries on one point give a matrix without an inverse, and a white y of zero cannot be
  // divided by. NaN makes every ordered comparison false, so a test that only looks for values too
  // low or too high would let it pass. The two printed fields together identify each case.
  for (const CodedColourSpace& space : bad) {
    EXPECT_TRUE(ProfileForCodedColourSpace(space).empty()) << space.RedX << " " << space.WhiteY;
  }
}

// A large JPEG with a profile is converted band by band on a second thread while it is
// decoded: the same bytes as converting the decoded picture afterwards. A profile that
// cannot be used is still left to FinishOpenedPicture, which tells of it.
TEST(OpenedProfileTest, LargeJpegsConvertWhileTheyDecodeAsAfterwards) {
  Surface large(1024, 300);  // 307,200 pixels: converted while decoding
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 1024; ++x) large.ScanLine(y)[x] = Rgb(x % 256, y % 256, (x + y) % 256);
  }
  const struct {
    const char* what;
    Surface picture;
    Bytes profile;
    bool converted;  // while decoding, where there is a second processor
  } cases[] = {
      {"large", large, DisplayP3LikeProfile(), true},
      {"small", Flat(Rgb(40, 180, 60)), DisplayP3LikeProfile(), false},
      {"large, broken profile", large, Bytes(700, 0x33), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file = TaggedJpeg(c.picture, {}, c.profile);
    Surface expected;
    // Without extras the decoder has nowhere to report a profile, so this gives the plain pixels,
    // which are then converted in one go as the reference.
    DecodeJpeg(file.data(), file.size(), expected);
    // For the broken profile this returns false and leaves expected as decoded, which is what
    // opening the file must give as well.
    const bool usable = ConvertToSrgb(expected, c.profile.data(), c.profile.size());

    Surface opened;
    PictureExtras extras;
    DecodeJpeg(file.data(), file.size(), opened, &extras);
    // InSrgb says the pixels are already converted; converting them again would shift the colours
    // and fail the equality below. The thread library may report 0 processors when it cannot tell,
    // which counts as fewer than two.
    EXPECT_EQ(extras.InSrgb, c.converted && std::thread::hardware_concurrency() >= 2);
    QString notice;
    FinishOpenedPicture(opened, extras, {}, &notice);
    EXPECT_EQ(opened, expected);
    // The notice must be empty exactly when the profile was usable, including when the conversion
    // took place during decoding.
    EXPECT_EQ(notice.isEmpty(), usable);
  }
}

TEST(OpenedProfileTest, OrientationAndProfileTogether) {
  Surface stored = Flat(Rgb(40, 180, 60), 40, 24);
  // One white corner shows which way the picture was turned, as the rest is a single colour.
  stored.ScanLine(0)[0] = Rgb(255, 255, 255);
  // Turning by the inverse stores the 40 x 24 picture as 24 x 40; opening it with tag 6 must bring
  // back both the size and the corner.
  TurnUpright(stored, StoredTurn(6));
  const Bytes jpeg = TaggedJpeg(stored, ExifBlock(6), AdobeRgbLikeProfile());
  Surface opened;
  PictureExtras extras;
  DecodeJpeg(jpeg.data(), jpeg.size(), opened, &extras);
  FinishOpenedPicture(opened, extras);
  ASSERT_EQ(opened.Width(), 40);
  ASSERT_EQ(opened.Height(), 24);
  // This pixel is far from the white corner, so JPEG coding cannot have mixed the white into it.
  ExpectNear(opened.ScanLine(20)[30], ExpectedSrgb(kAdobe, 40, 180, 60), 2.5);
  // The bound is loose because lossy coding pulls a lone white pixel towards its neighbours. It is
  // still clear, since the surrounding green has a red near 0 after conversion.
  EXPECT_GT(Red(opened.ScanLine(0)[0]), 200);
}

}  // namespace
