#pragma once
// A small bar meant to lead back to a running call: a tip line and a click that goes to its
// delegate. Its look and its duration text are left plain, and no window places one yet.
#include <QPointer>
#include <QWidget>

class QLabel;
class QMouseEvent;

class ReturnCallScreenView;

class ReturnCallScreenViewDelegate {
 public:
  virtual ~ReturnCallScreenViewDelegate() = default;
  virtual void returnViewTap(QObject* sender) = 0;
};

class ReturnCallScreenView : public QWidget {
  Q_OBJECT

 public:
  explicit ReturnCallScreenView(QWidget* parent = nullptr);

  void setDelegate(ReturnCallScreenViewDelegate* delegate) { delegate_ = delegate; }
  ReturnCallScreenViewDelegate* delegate() const { return delegate_; }
  QLabel* tipLabel() const { return tipLabel_; }

  // The running call's duration; the bar shows no duration.
  void updateTimeLabel(const QString& text);
  void customUI();
  // A click: the delegate's returnViewTap without a sender.
  void tapView(QObject* sender);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  ReturnCallScreenViewDelegate* delegate_ = nullptr;
  QPointer<QLabel> tipLabel_;
};
