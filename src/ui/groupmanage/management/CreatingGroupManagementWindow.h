#pragma once
// The management window of a group being created (the secret-chat and group creation windows both
// open it): made once, owned by the creation window, its pane telling `delegate` while the owner
// lives, then brought to the front where it is.
#include <QPointer>
#include <optional>

#include "ui/groupmanage/management/GroupManagementViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace creatinggroupmanagement {

// `isTempGroup` is set on the pane when given; `height` is the window's height.
void show(QWidget* owner, GroupManagementViewControllerDelegate* delegate,
          QPointer<CustomTittleWindowController>& window, QPointer<GroupManagementViewController>& pane,
          std::optional<bool> isTempGroup, int height);

}  // namespace creatinggroupmanagement
