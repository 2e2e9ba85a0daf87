#include "ui/signin/WebLoginViewController.h"

#include <QDesktopServices>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "core/crypto/HashKey.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/DNMRLogManager.h"
#include "core/foundation/DetectUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/TextKeys.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/signin/PasswordLoginModel.h"
#include "platform/Bundle.h"
#include "platform/DispatchQueue.h"
#include "platform/Error.h"
#include "platform/Format.h"
#include "platform/Numbers.h"
#include "ui/foundation/AvoidSelectAllSecureTextField.h"
#include "ui/foundation/AvoidSelectAllTextField.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/ClickableTextField.h"
#include "ui/foundation/DNMRProgressView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/shell/AboutViewController.h"
#include "ui/shell/AboutWindowController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"
#include "ui/shell/WindowPresent.h"
#include "ui/signin/CheckVersionViewController.h"
#include "ui/signin/InputLoginVerifyCodeView.h"
#include "ui/signin/LoginTextKeys.h"
#include "ui/signin/QRCodeImage.h"
#include "ui/signin/SigninViewSupport.h"

using foundation::localized;

namespace {

// The rounded box a form field sits in.
QWidget* fieldBox(QWidget* column, QWidget* field) {
  auto* box = new QWidget(column);
  signinview::roundedBox(box, QStringLiteral(DNMR_HEX_SELECTED_BACKGROUND), 12);
  box->setFixedHeight(44);
  auto* boxLayout = new QHBoxLayout(box);
  boxLayout->setContentsMargins(14, 0, 10, 0);
  boxLayout->addWidget(field, 1);
  return box;
}

// A field without frame or background, in the form's text colour and size.
void plainField(QLineEdit* field, int pixelSize) {
  field->setFrame(false);
  field->setStyleSheet(QStringLiteral("background: transparent; color: #" DNMR_HEX_MAIN_TEXT ";"));
  QFont font = field->font();
  font.setPixelSize(pixelSize);
  field->setFont(font);
  // No completion lists in these fields.
  field->setCompleter(nullptr);
}

}  // namespace

WebLoginViewController::WebLoginViewController(QWidget* parent) : QWidget(parent) {
  // A.1: no account's engine runs while the login window is up (stopping them may wait).
  platform::DispatchQueue::global()->async([] { LoginManager::instance().disconnectServer(); });
  setupUi();
  setupEventHandler();
  setCheckAutoLogin(LoginManager::instance().getAutoLoginEnable());
  showRememberedEmail();
}

WebLoginViewController::~WebLoginViewController() {
  stopPollingCheck();
}

// ---- Set-up --------------------------------------------------------------------------------

void WebLoginViewController::setupUi() {
  setObjectName(QStringLiteral("WebLoginViewController"));
  resize(900, 560);
  signinview::fillBackground(this, QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND));

  auto* logo = new QLabel(this);
  const QImage logoImage = signinview::scaledImage("img_login_logo", 48);
  if (!logoImage.isNull()) logo->setPixmap(QPixmap::fromImage(logoImage));

  auto* columns = new QHBoxLayout;
  columns->setSpacing(0);
  columns->addWidget(buildFormColumn(), 1);
  auto* divider = new QWidget(this);
  divider->setFixedWidth(1);
  signinview::fillBackground(divider, QStringLiteral(DNMR_HEX_SEPARATOR));
  columns->addWidget(divider);
  columns->addWidget(buildQRColumn(), 1);

  versionLabel_ = new QLabel(this);
  versionLabel_->setText(platform::stringWithFormat(localized(logintext::kMsgAppVersion), DetectUtil::appVersion()));
  StyleUtil::styleLabel(versionLabel_, 14, QStringLiteral(DNMR_HEX_MUTED_TEXT));
  sendFeedbackButton_ = new ClickableTextField(this);
  sendFeedbackButton_->setText(localized(logintext::kTitleFeedback));
  StyleUtil::styleLabel(sendFeedbackButton_, 14, QStringLiteral(DNMR_HEX_MUTED_TEXT));
  QFont underlined = sendFeedbackButton_->font();
  underlined.setUnderline(true);
  sendFeedbackButton_->setFont(underlined);
  auto* footer = new QHBoxLayout;
  footer->addWidget(versionLabel_);
  footer->addStretch(1);
  footer->addWidget(sendFeedbackButton_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(40, 24, 40, 16);
  layout->addWidget(logo, 0, Qt::AlignLeft);
  layout->addLayout(columns, 1);
  layout->addLayout(footer);

  connect(sendFeedbackButton_, &ClickableTextField::clicked, this, &WebLoginViewController::onSendFeedback);
  // A.2: the QR area waits in the request-again state until a ticket arrives.
  showRequestAgainUI();
  setupVerifyView();
}

