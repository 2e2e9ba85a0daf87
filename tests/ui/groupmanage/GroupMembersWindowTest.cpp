// The group members window on alice's account against the emulator: the rows and their order,
// badges and menus for the owner and for a plain member, search, a group not joined, role
// changes confirmed and refused by the service, a ban, the removal guard, and renderings.
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "ChatRoomActionsTestSupport.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/groupmanage/GroupMemberList.h"
#include "core/session/LoginManager.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/groupmanage/members/EditGroupViewController.h"
#include "ui/groupmanage/members/GroupMemberTexts.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace {

using Action = EditGroupViewController::MenuAction;
using namespace groupmembertexts;

// Checks what the members window lists, offers and refuses, mostly by reading its rows, menus and
// badges directly. A test stores a group, calls open, which waits until the rows are filled, and
// then compares rowNames, menuKeys or a cell bound by rowCell. Tests that change roles also create
// the group on the emulator, since the window takes over a change only after the service has
// agreed.
class MembersWindow : public chatlisttest::ChatListActionsTest {
 protected:
  void TearDown() override {
    view.reset();
    // The window is gone by now, but stores it started may still run; they must end before the
    // base class clears up.
    groupmembers::waitForStores();
    ChatListActionsTest::TearDown();
  }
  // The emulator assigns the ids, so entries for accounts it knows must use these. An unknown name
  // gives 0.
  qint64 userIdOn(qint64 groupId, const QString& name) {
    return emulator->control("groups.state", {{"id", groupId}})
        .toObject()
        .value("members")
        .toObject()
        .value(name)
        .toObject()
        .value("userId")
        .toInteger();
  }
  // Takes the display name apart from the account name, so that a test can leave it empty or have
  // the two differ.
  static QJsonObject entry(const QString& name, int position, qint64 userId, const QString& display) {
    return {{"userName", name}, {"position", position}, {"userId", userId}, {"displayName", display}};
  }
  // Does not show the window. Rows and menus can be read without that, and tests that need focus,
  // a picture or an alert parent call show themselves.
  void open(qint64 groupId) {
    view = std::make_unique<EditGroupViewController>();
    view->setSelectGroup(GroupInfo::readByGroupID(groupId));
    view->resize(420, 560);
    filled();
  }
  // The member contacts come off the GUI thread: the rows are there once the list filled.
  void filled() {
    // Also needed after each later setSelectGroup or reloadUI, because the rows are filled
    // asynchronously every time.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !view->membersLoading(); }));
  }
  QStringList rowNames() const {
    QStringList out;
    for (const ContactPtr& c : view->shownMembers()) out << c->accountName;
    return out;
  }
  QStringList menuKeys(int row) const {
    QStringList out;
    for (const auto& item : view->rowMenuItems(row)) out << item.key;
    return out;
  }
  // Binds through the table, so the cell gets the badge, button and cursor that the shown list
  // would give it, not just the contact.
  GroupMemberCellView::Record rowCell(int row, GroupMemberCellView& cell) const {
    view->tableView()->bindCell(cell, row);
    return cell.data();
  }

  std::unique_ptr<EditGroupViewController> view;
};

