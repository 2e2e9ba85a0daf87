// The invitation window: who is offered (friends not in the group, letter case ignored; no bots
// of the group; no deleted friends; for a sub-group only the main group's other members), choosing
// and un-choosing, the refused invitation that keeps the choice, and a rendering.
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QTest>

#include "ChatRoomActionsTestSupport.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/groupmanage/members/GroupInviteContactViewController.h"

namespace {

// The three tests need no setup beyond the base fixture. Two of them call candidatesFor directly,
// without a window, and the last drives a real window against the emulator.
class InviteWindow : public chatlisttest::ChatListActionsTest {
 protected:
  // Sorting makes the expectations compare who is offered, not the order in which candidatesFor
  // returns them.
  static QStringList names(const QList<ContactPtr>& contacts) {
    QStringList out;
    for (const ContactPtr& c : contacts) out << c->accountName;
    out.sort();
    return out;
  }
};

TEST_F(InviteWindow, FriendsAlreadyInTheGroupBotsAndDeletedFriendsAreNotOffered) {
  addContact("bob", "Bob");
  addContact("Carol", "Carol");
  addContact("dan", "Dan");
  addContact("erin", "Erin");
  addContact("@helper", "Helper");
  inDB([](database::Connection& db) {
    db.executeUpdate(QStringLiteral("UPDATE Contact SET isDelete = 1 WHERE account_name = 'erin'"), {});
    db.executeUpdate(
        QStringLiteral("UPDATE Contact SET server_business_account_id = 41 WHERE account_name = '@helper'"), {});
  });
  // Of the five contacts, bob is a member, "Carol" matches member "carol" despite the capital,
  // erin is marked deleted and @helper is tied to bot 41, which leaves dan.
  addGroup(600, "Team", {member("alice", 11, 1), member("bob", 0, 2), member("carol", 0, 3)});
  const GroupInfoPtr group = GroupInfo::readByGroupID(600);
  // The bot list is put on the object in hand, not written by an SQL statement as above, so
  // candidatesFor has to be given this same object.
  group->bot_ids = QStringLiteral(R"([{"id":41,"name":"helper","position":0}])");
  EXPECT_EQ(names(GroupInviteContactViewController::candidatesFor(group)), QStringList{"dan"});
}

TEST_F(InviteWindow, ASubGroupOffersOnlyTheMainGroupsOtherMembers) {
  // zoe is a friend but in neither group. If sub-groups were offered friends, she would turn up in
  // the result.
  addContact("zoe", "Zoe");
  addGroup(610, "Main", {member("alice", 11, 1), member("bob", 0, 2), member("carl", 0, 3), member("dina", 0, 4)});
  addGroup(611, "Sub", {member("alice", 11, 1), member("bob", 0, 2)});
  // The link to the main group is written before the sub-group is read, so that the object carries
  // it. The ASSERT below stops the test when it doesn't, as the offer would then say nothing about
  // sub-groups.
  inDB([](database::Connection& db) {
    db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET main_chatroom_id = 610 WHERE id = 611"), {});
  });
  const GroupInfoPtr sub = GroupInfo::readByGroupID(611);
  ASSERT_EQ(sub->mainGroupId.value_or(0), 610);
  EXPECT_EQ(names(GroupInviteContactViewController::candidatesFor(sub)), (QStringList{"carl", "dina"}));
}

TEST_F(InviteWindow, ChoosingAndARefusedInvitationThatKeepsTheChoice) {
  addContact("dan", "Dan");
  addContact("finn", "Finn");
  // alice is a plain member of a group whose owner is bob: the service refuses with 31.
  emulator->control("groups.create", {{"id", 620}, {"root", "bob"}, {"members", QJsonArray{"alice"}}});
  addGroup(620, "Theirs", {member("alice", 0, 1), member("bob", 11, 2)});
  GroupInviteContactViewController invite;
  invite.resize(640, 480);
  invite.setSelectGroup(GroupInfo::readByGroupID(620));
  // Candidates are not there as soon as the group is set. The row indexes used below mean nothing
  // until they have loaded.
  ASSERT_TRUE(testsupport::spinUntil([&] { return invite.candidatesLoaded(); }));
  ASSERT_EQ(invite.contacts().size(), 2);
  invite.addBtnAction();  // nobody chosen: nothing
  EXPECT_FALSE(invite.inviting());
  invite.toggleContactAt(0);
  invite.toggleContactAt(1);
  // This index counts in the chosen list, not in contacts(). With rows 0 and 1 chosen, removing
  // entry 0 leaves row 1.
  invite.removeChosenAt(0);
  ASSERT_EQ(invite.selectContacts().size(), 1);
  EXPECT_EQ(invite.selectContacts().first()->accountName, invite.contacts().at(1)->accountName);
  invite.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&invite));
  testsupport::saveSnapshot(&invite, QStringLiteral("group-invite-window"));
  invite.addBtnAction();
  // Checked with no event loop run in between: the window must lock itself within the click,
  // before the service can answer.
  EXPECT_TRUE(invite.inviting());
  EXPECT_FALSE(invite.addBtn()->isEnabled());
  invite.toggleContactAt(0);  // locked: refused
  ASSERT_TRUE(testsupport::spinUntil([&] { return !invite.inviting(); }, 20000));
  EXPECT_TRUE(invite.addBtn()->isEnabled());
  // Row 0 was not chosen when it was toggled under the lock, so an accepted toggle would give two
  // here. One means that the toggle was refused and that the failed invitation did not clear the
  // choice.
  EXPECT_EQ(invite.selectContacts().size(), 1);
  EXPECT_NE(invite.alertWindowController(), nullptr);
}

}  // namespace