void WebLoginViewController::setupVerifyView() {
  // The mask covers the whole view, so clicks never reach the form beneath while it is up.
  maskView_ = new QWidget(this);
  maskView_->setObjectName(QStringLiteral("verifyMaskView"));
  signinview::fillBackground(maskView_, QStringLiteral(DNMR_HEX_WHITE_VEIL));
  verifyView_ = new InputLoginVerifyCodeView(maskView_);
  maskView_->hide();
  layoutMask();

  connect(verifyView_, &InputLoginVerifyCodeView::onClose, this, &WebLoginViewController::closeVerifyView);
  connect(verifyView_, &InputLoginVerifyCodeView::onContinueCheckCode, this, [this](const QString& code) {
    if (code.size() == InputLoginVerifyCodeView::kCodeLength) model()->doCheckVerifyCode(code);
  });
  connect(verifyView_, &InputLoginVerifyCodeView::onEmailCountinu, this, [this](const QString& email) {
    if (!email.isEmpty()) model()->doForgetPassword(email);
  });
}

void WebLoginViewController::layoutMask() {
  maskView_->setGeometry(rect());
  verifyView_->move((maskView_->width() - verifyView_->width()) / 2, (maskView_->height() - verifyView_->height()) / 2);
}

QWidget* WebLoginViewController::buildFormColumn() {
  auto* column = new QWidget(this);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 24, 40, 24);
  layout->setSpacing(12);

  const auto makeBox = [column](QWidget* field) { return fieldBox(column, field); };

  emailField_ = new AvoidSelectAllTextField(column);
  emailField_->setPlaceholderText(localized(logintext::kEmailPlaceholder));
  plainField(emailField_, 14);
  layout->addWidget(makeBox(emailField_));

  securePasswordField_ = new AvoidSelectAllSecureTextField(column);
  securePasswordField_->setPlaceholderText(localized(logintext::kInputPasswd));
  plainField(securePasswordField_, 14);
  plainPasswordField_ = new AvoidSelectAllTextField(column);
  plainPasswordField_->setPlaceholderText(localized(logintext::kInputPasswd));
  plainField(plainPasswordField_, 16);
  plainPasswordField_->hide();
  showPasswordButton_ = new QPushButton(column);
  showPasswordButton_->setCheckable(true);
  showPasswordButton_->setFlat(true);
  showPasswordButton_->setCursor(Qt::PointingHandCursor);
  showPasswordButton_->setFixedSize(24, 24);
  auto* passwordRow = new QWidget(column);
  auto* passwordLayout = new QHBoxLayout(passwordRow);
  passwordLayout->setContentsMargins(0, 0, 0, 0);
  passwordLayout->addWidget(securePasswordField_, 1);
  passwordLayout->addWidget(plainPasswordField_, 1);
  passwordLayout->addWidget(showPasswordButton_);
  layout->addWidget(makeBox(passwordRow));

  incorrectInputLabel_ = new QLabel(localized(logintext::kIncorrectPassword), column);
  incorrectInputLabel_->setWordWrap(true);
  StyleUtil::styleLabel(incorrectInputLabel_, 14, QStringLiteral(DNMR_HEX_DANGER));
  incorrectInputLabel_->hide();
  layout->addWidget(incorrectInputLabel_);

  auto* optionsRow = new QHBoxLayout;
  autoLoginButton_ = new QPushButton(column);
  autoLoginButton_->setFlat(true);
  autoLoginButton_->setCursor(Qt::PointingHandCursor);
  autoLoginButton_->setFixedSize(18, 18);
  autoLoginButton_->setCheckable(true);
  autoLoginLabel_ = new QLabel(localized(logintext::kLogMeInAutomatically), column);
  StyleUtil::styleLabel(autoLoginLabel_, 12, QStringLiteral(DNMR_HEX_BLACK));
  autoLoginLabel_->setCursor(Qt::PointingHandCursor);
  autoLoginLabel_->installEventFilter(this);
  forgetPasswordButton_ = new ClickableTextField(column);
  forgetPasswordButton_->setText(localized(logintext::kForgotPassword));
  StyleUtil::styleLabel(forgetPasswordButton_, 12, QStringLiteral(DNMR_HEX_ACCENT));
  optionsRow->addWidget(autoLoginButton_);
  optionsRow->addWidget(autoLoginLabel_);
  optionsRow->addStretch(1);
  optionsRow->addWidget(forgetPasswordButton_);
  layout->addLayout(optionsRow);

  loginButton_ = signinview::makeStyleButton(column, 2, localized(logintext::kBtnLogin));
  loginButton_->setFixedHeight(44);
  layout->addWidget(loginButton_);
  layout->addStretch(1);
  styleFormControls();

  connect(loginButton_, &QPushButton::clicked, this, &WebLoginViewController::onLoginButton);
  connect(showPasswordButton_, &QPushButton::clicked, this, &WebLoginViewController::onShowPasswordButton);
  connect(autoLoginButton_, &QPushButton::clicked, this, &WebLoginViewController::onAutoLoginButton);
  connect(forgetPasswordButton_, &ClickableTextField::clicked, this, &WebLoginViewController::onForgetPasswordButton);
  // G.3: Return in a password field logs in; in the e-mail field it moves on to the password.
  connect(securePasswordField_, &QLineEdit::returnPressed, this, &WebLoginViewController::onLoginButton);
  connect(plainPasswordField_, &QLineEdit::returnPressed, this, &WebLoginViewController::onLoginButton);
  connect(emailField_, &QLineEdit::returnPressed, this, [this] {
    (showPasswordButton_->isChecked() ? static_cast<QLineEdit*>(plainPasswordField_) : securePasswordField_)
        ->setFocus(Qt::OtherFocusReason);
  });
  return column;
}

