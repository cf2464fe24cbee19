#include <gtest/gtest.h>

#include <string>

#include "render/LineRasterCache.h"
#include "render/TextLayer.h"
#include "render/tests/TestRasterizers.h"

namespace {

// Counts the lines it is asked to draw.
class CountingRasterizer final : public ITextRasterizer {
 public:
  int Draws = 0;
  TextExtent Measure(const FontSpec& font, const std::string& text) override {
    return {font.Size * static_cast<int>(text.size()), font.Size};
  }
  void DrawBlack(Surface& surface, const FontSpec&, const std::string&) override {
    ++Draws;
    surface.Fill(0);
  }
  FontSpec DefaultFont() override { return FontSpec{"Count", 10, 0, 0}; }
};

// A caption is rasterised once however many layers show it, and whatever their colours.
TEST(LineRasterCacheTest, LayersShowingOneCaptionShareItsRasters) {
  CountingRasterizer counting;
  ScopedRasterizer installed(counting);
  SharedLineRasters().Clear();
  const Surface base(200, 100);
  TextLayer editing(base);
  editing.Font = {"Count", 10, 0, 0x000000FF};
  editing.SetText("AB\r\nCD");
  TextLayer entry(base);
  entry.Font = {"Count", 10, 0, 0x00FF0000};
  entry.ShadowColor = 0x00123456;
  entry.SetText("AB\r\nCD");
  Surface picture(200, 100);
  entry.DrawTo(picture, 5, 5);
  editing.DrawTo(picture, 50, 50);
  EXPECT_EQ(counting.Draws, 2);

  entry.Font.Size = 11;  // another size is another raster
  entry.SetText("AB\r\nCD");
  EXPECT_EQ(counting.Draws, 4);
}

TEST(LineRasterCacheTest, LeastRecentlyUsedLinesLeavePastTheBudget) {
  CountingRasterizer counting;
  ScopedRasterizer installed(counting);
  const FontSpec font{"Count", 10, 0, 0};
  // One raster of a 4-byte line at size 10 holds 40 x 10 bytes of ink and 10 row spans.
  LineRasterCache cache(3 * RasterBytes(MakeTextRaster(font, "AAAA")));
  counting.Draws = 0;
  for (const char* line : {"AAAA", "BBBB", "CCCC"}) cache.Get(font, line);
  cache.Get(font, "AAAA");  // used again: now the most recent
  cache.Get(font, "DDDD");  // over the budget: BBBB leaves
  EXPECT_EQ(counting.Draws, 4);
  EXPECT_EQ(cache.Count(), 3u);
  EXPECT_LE(cache.HeldBytes(), cache.Budget());
  cache.Get(font, "AAAA");
  EXPECT_EQ(counting.Draws, 4);
  cache.Get(font, "BBBB");
  EXPECT_EQ(counting.Draws, 5);
}

// A raster larger than the whole budget still stays while it is the newest: the layer that
// asked for it holds it anyway, and asking again must not draw it again.
TEST(LineRasterCacheTest, ARasterOverTheWholeBudgetStaysWhileNewest) {
  CountingRasterizer counting;
  ScopedRasterizer installed(counting);
  const FontSpec font{"Count", 10, 0, 0};
  LineRasterCache cache(RasterBytes(MakeTextRaster(font, "AAAA")) / 2);
  counting.Draws = 0;
  const auto first = cache.Get(font, "AAAA");
  EXPECT_EQ(cache.Get(font, "AAAA"), first);
  EXPECT_EQ(counting.Draws, 1);
  EXPECT_EQ(cache.Count(), 1u);
  EXPECT_GT(cache.HeldBytes(), cache.Budget());
  cache.Get(font, "BBBB");  // the newer one stays, the older leaves
  EXPECT_EQ(cache.Count(), 1u);
  cache.Get(font, "BBBB");
  EXPECT_EQ(counting.Draws, 2);
  cache.Get(font, "AAAA");
  EXPECT_EQ(counting.Draws, 3);
}

// A rasteriser installed later may draw the same line differently, even at the address of
// the one before.
TEST(LineRasterCacheTest, AnotherRasteriserDrawsAnew) {
  LineRasterCache cache;
  const FontSpec font{"Count", 10, 0, 0};
  for (int round = 0; round < 2; ++round) {
    CountingRasterizer counting;
    ScopedRasterizer installed(counting);
    cache.Get(font, "AB");
    cache.Get(font, "AB");
    EXPECT_EQ(counting.Draws, 1);
  }
}

}  // namespace
