/*
 * Emits its signal ahead of QLineEdit's focus handling, so directly connected slots run first.
 */
#include "ui/foundation/FocusEventTextField.h"

FocusEventTextField::FocusEventTextField(QWidget* parent) : QLineEdit(parent) {}

FocusEventTextField::~FocusEventTextField() = default;

void FocusEventTextField::focusInEvent(QFocusEvent* event) {
  Q_EMIT focusEventTextFieldStartBecome(this);
  QLineEdit::focusInEvent(event);
}
