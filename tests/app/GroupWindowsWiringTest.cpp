// The group windows as the program wires them to the main window's requests: each opens on its
// request with the request's group or kind, and all go with the main window's other feature
// windows.
#include <QApplication>
#include <QPointer>

#include "ChatRoomActionsTestSupport.h"
#include "TestSupport.h"
#include "app/GroupWindowsWiring.h"
#include "core/groups/GroupInfo.h"
#include "ui/groupmanage/create/CreateGroupViewController.h"
#include "ui/groupmanage/members/EditGroupViewController.h"
#include "ui/groupmanage/members/GroupBanMemberListViewController.h"
#include "ui/main/MainViewController.h"

namespace {

class GroupWindowsWiringTest : public chatlisttest::ChatListActionsTest {
 protected:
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
  features.closeFeatureWindows = [&](MainViewController*) { ++closedBefore; };
  app::groupWindows(features);

  features.showEditGroup(nullptr, {{QStringLiteral("group"), QVariant::fromValue(group)}});
  features.showGroupBanMember(nullptr, {{QStringLiteral("group"), QVariant::fromValue(group)}});
  features.showCreateGroup(nullptr, {{QStringLiteral("type"), QStringLiteral("normal")}});
  ASSERT_TRUE(testsupport::spinUntil([&] {
    return shown<EditGroupViewController>() && shown<GroupBanMemberListViewController>() &&
           shown<CreateGroupViewController>();
  }));
  features.closeFeatureWindows(nullptr);
  EXPECT_EQ(closedBefore, 1);
  ASSERT_TRUE(testsupport::spinUntil([&] {
    return !shown<EditGroupViewController>() && !shown<GroupBanMemberListViewController>() &&
           !shown<CreateGroupViewController>();
  }));
  // A request without a group opens nothing.
  features.showEditGroup(nullptr, {});
  testsupport::spinFor(200);
  EXPECT_FALSE(shown<EditGroupViewController>());
}

}  // namespace
