/*
 * Sits between the keyboard or clipboard and QTextEdit, and decides which edits reach it. Return
 * and Escape are offered to the owner's callbacks first, and one that answers true ends the event
 * there. Other printable typing and pasted text must pass shouldInsert; whatever is neither
 * claimed nor refused goes on to the base class.
 */
#include "ui/kanban/BoardCellTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>

BoardCellTextView::BoardCellTextView(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(false);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QTextEdit::WidgetWidth);
  document()->setDocumentMargin(0);
  viewport()->setAutoFillBackground(false);
  // A clear base through the palette: a style sheet per field costs each column a style of its own.
  QPalette clear = palette();
  clear.setColor(QPalette::Base, Qt::transparent);
  setPalette(clear);
}

double BoardCellTextView::textHeight() const {
  return document()->documentLayout()->documentSize().height();
}

void BoardCellTextView::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Shift+Return skips the callback and breaks the line, as does a plain Return that the owner
  // leaves unhandled.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(event->modifiers() & Qt::ShiftModifier)) {
    if (returnPressed && returnPressed()) {
      event->accept();
      return;
    }
  }
  if (key == Qt::Key_Escape && escapePressed && escapePressed()) {
    event->accept();
    return;
  }
  if (isReadOnly()) {
    QTextEdit::keyPressEvent(event);
    return;
  }
  const QString text = event->text();
  // Backspace carries a control character, not a printable one, so it is never asked about and a
  // full field can still be shortened.
  const bool inserts = !text.isEmpty() && text.at(0).isPrint();
  if (inserts && shouldInsert && !shouldInsert(text)) {
    event->accept();
    return;
  }
  QTextEdit::keyPressEvent(event);
}

void BoardCellTextView::insertFromMimeData(const QMimeData* source) {
  const QString text = source ? source->text() : QString();
  if (!text.isEmpty() && shouldInsert && !shouldInsert(text)) return;
  QTextEdit::insertFromMimeData(source);
}
