// The names over a group's rows come from the member contacts, which are read off the GUI thread:
// until they come a member shows the member list's name, then the rows take the contact's.
#include <QTest>

#include "GroupViewTestSupport.h"
#include "HeldPoolRead.h"
#include "core/chatlist/ChatRoomActions.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/chat/ChatLiveRecords.h"
#include "ui/chat/ConversationSource.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/group/GroupAdminActions.h"
#include "ui/group/GroupMemberNames.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace grouptest {
namespace {

// Holds the read on its pool thread until released, noting the thread it ran on.
struct HeldRead : testsupport::HeldPoolRead {
  GroupMemberNames::Read read() {
    return [this](const QString& memberJson) {
      enter();
      return GroupMemberNames::readFromPool(memberJson);
    };
  }
};

class GroupMemberNamesTest : public GroupViewTest {
 protected:
  void TearDown() override {
    held.release();
    if (view) testsupport::spinUntil([&] { return !view->memberNames().pending(); });
    GroupMemberNames::setReadForTesting({});
    GroupViewTest::TearDown();
  }
  HeldRead held;

  void addFriendAlice() {
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(
          db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name, display_name, edit_display_name, "
                                          "friend) VALUES ('alice', 'Alice L', 'Alice at work', 1)")));
    });
  }
  // The view shown with its first page while the member read is held.
  void showWhileTheReadIsHeld() {
    GroupMemberNames::setReadForTesting(held.read());
    makeView(QSize(640, 480));
    view->show();
    ASSERT_TRUE(testsupport::spinUntil([&] { return view->configedForTesting() && !view->pageReadPending(); }));
    ASSERT_TRUE(testsupport::spinUntil([&] { return held.readCount() >= 1; }));
  }
  ChooseContactViewController* chooser() {
    CustomTittleWindowController* window = view->chooseForwardWindowController();
    return window ? qobject_cast<ChooseContactViewController*>(window->contentViewController()) : nullptr;
  }
  QStringList accounts(const QList<ContactPtr>& contacts) {
    QStringList names;
    for (const ContactPtr& contact : contacts) names << (contact->isAll ? QStringLiteral("*") : contact->accountName);
    return names;
  }
  // The owner candidates as the contacts built on the spot name them.
  QStringList builtOwnerCandidates() {
    auto built = std::make_shared<GroupInfo>(*view->roomInfo_);
    built->memberContactArray.reset();
    return accounts(chatlist::ChatRoomActions::ownerCandidates(built));
  }
  void updateGroup(const QString& assignments, const QVariantList& values) {
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(db.executeUpdate(
          QStringLiteral("UPDATE GroupInfo SET %1 WHERE id = %2").arg(assignments).arg(kGroupId), values));
    });
  }
  void roomReread() {
    view->messageUpdated(platform::Notification{
        {},
        {},
        {{msgupdate::kTypeKey, msgupdate::kRoom}, {msgupdate::kChatKey, QVariant::fromValue(view->roomInfo_)}}});
  }
};

TEST_F(GroupMemberNamesTest, RowsShowTheMemberListsNameUntilTheContactsComeOffTheGuiThread) {
  addGroup();
  // alice is a friend under a remark; bob only a member.
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(
        db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name, display_name, edit_display_name, "
                                        "friend) VALUES ('alice', 'Alice L', 'Alice at work', 1)")));
  });
  addMessage(QStringLiteral("alice"), 0);
  addMessage(QStringLiteral("bob"), 1);
  GroupMemberNames::setReadForTesting(held.read());
  makeView(QSize(640, 480));
  view->show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->configedForTesting() && !view->pageReadPending(); }));
  ASSERT_EQ(view->rows.size(), 2);

  // The page is on screen while the contacts are still being read: the member list's names.
  ASSERT_FALSE(view->roomInfo_->hasMemberContacts());
  EXPECT_EQ(view->rows[0]->senderDisplayName, QStringLiteral("Alice"));
  EXPECT_EQ(view->rows[1]->senderDisplayName, QStringLiteral("Bob"));
  // Asked once, however many names were asked meanwhile (the read is asked before it starts on
  // the pool thread).
  ASSERT_TRUE(testsupport::spinUntil([&] { return held.readCount() >= 1; }));
  EXPECT_EQ(held.readCount(), 1);

  held.release();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->roomInfo_->hasMemberContacts(); }));
  EXPECT_TRUE(held.offGuiThread());
  EXPECT_EQ(view->rows[0]->senderDisplayName, QStringLiteral("Alice at work"));
  EXPECT_EQ(view->rows[1]->senderDisplayName, QStringLiteral("Bob"));
  // The cell on screen is bound again with the contact's name.
  EXPECT_TRUE(testsupport::spinUntil([&] {
    IMTableCellView* cell = view->tableView()->viewAtRow(0, false);
    return cell && cell->nameLabel && cell->nameLabel->text == QStringLiteral("Alice at work");
  }));
  EXPECT_EQ(held.readCount(), 1);
}

