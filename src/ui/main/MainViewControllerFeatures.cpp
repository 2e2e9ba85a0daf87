// The main view's feature windows: the tab bar's buttons, the profile button, and the requests
// other parts post for them. The windows themselves are MainFeatureWindows'.
#include <QMouseEvent>

#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "ui/chatlist/ChatListViewController.h"
#include "ui/main/MainFeatureWindows.h"
#include "ui/main/MainKeys.h"
#include "ui/main/MainViewControllerHooks.h"

using mainview::hooks;

// Routes posted requests, tab bar taps and function keys to featureWindows_, which is used
// unchecked and so must exist before the first of them arrives. Settings go through a registered
// hook instead, and without that hook the press opens nothing. A tab button and its function key
// end in the same featureWindows_ call, so a change to one belongs in the other too.
void MainViewController::registerFeatureObservers() {
  using N = const platform::Notification&;
  // The request travels as the object; the group's head menu gives it as the user info.
  const auto requestOf = [](N n) {
    // A map in the object wins even when it is empty; with any other object type the user info is
    // passed on, empty or not.
    return n.object.typeId() == QMetaType::QVariantMap ? n.object.toMap() : n.userInfo;
  };
  observe(foundation::kShowKanbanNotification,
          [requestOf](MainViewController* self, N n) { self->featureWindows_->showKanban(requestOf(n)); });
  // No fallback to the user info here: a request whose object is not a map is dropped.
  observe(foundation::kShowCardNotification, [](MainViewController* self, N n) {
    if (n.object.typeId() == QMetaType::QVariantMap) self->featureWindows_->showCard(n.object.toMap());
  });
  observe(foundation::kShowGalleryNotification,
          [](MainViewController* self, N n) { self->featureWindows_->showGallery(n.object); });
  observe(foundation::kReloadGalleryNotification,
          [](MainViewController* self, N n) { self->featureWindows_->reloadGallery(n.object); });
  observe(foundation::kSelectGalleryItemNotification,
          [](MainViewController* self, N n) { self->featureWindows_->selectGalleryItem(n.object); });
  observe(foundation::kShowPersonalMomentNotification,
          [](MainViewController* self, N n) { self->featureWindows_->showPersonalMoment(n.object); });
  observe(foundation::kShowStickerStoreNotification,
          [](MainViewController* self, N n) { self->featureWindows_->showStickerStore(n.object); });
  observe(foundation::kKeepSetupNotification,
          [](MainViewController* self, N) { self->featureWindows_->onSafeboxSetup(); });
  observe(foundation::kKeepPasswordNotification,
          [](MainViewController* self, N n) { self->featureWindows_->showEnterSafeboxPassword(n.userInfo); });
}

// ---- The tab bar and the function keys ----

void MainViewController::tabbarButtonDidTapSetting() {
  // The number picks what the settings window opens on: 1, as in showAboutPopup, when the store
  // has a newer version, else 0.
  if (const auto show = hooks().features.showSetting)
    show(this, LoginManager::instance().haveNewVersionInStore() ? 1 : 0);
}

void MainViewController::tabbarButtonDidTapSafeBox() {
  featureWindows_->tapSafebox();
}

void MainViewController::tabbarButtonDidTapKanBan() {
  featureWindows_->showBoardMe();
}

void MainViewController::tabbarButtonDidTapMoment() {
  featureWindows_->showMoment(std::nullopt);
}

void MainViewController::tabbarButtonDidTapMe() {
  featureWindows_->showMeWindow();
}

void MainViewController::onOpenMoment() {
  featureWindows_->showMoment(std::nullopt);
}

void MainViewController::onOpenMe() {
  featureWindows_->showMeWindow();
}

void MainViewController::onOpenSafeBox() {
  featureWindows_->tapSafebox();
}

void MainViewController::onOpenKanban() {
  featureWindows_->showBoardMe();
}

// ---- The profile button and the chat views' requests ----

void MainViewController::onProfileButton() {
  // Stays at 0 even when a newer version is in the store, unlike the tab bar's button.
  if (const auto show = hooks().features.showSetting) show(this, 0);
}

// The event type is tested first because the cast to QMouseEvent is valid only for mouse events.
// Returning true ends the press here, so the watched widget never gets it; other events go on to
// the base class.
bool MainViewController::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
      (watched == avatarImageView_ || (profileStackeView_ && watched == profileStackeView_->parentWidget()))) {
    onProfileButton();
    return true;
  }
  return DNMRAlertBaseViewController::eventFilter(watched, event);
}

void MainViewController::reloadAfterChange() {
  // One copy serves both the test and the call, so a hook changed in between cannot leave an empty
  // function to call.
  const mainview::Hooks h = hooks();
  if (h.search.refreshSearchResultList) h.search.refreshSearchResultList(this);
  // The contact list is refreshed by method name, and only once the chat list exists.
  if (chatListViewController_) mainview::invokeIfPresent(contactListViewController_, "refreshContactList");
}
