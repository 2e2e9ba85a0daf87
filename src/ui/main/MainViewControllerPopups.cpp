// The main view's pop-ups: the logout dialog, the about window, the upgrade prompt and the
// generic alert.
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/main/MainKeys.h"
#include "ui/main/MainViewControllerHooks.h"
#include "ui/shell/AboutViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"
#include "ui/shell/WindowPresent.h"
#include "ui/signin/CheckVersionViewController.h"
#include "ui/signin/LogOutViewController.h"

using mainview::hooks;

namespace {

// Logouts wait on the keychain and the account's files: never on the main thread, one at a time.
platform::DispatchQueue::Ptr logoutQueue() {
  static const platform::DispatchQueue::Ptr queue =
      platform::DispatchQueue::create(QStringLiteral("DNMR.MainViewController.Logout"));
  return queue;
}

void presentWindow(QWidget* window, QWidget* over) {
  windowpresent::present(window, over, windowpresent::Place::Centre);
}

}  // namespace

// ---- Logout dialog ----

void MainViewController::showLogoutAlert() {
  closePopupWindow();
  if (const auto close = hooks().features.closeSettingWindow) close(this);
  if (CustomTittleWindowController* old = logoutWindowController_) {
    if (QWidget* content = old->contentViewController()) content->disconnect(this);
    old->closeWindow();
    old->deleteLater();
  }

  auto* window = new CustomTittleWindowController(QString());
  window->setAttribute(Qt::WA_DeleteOnClose);
  auto* dialog = new LogOutViewController;
  window->setContentViewController(dialog);
  // Application-modal while it is up; closing the window ends that.
  window->setWindowModality(Qt::ApplicationModal);
  logoutWindowController_ = window;

  connect(dialog, &LogOutViewController::onCancelBlock, window, &CustomTittleWindowController::closeWindow);
  const auto logout = [this, window](bool deleteLocalData) {
    window->closeWindow();
    closePopupWindow();
    closeAllPopupWindow();
    const QString account = LoginManager::instance().loginAccountName();
    if (deleteLocalData) {
      if (const auto reset = hooks().stickerReset) reset(account);
      DLogInfo("LOGOUT logoutVC.onLogoutAndClearBlock");
    } else {
      DLogInfo("LOGOUT logoutVC.onLogoutBlock");
    }
    // The server hears the logout while the token is still stored; then the account is
    // unlinked (its data deleted when asked) and "userLogout" brings the login window.
    logoutQueue()->async([deleteLocalData] { LoginManager::instance().logoutCurrentAccount(deleteLocalData); });
  };
  connect(dialog, &LogOutViewController::onLogoutBlock, this, [logout] { logout(false); });
  connect(dialog, &LogOutViewController::onLogoutAndClearBlock, this, [logout] { logout(true); });
  presentWindow(window, this);
}

// ---- The settings window and the function keys' windows ----

void MainViewController::showAboutPopup() {
  closePopupWindow();
  if (const auto show = hooks().features.showSetting) show(this, 1);
}

void MainViewController::showFeedback() {
  closePopupWindow();
  if (const auto show = hooks().features.showSetting) show(this, 2);
}

void MainViewController::showSetting() {
  closePopupWindow();
  if (const auto show = hooks().features.showSetting) show(this, std::nullopt);
}

QWidget* MainViewController::showCheckVersionVC(const QVariantMap& info) {
  closePopupWindow();
  return CheckVersionViewController::present(popupWindowController_, info, this);
}

void MainViewController::onOpenHotKeyList() {
  if (const auto show = hooks().features.showSetting) show(this, 3);
}

// ---- Generic alert ----

void MainViewController::closePopupWindow() {
  if (QWidget* popup = popupWindowController_) {
    popupWindowController_ = nullptr;
    popup->close();
  }
}

void MainViewController::popupNormalAlert(const QVariantMap& userInfo) {
  closePopupWindow();
  if (userInfo.isEmpty()) return;
  // Posters hand over a text in the user's language or a key of the text tables ("success",
  // "failed"); a text that is no key shows as it stands.
  showAlert(foundation::localized(userInfo.value(mainwindow::kMsgKey).toString()));
}

void MainViewController::showAlert(const QString& message) {
  QPointer<MainViewController> self(this);
  platform::DispatchQueue::main()->async([self, message] {
    if (self) self->presentAlert(message);
  });
}

void MainViewController::presentAlert(const QString& message) {
  closePopupWindow();
  auto* window = new PopupAlertWindowController;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowModality(Qt::ApplicationModal);
  PopupAlertViewController* alert = window->contentViewController();
  alert->setType(PopupAlertViewController::kAlertTypeOK);
  alert->setAlertMsg(message);
  QPointer<MainViewController> self(this);
  alert->setOnButtonTouchUpInside([self](PopupAlertViewController* content, qint32) {
    QWidget* alertWindow = content->window();
    if (self && self->popupWindowController_ == alertWindow) self->popupWindowController_ = nullptr;
    alertWindow->close();
  });
  connect(window, &PopupAlertWindowController::popupAlertWindowWillClose, this,
          [this](PopupAlertWindowController* closing) {
            if (popupWindowController_ == closing) popupWindowController_ = nullptr;
          });
  popupWindowController_ = window;
  presentWindow(window, this);
}
