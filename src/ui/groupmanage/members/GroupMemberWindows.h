#pragma once
// The main window's group member windows, each made on its first opening and reused until
// closeAll(): the members window ("MainVCPopupEditGroupVC", titled "title_edit_group") and the
// banned-members window ("MainVCPopupGroupBanMemberVC", titled "Banned Member"). Both ask the
// retained-message servicer to reload a group whose member list is empty first. GUI thread.
#include <QPointer>
#include <QVariantMap>

#include "ui/groupmanage/members/EditGroupViewController.h"
#include "ui/groupmanage/members/GroupBanMemberListViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

class QWidget;

class GroupMemberWindows {
 public:
  GroupMemberWindows();
  ~GroupMemberWindows();
  GroupMemberWindows(const GroupMemberWindows&) = delete;
  GroupMemberWindows& operator=(const GroupMemberWindows&) = delete;

  // userInfo {"group": GroupInfoPtr}; without a group nothing opens. `over`: the window it
  // opens over the middle of (may be null).
  void openEditGroup(const QVariantMap& userInfo, QWidget* over);
  void openBanMembers(const QVariantMap& userInfo, QWidget* over);
  // The members window's invite view for the group: the members window opens first when there
  // is none; one that was open switches to the group (unless it holds that very record) and is
  // not raised.
  void openInvite(const QVariantMap& userInfo, QWidget* over);
  void closeAll();

  EditGroupViewController* editGroupViewController() const { return editGroup_; }
  GroupBanMemberListViewController* banMemberViewController() const { return banMembers_; }
  CustomTittleWindowController* editGroupWindow() const { return editGroupWindow_; }
  CustomTittleWindowController* banMemberWindow() const { return banMembersWindow_; }

 private:
  QPointer<CustomTittleWindowController> editGroupWindow_;
  QPointer<EditGroupViewController> editGroup_;
  QPointer<CustomTittleWindowController> banMembersWindow_;
  QPointer<GroupBanMemberListViewController> banMembers_;
};
