/*
 * A line edit that turns a selection found on focus into a plain caret.
 */
#include "ui/foundation/AvoidSelectAllTextField.h"

AvoidSelectAllTextField::AvoidSelectAllTextField(QWidget* parent) : QLineEdit(parent) {}

AvoidSelectAllTextField::~AvoidSelectAllTextField() = default;

void AvoidSelectAllTextField::focusInEvent(QFocusEvent* event) {
  // Runs first, because this is what may select the text.
  QLineEdit::focusInEvent(event);
  if (hasSelectedText()) setCursorPosition(selectionLength());
}
