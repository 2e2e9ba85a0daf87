#pragma once
#include "core/foundation/TextKeys.h"
// The content of the small modal window that shows a captcha picture sent by the service and
// takes the text the user reads from it. It only reports: Done (button or Return) with the text
// as typed, never with an empty one, and Cancel; the host closes the window. Escape empties the
// field and leaves the window open.
//
// The delegate (CaptchaVerifyViewControllerDelegate) is whoever connects to the two signals.
#include <QImage>
#include <QString>
#include <QWidget>

class BVStyleButton;
class QLabel;
class QLineEdit;

namespace foundation {
class ImageView;
class LayerView;
}  // namespace foundation

class CaptchaVerifyViewController : public QWidget {
  Q_OBJECT

 public:
  static inline const QString kTipTextKey = QStringLiteral("Please enter the above text");
  static inline const QString& kCancelTextKey = foundation::textkey::kCancel;
  static inline const QString& kDoneTextKey = foundation::textkey::kDone;

  explicit CaptchaVerifyViewController(QWidget* parent = nullptr);
  ~CaptchaVerifyViewController() override;

  // Shows the picture, stretched to fill the picture's area.
  void setupImageWithImage(const QImage& image);

  // Button actions (public so that a host can trigger them as a click does).
  // Reports the typed text unless it is empty.
  void onDoneButton();
  void onCancelButton();

  foundation::ImageView* captchaImageView() const { return captchaImageView_; }
  QWidget* topContentView() const { return topContentView_; }
  QWidget* bottomView() const { return bottomView_; }
  BVStyleButton* cancelButton() const { return cancelButton_; }
  QLineEdit* inputTextField() const { return inputTextField_; }
  foundation::LayerView* inputContentView() const { return inputContentView_; }
  QLabel* tipLabel() const { return tipLabel_; }
  BVStyleButton* doneButton() const { return doneButton_; }

  QSize sizeHint() const override;

 Q_SIGNALS:
  void captchaVerifyVCDoneActionWithVc(CaptchaVerifyViewController* vc, const QString& text);
  void captchaVerifyVCCancelActionWithVc(CaptchaVerifyViewController* vc);

 protected:
  // The field's commands: Return runs Done, Escape empties the field; both stop there.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setupUi();
  void viewDidLoad();

  foundation::ImageView* captchaImageView_ = nullptr;
  QWidget* topContentView_ = nullptr;
  QWidget* bottomView_ = nullptr;
  BVStyleButton* cancelButton_ = nullptr;
  QLineEdit* inputTextField_ = nullptr;
  foundation::LayerView* inputContentView_ = nullptr;
  QLabel* tipLabel_ = nullptr;
  BVStyleButton* doneButton_ = nullptr;
};