TEST_F(MembersWindow, TheOwnerSeesItselfFirstThenManagersThenMembersThenBots) {
  const qint64 me = LoginManager::instance().user_id();
  // Stored out of order on purpose. Alice comes first as the own row, then carl with 10 and mia
  // with 9, then the members at 0 by name. Ann has no display name and still sorts ahead of bob.
  addGroup(500, "Hikers",
           {entry("zed", 0, 7, "Zed"), entry("alice", 11, me, "Alice"), entry("mia", 9, 8, "mia"),
            entry("bob", 0, 9, "Bob"), entry("carl", 10, 10, "Carl"), entry("ann", 0, 11, "")});
  open(500);
  EXPECT_EQ(rowNames(), (QStringList{"alice", "carl", "mia", "ann", "bob", "zed"}));
  EXPECT_EQ(view->selfPosition(), 11);
  EXPECT_TRUE(view->haveAdmin());
  EXPECT_EQ(view->groupNameLabel()->text(), QStringLiteral("Hikers"));
  EXPECT_EQ(view->groupMemberTipLabel()->text(), platform::stringWithFormat(foundation::localized(kMembersTipKey), 6));
  EXPECT_EQ(view->headerInitials(), QStringLiteral("Hi"));

  // Badges and buttons: the creator's row has no menu for others; the own row always has one.
  GroupMemberCellView cell;
  // One cell is bound to several rows in turn, so each binding has to set every property anew; a
  // leftover from the row before would show up here.
  rowCell(1, cell);
  EXPECT_EQ(cell.positionText(), foundation::localized(kCreatorKey));
  EXPECT_TRUE(cell.deleteBtnHidden());
  rowCell(2, cell);
  EXPECT_EQ(cell.positionText(), foundation::localized(kAdminKey));
  EXPECT_FALSE(cell.deleteBtnHidden());
  EXPECT_TRUE(cell.fakeButtonPointingHand());
  rowCell(0, cell);
  EXPECT_FALSE(cell.deleteBtnHidden());
  EXPECT_FALSE(cell.fakeButtonPointingHand());
  EXPECT_EQ(cell.deleteBtnImage(), GroupMemberCellView::kMenuImage);

  // Menus: the owner's own row offers only leaving; another member's row the transfer first.
  EXPECT_EQ(menuKeys(0), QStringList{kLeaveKey});
  // Row 2 is mia at position 9, so her entry offers dismissal; row 3 is ann at 0 and offers
  // promotion in the same place.
  EXPECT_EQ(menuKeys(2), (QStringList{kTransferOwnerKey, kDismissAdminKey, kBannedKey, kRemoveFromGroupKey}));
  EXPECT_EQ(menuKeys(3), (QStringList{kTransferOwnerKey, kMakeAdminKey, kBannedKey, kRemoveFromGroupKey}));
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  testsupport::saveSnapshot(view.get(), QStringLiteral("group-members-owner"));
}

TEST_F(MembersWindow, AMemberWithoutAdministratorsMayMakeItselfOneAndSearchFindsByAnyName) {
  const qint64 me = LoginManager::instance().user_id();
  addGroup(501, "Book club", {entry("alice", 0, me, "Alice"), entry("bob", 0, 9, "Bob")});
  open(501);
  EXPECT_FALSE(view->haveAdmin());
  // Nobody in this group holds a role, which is what gives a plain member the offer to become
  // administrator.
  EXPECT_EQ(menuKeys(0), (QStringList{kMakeAdminKey, kLeaveKey}));
  GroupMemberCellView cell;
  rowCell(1, cell);
  // A plain member shows no menu button on other rows.
  EXPECT_TRUE(cell.deleteBtnHidden());
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  testsupport::saveSnapshot(view.get(), QStringLiteral("group-members-member"));

  // Typed in capitals to show that case does not matter: "BO" finds bob and leaves alice out.
  QTest::keyClicks(view->searchTextField(), QStringLiteral("BO"));
  EXPECT_TRUE(view->searching());
  EXPECT_EQ(rowNames(), QStringList{"bob"});
  EXPECT_FALSE(view->cancelSearchBtn()->isHidden());
  // Escape has to do more than clear the text: it also leaves the search mode and brings both rows
  // back.
  QTest::keyClick(view->searchTextField(), Qt::Key_Escape);
  EXPECT_FALSE(view->searching());
  EXPECT_TRUE(view->searchTextField()->text().isEmpty());
  EXPECT_EQ(rowNames().size(), 2);
}

// The header's letters are the name's first two characters as written: a flag or a Thai cluster
// is never cut in half.
TEST_F(MembersWindow, TheHeadersLettersAreWholeCharacters) {
  // A flag is two code points, so the first name's two letters are four code points long. In the
  // Thai name the first letter is a consonant with two marks and the second a bare consonant, four
  // code points again. "hikers" keeps its small letters.
  const struct {
    qint64 id;
    const char* name;
    const char* letters;
  } cases[] = {
      {510, "\U0001F1EF\U0001F1F5\U0001F1F0\U0001F1F7 Trip", "\U0001F1EF\U0001F1F5\U0001F1F0\U0001F1F7"},
      {511, "\u0E01\u0E35\u0E48\u0E04\u0E19", "\u0E01\u0E35\u0E48\u0E04"},
      {512, "hikers", "hi"},
  };
  for (const auto& c : cases) {
    addGroup(c.id, QString::fromUtf8(c.name), {entry("bob", 11, 9, "Bob")});
    open(c.id);
    EXPECT_EQ(view->headerInitials(), QString::fromUtf8(c.letters)) << c.name;
  }
}

