#include "platform/JapaneseFontSubstitutes.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <mutex>

namespace {

// Families made to match the Windows gothics and minchos (IPA's have the same metrics), then
// the Japanese faces a Debian desktop commonly has. The IPA fonts' Japanese family names are
// listed too, for a font configuration that reports those.
const QStringList kProportionalGothic = {
    QStringLiteral("IPAPGothic"),       QStringLiteral("IPAPゴシック"),
    QStringLiteral("VL PGothic"),       QStringLiteral("TakaoPGothic"),
    QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic")};
const QStringList kGothic = {QStringLiteral("IPAGothic"),
                             QStringLiteral("IPAゴシック"),
                             QStringLiteral("VL Gothic"),
                             QStringLiteral("TakaoGothic"),
                             QStringLiteral("Noto Sans Mono CJK JP"),
                             QStringLiteral("IPAPGothic")};
const QStringList kMincho = {QStringLiteral("IPAMincho"), QStringLiteral("IPA明朝"),
                             QStringLiteral("TakaoMincho"), QStringLiteral("Noto Serif CJK JP"),
                             QStringLiteral("IPAPMincho")};
const QStringList kProportionalMincho = {
    QStringLiteral("IPAPMincho"), QStringLiteral("IPAP明朝"), QStringLiteral("TakaoPMincho"),
    QStringLiteral("Noto Serif CJK JP"), QStringLiteral("IPAMincho")};
// Meiryo and Yu Gothic are modern proportional sans faces: the closest installed ones.
const QStringList kModernSans = {
    QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Source Han Sans JP"),
    QStringLiteral("IPAexGothic"),      QStringLiteral("IPAPGothic"),
    QStringLiteral("VL PGothic"),       QStringLiteral("TakaoPGothic")};
const QStringList kModernSerif = {
    QStringLiteral("Noto Serif CJK JP"), QStringLiteral("Source Han Serif JP"),
    QStringLiteral("IPAexMincho"), QStringLiteral("IPAPMincho"), QStringLiteral("IPAMincho")};

}  // namespace

const std::vector<JapaneseFontSubstitute>& JapaneseFontSubstitutes() {
  static const std::vector<JapaneseFontSubstitute> table = {
      {QStringLiteral("ＭＳ Ｐゴシック"), kProportionalGothic},
      {QStringLiteral("MS PGothic"), kProportionalGothic},
      {QStringLiteral("ＭＳ ゴシック"), kGothic},
      {QStringLiteral("MS Gothic"), kGothic},
      {QStringLiteral("ＭＳ 明朝"), kMincho},
      {QStringLiteral("MS Mincho"), kMincho},
      {QStringLiteral("ＭＳ Ｐ明朝"), kProportionalMincho},
      {QStringLiteral("MS PMincho"), kProportionalMincho},
      {QStringLiteral("MS UI Gothic"), kProportionalGothic},
      {QStringLiteral("メイリオ"), kModernSans},
      {QStringLiteral("Meiryo"), kModernSans},
      {QStringLiteral("Meiryo UI"), kModernSans},
      {QStringLiteral("游ゴシック"), kModernSans},
      {QStringLiteral("Yu Gothic"), kModernSans},
      {QStringLiteral("YuGothic"), kModernSans},
      {QStringLiteral("Yu Gothic UI"), kModernSans},
      {QStringLiteral("游明朝"), kModernSerif},
      {QStringLiteral("Yu Mincho"), kModernSerif},
      {QStringLiteral("YuMincho"), kModernSerif},
  };
  return table;
}

void InstallJapaneseFontSubstitutes() {
  // Once for the process, whichever thread's rasteriser needs a font first.
  static std::once_flag installed;
  std::call_once(installed, [] {
    for (const JapaneseFontSubstitute& row : JapaneseFontSubstitutes()) {
      // A Windows font that is installed after all draws as itself: Qt tries substitutes
      // only for a family it cannot find.
      QFont::insertSubstitutions(row.WindowsName, row.StandIns);
    }
  });
}

QString JapaneseStandInFor(const QString& name) {
  if (QFontDatabase::hasFamily(name)) return {};
  for (const JapaneseFontSubstitute& row : JapaneseFontSubstitutes()) {
    if (row.WindowsName.compare(name, Qt::CaseInsensitive) != 0) continue;
    for (const QString& standIn : row.StandIns) {
      if (QFontDatabase::hasFamily(standIn)) return QFontInfo(QFont(standIn)).family();
    }
    return {};
  }
  return {};
}
