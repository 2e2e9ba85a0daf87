/*
 * Creates the notification window and its controller on demand and brings them to the front. Both
 * are held by weak pointers that turn null if the object is destroyed, so the next showing makes
 * whichever one is gone.
 */
#include "ui/notifications/NotificationListWindow.h"

#include <QPointer>

#include "core/foundation/BundleEx.h"
#include "ui/notifications/NotificationListViewController.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

namespace notificationlist {

namespace {
QPointer<ResizableCustomTittleWindowController>& window() {
  static QPointer<ResizableCustomTittleWindowController> value;
  return value;
}
QPointer<NotificationListViewController>& controller() {
  static QPointer<NotificationListViewController> value;
  return value;
}
}  // namespace

void showNotificationList(const std::function<void(NotificationListViewController*)>& made) {
  if (!controller()) {
    controller() = new NotificationListViewController;
    // Runs before the first load, so the owner's connections are in place when results arrive.
    if (made) made(controller());
  }
  if (!window()) {
    window() = new ResizableCustomTittleWindowController(foundation::localized(QString::fromLatin1(kWindowTitleKey)));
    // Closing only hides the window, which keeps it and its content for the next showing.
    window()->setAttribute(Qt::WA_DeleteOnClose, false);
    window()->setContentViewController(controller());
    window()->setMinimumSize(kWindowWidth, kWindowHeight);
    window()->setMaximumSize(kWindowMaxWidth, kWindowMaxHeight);
    window()->resize(kWindowWidth, kWindowHeight);
  }
  // An already visible window gets no show event from show(), so the reload is asked for here.
  controller()->loadData();
  window()->show();
  window()->raise();
  window()->activateWindow();
}

void closeNotificationList() {
  if (window() && window()->isVisible()) window()->closeWindow();
}

ResizableCustomTittleWindowController* notificationListWindow() {
  return window();
}

NotificationListViewController* notificationListViewController() {
  return controller();
}

}  // namespace notificationlist
