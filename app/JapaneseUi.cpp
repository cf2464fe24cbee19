/*
 * Gives the toolkit Japanese texts and a Japanese font in two independent steps; a missing
 * catalogue or font leaves the toolkit's own in use.
 */
#include "app/JapaneseUi.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

bool InstallJapaneseTranslations() {
  const QLocale japanese(QLocale::Japanese, QLocale::Japan);
  QLocale::setDefault(japanese);
  // One catalogue for the whole run, owned by the application.
  static QTranslator* translator = nullptr;
  if (translator != nullptr) return true;
  auto* loaded = new QTranslator(QCoreApplication::instance());
  // The load tries the most specific name first, so qtbase_ja is found when there is no
  // qtbase_ja_JP.
  if (!loaded->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete loaded;
    return false;
  }
  QCoreApplication::installTranslator(loaded);
  translator = loaded;
  return true;
}

void UseJapaneseApplicationFont() {
  // The order is the preference: with Noto Sans CJK JP and TakaoPGothic installed, the loop stops
  // at Noto Sans CJK JP.
  static const char* const kFamilies[] = {"IPAPGothic", "IPAGothic", "Noto Sans CJK JP",
                                          "VL PGothic", "TakaoPGothic"};
  const QStringList installed = QFontDatabase::families();
  for (const char* family : kFamilies) {
    if (installed.contains(QString::fromUtf8(family))) {
      QFont font(QString::fromUtf8(family));
      font.setPointSize(9);
      QApplication::setFont(font);
      return;
    }
  }
}
