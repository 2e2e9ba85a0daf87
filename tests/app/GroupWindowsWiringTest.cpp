// The group windows as the program wires them to the main window's requests: each opens on its
// request with the request's group or kind, and all go with the main window's other feature
// windows.
#include <QApplication>
#include <QPointer>

#include "ChatRoomActionsTestSupport.h"
#include "TestSupport.h"
#include "app/GroupWindowsWiring.h"
#include "core/groups/GroupInfo.h"
#include "ui/anongroup/create/AnonymousGroupCreateViewController.h"
#include "ui/anongroup/join/GroupJoinViewController.h"
#include "ui/anongroup/members/AnonymousGroupMemberViewController.h"
#include "ui/anongroup/profile/AnonymousGroupProfileViewController.h"
#include "ui/contacts/add/AddContactLater.h"
#include "ui/contacts/add/AddContactViewController.h"
#include "ui/groupmanage/create/CreateGroupViewController.h"
#include "ui/groupmanage/members/EditGroupViewController.h"
#include "ui/groupmanage/members/GroupBanMemberListViewController.h"
#include "ui/groupmanage/subgroups/SubGroupLater.h"
#include "ui/groupsettings/window/AnonymousGroupMainSettingViewController.h"
#include "ui/groupsettings/window/GroupSettingsLater.h"
#include "ui/main/MainViewController.h"

namespace {

// Calls the hooks that the wiring fills in and looks at the real widgets that result. The first
// test drives the main window's request table from opening to closing and finds windows through
// shown(). The second asks the installed page makers for widgets directly, so nothing has to be on
// screen there. Both begin with a stored group read back through GroupInfo, and that same pointer
// is what the windows and pages receive.
class GroupWindowsWiringTest : public chatlisttest::ChatListActionsTest {
 protected:
  // Looks for a visible top-level widget that is a T itself or holds one at any depth, so it finds
  // a bare window as well as a controller placed inside one. Hidden top-level widgets are passed
  // over, so a window that is closed but not yet deleted already counts as gone.
  template <typename T>
  static T* shown() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (!widget->isVisible()) continue;
      if (auto* found = qobject_cast<T*>(widget)) return found;
      if (auto* found = widget->findChild<T*>()) return found;
    }
    return nullptr;
  }
};

TEST_F(GroupWindowsWiringTest, EachRequestOpensItsWindowAndAllCloseWithTheFeatureWindows) {
  addGroup(820, "Climbers", {member("alice", 11, 1), member("bob", 0, 2)});
  const GroupInfoPtr group = GroupInfo::readByGroupID(820);
  ASSERT_TRUE(group);
  int closedBefore = 0;
  MainViewController::FeatureWindows features;
  // Set before groupWindows() so that the wiring meets a close handler that is already there. The
  // count of 1 after closing shows that this handler is still called, once, beside the closing of
  // the group windows.
  features.closeFeatureWindows = [&](MainViewController*) { ++closedBefore; };
  app::groupWindows(features);

  features.showEditGroup(nullptr, {{QStringLiteral("group"), QVariant::fromValue(group)}});
  features.showGroupBanMember(nullptr, {{QStringLiteral("group"), QVariant::fromValue(group)}});
  // This request carries a kind instead of a group, as the group does not exist yet.
  features.showCreateGroup(nullptr, {{QStringLiteral("type"), QStringLiteral("normal")}});
  features.showGroupSettings(
      nullptr, {{QStringLiteral("roomInfo"), QVariant::fromValue(group)}, {QStringLiteral("preIndex"), 1}});
  features.showJoinGroup(nullptr, {{QStringLiteral("group"), QVariant::fromValue(group)}});
  features.showCreateAnonymousGroup(nullptr, {});
  const auto allShown = [] {
    return shown<EditGroupViewController>() && shown<GroupBanMemberListViewController>() &&
           shown<CreateGroupViewController>() && shown<AnonymousGroupMainSettingViewController>() &&
           shown<GroupJoinViewController>() && shown<AnonymousGroupCreateViewController>();
  };
  // Windows may need the event loop before they are visible, so all six are awaited together. The
  // assertion also gives the closing check its meaning: without it, a window that never opened
  // would pass as closed.
  ASSERT_TRUE(testsupport::spinUntil(allShown));
  features.closeFeatureWindows(nullptr);
  EXPECT_EQ(closedBefore, 1);
  ASSERT_TRUE(testsupport::spinUntil([&] {
    return !shown<EditGroupViewController>() && !shown<GroupBanMemberListViewController>() &&
           !shown<CreateGroupViewController>() && !shown<AnonymousGroupMainSettingViewController>() &&
           !shown<GroupJoinViewController>() && !shown<AnonymousGroupCreateViewController>();
  }));
  // A request without a group opens nothing.
  features.showEditGroup(nullptr, {});
  // The absence of a window proves something only after pending events have run, as a late one
  // could still open it.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(shown<EditGroupViewController>());
}

// The pages and windows one group window takes from another: the settings window's profile and
// anonymous members pages, the sub-group list's and the add-contact window's join window.
TEST_F(GroupWindowsWiringTest, TheGroupWindowsLendEachOtherTheirPages) {
  addGroup(821, "Secret", {member("alice", 11, 1), member("bob", 0, 2)});
  const GroupInfoPtr group = GroupInfo::readByGroupID(821);
  ASSERT_TRUE(group);
  app::installGroupPages();
  const groupsettingslater::Later& pages = groupsettingslater::later();
  // The makers are checked before use because both are called directly below.
  ASSERT_TRUE(pages.profilePage && pages.anonymousMembersPage);
  // The test owns each page that a maker returns, so the pointer goes straight into a unique_ptr.
  // The 0 given here is what mode() must return below.
  std::unique_ptr<QWidget> profile(pages.profilePage(ChatroomSettingRoom(group), 0));
  auto* profilePage = qobject_cast<AnonymousGroupProfileViewController*>(profile.get());
  ASSERT_NE(profilePage, nullptr);
  EXPECT_EQ(profilePage->mode(), 0);
  std::unique_ptr<QWidget> members(pages.anonymousMembersPage(group));
  EXPECT_NE(qobject_cast<AnonymousGroupMemberViewController*>(members.get()), nullptr);

  ASSERT_TRUE(subgrouplater::later().groupJoinViewController);
  std::unique_ptr<QWidget> subJoin(subgrouplater::later().groupJoinViewController(group));
  auto* subJoinPage = qobject_cast<GroupJoinViewController*>(subJoin.get());
  ASSERT_NE(subJoinPage, nullptr);
  EXPECT_EQ(subJoinPage->groupInfo, group);

  ASSERT_TRUE(addcontactlater::later().makeGroupJoin);
  // Declared before the join page made for it: locals are destroyed in reverse order, so the page
  // goes first and the window outlives it.
  AddContactViewController addWindow;
  std::unique_ptr<QWidget> join(addcontactlater::later().makeGroupJoin(addWindow, group, "token-1"));
  auto* joinPage = qobject_cast<GroupJoinViewController*>(join.get());
  ASSERT_NE(joinPage, nullptr);
  EXPECT_EQ(joinPage->groupInfo, group);
  EXPECT_EQ(joinPage->qrCodeToken, QStringLiteral("token-1"));
  // The makers live in process-wide tables, so they are emptied here and do not reach the tests
  // that run later.
  groupsettingslater::setLater({});
  subgrouplater::setLater({});
  addcontactlater::setLater({});
}

}  // namespace
