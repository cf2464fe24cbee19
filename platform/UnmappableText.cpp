/*
 * Builds the list in order of first appearance, skipping repeats.
 */
#include "platform/UnmappableText.h"

#include <QSet>
#include <QStringList>

QString ListUnmappable(const std::vector<UnmappableChar>& unmappable) {
  QStringList shown;
  QSet<char32_t> seen;
  for (const UnmappableChar& c : unmappable) {
    if (seen.contains(c.Code)) continue;
    seen.insert(c.Code);
    // Only a ninth distinct character adds the ellipsis; exactly eight end without it.
    if (shown.size() == 8) {
      shown << QStringLiteral("…");
      break;
    }
    shown << QString::fromUcs4(&c.Code, 1);
  }
  return shown.join(QLatin1Char(' '));
}
