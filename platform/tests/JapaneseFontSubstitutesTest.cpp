#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <string>

#include "platform/Cp932.h"
#include "platform/JapaneseFontSubstitutes.h"
#include "platform/QtTextRasterizer.h"
#include "render/Surface.h"

namespace {

// A caption drawn by the rasteriser in the named font, on white.
Surface Drawn(QtTextRasterizer& rasterizer, const QString& fontName, const QString& text) {
  const FontSpec font{ToCp932(fontName), 30, 0, 0};
  const std::string bytes = ToCp932(text);
  const TextExtent size = rasterizer.Measure(font, bytes);
  Surface surface(size.cx + 4, size.cy + 4);
  surface.Fill(0xFFFFFF);
  rasterizer.DrawBlack(surface, font, bytes);
  return surface;
}

struct StandInCase {
  const char* windowsName;
  const char* standIn;  // the installed family made to match it
};

class JapaneseFontSubstitutesTest : public ::testing::TestWithParam<StandInCase> {
 protected:
  QtTextRasterizer rasterizer_;  // installs the substitutes
};

// The Windows name draws exactly as its stand-in: the same glyphs for Japanese and Latin
// text alike, not a Latin face with Japanese glyphs borrowed from elsewhere.
TEST_P(JapaneseFontSubstitutesTest, WindowsNameDrawsWithItsStandIn) {
  const StandInCase& c = GetParam();
  const QString windowsName = QString::fromUtf8(c.windowsName);
  const QString standIn = QString::fromLatin1(c.standIn);
  if (!QFontDatabase::hasFamily(standIn)) GTEST_SKIP() << "stand-in not installed";
  ASSERT_FALSE(QFontDatabase::hasFamily(windowsName));
  EXPECT_EQ(QFontInfo(QtTextRasterizer::ToQFont(FontSpec{ToCp932(windowsName), 30, 0, 0}))
                .family()
                .toStdString(),
            standIn.toStdString());
  EXPECT_EQ(JapaneseStandInFor(windowsName).toStdString(), standIn.toStdString());
  for (const QString& text : {QStringLiteral("サンプル文字列"), QStringLiteral("Header 2024")}) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(Drawn(rasterizer_, windowsName, text) == Drawn(rasterizer_, standIn, text));
  }
}

INSTANTIATE_TEST_SUITE_P(IpaFonts, JapaneseFontSubstitutesTest,
                         ::testing::Values(StandInCase{"ＭＳ Ｐゴシック", "IPAPGothic"},
                                           StandInCase{"MS PGothic", "IPAPGothic"},
                                           StandInCase{"ＭＳ ゴシック", "IPAGothic"},
                                           StandInCase{"MS Gothic", "IPAGothic"},
                                           StandInCase{"ＭＳ 明朝", "IPAMincho"},
                                           StandInCase{"ＭＳ Ｐ明朝", "IPAPMincho"},
                                           StandInCase{"MS UI Gothic", "IPAPGothic"}));

TEST(JapaneseFontStandIn, AnInstalledOrUnknownNameHasNone) {
  QtTextRasterizer rasterizer;
  EXPECT_TRUE(JapaneseStandInFor(QStringLiteral("IPAGothic")).isEmpty());
  EXPECT_TRUE(JapaneseStandInFor(QStringLiteral("No Such Font 123")).isEmpty());
}

// Meiryo and Yu Gothic draw with a Japanese sans, whichever is installed.
TEST(JapaneseFontStandIn, ModernWindowsFontsGetAJapaneseSans) {
  QtTextRasterizer rasterizer;
  const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
  for (const char* name : {"メイリオ", "Meiryo UI", "游ゴシック", "Yu Gothic"}) {
    SCOPED_TRACE(name);
    const QString family = QFontInfo(QFont(QString::fromUtf8(name))).family();
    EXPECT_TRUE(japanese.contains(family)) << family.toStdString();
    EXPECT_FALSE(family.contains(QStringLiteral("Mincho"))) << family.toStdString();
  }
}

}  // namespace
