// The banned-members window against the emulator: the rows and their menus (none on the
// creator's row unless it is the own one), a release that removes the row and moves the entry to
// the end with 0, the anonymous header, refreshes of the same group only, and a rendering.
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QTest>

#include "ChatRoomActionsTestSupport.h"
#include "TestSupport.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/groupmanage/GroupMemberList.h"
#include "core/session/LoginManager.h"
#include "platform/NotificationCenter.h"
#include "ui/groupmanage/members/GroupBanMemberListViewController.h"
#include "ui/groupmanage/members/GroupMemberTexts.h"
#include "ui/groupmanage/members/GroupMemberWindows.h"

namespace {

using namespace groupmembertexts;

// Each test stores groups whose member lists are built with banned(), opens the window on one of
// them and waits with filled() before it uses row numbers.
class BannedWindow : public chatlisttest::ChatListActionsTest {
 protected:
  void TearDown() override {
    // Member lists may still be on their way to the database when a test ends; they have to land
    // before the base class takes its setup down.
    groupmembers::waitForStores();
    ChatListActionsTest::TearDown();
  }
  // One entry of a stored member list. A ban of 0 means not banned; the other values used here, 5
  // and 9999, both put the member in the window.
  static QJsonObject banned(const QString& name, int position, qint64 userId, qint64 ban) {
    return {
        {"userName", name}, {"position", position}, {"userId", userId}, {"displayName", name}, {"banExpiredTime", ban}};
  }
  static QStringList names(const GroupBanMemberListViewController& view) {
    QStringList out;
    for (const ContactPtr& c : view.members()) out << c->accountName;
    return out;
  }
  // The member contacts come off the GUI thread: the rows are there once the list filled.
  static bool filled(const GroupBanMemberListViewController& view) {
    return testsupport::spinUntil([&] { return !view.membersLoading(); });
  }
  // The view refreshes only when both parts fit: its own group and type 4. The second test sends
  // each of them wrong once.
  static void announce(const GroupInfoPtr& group, int type) {
    platform::NotificationCenter::defaultCenter().post(
        foundation::kMessageUpdatedImmediateNotification, QVariant(),
        {{engine::hub::kChatKey, QVariant::fromValue(group)}, {engine::hub::kTypeKey, type}});
  }
};

TEST_F(BannedWindow, ReleasingAMemberRemovesItsRowAndStoresZeroAtTheEnd) {
  // The release is a real request to the emulator, so the room must exist there as well as in the
  // local database.
  emulator->control("groups.create", {{"id", 700}, {"root", "alice"}, {"members", QJsonArray{"bob"}}});
  const qint64 me = LoginManager::instance().user_id();
  addGroup(700, "Quiet",
           {banned("bob", 0, 2, 9999), banned("alice", 11, me, 0), banned("carl", 10, 3, 5), banned("dina", 0, 4, 0)});
  GroupBanMemberListViewController view;
  view.resize(380, 300);
  view.setSelectGroup(GroupInfo::readByGroupID(700));
  ASSERT_TRUE(filled(view));
  // Of the four entries, alice and dina have a ban of 0 and drop out; the other two keep their
  // stored order, so bob is row 0 and carl row 1.
  ASSERT_EQ(names(view), (QStringList{"bob", "carl"}));
  GroupMemberCellView cell;
  view.tableView()->bindCell(cell, 1);
  // carl has position 10, the creator, and is not the signed-in account, so his row offers no
  // menu.
  EXPECT_EQ(cell.positionText(), foundation::localized(kCreatorKey));
  EXPECT_TRUE(cell.deleteBtnHidden());
  view.tableView()->bindCell(cell, 0);
  EXPECT_FALSE(cell.deleteBtnHidden());
  EXPECT_TRUE(cell.fakeButtonPointingHand());
  EXPECT_EQ(view.menuItemKey(0), kBannedReleaseKey);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  testsupport::saveSnapshot(&view, QStringLiteral("group-banned-members"));

  view.unBanMemeber(0);
  // The row leaves only after the emulator has answered, hence the long limit.
  ASSERT_TRUE(testsupport::spinUntil([&] { return names(view) == QStringList{"carl"}; }, 15000));
  const QJsonObject request = emulator->lastRequest("/brisvane/chatroom/member/speak/approve");
  EXPECT_EQ(request.value("json").toObject(), (QJsonObject{{"roomId", 700}, {"members", QJsonArray{"bob"}}}));
  // An ordinary group sends no such header; the last test covers the anonymous one.
  EXPECT_FALSE(request.value("headers").toObject().contains("anonymous-chatroom"));
  // The row can be gone before the changed list is stored, so wait before reading it back.
  groupmembers::waitForStores();
  const QJsonArray stored = groupmembers::memberArray(GroupInfo::readByGroupID(700)->memberList);
  // bob was the first of four entries and is now the last.
  EXPECT_EQ(stored.last().toObject().value("userName").toString(), QStringLiteral("bob"));
  // The default of -1 tells a missing value from a stored 0.
  EXPECT_EQ(stored.last().toObject().value("banExpiredTime").toInt(-1), 0);
}

TEST_F(BannedWindow, AnEmptyListTheOwnCreatorRowAndRefreshesOfThisGroupOnly) {
  const qint64 me = LoginManager::instance().user_id();
  addGroup(710, "Calm", {banned("alice", 10, me, 0), banned("bob", 0, 2, 0)});
  addGroup(711, "Other", {banned("zed", 0, 9, 0)});
  GroupBanMemberListViewController view;
  view.setSelectGroup(GroupInfo::readByGroupID(710));
  ASSERT_TRUE(filled(view));
  EXPECT_TRUE(view.members().isEmpty());

  // Both rows change without any notice, so the open view still shows its old, empty list until
  // one is announced.
  inDB([](database::Connection& db) {
    db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET member_list = ? WHERE id = 710"),
                     {QStringLiteral(R"([{"userName":"alice","position":10,"banExpiredTime":9999}])")});
    db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET member_list = ? WHERE id = 711"),
                     {QStringLiteral(R"([{"userName":"zed","banExpiredTime":9999}])")});
  });
  announce(GroupInfo::readByGroupID(711), 4);
  announce(GroupInfo::readByGroupID(710), 3);
  // Gives a refresh wrongly started by either notice time to finish; otherwise the list could be
  // empty merely because it was early.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(view.members().isEmpty());
  announce(GroupInfo::readByGroupID(710), 4);
  ASSERT_TRUE(testsupport::spinUntil([&] { return view.members().size() == 1; }));
  // The own row keeps its menu even as the creator.
  GroupMemberCellView cell;
  view.tableView()->bindCell(cell, 0);
  EXPECT_FALSE(cell.deleteBtnHidden());
  // The own row has the button but not the pointing hand, unlike bob's row in the first test,
  // which has both.
  EXPECT_FALSE(cell.fakeButtonPointingHand());
}

