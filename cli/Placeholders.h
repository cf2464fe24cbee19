#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

// A text with placeholders "{column name}", cut once into literal pieces and placeholders so
// that filling it for each row of a table is a walk over the pieces. A placeholder is a "{",
// one or more characters that are none of "{", "}", CR and LF, and a "}"; every other brace
// is text.
class PlaceholderText {
 public:
  PlaceholderText() = default;
  explicit PlaceholderText(const QString& text);
  // The text as it stands, braces and all.
  static PlaceholderText Literal(const QString& text);

  // The names of the placeholders, in order of appearance (repeats included).
  QStringList Names() const;
  bool HasPlaceholders() const;

  // Ties every placeholder to its column of the table (by exact name). A name that is no
  // column is returned; the special names stay unbound and are left for the caller.
  QStringList Bind(const std::vector<std::string>& columns, const QStringList& specialNames = {});

  // The text with each bound placeholder replaced by its field (UTF-8), run through
  // transform first when given; a placeholder in specialNames gets special(name).
  template <class Transform, class Special>
  QString Fill(const std::vector<std::string>& fields, Transform transform, Special special) const;
  // Unbound placeholders stay as they are written.
  QString Fill(const std::vector<std::string>& fields) const {
    return Fill(
        fields, [](const QString& v) { return v; },
        [](const QString& n) { return QLatin1Char('{') + n + QLatin1Char('}'); });
  }

 private:
  struct Piece {
    QString Text;  // the literal text, or the placeholder's name
    bool IsPlaceholder = false;
    int Column = -1;  // the bound column, -1 when unbound
  };
  std::vector<Piece> pieces_;
};

template <class Transform, class Special>
QString PlaceholderText::Fill(const std::vector<std::string>& fields, Transform transform,
                              Special special) const {
  QString out;
  for (const Piece& piece : pieces_) {
    if (!piece.IsPlaceholder) {
      out += piece.Text;
    } else if (piece.Column >= 0) {
      const size_t column = static_cast<size_t>(piece.Column);
      out += transform(column < fields.size() ? QString::fromStdString(fields[column]) : QString());
    } else {
      out += special(piece.Text);
    }
  }
  return out;
}

// A table value made fit to stand in a file name: every "/", NUL and other control
// character becomes "_", so does a leading "." or ":", and an empty value becomes "_" (so
// that no hidden file, no folder of another name and no name that other programs take for
// something else comes out of a value).
QString SafeFileNamePart(const QString& value);

// The row number as "{row}" writes it: zero-padded to the width of the last row's number.
QString PaddedRowNumber(int64_t row, int64_t lastRow);

// Turns the two characters "\" "n" into a line break (CR LF, as entry texts break lines).
QString ExpandLineBreaks(const QString& text);
// Makes every line break of a table value (CR LF, LF or CR) a CR LF.
QString NormalizeLineBreaks(const QString& text);
