#pragma once
// The content of the login window: the e-mail and password form (PasswordLoginModel) and the
// QR code that the service's mobile client scans. The window polls the service until the phone
// confirms the ticket, then signs the account in. Either way ends with leaveLoginWindow().
//
// Everything runs on the GUI thread; service completions and keychain work come back to it
// through the main queue and are dropped once the controller is gone.
//
// Where the code lives:
//   WebLoginViewController.cpp      set-up, the form's actions, the two-factor and
//                                   forgot-password overlay, loading, alerts, pop-ups
//   WebLoginViewControllerForm.cpp  the form's controls (password reveal, check box, error
//                                   line), Return anywhere in the form, the remembered e-mail
//   WebLoginViewControllerQR.cpp    the QR code: its ticket, polling, refresh and the sign-in
//                                   the phone confirms
#include <QImage>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <memory>
#include <optional>

#include "ui/foundation/DNMRProgressView.h"
#include "ui/shell/AboutWindowController.h"
#include "ui/shell/PopupAlertWindowController.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class AvoidSelectAllSecureTextField;
class AvoidSelectAllTextField;
class BVStyleButton;
class ClickableTextField;
class InputLoginVerifyCodeView;
class PasswordLoginModel;

class WebLoginViewController : public QWidget {
  Q_OBJECT

 public:
  // Seconds a QR code stays valid, and the poll interval.
  static constexpr int kVerifySeconds = 300;
  static constexpr int kPollIntervalMs = 5000;

  explicit WebLoginViewController(QWidget* parent = nullptr);
  ~WebLoginViewController() override;

  // --- QR code ---
  void getLoginTicket();
  void updateDeviceId();
  void handleTicketID(const QString& ticketId, const QString& uuid);
  void startPollingCheck();
  void checkLogin();
  void updateTimerLabel();
  void stopPollingCheck();
  void showQRCodeUI();
  void showRequestAgainUI();
  void onQRCodeRefreshButton();
  // The text the QR code carries for a ticket, device id and key string (JSON, Base64, then the
  // auth-string cipher); null when the cipher has no pass phrases.
  static QString qrCodeText(const QString& ticketId, const QString& deviceId, const QString& encodeKey);
  // "appName" of the payload, chosen by the bundle's "DOMAIN_SET".
  static QString qrAppName();

  // --- Form ---
  void onLoginButton();
  void onShowPasswordButton();
  void onAutoLoginButton();
  void setCheckAutoLogin(bool check);
  bool checkAutoLogin() const { return checkAutoLogin_; }
  // The e-mail of the account signed in last (kept after a logout and across starts): read off
  // the GUI thread, put into an empty e-mail field and named in the window title.
  void showRememberedEmail();
  // The login window's title: the remembered e-mail (if any) and the program's name.
  static QString loginWindowTitle(const QString& email);

  // --- Two-factor / forgot-password overlay ---
  // The overlay in code mode or (the "Forgot Password" link) in e-mail mode, over the mask; the
  // form's fields and the QR refresh are disabled while it is open. Polling goes on underneath.
  void showVerifyView();
  void showForgetPasswordView();
  void onForgetPasswordButton();
  // Hides the mask and enables the form again.
  void closeVerifyView();
  bool isVerifyViewShown() const;

  // --- Loading, alerts, menu ---
  void showHud(bool show);
  void showAlertMessage(const QString& message, const std::optional<QString>& attributeString = std::nullopt);
  // The red text under the form (also why a session ended, when it was not the user's choice).
  void showErrorText(const QString& text);
  void onSendFeedback();
  // The application menu's About (sent by name, so invokable).
  Q_INVOKABLE void showAboutPopup();
  AboutWindowController* aboutWindow() const { return aboutWindow_; }
  // The version check's {"type", "new_version"}: opens the upgrade prompt and answers it.
  Q_INVOKABLE QWidget* showCheckVersionVC(const QVariantMap& info);

