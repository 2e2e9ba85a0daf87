#pragma once
// The content of the feedback form's progress window: a sending label, an icon, a bar from 0 to
// 100 and Cancel, which tells the delegate (feedBackProgressViewControllerDidCancelAction).
#include <QWidget>

class BVStyleButton;
class QLabel;
class QProgressBar;

class FeedBackProgressViewController : public QWidget {
  Q_OBJECT

 public:
  explicit FeedBackProgressViewController(QWidget* parent = nullptr);
  ~FeedBackProgressViewController() override;

  // The bar's value, clamped to 0...100.
  void updateProgressValue(double value);
  double progressValue() const { return value_; }

  QLabel* sendingLabel() const { return sendingLabel_; }
  QProgressBar* progressBar() const { return progressBar_; }
  BVStyleButton* cancelButton() const { return cancelButton_; }
  QSize sizeHint() const override { return {360, 200}; }

 public Q_SLOTS:
  void cancelBtnAction();

 Q_SIGNALS:
  // FeedBackProgressViewControllerDelegate
  void feedBackProgressViewControllerDidCancelAction();

 private:
  QLabel* sendingLabel_ = nullptr;
  QLabel* icon_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  BVStyleButton* cancelButton_ = nullptr;
  double value_ = 0;
};
