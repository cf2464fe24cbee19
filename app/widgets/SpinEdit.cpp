#include "app/widgets/SpinEdit.h"

#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <optional>

namespace {

// The integer a text stands for, if it is one: an optional sign and digits, with blanks
// around them allowed. Values past the int range are held at its ends.
std::optional<int> ParseInteger(const QString& text) {
  bool ok = false;
  const qlonglong value = text.trimmed().toLongLong(&ok);
  if (ok) return static_cast<int>(std::clamp<qlonglong>(value, INT_MIN, INT_MAX));
  // Too many digits for a 64-bit number is still an integer; it lies beyond every range.
  static const QRegularExpression kDigits(QStringLiteral("^\\s*([+-]?)\\d+\\s*$"));
  const QRegularExpressionMatch match = kDigits.match(text);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1) == QLatin1String("-") ? INT_MIN : INT_MAX;
}

}  // namespace

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent) {
  setAccelerated(true);
  // The value is held to the range once typing is over, not refused key by key, so that
  // 1000 can be typed into 0..999 and ends at 999.
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  SetRange(0, 0);
}

void SpinEdit::SetRange(int minimum, int maximum) {
  declaredMinimum_ = minimum;
  if (minimum == 0 && maximum == 0) {
    setRange(INT_MIN, INT_MAX);
  } else {
    setRange(minimum, maximum);
  }
}

QValidator::State SpinEdit::validate(QString& input, int& /*pos*/) const {
  for (const QChar c : input) {
    if (!c.isDigit() && c != QLatin1Char('-') && c != QLatin1Char('+') && !c.isSpace()) {
      return QValidator::Invalid;
    }
  }
  return ParseInteger(input) ? QValidator::Acceptable : QValidator::Intermediate;
}

int SpinEdit::valueFromText(const QString& text) const {
  const std::optional<int> value = ParseInteger(text);
  // A text that is no integer reads as the minimum (0 for an unbounded range).
  return qBound(minimum(), value.value_or(declaredMinimum_), maximum());
}

void SpinEdit::fixup(QString& input) const { input = textFromValue(valueFromText(input)); }
