// The invite view asked of the main window's members window ("MainVCPopupGroupInviteVC"): the
// members window opens first when there is none; one that is open switches to the group (unless
// it holds that very record) and stays where it is, not raised.
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QTest>

#include "ChatRoomActionsTestSupport.h"
#include "TestSupport.h"
#include "core/groupmanage/GroupMemberList.h"
#include "ui/groupmanage/members/GroupMemberWindows.h"

namespace {

class GroupInviteWindow : public chatlisttest::ChatListActionsTest {
 protected:
  void TearDown() override {
    windows.closeAll();
    groupmembers::waitForStores();
    ChatListActionsTest::TearDown();
  }
  static QJsonArray members() {
    return {QJsonObject{{"userName", "alice"}, {"position", 11}, {"userId", 1}, {"displayName", "alice"}}};
  }
  static QVariantMap request(const GroupInfoPtr& group) {
    return {{QStringLiteral("group"), QVariant::fromValue(group)}};
  }

  GroupMemberWindows windows;
};

TEST_F(GroupInviteWindow, TheMembersWindowOpensFirstOrSwitchesToTheGroupWithoutComingForward) {
  addGroup(720, "Ships", members());
  addGroup(721, "Trains", members());
  const GroupInfoPtr ships = GroupInfo::readByGroupID(720);
  const GroupInfoPtr trains = GroupInfo::readByGroupID(721);

  // No members window yet: it opens for the group, with the invite view.
  windows.openInvite(request(ships), nullptr);
  EditGroupViewController* members = windows.editGroupViewController();
  ASSERT_TRUE(members);
  EXPECT_EQ(members->selectGroup(), ships);
  ASSERT_TRUE(windows.editGroupWindow());
  EXPECT_TRUE(windows.editGroupWindow()->isVisible());
  QPointer<CustomTittleWindowController> invite = members->inviteWindowController();
  ASSERT_TRUE(invite);
  EXPECT_TRUE(invite->isVisible());

  // The same record again: the invite view stays the one it was.
  windows.openInvite(request(ships), nullptr);
  EXPECT_EQ(members->inviteWindowController(), invite.data());

  // The members window closed from its title band, then another group's invite: the group
  // switches and its invite view shows, the members window stays where it is.
  windows.editGroupWindow()->closeWindow();
  windows.openInvite(request(trains), nullptr);
  EXPECT_EQ(windows.editGroupViewController(), members);
  EXPECT_EQ(members->selectGroup(), trains);
  EXPECT_FALSE(windows.editGroupWindow()->isVisible());
  ASSERT_TRUE(members->inviteWindowController());
  EXPECT_TRUE(members->inviteWindowController()->isVisible());

  // Without a group nothing opens.
  windows.closeAll();
  windows.openInvite({}, nullptr);
  EXPECT_FALSE(windows.editGroupWindow());
}

}  // namespace
