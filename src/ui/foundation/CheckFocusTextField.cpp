/*
 * Emits its signal ahead of QLineEdit's focus handling, so a directly connected slot finishes
 * before that starts.
 */
#include "ui/foundation/CheckFocusTextField.h"

CheckFocusTextField::CheckFocusTextField(QWidget* parent) : QLineEdit(parent) {}

CheckFocusTextField::~CheckFocusTextField() = default;

void CheckFocusTextField::focusInEvent(QFocusEvent* event) {
  Q_EMIT checkFocusTextFieldStartBecome(this);
  QLineEdit::focusInEvent(event);
}
