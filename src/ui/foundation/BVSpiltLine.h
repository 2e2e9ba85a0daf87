#pragma once
// The divider between two panes: shows the left-right resize cursor while the pointer is
// over it.
#include <QWidget>

class BVSpiltLine : public QWidget {
  Q_OBJECT

 public:
  explicit BVSpiltLine(QWidget* parent = nullptr);
  ~BVSpiltLine() override;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
};