TEST_F(MembersWindow, AGroupNotJoinedListsNoOwnRowAndHidesTheAddButton) {
  // The final 0 stores the group as not joined, and alice is not in its list either.
  addGroup(502, "G", {entry("bob", 11, 9, "Bob"), entry("carl", 0, 10, "Carl")}, 0);
  open(502);
  EXPECT_EQ(rowNames(), (QStringList{"bob", "carl"}));
  EXPECT_TRUE(view->addBtn()->isHidden());
  EXPECT_TRUE(view->topBackGroupView()->isHidden());
  EXPECT_EQ(view->headerInitials(), QStringLiteral("G"));
  GroupMemberCellView cell;
  rowCell(1, cell);
  EXPECT_TRUE(cell.deleteBtnHidden());

  // A missing member list keeps what was shown.
  addGroup(503, "", {}, 1);
  // The list is blanked in the database after addGroup has written the row, and before the group
  // is read back. An empty text stands for a missing list, not for a group without members.
  inDB([](database::Connection& db) {
    db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET member_list = '' WHERE id = 503"), {});
  });
  view->setSelectGroup(GroupInfo::readByGroupID(503));
  filled();
  // These are the rows of group 502, although group 503 is now selected.
  EXPECT_EQ(rowNames(), (QStringList{"bob", "carl"}));
}

TEST_F(MembersWindow, RoleChangesFollowTheServicesAnswer) {
  // The account has to exist before groups.create names it as a member.
  addAccount(QStringLiteral("carol"));
  emulator->control("groups.create", {{"id", 510}, {"root", "alice"}, {"members", QJsonArray{"bob", "carol"}}});
  const qint64 me = LoginManager::instance().user_id();
  const qint64 bob = userIdOn(510, "bob");
  const qint64 carol = userIdOn(510, "carol");
  addGroup(510, "Team",
           {entry("alice", 11, me, "Alice"), entry("bob", 0, bob, "Bob"), entry("carol", 0, carol, "Carol")});
  open(510);
  ASSERT_EQ(rowNames(), (QStringList{"alice", "bob", "carol"}));
  view->performMenuAction(Action::SetAdmin, 1);
  // Bob's position goes from 0 to 9 in the window's group once the service has answered, so this
  // wait also covers the request.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return view->selectGroup()->memberPositionWithUserName("bob").toInt() == 9; }, 15000));
  // The changed entry moved to the end of the stored list.
  groupmembers::waitForStores();
  const QJsonArray stored = groupmembers::memberArray(GroupInfo::readByGroupID(510)->memberList);
  EXPECT_EQ(stored.last().toObject().value("userName").toString(), QStringLiteral("bob"));
  EXPECT_EQ(stored.last().toObject().value("position").toInt(), 9);

  // Too many administrators: the service's own text, the list unchanged.
  emulator->control("groups.setAdminLimit", {{"limit", 1}});
  view->reloadUI();
  filled();
  // Looked up again, since bob's new role may have shifted the rows after the reload.
  const int carolRow = static_cast<int>(rowNames().indexOf("carol"));
  view->performMenuAction(Action::SetAdmin, carolRow);
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->alertWindowController() != nullptr; }, 15000));
  EXPECT_EQ(view->selectGroup()->memberPositionWithUserName("carol").toInt(), 0);
}

