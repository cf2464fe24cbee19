#pragma once

#include <QPlainTextEdit>

// The multi-line text editor. Its whole text is every line followed by CR LF, as the
// program reads and writes it at once; every change of the text emits textChanged.
class TEditor : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit TEditor(QWidget* parent = nullptr);
  QString WholeText() const;
  // Takes a text with CR LF, lone CR or lone LF line breaks.
  void SetWholeText(const QString& text);
};
