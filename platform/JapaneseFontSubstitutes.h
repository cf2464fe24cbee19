#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Captions made on Windows name the fonts that come with a Japanese Windows ("ＭＳ Ｐゴシック",
// "メイリオ", ...). They are not installed here, and a name Qt does not know draws in whatever
// Latin face fontconfig offers, with the Japanese glyphs borrowed from another font. Qt's font
// substitution sends each of these names to the installed font made to match it (IPA P Gothic
// for "ＭＳ Ｐゴシック", ...) or, failing that, to the closest Japanese face. An entry keeps
// the name it carries, so a caption goes back to Windows unchanged.

struct JapaneseFontSubstitute {
  QString WindowsName;   // as a Japanese Windows lists it (and its Latin spelling, a row each)
  QStringList StandIns;  // the installed families to draw with, best first
};

// The table, Japanese and Latin spellings of every Windows font a caption is likely to name.
const std::vector<JapaneseFontSubstitute>& JapaneseFontSubstitutes();

// Registers the table with QFont::insertSubstitutions once; later calls do nothing (from any
// thread). Needs a QGuiApplication.
void InstallJapaneseFontSubstitutes();

// The installed family a font name draws with when it is not installed itself but stands in
// the table; empty for every other name (an installed font draws as itself).
QString JapaneseStandInFor(const QString& name);
