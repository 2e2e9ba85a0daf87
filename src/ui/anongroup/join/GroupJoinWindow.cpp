/*
 * Owns the reusable join window and hands it its inputs. The map form of open unpacks a
 * notification and passes it to the other form, which builds the window if needed, fills it and
 * presents it.
 */
#include "ui/anongroup/join/GroupJoinWindow.h"

#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "ui/anongroup/join/GroupJoinViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/WindowPresent.h"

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
    windowpresent::adopt(windowController_, viewController_, foundation::localized(QStringLiteral("title_edit_group")),
                         new GroupJoinViewController);
  }
  // The inputs are replaced together, null or empty ones included, so nothing of the previous
  // group is left when reloadUI reads them.
  if (viewController_) {
    viewController_->groupInfo = group;
    viewController_->groupDataDict = dataDict;
    viewController_->qrCodeToken = qrCodeToken;
    viewController_->reloadUI();
  }
  windowpresent::present(windowController_, over, windowpresent::Place::CentreWhenHidden);
}

void GroupJoinWindow::closeAll() {
  windowpresent::closeAndDrop(windowController_);
  // With both pointers empty the next open builds a new window.
  viewController_ = nullptr;
}

// The content is returned without a parent and is not remembered here: the host has to take
// ownership, and closeAll does not reach it.
GroupJoinViewController* GroupJoinWindow::makeForSubGroup(const GroupInfoPtr& subGroup) {
  auto* content = new GroupJoinViewController;
  content->groupInfo = subGroup;
  content->reloadUI();
  return content;
}
