#pragma once
// The panel the login window lays over its form: in code mode it asks for the 6-digit code the
// phone shows for the two-factor step; in e-mail mode for the address a password reset goes to.
// It checks only the form of what is typed and hands it on through its signals.
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class BVGradientView;

class InputLoginVerifyCodeView : public QWidget {
  Q_OBJECT

 public:
  static constexpr qint64 kViewModeCode = 0;
  static constexpr qint64 kViewModeEmail = 1;
  static constexpr int kCodeLength = 6;

  // Starts in code mode with the error label hidden.
  explicit InputLoginVerifyCodeView(QWidget* parent = nullptr);
  ~InputLoginVerifyCodeView() override;

  qint64 viewMode() const { return viewMode_; }

  // Code mode and its texts; the error label is left as it is.
  void useVerifyUI();
  // E-mail mode and its texts; the error label is hidden.
  void useForgetPasswordUI();
  // Checks the field for the mode and emits onContinueCheckCode or onEmailCountinu.
  void onContinueButton();
  void onCloseButton();
  // The error label shows the message (nothing but a switch to e-mail mode hides it again).
  void showCodeNotMatch();
  void showCodeNotInput();
  void showEmailNotCorrect();
  // Empties the text field.
  void resetUI();

  QPushButton* closeButton() const { return closeButton_; }
  QLabel* titleLabel() const { return titleLabel_; }
  QLabel* descLabel1() const { return descLabel1_; }
  QLabel* descLabel2() const { return descLabel2_; }
  QLabel* descLabel3() const { return descLabel3_; }
  QLineEdit* inputCodeTextField() const { return inputCodeTextField_; }
  QWidget* inputCodeContentView() const { return inputCodeContentView_; }
  BVGradientView* continueGradientView() const { return continueGradientView_; }
  QPushButton* continueButton() const { return continueButton_; }
  QLabel* errorLabel() const { return errorLabel_; }

 Q_SIGNALS:
  // A 6-character code was confirmed.
  void onContinueCheckCode(const QString& code);
  // A well-formed e-mail address was confirmed.
  void onEmailCountinu(const QString& email);
  // The close button was pressed.
  void onClose();

 protected:
  // Return in the field acts as continue and is swallowed.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setupUi();
  void showError(const QString& text);
  static QString composedInstruction();

  qint64 viewMode_ = kViewModeCode;
  QPushButton* closeButton_ = nullptr;
  QLabel* titleLabel_ = nullptr;
  QLabel* descLabel1_ = nullptr;
  QLabel* descLabel2_ = nullptr;
  QLabel* descLabel3_ = nullptr;
  QLineEdit* inputCodeTextField_ = nullptr;
  QWidget* inputCodeContentView_ = nullptr;
  BVGradientView* continueGradientView_ = nullptr;
  QPushButton* continueButton_ = nullptr;
  QLabel* errorLabel_ = nullptr;
};