TEST_F(MembersWindow, ABanIsWrittenOnlyAfterTheServiceConfirmedIt) {
  emulator->control("groups.create", {{"id", 520}, {"root", "alice"}, {"members", QJsonArray{"bob"}}});
  const qint64 me = LoginManager::instance().user_id();
  // Zed exists only in the stored list. The window offers the ban for him as for bob, but the
  // service does not know him.
  addGroup(520, "Quiet",
           {entry("alice", 11, me, "Alice"), entry("bob", 0, userIdOn(520, "bob"), "Bob"), entry("zed", 0, 99, "Zed")});
  open(520);
  // A hidden badge reads as an empty text, so that a text the cell still holds but does not show
  // is not taken for a badge.
  const auto badgeOf = [&](const char* name) {
    GroupMemberCellView cell;
    rowCell(static_cast<int>(rowNames().indexOf(name)), cell);
    return cell.positionHidden() ? QString() : cell.positionText();
  };
  // The act reads as one: the member is not banned yet.
  EXPECT_EQ(foundation::localized(menuKeys(static_cast<int>(rowNames().indexOf("bob"))).at(2)), QStringLiteral("Ban"));
  EXPECT_EQ(badgeOf("bob"), QString());
  view->performMenuAction(Action::Ban, static_cast<int>(rowNames().indexOf("bob")));
  // The member counts as banned only when the answer has come in; after that the same place in the
  // menu offers the release.
  ASSERT_TRUE(testsupport::spinUntil([&] { return groupmembers::isBannedMember(*view->selectGroup(), "bob"); }, 15000));
  EXPECT_EQ(menuKeys(static_cast<int>(rowNames().indexOf("bob"))).at(2), kBannedReleaseKey);
  EXPECT_EQ(badgeOf("bob"), foundation::localized(kBannedBadgeKey)) << "the list marks the banned member";
  // zed is not on the service: refused, nothing changes and the menu still offers the ban.
  view->performMenuAction(Action::Ban, static_cast<int>(rowNames().indexOf("zed")));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // One request came from bob's ban and one from zed's. Seeing the second proves that the refusal
  // was really asked for, and the drain after it lets the answer be handled before checking that
  // nothing changed.
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return emulator->requests("/brisvane/chatroom/member/speak/").size() == 2; }));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_FALSE(groupmembers::isBannedMember(*view->selectGroup(), "zed"));
  EXPECT_TRUE(menuKeys(static_cast<int>(rowNames().indexOf("zed"))).contains(kBannedKey));
  EXPECT_EQ(badgeOf("zed"), QString());
}

TEST_F(MembersWindow, ASecondRemovalWhileTheFirstWaitsIsIgnored) {
  const qint64 me = LoginManager::instance().user_id();
  addGroup(530, "Kick", {entry("alice", 11, me, "Alice"), entry("bob", 0, 9, "Bob"), entry("carl", 0, 10, "Carl")});
  open(530);
  view->show();
  // Only opens the question, which is never answered here, so the removal stays pending while the
  // second one is tried.
  view->removeMember(1);
  EXPECT_TRUE(view->contactKicking());
  QWidget* first = view->alertWindowController();
  ASSERT_NE(first, nullptr);
  view->removeMember(2);
  // The same window is still up: the second call neither replaced the question nor opened another.
  EXPECT_EQ(view->alertWindowController(), first);
}

}  // namespace

namespace {

TEST_F(MembersWindow, WithPrivateChatOffAPlainMemberCannotOpenAStrangersCard) {
  const qint64 me = LoginManager::instance().user_id();
  addGroup(540, "Closed", {entry("alice", 0, me, "Alice"), entry("bob", 0, 9, "Bob")});
  // The level is written straight to the database, so it has to happen before open reads the
  // group.
  inDB([](database::Connection& db) {
    db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET member_admin_level = 32 WHERE id = 540"), {});
  });
  open(540);
  // Makes sure the written level reached the window's group; otherwise the alert below would be
  // missing for the wrong reason.
  ASSERT_EQ(view->selectGroup()->member_admin_level, 32);
  // The handler needs only the row number from the cell, so an unbound cell can stand in for a
  // click on bob.
  GroupMemberCellView cell;
  cell.row = 1;
  view->groupMemberCellViewAction(&cell);
  auto* window = qobject_cast<PopupAlertWindowController*>(view->alertWindowController());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->contentViewController()->alertLabel()->text(), foundation::localized(kPrivateChatDisabledKey));
  // Closed here because this fixture's TearDown does not close alerts.
  window->close();
}

}  // namespace
