/*
 * A masked line edit that turns a selection found on focus into a plain caret.
 */
#include "ui/foundation/AvoidSelectAllSecureTextField.h"

AvoidSelectAllSecureTextField::AvoidSelectAllSecureTextField(QWidget* parent) : QLineEdit(parent) {
  setEchoMode(QLineEdit::Password);
}

AvoidSelectAllSecureTextField::~AvoidSelectAllSecureTextField() = default;

void AvoidSelectAllSecureTextField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // Setting the caret position also clears the selection.
  if (hasSelectedText()) setCursorPosition(selectionLength());
}
