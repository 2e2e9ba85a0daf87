#pragma once
// A text that behaves like a link: the pointing-hand cursor over it, and a left click emits
// clicked() without any selecting or editing.
#include <QLabel>

class ClickableTextField : public QLabel {
  Q_OBJECT

 public:
  explicit ClickableTextField(QWidget* parent = nullptr);
  ~ClickableTextField() override;

 Q_SIGNALS:
  // The field's action.
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};
