// Proportional metrics, tracking and weights with the real fonts: Noto Sans CJK JP has the
// "palt" and "vpal" features and a regular and a bold weight; IPAGothic has no "palt".
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QStringList>
#include <string>

#include "platform/Cp932.h"
#include "platform/QtTextRasterizer.h"
#include "render/SmoothText.h"
#include "render/VerticalText.h"

namespace {

class TypesettingTest : public ::testing::Test {
 protected:
  TypesettingTest() : previous_(InstallTextRasterizer(&rasterizer_)) {}
  ~TypesettingTest() override { InstallTextRasterizer(previous_); }

  void SetUp() override {
    if (!QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK JP"))) {
      GTEST_SKIP() << "Noto Sans CJK JP is not installed (fonts-noto-cjk)";
    }
  }

  static FontSpec Noto(int points) { return FontSpec{"Noto Sans CJK JP", points, 0, 0}; }
  static std::string Sjis(const QString& text) { return ToCp932(text); }

  static int64_t InkSum(const TextRaster& raster) {
    int64_t sum = 0;
    for (const uint8_t k : raster.Ink) sum += k;
    return sum;
  }

  QtTextRasterizer rasterizer_;
  ITextRasterizer* previous_;
};

const QString kKana = QStringLiteral("「カタカナ、テスト。」");

TEST_F(TypesettingTest, ProportionalMetricsNarrowKanaAndPunctuation) {
  FontSpec font = Noto(30);
  const std::string text = Sjis(kKana);
  const TextExtent solid = rasterizer_.Measure(font, text);
  font.Proportional = true;
  const TextExtent proportional = rasterizer_.Measure(font, text);
  EXPECT_LT(proportional.cx, solid.cx * 9 / 10);  // the brackets and stops lose half their box
  EXPECT_EQ(proportional.cy, solid.cy);
  // The line is drawn where it is measured: its ink ends inside its width.
  const TextRaster raster = MakeTextRaster(font, text);
  EXPECT_GT(InkSum(raster), 0);
  int lastInk = 0;
  for (const InkSpan& span : raster.InkRows) lastInk = std::max(lastInk, span.End);
  EXPECT_LE(lastInk, raster.Width);
  EXPECT_GT(lastInk, raster.Width * 8 / 10);
}

TEST_F(TypesettingTest, FontWithoutProportionalMetricsDrawsAsBefore) {
  FontSpec font{"IPAGothic", 24, 0, 0};
  const std::string text = Sjis(kKana);
  const TextRaster before = MakeTextRaster(font, text);
  font.Proportional = true;
  const TextRaster after = MakeTextRaster(font, text);
  EXPECT_EQ(after.Width, before.Width);
  EXPECT_EQ(after.Ink, before.Ink);
}

struct TrackingCase {
  const char* Name;
  int Tracking;
};

class TrackingTest : public TypesettingTest, public ::testing::WithParamInterface<TrackingCase> {};

TEST_P(TrackingTest, AddsThousandthsOfAnEmAfterEachCharacter) {
  FontSpec font = Noto(30);  // 40 pixels, 80 when drawn doubled
  const std::string text = Sjis(QStringLiteral("文字間隔"));
  const TextExtent plain = rasterizer_.Measure(font, text);
  font.Tracking = GetParam().Tracking;
  const TextExtent tracked = rasterizer_.Measure(font, text);
  const int expected = plain.cx + 4 * 40 * GetParam().Tracking / 1000;
  EXPECT_NEAR(tracked.cx, expected, 1);
}

const TrackingCase kTrackingCases[] = {
    {"Wider", 200},
    {"Tighter", -200},
    {"MostOpen", 1000},
};

INSTANTIATE_TEST_SUITE_P(Amounts, TrackingTest, ::testing::ValuesIn(kTrackingCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TypesettingTest, TrackingKeepsCharactersTheFontLacks) {
  // A character outside the font is drawn by the toolkit's fallback, at its pen position.
  FontSpec font = Noto(20);
  font.Tracking = 100;
  const std::string text = Sjis(QStringLiteral("あ①い"));
  const TextRaster raster = MakeTextRaster(font, text);
  EXPECT_GT(raster.Width, 0);
  EXPECT_GT(InkSum(raster), 0);
}

TEST_F(TypesettingTest, HeavierWeightsDrawMoreInkAndAMissingWeightTakesTheNearest) {
  const std::string text = Sjis(QStringLiteral("太字の見出し"));
  FontSpec font = Noto(24);
  font.Weight = 400;
  const int64_t regular = InkSum(MakeTextRaster(font, text));
  font.Weight = 900;
  const int64_t black = InkSum(MakeTextRaster(font, text));
  EXPECT_GT(black, regular * 11 / 10);
  // 650 is no weight of the font: the nearest, bold, is drawn.
  font.Weight = 650;
  const TextRaster between = MakeTextRaster(font, text);
  font.Weight = 700;
  EXPECT_EQ(between.Ink, MakeTextRaster(font, text).Ink);
  // Weight 0 keeps the bold bit's say.
  font.Weight = 0;
  font.Style = fsBold;
  EXPECT_EQ(between.Ink, MakeTextRaster(font, text).Ink);
}

TEST_F(TypesettingTest, AThinWeightDrawsLessInkThanTheRegular) {
  // DejaVu Sans has an extra-light face (fonts-dejavu-extra) beside its book face; weight 100
  // draws the nearest, the extra-light one.
  const QStringList faces = QFontDatabase::styles(QStringLiteral("DejaVu Sans"));
  ASSERT_TRUE(faces.contains(QStringLiteral("ExtraLight")))
      << "DejaVu Sans ExtraLight is not installed (fonts-dejavu-extra)";
  FontSpec font{"DejaVu Sans", 24, 0, 0};
  font.Weight = 400;
  const int64_t regular = InkSum(MakeTextRaster(font, "Headline 100"));
  font.Weight = 100;
  const int64_t thin = InkSum(MakeTextRaster(font, "Headline 100"));
  EXPECT_GT(thin, 0);
  EXPECT_LT(thin, regular * 8 / 10);
}

TEST_F(TypesettingTest, VerticalProportionalMetricsShortenTheColumn) {
  FontSpec font = Noto(30);
  const std::string text = Sjis(kKana);
  const ColumnGlyphs solid = LayOutColumn(font, text);
  font.Proportional = true;
  const ColumnGlyphs proportional = LayOutColumn(font, text);
  EXPECT_LT(proportional.Length, solid.Length * 9 / 10);
  EXPECT_EQ(proportional.Width, solid.Width);
  // Tracking follows each character down the column too.
  font.Proportional = false;
  font.Tracking = 500;
  const ColumnGlyphs tracked = LayOutColumn(font, text);
  EXPECT_EQ(tracked.Length - solid.Length, 11 * 20 * 64);  // eleven characters
}

}  // namespace
