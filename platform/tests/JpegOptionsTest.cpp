// The JPEG save options: quality and colour sampling as written into the file's headers.
#include <gtest/gtest.h>

// jpeglib.h expects size_t and FILE to be declared before it.
#include <cstdio>
#include <cstdlib>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <array>
#include <cstdint>
#include <vector>

#include "platform/JpegCodec.h"
#include "platform/JpegOptions.h"
#include "render/Surface.h"

namespace {

// What a decoder learns from a file's headers.
struct JpegHeaders {
  std::array<int, 3> hSampling{};
  std::array<int, 3> vSampling{};
  std::array<std::array<int, 64>, 2> quantisation{};  // tables 0 and 1, natural order
};

JpegHeaders ReadHeaders(const std::vector<uint8_t>& jpeg) {
  jpeg_decompress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&c, TRUE);
  JpegHeaders headers;
  for (int i = 0; i < 3 && i < c.num_components; ++i) {
    headers.hSampling[i] = c.comp_info[i].h_samp_factor;
    headers.vSampling[i] = c.comp_info[i].v_samp_factor;
  }
  for (int t = 0; t < 2; ++t) {
    for (int i = 0; i < 64; ++i) {
      headers.quantisation[t][i] = c.quant_tbl_ptrs[t] ? c.quant_tbl_ptrs[t]->quantval[i] : -1;
    }
  }
  jpeg_destroy_decompress(&c);
  return headers;
}

// The example tables of the JPEG standard (annex K), natural order, which libjpeg scales.
constexpr std::array<int, 64> kLuminance = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::array<int, 64> kChrominance = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// The IJG quality scaling with baseline (8-bit) tables.
int Scaled(int entry, int quality) {
  const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
  const int value = (entry * scale + 50) / 100;
  return value < 1 ? 1 : value > 255 ? 255 : value;
}

Surface Picture(int width, int height) {
  Surface picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.ScanLine(y)[x] = Pixel(((x * 40) & 0xFF) | ((y * 30 & 0xFF) << 8) | (0x80 << 16));
    }
  }
  return picture;
}

struct OptionsCase {
  const char* name;
  JpegOptions options;
  int chromaFactor;    // horizontal and vertical sampling factor of the luminance
  int writtenQuality;  // the quality the tables are scaled by
};

class JpegOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(JpegOptionsTest, SamplingFactorsAndQuantisationTables) {
  const OptionsCase& c = GetParam();
  const JpegHeaders headers = ReadHeaders(EncodeJpeg(Picture(40, 24), c.options));
  // Luminance carries the factor; both colour components are sampled once per unit.
  EXPECT_EQ(headers.hSampling, (std::array<int, 3>{c.chromaFactor, 1, 1}));
  EXPECT_EQ(headers.vSampling, (std::array<int, 3>{c.chromaFactor, 1, 1}));
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(headers.quantisation[0][i], Scaled(kLuminance[i], c.writtenQuality)) << i;
    EXPECT_EQ(headers.quantisation[1][i], Scaled(kChrominance[i], c.writtenQuality)) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Options, JpegOptionsTest,
    ::testing::Values(OptionsCase{"defaults", JpegOptions{}, 2, 100},
                      OptionsCase{"full_colour", {100, JpegOptions::Sampling::Yuv444}, 1, 100},
                      OptionsCase{"quality_90_420", {90, JpegOptions::Sampling::Yuv420}, 2, 90},
                      OptionsCase{"quality_75_444", {75, JpegOptions::Sampling::Yuv444}, 1, 75},
                      OptionsCase{"quality_1", {1, JpegOptions::Sampling::Yuv420}, 2, 1},
                      OptionsCase{
                          "quality_above_range", {150, JpegOptions::Sampling::Yuv420}, 2, 100},
                      OptionsCase{"quality_below_range", {0, JpegOptions::Sampling::Yuv444}, 1, 1}),
    [](const ::testing::TestParamInfo<OptionsCase>& info) { return info.param.name; });

TEST(JpegOptions, DefaultsGiveTheClassicBytes) {
  const Surface picture = Picture(33, 17);
  EXPECT_EQ(EncodeJpeg(picture), EncodeJpeg(picture, JpegOptions{}));
  EXPECT_EQ(EncodeJpeg(picture), EncodeJpeg(picture, {100, JpegOptions::Sampling::Yuv420}));
}

// White text with a red outline: at 4:2:0 the red bleeds pink into the white next to it;
// at 4:4:4 the white stays (nearly) white.
TEST(JpegOptions, FullColourSamplingKeepsWhiteBesideRed) {
  Surface picture(16, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) picture.ScanLine(y)[x] = x % 2 == 0 ? 0x0000FF : 0xFFFFFF;
  }
  // How far the white columns have turned from white, summed over their green bytes.
  const auto bleed = [](const std::vector<uint8_t>& jpeg) {
    Surface decoded;
    DecodeJpeg(jpeg.data(), jpeg.size(), decoded);
    int sum = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 1; x < 16; x += 2) sum += 255 - int((decoded.ScanLine(y)[x] >> 8) & 0xFF);
    }
    return sum;
  };
  const int halved = bleed(EncodeJpeg(picture));
  const int full = bleed(EncodeJpeg(picture, {100, JpegOptions::Sampling::Yuv444}));
  EXPECT_GT(halved, 128 * 5);  // more than 5 levels of green lost per white pixel
  EXPECT_LT(full * 10, halved);
}

}  // namespace