TEST_F(GroupMemberNamesTest, ANewMemberListWhileTheReadRunsIsReadAgain) {
  addGroup();
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(
        db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name, display_name, edit_display_name, "
                                        "friend) VALUES ('carol', 'Carol', 'Carol next door', 1)")));
  });
  GroupMemberNames::setReadForTesting(held.read());
  makeView(QSize(640, 480));
  view->loadViewIfNeeded();
  ASSERT_TRUE(testsupport::spinUntil([&] { return held.readCount() == 1; }));
  // carol joins while the old list is read: its contacts are not taken, the new list is read.
  view->roomInfo_->memberList = QStringLiteral(R"([{"userName":"carol","displayName":"Caz"}])");
  held.release();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->roomInfo_->hasMemberContacts(); }));
  EXPECT_EQ(held.readCount(), 2);
  EXPECT_EQ(view->getDisplayNameFromAccountName(QStringLiteral("carol")), QStringLiteral("Carol next door"));
}

TEST_F(GroupMemberNamesTest, WhatNeedsTheMembersBeforeTheyComeWaitsForTheViewsRead) {
  addGroup();
  addFriendAlice();
  addMessage(QStringLiteral("alice"), 0);
  showWhileTheReadIsHeld();
  view->activateWindow();
  view->textView->setFocus();
  ConversationSource* source = view->source();
  ASSERT_NE(source, nullptr);

  // A mention, the owner chooser, a copied sender and a typing notice: none reads the members here.
  QTest::keyClicks(view->textView, QStringLiteral("hi @al"));
  view->adminActions().showTransferRoot(view->roomInfo_);
  EXPECT_EQ(source->copiedSenderName(QStringLiteral("alice")), QStringLiteral("Alice"));
  EXPECT_EQ(source->copiedSenderName(QStringLiteral("zed")), QString()) << "no member";
  platform::NotificationCenter::defaultCenter().post(
      foundation::kGroupTypingNotification, {},
      {{QStringLiteral("groupID"), kGroupId}, {QStringLiteral("K_USER_ID"), qint64(2)}});
  // The GUI thread's queued calls run in order: the notice's has run once this one has.
  bool queuedRan = false;
  platform::DispatchQueue::main()->async([&] { queuedRan = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return queuedRan; }));
  EXPECT_FALSE(view->roomInfo_->hasMemberContacts());
  EXPECT_FALSE(view->mentioningListShown());
  EXPECT_EQ(chooser(), nullptr);
  EXPECT_TRUE(view->typingUser().isEmpty());
  EXPECT_EQ(held.readCount(), 1);

  // Once the view's read is in, each shows what it showed when it read the members itself.
  held.release();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->mentioningListShown() && chooser(); }));
  EXPECT_TRUE(held.offGuiThread());
  EXPECT_EQ(held.readCount(), 1);
  EXPECT_EQ(accounts(view->mentioningContactSearchResults),
            QStringList({QStringLiteral("*"), QStringLiteral("alice")}));
  QStringList offered;
  for (const choose::Entry& entry : *chooser()->contacts)
    if (const auto contact = choose::contactOf(entry)) offered << contact->accountName;
  EXPECT_EQ(offered, builtOwnerCandidates());
  EXPECT_FALSE(offered.isEmpty());
  EXPECT_EQ(source->copiedSenderName(QStringLiteral("alice")), QStringLiteral("Alice at work"));
  EXPECT_EQ(source->copiedSenderName(QStringLiteral("zed")), QString());
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->typingUser().contains(QStringLiteral("alice")); }));
  chooser()->closeWindowCompletion();
}

TEST_F(GroupMemberNamesTest, ARereadRoomKeepsItsMemberContactsOrReadsTheNewListsOffTheGuiThread) {
  addGroup();
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(
        db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name, display_name, edit_display_name, "
                                        "friend) VALUES ('carol', 'Carol', 'Carol next door', 1)")));
  });
  held.release();
  GroupMemberNames::setReadForTesting(held.read());
  makeView(QSize(640, 480));
  loadView();
  ASSERT_EQ(held.readCount(), 1);

  // The row read again after the contacts came: they stay, nothing is read again.
  updateGroup(QStringLiteral("group_name = ?"), {QStringLiteral("Renamed")});
  roomReread();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->roomInfo_->groupName == QStringLiteral("Renamed"); }));
  EXPECT_TRUE(view->roomInfo_->hasMemberContacts());
  EXPECT_EQ(held.readCount(), 1);

  // A new member list: its contacts are read on the pool, and its members named by them.
  updateGroup(QStringLiteral("member_list = ?"), {QStringLiteral(R"([{"userName":"carol","displayName":"Caz"}])")});
  roomReread();
  ASSERT_TRUE(testsupport::spinUntil([&] { return held.readCount() == 2 && view->roomInfo_->hasMemberContacts(); }));
  EXPECT_TRUE(held.offGuiThread());
  EXPECT_EQ(view->getDisplayNameFromAccountName(QStringLiteral("carol")), QStringLiteral("Carol next door"));
}

}  // namespace
}  // namespace grouptest
