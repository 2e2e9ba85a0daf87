// The members window, its owner chooser and the banned-members window read the member contacts
// off the GUI thread: each shows its mask until the answer comes and then fills from it; a window
// closed before the answer is left alone by it.
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QTest>

#include "ChatRoomActionsTestSupport.h"
#include "HeldGroupContactsRead.h"
#include "TestSupport.h"
#include "core/groupmanage/GroupMemberList.h"
#include "core/session/LoginManager.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/groupmanage/members/EditGroupViewController.h"
#include "ui/groupmanage/members/GroupBanMemberListViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

class MemberListLoading : public chatlisttest::ChatListActionsTest {
 protected:
  void SetUp() override {
    ChatListActionsTest::SetUp();
    if (HasFatalFailure()) return;
    groupcontacts::setReadForTesting(held.read());
    const qint64 me = LoginManager::instance().user_id();
    // bob is a friend under a remark: his row is named by the stored contact once it is read.
    addContact(QStringLiteral("bob"), QStringLiteral("Bob"), QStringLiteral("Bobby at work"));
    addGroup(
        kGroupId, QStringLiteral("Hikers"),
        {QJsonObject{{"userName", "alice"}, {"position", 11}, {"userId", me}, {"displayName", "Alice"}},
         QJsonObject{
             {"userName", "bob"}, {"position", 0}, {"userId", 9}, {"displayName", "Bob"}, {"banExpiredTime", 9999}},
         QJsonObject{{"userName", "carl"}, {"position", 9}, {"userId", 10}, {"displayName", "Carl"}}});
  }
  void TearDown() override {
    held.release();
    testsupport::drain();
    groupcontacts::setReadForTesting({});
    groupmembers::waitForStores();
    ChatListActionsTest::TearDown();
  }
  static QStringList keys(const QList<ContactPtr>& rows) {
    QStringList out;
    for (const ContactPtr& row : rows) out << row->searchKey();
    return out;
  }
  static constexpr qint64 kGroupId = 600;
  testsupport::HeldGroupContactsRead held;
};

TEST_F(MemberListLoading, TheMembersWindowShowsItsMaskUntilTheContactsComeThenFillsFromThem) {
  EditGroupViewController view;
  view.resize(420, 560);
  view.setSelectGroup(GroupInfo::readByGroupID(kGroupId));
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  ASSERT_TRUE(testsupport::spinUntil([&] { return held.readCount() == 1; }));
  // Shown and asked again while the read runs: still loading, no rows, one read.
  view.reloadUI();
  EXPECT_TRUE(view.membersLoading());
  EXPECT_TRUE(view.members().isEmpty());
  EXPECT_TRUE(view.progressMaskView()->isVisible());
  testsupport::saveSnapshot(&view, QStringLiteral("group-members-loading"));

  held.release();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view.membersLoading(); }));
  EXPECT_TRUE(held.offGuiThread());
  EXPECT_EQ(held.readCount(), 1);
  EXPECT_FALSE(view.progressMaskView()->isVisible());
  // The own row first, then the manager, then bob under his stored remark.
  EXPECT_EQ(keys(view.members()), (QStringList{LoginManager::instance().loginDisplayName(), "Carl", "Bobby at work"}));
  EXPECT_EQ(view.members().first()->accountName, LoginManager::instance().loginAccountName());
  EXPECT_TRUE(view.haveAdmin());
  testsupport::saveSnapshot(&view, QStringLiteral("group-members-filled"));
}

TEST_F(MemberListLoading, TheOwnerChooserOpensOnceTheContactsAreIn) {
  EditGroupViewController view;
  view.setSelectGroup(GroupInfo::readByGroupID(kGroupId));
  held.release();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view.membersLoading(); }));
  // The member list changed since: the chooser waits for its contacts.
  groupmembers::storeMemberList(view.selectGroup(), view.selectGroup()->memberList);
  ASSERT_FALSE(view.selectGroup()->hasMemberContacts());
  view.showTransferRoot();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view.chooseForwardWindowController() != nullptr; }));
  EXPECT_EQ(held.readCount(), 2);
  auto* chooser =
      qobject_cast<ChooseContactViewController*>(view.chooseForwardWindowController()->contentViewController());
  ASSERT_NE(chooser, nullptr);
  QStringList offered;
  for (const choose::Entry& entry : chooser->contacts.value_or(QList<choose::Entry>()))
    if (const ContactPtr contact = choose::contactOf(entry)) offered << contact->searchKey();
  offered.sort();
  EXPECT_EQ(offered, (QStringList{"Bobby at work", "Carl"}));
  view.chooseForwardWindowController()->closeWindow();
}

TEST_F(MemberListLoading, TheBannedListFillsFromTheAnswer) {
  GroupBanMemberListViewController view;
  view.resize(380, 300);
  view.setSelectGroup(GroupInfo::readByGroupID(kGroupId));
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  ASSERT_TRUE(testsupport::spinUntil([&] { return held.readCount() == 1; }));
  EXPECT_TRUE(view.membersLoading());
  EXPECT_TRUE(view.members().isEmpty());
  testsupport::saveSnapshot(&view, QStringLiteral("group-banned-loading"));
  held.release();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view.membersLoading(); }));
  EXPECT_EQ(keys(view.members()), QStringList{"Bobby at work"});
  testsupport::saveSnapshot(&view, QStringLiteral("group-banned-filled"));
}

TEST_F(MemberListLoading, WindowsClosedBeforeTheAnswerAreLeftAlone) {
  const GroupInfoPtr group = GroupInfo::readByGroupID(kGroupId);
  auto members = std::make_unique<EditGroupViewController>();
  auto banned = std::make_unique<GroupBanMemberListViewController>();
  members->setSelectGroup(group);
  banned->setSelectGroup(group);
  members->show();
  banned->show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return held.readCount() == 1; }));
  members.reset();
  banned.reset();
  held.release();
  // The answer still lands in the shared record, with no window left to fill.
  ASSERT_TRUE(testsupport::spinUntil([&] { return groupcontacts::inRecord(*group); }));
  EXPECT_EQ(keys(*group->memberContactArray), (QStringList{"Alice", "Bobby at work", "Carl"}));
}

}  // namespace
