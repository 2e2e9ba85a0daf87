/*
 * Keeps at most one create-group window and turns a request map into either a new window or an
 * update of the open one. Both tracked pointers must be live for reuse; closing by any bound route
 * clears them, so the next request builds afresh.
 */
#include "ui/groupmanage/create/CreateGroupWindow.h"

#include "core/foundation/BundleEx.h"
#include "core/groupmanage/CreateGroupRules.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "ui/groupmanage/create/CreateGroupViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/WindowPresent.h"

CreateGroupWindow::CreateGroupWindow() = default;

CreateGroupWindow::~CreateGroupWindow() {
  closeAll();
}

void CreateGroupWindow::open(const QVariantMap& userInfo, QWidget* over) {
  const std::optional<int> type = creategroup::typeForPopupType(userInfo.value(QStringLiteral("type")).toString());
  if (!type) return;
  const auto main = userInfo.value(QStringLiteral("mainGroupinfo")).value<std::shared_ptr<GroupInfo>>();
  const auto contact = userInfo.value(QStringLiteral("contact")).value<std::shared_ptr<Contact>>();
  if (!windowController_ || !viewController_) {
    // Reached also when just one of the two pointers has gone null, so the leftover window is
    // released before a new pair is adopted.
    forget();
    const QString title =
        foundation::localized(*type == creategroup::kTypeSub ? QStringLiteral("window_title_create_subgroup")
                                                             : QStringLiteral("item_create_group"));
    auto* content = new CreateGroupViewController(*type, *type == creategroup::kTypeSub ? main : nullptr);
    CustomTittleWindowController* window = windowpresent::adopt(windowController_, viewController_, title, content);
    // The form's own close and the window's close signal both end in forget(). Running it twice is
    // harmless, as the second call finds null pointers.
    content->closeWindowCompletion = [this] { forget(); };
    QObject::connect(window, &CustomTittleWindowController::didCloseWindow, window, [this] { forget(); });
  } else {
    viewController_->setCreateGroupType(*type, main);
  }
  if (contact) viewController_->setupDefaultSelectContact(contact);
  windowpresent::present(windowController_, over, windowpresent::Place::CentreWhenHidden);
}

void CreateGroupWindow::forget() {
  // Deletion is deferred because this can run inside a callback of the very window or form being
  // released.
  if (CustomTittleWindowController* window = windowController_) window->deleteLater();
  windowController_ = nullptr;
  viewController_ = nullptr;
}

void CreateGroupWindow::closeAll() {
  if (CustomTittleWindowController* window = windowController_) window->closeWindow();
  forget();
}
