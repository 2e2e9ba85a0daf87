#pragma once
// The content of the modal logout window: log out keeping the account's local data, log out
// deleting it (only after a second confirmation), or cancel. The host owns what each answer
// does; the dialog only shows the texts and reports the choice.
#include <QWidget>

class QLabel;
class BVStyleButton;

class LogOutViewController : public QWidget {
  Q_OBJECT

 public:
  explicit LogOutViewController(QWidget* parent = nullptr);
  ~LogOutViewController() override;

  // Shows or hides the confirmation overlay and its panel together.
  void showAlertView(bool show);
  bool isAlertViewShown() const;
  // Its width, and as high as its texts need in the language shown (never below its own height).
  QSize sizeHint() const override;

  // Actions of the buttons (public so the host and tests can trigger them as a click does).
  void onLogoutBtn();
  void onCancelBtn();
  void onLogoutAndClearBtn();
  void onYesBtn();
  void onNoBtn();

  QLabel* titleLabel() const { return titleLabel_; }
  QLabel* subTitleLabel() const { return subTitleLabel_; }
  BVStyleButton* logoutAndClearBtn() const { return logoutAndClearBtn_; }
  BVStyleButton* logoutBtn() const { return logoutBtn_; }
  BVStyleButton* cancelBtn() const { return cancelBtn_; }
  QWidget* grayView() const { return grayView_; }
  QWidget* alertView() const { return alertView_; }
  QLabel* alertLabel() const { return alertLabel_; }
  BVStyleButton* noBtn() const { return noBtn_; }
  BVStyleButton* yesBtn() const { return yesBtn_; }

 Q_SIGNALS:
  void onLogoutBlock();
  // Only after the confirmation panel's Yes.
  void onLogoutAndClearBlock();
  void onCancelBlock();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setupUi();
  void layoutAlertView();

  QLabel* imageView_ = nullptr;
  QLabel* titleLabel_ = nullptr;
  QLabel* subTitleLabel_ = nullptr;
  BVStyleButton* logoutAndClearBtn_ = nullptr;
  BVStyleButton* logoutBtn_ = nullptr;
  BVStyleButton* cancelBtn_ = nullptr;
  QWidget* grayView_ = nullptr;
  QWidget* alertView_ = nullptr;
  QLabel* alertLabel_ = nullptr;
  BVStyleButton* noBtn_ = nullptr;
  BVStyleButton* yesBtn_ = nullptr;
};
