// The login form's controls as the user meets them: the password-reveal and check-box images,
// the error line that keeps its room, Return anywhere in the form, and the e-mail of the account
// signed in last.
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/foundation/MiscUtil.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/AvoidSelectAllSecureTextField.h"
#include "ui/foundation/AvoidSelectAllTextField.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/signin/WebLoginViewController.h"

namespace {

constexpr const char* kRevealImage = "icon_login_password_show";
constexpr const char* kConcealImage = "icon_login_password_hide";
constexpr int kRevealIconSide = 20;
constexpr int kCheckBoxSide = 18;
// Error texts may take two lines; the line keeps that much room while empty.
constexpr int kErrorLines = 2;

// Buttons that are only their image: no panel, neither pressed nor checked.
const QString kImageOnlyButton = QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }");

}  // namespace

void WebLoginViewController::styleFormControls() {
  for (QPushButton* button : {showPasswordButton_, autoLoginButton_}) {
    button->setStyleSheet(kImageOnlyButton);
    button->setText(QString());
  }
  showPasswordButton_->setIconSize(QSize(kRevealIconSide, kRevealIconSide));
  autoLoginButton_->setIconSize(QSize(kCheckBoxSide, kCheckBoxSide));
  updateRevealIcon();

  // The controls below the error line stay where they are whether it shows or not.
  QSizePolicy policy = incorrectInputLabel_->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  incorrectInputLabel_->setSizePolicy(policy);
  incorrectInputLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  incorrectInputLabel_->setFixedHeight(kErrorLines * incorrectInputLabel_->fontMetrics().lineSpacing());
}

void WebLoginViewController::updateRevealIcon() {
  const bool revealed = showPasswordButton_->isChecked();
  const QImage image = StyleUtil::getImageByName(QString::fromLatin1(revealed ? kConcealImage : kRevealImage));
  showPasswordButton_->setIcon(QPixmap::fromImage(
      image.scaled(kRevealIconSide, kRevealIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void WebLoginViewController::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  QWidget* focus = focusWidget();
  QWidget* form = loginButton_->parentWidget();
  // Text fields act on Return themselves and pass it on; the overlay has its own; a sign-in
  // under way is not started again.
  if (!enter || (event->modifiers() & ~Qt::KeypadModifier) || qobject_cast<QLineEdit*>(focus) || isVerifyViewShown() ||
      hudView() || !loginButton_->isEnabled() || (focus && focus != this && !form->isAncestorOf(focus))) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  onLoginButton();
}

QString WebLoginViewController::loginWindowTitle(const QString& email) {
  const QString name = MiscUtil::getAppName();
  // Ends with the program's name, which the window system would otherwise append.
  return email.isEmpty() ? name : email + QStringLiteral(" \u2014 ") + name;
}

void WebLoginViewController::showRememberedEmail() {
  QPointer<WebLoginViewController> guard(this);
  // The keychain is read off the GUI thread.
  platform::DispatchQueue::global()->async([guard] {
    LoginManager& session = LoginManager::instance();
    const QString account = session.loginAccountName();
    // An account whose data went with its logout is not known any more.
    const bool known = !account.isEmpty() && (session.checkAccountNameIsInAppAccounts(account) ||
                                              session.checkAccountNameIsInNeedCheckRemoteDeleteAccounts(account));
    const QString email = known ? AccountPreferenceManager::instance().getEmailByAccountName(account) : QString();
    if (email.isEmpty()) return;
    platform::DispatchQueue::main()->async([guard, email] {
      if (!guard) return;
      if (guard->emailField_->text().isEmpty()) {
        guard->emailField_->setText(email);
        if (guard->emailField_->hasFocus()) guard->securePasswordField_->setFocus(Qt::OtherFocusReason);
      }
      if (QWidget* window = guard->window(); window != guard) window->setWindowTitle(loginWindowTitle(email));
    });
  });
}