  // State, for the window and tests.
  int verifyTime() const { return verifyTime_; }
  void setVerifyTime(int seconds) { verifyTime_ = seconds; }
  bool isPolling() const { return apiTimer_ != nullptr; }
  bool isCountingDown() const { return verifyTimer_ != nullptr; }
  bool isQRCodeShown() const;
  QString tempTicketId() const { return tempTicketId_; }
  QString tempUUID() const { return tempUUID_; }
  QImage qrImage() const { return qrImage_; }
  PopupAlertWindowController* alertWindowController() const { return alertWindowController_; }
  QWidget* checkVersionWindow() const { return checkVersionWindow_; }
  QWidget* hudView() const;
  std::shared_ptr<PasswordLoginModel> model();

  AvoidSelectAllTextField* emailField() const { return emailField_; }
  AvoidSelectAllSecureTextField* securePasswordField() const { return securePasswordField_; }
  AvoidSelectAllTextField* plainPasswordField() const { return plainPasswordField_; }
  QPushButton* showPasswordButton() const { return showPasswordButton_; }
  BVStyleButton* loginButton() const { return loginButton_; }
  ClickableTextField* forgetPasswordButton() const { return forgetPasswordButton_; }
  QLabel* incorrectInputLabel() const { return incorrectInputLabel_; }
  QPushButton* autoLoginButton() const { return autoLoginButton_; }
  QLabel* qrImageView() const { return qrImageView_; }
  QPushButton* refreshButton() const { return refreshButton_; }
  QLabel* reloadTipLabel() const { return reloadTipLabel_; }
  QLabel* versionLabel() const { return versionLabel_; }
  ClickableTextField* sendFeedbackButton() const { return sendFeedbackButton_; }
  QWidget* maskView() const { return maskView_; }
  InputLoginVerifyCodeView* verifyView() const { return verifyView_; }

 Q_SIGNALS:
  // The sign-in is complete and the account current: the main window takes over.
  void gotoMainWindow();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Return or Enter anywhere in the form logs in (the text fields act on it themselves).
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setupUi();
  QWidget* buildFormColumn();
  // The reveal button's icon for its state, the check box's image, the error line's space.
  void styleFormControls();
  void updateRevealIcon();
  QWidget* buildQRColumn();
  void setupVerifyView();
  void setupEventHandler();
  void showMask();
  void setFormEnabled(bool enabled);
  void layoutMask();
  void showTimeTip();
  void setQRImageOpacity(double opacity);
  void completeQRLogin(const QString& jwt);
  void finishLogin();
  static QString errorText(qint64 code);

  // QR state.
  bool checkAutoLogin_ = false;
  int verifyTime_ = 0;
  QString tempUUID_;
  QString tempTicketId_;
  QString tempEncodeKey_;
  QImage qrImage_;
  quint64 ticketGeneration_ = 0;  // drops QR images of tickets already replaced
  bool ticketRequested_ = false;
  QTimer* apiTimer_ = nullptr;
  QTimer* verifyTimer_ = nullptr;
  bool finished_ = false;

  std::shared_ptr<PasswordLoginModel> model_;
  QPointer<PopupAlertWindowController> alertWindowController_;
  QPointer<AboutWindowController> aboutWindow_;
  QPointer<QWidget> checkVersionWindow_;
  QPointer<DNMRProgressView> hudView_;

  // Views.
  AvoidSelectAllTextField* emailField_ = nullptr;
  AvoidSelectAllSecureTextField* securePasswordField_ = nullptr;
  AvoidSelectAllTextField* plainPasswordField_ = nullptr;
  QPushButton* showPasswordButton_ = nullptr;
  BVStyleButton* loginButton_ = nullptr;
  ClickableTextField* forgetPasswordButton_ = nullptr;
  QLabel* incorrectInputLabel_ = nullptr;
  QPushButton* autoLoginButton_ = nullptr;
  QLabel* autoLoginLabel_ = nullptr;
  QLabel* qrImageView_ = nullptr;
  QPushButton* refreshButton_ = nullptr;
  QLabel* reloadTipLabel_ = nullptr;
  QLabel* versionLabel_ = nullptr;
  ClickableTextField* sendFeedbackButton_ = nullptr;
  QWidget* maskView_ = nullptr;
  InputLoginVerifyCodeView* verifyView_ = nullptr;
};
