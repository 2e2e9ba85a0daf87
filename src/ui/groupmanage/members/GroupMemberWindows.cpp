/*
 * Builds each window together with its content controller and keeps both in QPointers, so a window
 * destroyed elsewhere reads as null here. Each open method takes the group from userInfo, makes
 * the pair anew if either half is gone, hands the group to the content and presents the window.
 * openInvite() goes through openEditGroup() when there is no members window to use. closeAll()
 * drops both pairs and also runs on destruction.
 */
#include "ui/groupmanage/members/GroupMemberWindows.h"

#include "core/foundation/BundleEx.h"
#include "core/groupmanage/GroupMemberList.h"
#include "core/groups/GroupInfo.h"
#include "ui/groupmanage/members/EditGroupViewController.h"
#include "ui/groupmanage/members/GroupBanMemberListViewController.h"
#include "ui/groupmanage/members/GroupMemberTexts.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/WindowPresent.h"

namespace {

// A missing "group" entry or one of another type gives a null pointer, which the callers test
// before they go on.
GroupInfoPtr groupOf(const QVariantMap& userInfo) {
  return userInfo.value(QStringLiteral("group")).value<GroupInfoPtr>();
}

void present(CustomTittleWindowController* window, QWidget* over) {
  windowpresent::present(window, over, windowpresent::Place::CentreWhenHidden);
}

using windowpresent::closeAndDrop;

}  // namespace

GroupMemberWindows::GroupMemberWindows() = default;

GroupMemberWindows::~GroupMemberWindows() {
  closeAll();
}

void GroupMemberWindows::openEditGroup(const QVariantMap& userInfo, QWidget* over) {
  const GroupInfoPtr group = groupOf(userInfo);
  if (!group) return;
  if (group->memberList.isEmpty()) groupmembers::reloadMemberList(group);
  // If just one half survives, the old window is dropped first, so that window and content come
  // from the same build.
  if (!editGroupWindow_ || !editGroup_) {
    closeAndDrop(editGroupWindow_);
    auto* window = new CustomTittleWindowController(foundation::localized(groupmembertexts::kEditGroupTitleKey));
    auto* content = new EditGroupViewController;
    window->setContentViewController(content);
    QPointer<CustomTittleWindowController> weakWindow(window);
    // The closure compares windows, so a late close request from an earlier content leaves a newer
    // window open.
    content->closeWindowCompletion = [this, weakWindow] {
      if (editGroupWindow_ == weakWindow.data()) closeAndDrop(editGroupWindow_);
    };
    editGroupWindow_ = window;
    editGroup_ = content;
  }
  editGroup_->setSelectGroup(group);
  present(editGroupWindow_, over);
}

void GroupMemberWindows::openBanMembers(const QVariantMap& userInfo, QWidget* over) {
  const GroupInfoPtr group = groupOf(userInfo);
  if (!group) return;
  if (!banMembersWindow_ || !banMembers_) {
    closeAndDrop(banMembersWindow_);
    auto* window = new CustomTittleWindowController(foundation::localized(groupmembertexts::kBannedMemberTitleKey));
    auto* content = new GroupBanMemberListViewController;
    window->setContentViewController(content);
    QPointer<CustomTittleWindowController> weakWindow(window);
    content->closeWindowCompletion = [this, weakWindow] {
      if (banMembersWindow_ == weakWindow.data()) closeAndDrop(banMembersWindow_);
    };
    banMembersWindow_ = window;
    banMembers_ = content;
  }
  if (group->memberList.isEmpty()) groupmembers::reloadMemberList(group);
  banMembers_->setSelectGroup(group);
  present(banMembersWindow_, over);
}

void GroupMemberWindows::openInvite(const QVariantMap& userInfo, QWidget* over) {
  const GroupInfoPtr group = groupOf(userInfo);
  if (!group) return;
  if (!editGroupWindow_ || !editGroup_) openEditGroup(userInfo, over);
  if (!editGroup_) return;
  // Compares pointers, not ids: another record of the same group is selected again, while a group
  // just set by openEditGroup() is not.
  if (editGroup_->selectGroup() != group) editGroup_->setSelectGroup(group);
  editGroup_->showInviteVC();
}

void GroupMemberWindows::closeAll() {
  closeAndDrop(editGroupWindow_);
  closeAndDrop(banMembersWindow_);
  // Clearing the contents as well makes the next opening build a new pair, even if an old content
  // still exists.
  editGroup_ = nullptr;
  banMembers_ = nullptr;
}
