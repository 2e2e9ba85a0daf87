#pragma once
// A text field that says when it is about to take keyboard focus, so that its owner can react
// (for example end an edit elsewhere) before the field starts editing.
#include <QLineEdit>

class CheckFocusTextField : public QLineEdit {
  Q_OBJECT

 public:
  explicit CheckFocusTextField(QWidget* parent = nullptr);
  ~CheckFocusTextField() override;

 Q_SIGNALS:
  // Emitted before the field's own focus handling runs.
  void checkFocusTextFieldStartBecome(CheckFocusTextField* field);

 protected:
  void focusInEvent(QFocusEvent* event) override;
};