void WebLoginViewController::setupEventHandler() {
  // The model's callbacks already run on the main queue; the guard drops them once we are gone.
  QPointer<WebLoginViewController> guard(this);
  auto m = model();
  m->errorAlert = [guard](const QString& text) {
    if (guard) guard->showErrorText(text);
  };
  m->verifyCodeError = [guard] {
    if (guard) guard->verifyView_->showCodeNotMatch();
  };
  m->showVerify = [guard] {
    if (guard) guard->showVerifyView();
  };
  m->forgetPasswordSetCompleted = [guard] {
    if (guard) guard->showAlertMessage(localized(logintext::kMsgForgetPasswordOk));
  };
  m->loginSuccess = [guard] {
    if (!guard) return;
    LoginManager::instance().setAutoLoginEnable(guard->checkAutoLogin_);
    guard->finishLogin();
  };
  m->dataLoading = [guard](bool loading) {
    if (guard) guard->showHud(loading);
  };
}

std::shared_ptr<PasswordLoginModel> WebLoginViewController::model() {
  if (!model_) model_ = PasswordLoginModel::create();
  return model_;
}

void WebLoginViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!ticketRequested_) {
    ticketRequested_ = true;
    getLoginTicket();
  }
}

void WebLoginViewController::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (maskView_) layoutMask();
  if (hudView_) hudView_->setGeometry(rect());
}

