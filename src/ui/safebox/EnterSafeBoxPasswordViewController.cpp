/*
 * Asks for the safe box password, or for a name, in one form whose mode is set by type. The form
 * is built once, on loading or first show, so type and descriptionTitle have to be set before
 * then. Confirming a name hands the text to inputDoneCallback. Confirming a password checks it on
 * a background queue and brings the code back to the main queue, where failure calls wrongCallback
 * and success runs successCallback, posts the sync notification and closes the window.
 */
#include "ui/safebox/EnterSafeBoxPasswordViewController.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QShowEvent>

#include "core/crypto/HashKey.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/safebox/SafeBoxKeyBackup.h"
#include "core/safebox/SafeBoxTexts.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/DefaultStyle.h"

namespace st = safeboxtexts;

namespace {

constexpr qint64 kGradientStyle = 2;
constexpr int kTitleFontSize = 20;
constexpr int kInputFontSize = 16;
constexpr int kSideInset = 60;
constexpr int kTitleTop = 200;
constexpr int kGap = 24;
constexpr int kInputHeight = 40;
constexpr int kInputPadding = 10;
constexpr int kButtonWidth = 160;
constexpr int kButtonHeight = 36;
// Black at alpha 0x33, as "33000000" reads.
constexpr char kInputBoxStyle[] =
    "#textFieldContentView { border: 1px solid rgba(0, 0, 0, 51); border-radius: 2px; background: transparent; }";

// Enter and Return in the password field confirm (pressEnter); the field keeps every other key.
class PasswordField : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  std::function<void()> onEnter;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onEnter) {
      onEnter();
      event->accept();
      return;
    }
    QLineEdit::keyPressEvent(event);
  }
};

}  // namespace

EnterSafeBoxPasswordViewController::EnterSafeBoxPasswordViewController(QWidget* parent) : QWidget(parent) {
  setMinimumSize(kMinWidth, kMinHeight);
}

EnterSafeBoxPasswordViewController::~EnterSafeBoxPasswordViewController() = default;

void EnterSafeBoxPasswordViewController::loadView() {
  if (loaded_) return;
  // Set before customUI, since layoutContent, called at its end, does nothing while it is false.
  loaded_ = true;
  customUI();
}

void EnterSafeBoxPasswordViewController::showEvent(QShowEvent* event) {
  // Built before the focus calls below, which need the fields; type leaves at most one of the two
  // visible, so only that one takes the focus.
  loadView();
  QWidget::showEvent(event);
  if (passwordTextField_ && passwordTextField_->isVisible()) passwordTextField_->setFocus();
  if (normalTextView_ && normalTextView_->isVisible()) normalTextView_->setFocus();
}

void EnterSafeBoxPasswordViewController::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutContent();
}

void EnterSafeBoxPasswordViewController::customUI() {
  stringLabel_ = new QLabel(this);
  stringLabel_->setTextFormat(Qt::PlainText);
  stringLabel_->setAlignment(Qt::AlignCenter);
  stringLabel_->setWordWrap(true);
  stringLabel_->setFont(DefaultStyle::systemFont(kTitleFontSize));
  // Only a null title falls back to the standard text; an empty but non-null one is shown as it
  // is.
  stringLabel_->setText(descriptionTitle.isNull() ? foundation::localized(st::kEnterPasswordTitleKey)
                                                  : descriptionTitle);

  textFieldContentView_ = new QWidget(this);
  textFieldContentView_->setObjectName(QStringLiteral("textFieldContentView"));
  textFieldContentView_->setAttribute(Qt::WA_StyledBackground);
  textFieldContentView_->setStyleSheet(QString::fromLatin1(kInputBoxStyle));

  auto* field = new PasswordField(textFieldContentView_);
  field->onEnter = [this] { pressEnter(); };
  passwordTextField_ = field;
  passwordTextField_->setEchoMode(QLineEdit::Password);
  passwordTextField_->setFrame(false);
  passwordTextField_->setAttribute(Qt::WA_MacShowFocusRect, false);
  passwordTextField_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
  passwordTextField_->setHidden(true);

  // Both inputs are made whatever the type is and start hidden, so layoutContent can place both
  // without asking which is in use.
  normalTextView_ = new IMTextView(textFieldContentView_);
  normalTextView_->setFrameShape(QFrame::NoFrame);
  normalTextView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  normalTextView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  normalTextView_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; }"));
  normalTextView_->setHidden(true);

  if (type == kTypePassword) {
    passwordTextField_->setPlaceholderText(foundation::localized(st::kPasswordPlaceholderKey));
    passwordTextField_->setFont(DefaultStyle::systemFont(kInputFontSize));
    passwordTextField_->setHidden(false);
  } else if (type == kTypeNameInput) {
    normalTextView_->setFont(DefaultStyle::systemFont(kInputFontSize));
    normalTextView_->updatePlaceHolderString(foundation::localized(st::kNamePlaceholderKey));
    normalTextView_->setEditDelegate(this);
    normalTextView_->setHidden(false);
  }

  confirmButton_ = new BVStyleButton(this);
  confirmButton_->initialize();
  confirmButton_->setupStyle(kGradientStyle);
  confirmButton_->setupTitle(foundation::localized(st::kDoneKey));
  connect(confirmButton_.data(), &QAbstractButton::clicked, this, [this] { onConfirmButton(); });
  // Made while the sheet comes up (its first show): children made then are not shown with it.
  stringLabel_->show();
  textFieldContentView_->show();
  confirmButton_->show();
  layoutContent();
}

