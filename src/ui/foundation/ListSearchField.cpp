/*
 * Keys taken by searchfieldkeys::take() do not reach QLineEdit; the others do, and commandDone is
 * skipped just for those whose text starts with a printable character.
 */
#include "ui/foundation/ListSearchField.h"

#include <QKeyEvent>

#include "ui/foundation/SearchFieldKeys.h"

void ListSearchField::keyPressEvent(QKeyEvent* event) {
  if (searchfieldkeys::take(event, cancelOperation)) {
    event->accept();
  } else {
    QLineEdit::keyPressEvent(event);
    const QString text = event->text();
    // Keys that insert text are not commands.
    if (!text.isEmpty() && text.at(0).isPrint()) return;
  }
  if (commandDone) commandDone();
}
