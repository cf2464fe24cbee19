#include "app/widgets/Editor.h"

#include <QKeyEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QTextBlock>

Editor::Editor(QWidget* parent) : QPlainTextEdit(parent) {
  // A line of the editor is a line of the caption; wrapping would show lines that are not.
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setTabChangesFocus(true);
  notice_ = new QLabel(this);
  notice_->setObjectName(QStringLiteral("notice"));
  notice_->setAttribute(Qt::WA_TransparentForMouseEvents);
  notice_->setAutoFillBackground(true);
  notice_->setStyleSheet(
      QStringLiteral("QLabel { background: #fff3cd; color: #8a1f11; border-top: 1px solid "
                     "#e0b252; padding: 0px 3px; }"));
  notice_->hide();
}

QString Editor::WholeText() const {
  // Every block is a line; an empty editor has no lines at all.
  const QString plain = toPlainText();
  if (plain.isEmpty()) return QString();
  QString whole;
  whole.reserve(plain.size() + document()->blockCount() * 2);
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    whole += block.text();
    whole += QStringLiteral("\r\n");
  }
  return whole;
}

void Editor::SetWholeText(const QString& text) {
  QString plain = text;
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // The break after the last line ends that line; it does not start another one.
  if (plain.endsWith(QLatin1Char('\n'))) plain.chop(1);
  setPlainText(plain);
}

void Editor::SetNotice(const QString& notice) {
  if (notice == notice_->text() && notice_->isHidden() == notice.isEmpty()) return;
  notice_->setText(notice);
  notice_->setVisible(!notice.isEmpty());
  setToolTip(notice);
  // The strip gets room of its own below the text, so it covers no line.
  setViewportMargins(0, 0, 0, notice.isEmpty() ? 0 : notice_->sizeHint().height());
  PlaceNotice();
}

QString Editor::Notice() const { return notice_->isHidden() ? QString() : notice_->text(); }

void Editor::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  PlaceNotice();
}

void Editor::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier) {
    textCursor().insertText(QStringLiteral("\t"));
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void Editor::PlaceNotice() {
  const QRect area = viewport()->geometry();
  notice_->setGeometry(area.left(), area.bottom() + 1, area.width(), notice_->sizeHint().height());
  notice_->raise();
}
