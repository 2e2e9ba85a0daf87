#pragma once
// A password field that, on taking focus, puts the caret after the text instead of selecting
// it all.
#include <QLineEdit>

class AvoidSelectAllSecureTextField : public QLineEdit {
  Q_OBJECT

 public:
  // Starts in password echo mode.
  explicit AvoidSelectAllSecureTextField(QWidget* parent = nullptr);
  ~AvoidSelectAllSecureTextField() override;

 protected:
  // As AvoidSelectAllTextField: an existing selection collapses to an empty one at the
  // selection's length; without a selection the caret stays where it is.
  void focusInEvent(QFocusEvent* event) override;
};
