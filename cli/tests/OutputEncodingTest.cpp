// The picture hakubeta-render writes for --scale: each side times the scale, rounded half
// up, and never less than one pixel.
#include <gtest/gtest.h>

#include <QByteArray>
#include <string>

#include "cli/OutputEncoding.h"
#include "platform/PictureFiles.h"

namespace {

struct ScaleCase {
  const char* Name;
  int Width, Height;
  double Scale;
  int ScaledWidth, ScaledHeight;
};

const ScaleCase kScaleCases[] = {
    {"Half", 851, 301, 0.5, 426, 151},   // 425.5 and 150.5 round up
    {"Whole", 851, 301, 1.0, 851, 301},  // 1 keeps the picture as it is
    {"ThinRowKeepsOnePixel", 400, 3, 0.1, 40, 1},
    {"ThinColumnKeepsOnePixel", 3, 400, 0.1, 1, 40},
    {"OnePixelStaysOne", 1, 1, 0.001, 1, 1},
};

class ScaledOutputTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaledOutputTest, SidesScaleAndKeepAtLeastOnePixel) {
  const ScaleCase& c = GetParam();
  Surface picture(c.Width, c.Height);
  picture.Fill(0x00336699);
  OutputEncoding encoding;
  encoding.Scale = c.Scale;
  const QByteArray bytes = EncodeOutput(picture, QStringLiteral("out.png"), encoding);
  Surface written;
  DecodeBitmap(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), written);
  EXPECT_EQ(written.Width(), c.ScaledWidth);
  EXPECT_EQ(written.Height(), c.ScaledHeight);
  EXPECT_EQ(written.ScanLine(0)[0] & 0xFFFFFF, 0x336699u);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledOutputTest, ::testing::ValuesIn(kScaleCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
