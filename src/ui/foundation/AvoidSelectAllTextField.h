#pragma once
// A text field that, on taking focus, puts the caret after the text instead of selecting it
// all, so that typing continues the text rather than replacing it.
#include <QLineEdit>

class AvoidSelectAllTextField : public QLineEdit {
  Q_OBJECT

 public:
  explicit AvoidSelectAllTextField(QWidget* parent = nullptr);
  ~AvoidSelectAllTextField() override;

 protected:
  // After the field's own handling (which selects all on Tab and shortcut focus), an existing
  // selection collapses to an empty one at the selection's length: after the last character
  // when everything was selected. Without a selection the caret stays where it is.
  void focusInEvent(QFocusEvent* event) override;
};
