#pragma once
// The in-chat search field: says when it is about to take keyboard focus, so that the search
// view can drop its chosen result before the user types again.
#include <QLineEdit>

class FocusEventTextField : public QLineEdit {
  Q_OBJECT

 public:
  explicit FocusEventTextField(QWidget* parent = nullptr);
  ~FocusEventTextField() override;

 Q_SIGNALS:
  // Emitted before the field's own focus handling runs.
  void focusEventTextFieldStartBecome(FocusEventTextField* field);

 protected:
  void focusInEvent(QFocusEvent* event) override;
};
