#pragma once
// A spinning progress indicator: twelve spokes whose brightest one turns while it animates.
// A stopped indicator draws nothing.
#include <QTimer>
#include <QWidget>

class ProgressIndicatorView : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressIndicatorView(QWidget* parent = nullptr);
  ~ProgressIndicatorView() override;

  void startAnimation();
  void stopAnimation();
  bool isAnimating() const { return timer_.isActive(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer timer_;
  int step_ = 0;
};
