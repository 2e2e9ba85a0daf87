#include "ui/groupmanage/create/CreateGroupWindow.h"

#include "core/foundation/BundleEx.h"
#include "core/groupmanage/CreateGroupRules.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "ui/groupmanage/create/CreateGroupViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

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
    forget();
    const QString title =
        foundation::localized(*type == creategroup::kTypeSub ? QStringLiteral("window_title_create_subgroup")
                                                             : QStringLiteral("item_create_group"));
    auto* window = new CustomTittleWindowController(title);
    auto* content = new CreateGroupViewController(*type, *type == creategroup::kTypeSub ? main : nullptr);
    window->setContentViewController(content);
    windowController_ = window;
    viewController_ = content;
    content->closeWindowCompletion = [this] { forget(); };
    QObject::connect(window, &CustomTittleWindowController::didCloseWindow, window, [this] { forget(); });
  } else {
    viewController_->setCreateGroupType(*type, main);
  }
  if (contact) viewController_->setupDefaultSelectContact(contact);
  CustomTittleWindowController* window = windowController_;
  const QWidget* host = over ? over->window() : nullptr;
  if (host && host != window && host->isVisible() && !window->isVisible())
    window->move(host->geometry().center() - window->rect().center());
  window->show();
  window->raise();
  window->activateWindow();
}

void CreateGroupWindow::forget() {
  if (CustomTittleWindowController* window = windowController_) window->deleteLater();
  windowController_ = nullptr;
  viewController_ = nullptr;
}

void CreateGroupWindow::closeAll() {
  if (CustomTittleWindowController* window = windowController_) window->closeWindow();
  forget();
}
