#pragma once

#include <QPlainTextEdit>

class QLabel;

// The multi-line text editor. Its whole text is every line followed by CR LF, as the
// program reads and writes it at once; every change of the text emits textChanged. Tab and
// Shift+Tab move to the next and previous control, as in every other field; Ctrl+Tab types a
// tab, which a caption may hold.
class Editor : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit Editor(QWidget* parent = nullptr);
  QString WholeText() const;
  // Takes a text with CR LF, lone CR or lone LF line breaks.
  void SetWholeText(const QString& text);

  // A short remark shown in a strip along the bottom of the editor and as its tool tip,
  // for something the user should know about the text (empty hides it). It never takes the
  // focus or blocks typing.
  void SetNotice(const QString& notice);
  QString Notice() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void PlaceNotice();
  QLabel* notice_ = nullptr;
};
