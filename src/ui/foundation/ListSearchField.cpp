#include "ui/foundation/ListSearchField.h"

#include <QKeyEvent>

void ListSearchField::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    event->accept();
  } else if (key == Qt::Key_Escape) {
    event->accept();
    if (cancelOperation) cancelOperation();
  } else {
    QLineEdit::keyPressEvent(event);
    const QString text = event->text();
    // Keys that insert text are not commands.
    if (!text.isEmpty() && text.at(0).isPrint()) return;
  }
  if (commandDone) commandDone();
}
