/*
 * Cuts a template once into pieces, ties its placeholders to table columns, and converts values
 * for texts and file names. Bind has to run before Fill, since a placeholder without a column goes
 * to Fill's special handler instead of a field.
 */
#include "cli/Placeholders.h"

PlaceholderText::PlaceholderText(const QString& text) {
  QString literal;
  qsizetype i = 0;
  while (i < text.size()) {
    if (text[i] == QLatin1Char('{')) {
      // Only a "}" after at least one character makes a placeholder. Otherwise this "{" alone
      // becomes text and the scan resumes just after it: "{a{b}" gives the text "{a" and the
      // placeholder "b", and "{}" stays text.
      qsizetype end = i + 1;
      while (end < text.size() && text[end] != QLatin1Char('{') && text[end] != QLatin1Char('}') &&
             text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n')) {
        ++end;
      }
      if (end < text.size() && text[end] == QLatin1Char('}') && end > i + 1) {
        if (!literal.isEmpty()) pieces_.push_back(Piece{literal, false, -1});
        literal.clear();
        pieces_.push_back(Piece{text.mid(i + 1, end - i - 1), true, -1});
        i = end + 1;
        continue;
      }
    }
    literal += text[i];
    ++i;
  }
  if (!literal.isEmpty()) pieces_.push_back(Piece{literal, false, -1});
}

PlaceholderText PlaceholderText::Literal(const QString& text) {
  PlaceholderText literal;
  if (!text.isEmpty()) literal.pieces_.push_back(Piece{text, false, -1});
  return literal;
}

QStringList PlaceholderText::Names() const {
  QStringList names;
  for (const Piece& piece : pieces_) {
    if (piece.IsPlaceholder) names << piece.Text;
  }
  return names;
}

bool PlaceholderText::HasPlaceholders() const {
  for (const Piece& piece : pieces_) {
    if (piece.IsPlaceholder) return true;
  }
  return false;
}

QStringList PlaceholderText::Bind(const std::vector<std::string>& columns,
                                  const QStringList& specialNames) {
  QStringList missing;
  for (Piece& piece : pieces_) {
    // Special names are passed over before the search, so they win over a column of the same name.
    if (!piece.IsPlaceholder || specialNames.contains(piece.Text)) continue;
    const std::string name = piece.Text.toStdString();
    // Cleared so that a second Bind keeps no old index; among columns of equal name the first
    // wins.
    piece.Column = -1;
    for (size_t c = 0; c < columns.size(); ++c) {
      if (columns[c] == name) {
        piece.Column = static_cast<int>(c);
        break;
      }
    }
    if (piece.Column < 0 && !missing.contains(piece.Text)) missing << piece.Text;
  }
  return missing;
}

QString SafeFileNamePart(const QString& value) {
  if (value.isEmpty()) return QStringLiteral("_");
  QString safe = value;
  for (qsizetype i = 0; i < safe.size(); ++i) {
    const char16_t c = safe[i].unicode();
    if (c == u'/' || c < 0x20 || c == 0x7F) safe[i] = QLatin1Char('_');
  }
  // A leading "." would hide the file; a leading ":" makes the name one of a Qt program's
  // own resources wherever the name starts the path.
  if (safe.startsWith(QLatin1Char('.')) || safe.startsWith(QLatin1Char(':'))) {
    safe[0] = QLatin1Char('_');
  }
  return safe;
}

QString PaddedRowNumber(int64_t row, int64_t lastRow) {
  // Row 7 of 120 becomes "007"; a longer number is not cut.
  const qsizetype width = QString::number(lastRow).size();
  return QString::number(row).rightJustified(width, QLatin1Char('0'));
}

QString ExpandLineBreaks(const QString& text) {
  QString out = text;
  out.replace(QLatin1String("\\n"), QLatin1String("\r\n"));
  return out;
}

QString NormalizeLineBreaks(const QString& text) {
  QString out = text;
  // CR LF must shrink to LF first, or the next step would turn its CR into a second break.
  out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  out.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return out;
}