TEST_F(BannedWindow, AnAnonymousGroupsRequestCarriesItsHeaderAndTheOpenerReusesItsWindow) {
  addGroup(720, "Secret", {banned("alice", 11, 1, 0), banned("nick-7", 0, 2, 9999)}, 1, 1, "nick-1");
  GroupMemberWindows windows;
  windows.openBanMembers({{"group", QVariant::fromValue(GroupInfo::readByGroupID(720))}}, nullptr);
  GroupBanMemberListViewController* first = windows.banMemberViewController();
  ASSERT_NE(first, nullptr);
  // Opening the same group again must hand back the same view, not a second one.
  windows.openBanMembers({{"group", QVariant::fromValue(GroupInfo::readByGroupID(720))}}, nullptr);
  EXPECT_EQ(windows.banMemberViewController(), first);
  // Row 0 exists only once the list has filled. alice has a ban of 0, so that row is nick-7.
  ASSERT_TRUE(filled(*first));
  first->unBanMemeber(0);
  ASSERT_TRUE(emulator->waitForRequests("/brisvane/chatroom/member/speak/approve", 1));
  // The header's value is the group id as text. No room 720 is created in the emulator here, so
  // the test looks only at what was sent, not at the outcome.
  EXPECT_EQ(emulator->lastRequest("/brisvane/chatroom/member/speak/approve")
                .value("headers")
                .toObject()
                .value("anonymous-chatroom")
                .toString(),
            QStringLiteral("720"));
  windows.closeAll();
  EXPECT_EQ(windows.banMemberViewController(), nullptr);
}

}  // namespace
