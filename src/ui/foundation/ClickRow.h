#pragma once
// A row that reports a left click released anywhere on it, under the pointing hand.
#include <QMouseEvent>
#include <QWidget>
#include <functional>

namespace foundation {

class ClickRow : public QWidget {
 public:
  ClickRow(QWidget* parent, std::function<void()> clicked) : QWidget(parent), clicked_(std::move(clicked)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked_) clicked_();
  }

 private:
  std::function<void()> clicked_;
};

}  // namespace foundation
