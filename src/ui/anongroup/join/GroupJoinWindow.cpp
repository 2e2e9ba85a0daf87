#include "ui/anongroup/join/GroupJoinWindow.h"

#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "ui/anongroup/join/GroupJoinViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

GroupJoinWindow::GroupJoinWindow() = default;

GroupJoinWindow::~GroupJoinWindow() {
  closeAll();
}

void GroupJoinWindow::open(const QVariantMap& userInfo, QWidget* over) {
  open(userInfo.value(QStringLiteral("group")).value<GroupInfoPtr>(),
       userInfo.value(QStringLiteral("dataDict")).toMap(), userInfo.value(QStringLiteral("qrCodeToken")).toString(),
       over);
}

void GroupJoinWindow::open(const GroupInfoPtr& group, const QVariantMap& dataDict, const QString& qrCodeToken,
                           QWidget* over) {
  if (!windowController_) {
    auto* window = new CustomTittleWindowController(foundation::localized(QStringLiteral("title_edit_group")));
    auto* content = new GroupJoinViewController;
    window->setContentViewController(content);
    windowController_ = window;
    viewController_ = content;
  }
  if (viewController_) {
    viewController_->groupInfo = group;
    viewController_->groupDataDict = dataDict;
    viewController_->qrCodeToken = qrCodeToken;
    viewController_->reloadUI();
  }
  CustomTittleWindowController* window = windowController_;
  const QWidget* host = over ? over->window() : nullptr;
  if (host && host != window && host->isVisible() && !window->isVisible())
    window->move(host->geometry().center() - window->rect().center());
  window->show();
  window->raise();
  window->activateWindow();
}

void GroupJoinWindow::closeAll() {
  if (CustomTittleWindowController* window = windowController_) {
    window->closeWindow();
    window->deleteLater();
  }
  windowController_ = nullptr;
  viewController_ = nullptr;
}

GroupJoinViewController* GroupJoinWindow::makeForSubGroup(const GroupInfoPtr& subGroup) {
  auto* content = new GroupJoinViewController;
  content->groupInfo = subGroup;
  content->reloadUI();
  return content;
}