bool WebLoginViewController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == autoLoginLabel_ && event->type() == QEvent::MouseButtonRelease) {
    onAutoLoginButton();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// ---- QR code -------------------------------------------------------------------------------

QString WebLoginViewController::errorText(qint64 code) {
  if (code == -1009) return localized(logintext::kMsgNoNetwork);
  if (platform::urlerror::isServiceUnreachable(code)) return localized(foundation::textkey::kServerUnavailable);
  if (code == -599 || code == -1001 || code == -1005) return localized(logintext::kMsgTimeout);
  return platform::stringWithFormat("%@ (%d)", localized(logintext::kMsgUnknownError), code);
}

// ---- Form ----------------------------------------------------------------------------------

void WebLoginViewController::showErrorText(const QString& text) {
  incorrectInputLabel_->setText(text);
  incorrectInputLabel_->show();
}

void WebLoginViewController::onLoginButton() {
  const QString email = emailField_->text();
  if (email.isEmpty()) {
    showErrorText(localized(logintext::kMsgChangeEmailHolder));
    return;
  }
  const QString password =
      showPasswordButton_->isChecked() ? plainPasswordField_->text() : securePasswordField_->text();
  if (password.isEmpty()) {
    showErrorText(localized(logintext::kMsgEnterPasswd));
    return;
  }
  incorrectInputLabel_->hide();
  model()->doLogin(email, password);
}

void WebLoginViewController::onShowPasswordButton() {
  if (showPasswordButton_->isChecked()) {
    plainPasswordField_->setText(securePasswordField_->text());
    plainPasswordField_->show();
    plainPasswordField_->setFocus(Qt::OtherFocusReason);
    securePasswordField_->hide();
  } else {
    securePasswordField_->setText(plainPasswordField_->text());
    securePasswordField_->show();
    securePasswordField_->setFocus(Qt::OtherFocusReason);
    plainPasswordField_->hide();
  }
  updateRevealIcon();
}

void WebLoginViewController::onAutoLoginButton() {
  setCheckAutoLogin(!checkAutoLogin_);
  LoginManager::instance().setAutoLoginEnable(checkAutoLogin_);
}

void WebLoginViewController::setCheckAutoLogin(bool check) {
  checkAutoLogin_ = check;
  autoLoginButton_->setChecked(check);
  const QImage image = signinview::scaledImage(check ? "icon_login_radiobutton_on" : "icon_sign_radiobutton_off", 18);
  autoLoginButton_->setIcon(QPixmap::fromImage(image));
  autoLoginButton_->setText(QString());
}

// ---- Overlay -------------------------------------------------------------------------------

void WebLoginViewController::showVerifyView() {
  verifyView_->useVerifyUI();
  showMask();
}

void WebLoginViewController::showForgetPasswordView() {
  verifyView_->useForgetPasswordUI();
  showMask();
}

void WebLoginViewController::showMask() {
  maskView_->show();
  maskView_->raise();
  // The loading overlay stays above the mask.
  if (hudView_) hudView_->raise();
  setFormEnabled(false);
  verifyView_->inputCodeTextField()->setFocus(Qt::OtherFocusReason);
}

void WebLoginViewController::onForgetPasswordButton() {
  showForgetPasswordView();
}

void WebLoginViewController::closeVerifyView() {
  maskView_->hide();
  setFormEnabled(true);
}

bool WebLoginViewController::isVerifyViewShown() const {
  return !maskView_->isHidden();
}

void WebLoginViewController::setFormEnabled(bool enabled) {
  emailField_->setEnabled(enabled);
  securePasswordField_->setEnabled(enabled);
  loginButton_->setEnabled(enabled);
  refreshButton_->setEnabled(enabled);
}

// ---- Loading, alerts, menu -----------------------------------------------------------------

QWidget* WebLoginViewController::hudView() const {
  return hudView_;
}

void WebLoginViewController::showHud(bool show) {
  if (show) {
    if (!hudView_) hudView_ = new DNMRProgressView(rect(), this);
    hudView_->setGeometry(rect());
    hudView_->show();
    hudView_->raise();
  } else if (hudView_) {
    hudView_->hide();
    hudView_->deleteLater();
    hudView_ = nullptr;
  }
}

void WebLoginViewController::showAlertMessage(const QString& message, const std::optional<QString>& attributeString) {
  // One alert at a time: a message arriving meanwhile is dropped.
  if (alertWindowController_) return;
  auto* alert = new PopupAlertWindowController();
  alert->setAttribute(Qt::WA_DeleteOnClose);
  PopupAlertViewController* content = alert->contentViewController();
  content->setType(0);
  content->setAlertMsg(message);
  content->setAlertAttributeMsg(attributeString);
  QPointer<WebLoginViewController> guard(this);
  QPointer<PopupAlertWindowController> window(alert);
  content->setOnButtonTouchUpInside([guard, window](PopupAlertViewController*, qint32) {
    if (window) window->close();
    if (guard) guard->alertWindowController_ = nullptr;
  });
  alertWindowController_ = alert;
  alert->setWindowModality(Qt::ApplicationModal);
  // Over the login window: a window of its own would open wherever the window system puts it.
  windowpresent::present(alert, this, windowpresent::Place::Centre);
}

void WebLoginViewController::onSendFeedback() {
  const QString domainSet = platform::Bundle::stringForKey(QStringLiteral("DOMAIN_SET"));
  const QString supportAddress = platform::Bundle::stringForKey(QStringLiteral("SUPPORT_EMAIL"));
  if ((domainSet == QLatin1String("Prod") || domainSet == QLatin1String("ST")) && !supportAddress.isEmpty()) {
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(supportAddress);
    QDesktopServices::openUrl(mail);
  }
  // Zipping and uploading reads files and waits on the network.
  platform::DispatchQueue::global()->async([] { DNMRLogManager::instance()->zipArchiveAndUploadDDLogFileToServer(); });
}

void WebLoginViewController::showAboutPopup() {
  shell::openAboutWindow(aboutWindow_);
}

QWidget* WebLoginViewController::showCheckVersionVC(const QVariantMap& info) {
  return CheckVersionViewController::present(checkVersionWindow_, info);
}