// Stacks title, input box and button from the top. With a width of 500 and a title 28 high, the
// content is 500 - 120 = 380 wide, the title ends at 227, the box starts at 227 + 1 + 24 = 252 and
// the button at 252 + 40 + 24 = 316.
void EnterSafeBoxPasswordViewController::layoutContent() {
  if (!loaded_ || !stringLabel_) return;
  const int contentWidth = std::max(0, width() - 2 * kSideInset);
  const int titleHeight = stringLabel_->heightForWidth(contentWidth);
  stringLabel_->setGeometry(kSideInset, kTitleTop, contentWidth, std::max(titleHeight, kTitleFontSize + 8));
  const int boxTop = stringLabel_->geometry().bottom() + 1 + kGap;
  textFieldContentView_->setGeometry(kSideInset, boxTop, contentWidth, kInputHeight);
  const QRect inner(kInputPadding, 0, std::max(0, contentWidth - 2 * kInputPadding), kInputHeight);
  passwordTextField_->setGeometry(inner);
  normalTextView_->setGeometry(inner.adjusted(-kInputPadding / 2, 4, 0, -2));
  confirmButton_->setGeometry((width() - kButtonWidth) / 2, boxTop + kInputHeight + kGap, kButtonWidth, kButtonHeight);
}

void EnterSafeBoxPasswordViewController::onConfirmButton() {
  if (type == kTypePassword) {
    checkPassword();
  } else if (type == kTypeNameInput) {
    if (inputDoneCallback && normalTextView_) inputDoneCallback(normalTextView_->toPlainText());
  }
}

void EnterSafeBoxPasswordViewController::pressEnter() {
  onConfirmButton();
}

void EnterSafeBoxPasswordViewController::checkPassword() {
  // Enter can still arrive while the button is disabled, so the flag is what stops a second check.
  if (checking_ || !passwordTextField_) return;
  QString password = passwordTextField_->text();
  // The typed password leaves the field at once; only the check below holds it.
  passwordTextField_->clear();
  checking_ = true;
  if (confirmButton_) confirmButton_->setEnabled(false);
  // Read here, so the key is restored for the account signed in when the check began, even if that
  // changes meanwhile.
  const QString account = LoginManager::instance().loginAccountName();
  QPointer<EnterSafeBoxPasswordViewController> self(this);
  // The worker gets copies of the members and uses self only to pass it on; the widget is touched
  // on the main queue alone, after the test that it still exists.
  platform::DispatchQueue::global()->async([self, password = std::move(password), hash = passwordHash,
                                            encrypted = encryptedKey, last = lastCreateTime, account]() mutable {
    safeboxbackup::Unlock unlock = safeboxbackup::unlockWithPassword(password, hash, encrypted);
    // clear() alone would let go of the characters without overwriting them; the lambda is mutable
    // to allow this.
    password.fill(QChar(0));
    password.clear();
    int code = unlock.errorCode;
    // The key is read only when the code is 0. A password that unlocks but whose key cannot be
    // restored is reported as code 1 and so ends in wrongCallback.
    if (code == 0 && !safeboxbackup::restoreKey(*unlock.key, last, account)) code = 1;
    platform::DispatchQueue::main()->async([self, code] {
      if (self) self->onCheckDone(code);
    });
  });
}

void EnterSafeBoxPasswordViewController::onCheckDone(int errorCode) {
  // Reset for both outcomes, so that after a wrong password the user can try again.
  checking_ = false;
  if (confirmButton_) confirmButton_->setEnabled(true);
  if (errorCode == 0) {
    onDecodeSuccess();
    return;
  }
  if (wrongCallback) wrongCallback(safeboxbackup::wrongPasswordText(errorCode));
}

void EnterSafeBoxPasswordViewController::onDecodeSuccess() {
  if (successCallback) {
    // Moved out and cleared before the call, so it runs at most once even if it leads back here.
    // The widget has to outlive the call, as the notification and the closing follow.
    const std::function<void()> success = std::move(successCallback);
    successCallback = nullptr;
    success();
  }
  postNotificationWithSyncEnable(true);
  onBackButton();
}

void EnterSafeBoxPasswordViewController::postNotificationWithSyncEnable(bool enable) {
  platform::NotificationCenter::defaultCenter().post(
      foundation::kKeepSyncNotification, {},
      {{foundation::kKeepSyncAccountNameKey, LoginManager::instance().loginAccountName()},
       {st::kUserInfoSyncEnable, enable}});
}

void EnterSafeBoxPasswordViewController::onBackButton() {
  // window() returns the widget itself when it has no parent window; then nothing is closed.
  if (QWidget* top = window(); top && top != this) top->close();
}

bool EnterSafeBoxPasswordViewController::textViewShouldChangeText(IMTextView* view, int, int,
                                                                  const QString& replacement) {
  // An empty replacement is a deletion, allowed at any length so that a name at the limit can
  // still be shortened.
  if (view != normalTextView_ || replacement.isEmpty()) return true;
  return normalTextView_->toPlainText().size() < kNameLimit;
}
