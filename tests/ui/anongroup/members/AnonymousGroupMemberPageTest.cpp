// The members page of a secret chat, driven against the service emulator: what a plain member and
// the owner see, the row menus, role changes of members without an id and of bots, one removal at
// a time, leaving and the owner's way out through the successor chooser.
#include <gtest/gtest.h>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ChatRoomActionsTestSupport.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/groupmanage/GroupMemberList.h"
#include "core/session/LoginManager.h"
#include "platform/NotificationCenter.h"
#include "ui/anongroup/members/AnonymousGroupMemberViewController.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace {

using anongroupmembers::Action;

// Runs the members page on a seeded group and checks rows, menus, alerts and requests through the
// page's own accessors. A test builds its member list with entry, puts the room on the service and
// in the local database with seed, and passes the record to open, which returns once the rows are
// loaded. Row numbers belong to the tab being shown, so tests look rows up by name and switch tabs
// before acting on a plain member as owner. Menu actions are called directly, while questions are
// answered by clicking the alert's buttons. The page shares the seeded record with the test, so
// role and ban changes can be read from it.
class AnonymousMemberPage : public chatlisttest::ChatListActionsTest {
 protected:
  // Open alerts are closed before the page goes, and the wait for the stores comes after it, when
  // the page can start no more work but the base class has not yet torn down the surroundings.
  void TearDown() override {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<PopupAlertWindowController*>(widget) && widget->isVisible()) widget->close();
    page.reset();
    groupmembers::waitForStores();
    ChatListActionsTest::TearDown();
  }
  // Without a userId the key is left out altogether instead of being written as 0, which is how a
  // member without an id is made. For example, entry("anon_zed", 0, 7) gives the nickname "Nick
  // anon_zed", position 0 and userId 7.
  static QJsonObject entry(const char* name, int position, std::optional<qint64> userId = std::nullopt) {
    QJsonObject o{{"userName", name}, {"position", position}, {"displayName", QStringLiteral("Nick %1").arg(name)}};
    if (userId) o.insert("userId", *userId);
    return o;
  }
  // A secret chat 800 on the service (bob owns it unless told) and its local record, seen as
  // "anon_alice".
  GroupInfoPtr seed(const QJsonArray& members, qint64 adminLevel = 0, const QString& root = "bob",
                    const QString& botIds = QString(), qint64 id = 800) {
    emulator->control("groups.create", {{"id", id},
                                        {"root", root},
                                        {"members", QJsonArray{root == "bob" ? "alice" : "bob", "carol"}},
                                        {"anonymous", true}});
    addGroup(id, "Night owls", members, 1, 1, "anon_alice");
    GroupInfoPtr group = GroupInfo::readByGroupID(id);
    // The admin level and the bots are set on the object after it was read, so the page has to be
    // given this same object to see them.
    group->member_admin_level = adminLevel;
    // The test is for null, not for empty: a caller can pass an empty string and have it assigned,
    // while the default leaves the record's own value.
    if (!botIds.isNull()) group->bot_ids = botIds;
    return group;
  }
  void open(const GroupInfoPtr& group) {
    page = std::make_unique<AnonymousGroupMemberViewController>();
    // Counts how often the page asks to be closed. The counter lives in the fixture and open does
    // not reset it, so a test that opens several pages clears it itself.
    page->closeWindowCompletion = [this] { ++closed; };
    page->setGroupInfo(group);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    filled();
  }
  // The member contacts come off the GUI thread: the rows are there once the page filled.
  void filled() {
    ASSERT_TRUE(testsupport::spinUntil([&] { return !page->membersLoading(); }));
  }
  QStringList rows() const {
    QStringList out;
    for (const ContactPtr& c : page->dataSource()) out << c->accountName;
    return out;
  }
  // Gives -1 for a name that the current tab does not list, so the tab has to be the right one
  // before the call.
  int rowOf(const QString& name) const { return static_cast<int>(rows().indexOf(name)); }
  QStringList menuKeys(int row) const {
    QStringList out;
    for (const auto& item : page->rowMenuItems(row)) out << item.key;
    return out;
  }
  // One cell serves every row, as in a scrolling table: it is cleared, then bound to the row. The
  // reference is good for one row at a time, since the next call binds the same object again.
  GroupMemberCellView& cell(int row) {
    cell_.prepareForReuse();
    page->tableView()->bindCell(cell_, row);
    return cell_;
  }
  // Null when the page has no alert window, which lets the tests check that no question was asked.
  PopupAlertViewController* alert() const {
    auto* window = qobject_cast<PopupAlertWindowController*>(page->alertWindowController());
    return window ? window->contentViewController() : nullptr;
  }
  // Waits for the question, clicks yes for index 0 and no for any other, and returns the text that
  // was shown. The wait uses EXPECT because ASSERT cannot be used in a function that returns a
  // value; the null check below then ends the call early.
  QString answer(int index) {
    EXPECT_TRUE(testsupport::spinUntil([&] { return alert() != nullptr; }, 15000));
    PopupAlertViewController* shown = alert();
    if (!shown) return {};
    // The text is taken before the click, since answering may do away with the alert.
    const QString text = shown->alertLabel()->text();
    QTest::mouseClick(index == 0 ? shown->yesButton() : shown->noButton(), Qt::LeftButton);
    testsupport::spinFor(0);
    return text;
  }
  QString waitForAlertText() {
    EXPECT_TRUE(testsupport::spinUntil([&] { return alert() != nullptr; }, 15000));
    return alert() ? alert()->alertLabel()->text() : QString();
  }

  std::unique_ptr<AnonymousGroupMemberViewController> page;
  GroupMemberCellView cell_;
  int closed = 0;
};

TEST_F(AnonymousMemberPage, APlainMemberSeesTheListInOrderAndAMenuOnTheOwnRowOnly) {
  const qint64 me = LoginManager::instance().user_id();
  // The names are chosen so that sorting would show: by alphabet anon_alice would come first and
  // anon_zed last.
  open(seed({entry("anon_zed", 0, 7), entry("anon_alice", 0, me), entry("anon_amy", 0, 8)}));
  EXPECT_FALSE(page->segmentContentView()->isVisible());
  // The hidden tab bar keeps a height of 1; for a role holder it is 30.
  EXPECT_EQ(page->segmentContentView()->height(), 1);
  EXPECT_EQ(page->sourceType(), anongroupmembers::kSourceMembers);
  EXPECT_EQ(rows(), (QStringList{"anon_zed", "anon_alice", "anon_amy"})) << "member-list order, no sorting";
  EXPECT_EQ(page->nameLabel()->text(), QStringLiteral("Night owls"));
  EXPECT_FALSE(page->bottomButton()->isVisible()) << "the invitation link is off";

  EXPECT_TRUE(cell(0).deleteBtnHidden());
  EXPECT_FALSE(cell(1).deleteBtnHidden()) << "the own row";
  EXPECT_FALSE(cell(1).fakeButtonPointingHand());
  EXPECT_TRUE(cell(2).deleteBtnHidden());
  EXPECT_EQ(cell(0).nameText(), QStringLiteral("Nick anon_zed")) << "the nickname of this group";
  EXPECT_EQ(menuKeys(1), (QStringList{"Make Group Admin", "Leave"})) << "nobody holds a role";
  testsupport::saveSnapshot(page.get(), "anongroup-members-member");

  // With an admin in the group the own menu offers only leaving.
  page.reset();
  // Now anon_zed holds position 9, shown as "Admin", and the admin level 16 turns the invitation
  // link on, which brings up the bottom button. Room 801 keeps this half apart from the record of
  // the first.
  open(seed({entry("anon_zed", 9, 7), entry("anon_alice", 0, me)}, 16, "bob", QString(), 801));
  EXPECT_EQ(menuKeys(rowOf("anon_alice")), QStringList{"Leave"});
  EXPECT_EQ(cell(rowOf("anon_zed")).positionText(), foundation::localized("Admin"));
  EXPECT_TRUE(page->bottomButton()->isVisible()) << "the invitation link is on";
  EXPECT_EQ(page->bottomButton()->text(), foundation::localized("btn_invite"));
}

// Position 11 is shown as Owner, 10 as Creator and 9 as admin. The admins tab lists these three in
// member-list order and leaves out anon_carol and the bot, both at 0.
TEST_F(AnonymousMemberPage, TheOwnerGetsTheTabsBadgesAndMenus) {
  const qint64 me = LoginManager::instance().user_id();
  // The bot is "helper" in the bot list but "@helper" in the member list; the tests below rely on
  // both spellings.
  const QString bots = QStringLiteral(R"([{"name":"helper","position":0}])");
  open(seed({entry("anon_carol", 0, 9), entry("anon_alice", 11, me), entry("anon_bob", 9, 8), entry("@helper", 0),
             entry("anon_dan", 10, 10)},
            0, "alice", bots));
  EXPECT_TRUE(page->segmentContentView()->isVisible());
  EXPECT_EQ(page->segmentContentView()->height(), 30);
  EXPECT_EQ(page->sourceType(), anongroupmembers::kSourceAdmins);
  EXPECT_TRUE(page->adminSelectLine()->isVisible());
  EXPECT_FALSE(page->memberSelectLine()->isVisible());
  EXPECT_EQ(rows(), (QStringList{"anon_alice", "anon_bob", "anon_dan"}));
  EXPECT_EQ(page->bottomButton()->text(), foundation::localized("btn_add"));
  EXPECT_TRUE(page->bottomButton()->isVisible());
  EXPECT_EQ(cell(0).positionText(), foundation::localized("Owner"));
  EXPECT_FALSE(cell(0).deleteBtnHidden()) << "the own row keeps its menu";
  EXPECT_EQ(cell(2).positionText(), foundation::localized("Creator"));
  EXPECT_TRUE(cell(2).deleteBtnHidden()) << "no menu on another owner or creator";
  // Even the owner gets no role items on the own row, just the way out.
  EXPECT_EQ(menuKeys(0), QStringList{"Leave"});
  testsupport::saveSnapshot(page.get(), "anongroup-members-owner");

  QTest::mouseClick(page->memberButton(), Qt::LeftButton);
  EXPECT_EQ(page->sourceType(), anongroupmembers::kSourceMembers);
  EXPECT_TRUE(page->memberSelectLine()->isVisible());
  EXPECT_FALSE(page->adminSelectLine()->isVisible());
  // The members tab is the whole list, role holders and the bot included, not just those missing
  // from the other tab.
  EXPECT_EQ(rows().size(), 5);
  EXPECT_FALSE(page->bottomButton()->isVisible()) << "invitation link off";
  EXPECT_EQ(menuKeys(rowOf("anon_carol")),
            (QStringList{"Transfer owner permissions", "Make Group Admin", "Banned", "Remove From Group"}));
  EXPECT_EQ(menuKeys(rowOf("anon_bob")),
            (QStringList{"Transfer owner permissions", "Dismiss As Admin", "Banned", "Remove From Group"}));
  // A bot can be made admin or removed, but ownership cannot pass to it and it cannot be banned.
  EXPECT_EQ(menuKeys(rowOf("@helper")), (QStringList{"Make Group Admin", "Remove From Group"}));
  testsupport::saveSnapshot(page.get(), "anongroup-members-owner-members-tab");

  // Showing the page again brings a role holder back to the admins tab.
  page->hide();
  page->show();
  EXPECT_EQ(page->sourceType(), anongroupmembers::kSourceAdmins);
}

// Neither entry has a userId. For anon_carol in row 1 the change stops at an error popup, while
// row 0, which is also the own row, is sent with the id of the logged-in account.
TEST_F(AnonymousMemberPage, ARoleChangeWithoutAUserIdUsesTheOwnIdOnTheFirstRowOnly) {
  const qint64 me = LoginManager::instance().user_id();
  QList<QVariantMap> popups;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kPopupNormalAlertNotification, {}, nullptr,
      [&](const platform::Notification& n) { popups << n.userInfo; });
  open(seed({entry("anon_alice", 0), entry("anon_carol", 0)}));
  page->performMenuAction(Action::SetAdmin, rowOf("anon_carol"));
  ASSERT_EQ(popups.size(), 1);
  EXPECT_EQ(popups.first().value("msg").toString(), foundation::localized("msg_timeout") + " (-998)");
  // The network has to come to rest before an empty request list shows that nothing was sent.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests("/brisvane/chatroom/800").isEmpty()) << "nothing sent";

  page->performMenuAction(Action::SetAdmin, 0);
  ASSERT_TRUE(emulator->waitForRequests("/brisvane/chatroom/", 1));
  const QJsonObject request = emulator->lastRequest("/brisvane/chatroom/");
  EXPECT_TRUE(request.value("path").toString().endsWith("/800/position"))
      << request.value("path").toString().toStdString();
  const QJsonObject body = QJsonDocument::fromJson(request.value("body").toString().toUtf8()).object();
  // The id goes out as an array even for one member, and position 9 is the admin role.
  EXPECT_EQ(body.value("userId").toArray(), QJsonArray{me});
  EXPECT_EQ(body.value("position").toInt(), 9);
  platform::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(AnonymousMemberPage, ABotRoleGoesWithoutTheAtSignAndChangesTheBotList) {
  const qint64 me = LoginManager::instance().user_id();
  emulator->respond(
      {{"method", "PUT"}, {"path", "/brisvane/chatroom/bot/position"}, {"json", QJsonObject{{"status", 1}}}});
  const GroupInfoPtr group = seed({entry("anon_alice", 11, me), entry("@helper", 0)}, 0, "alice",
                                  QStringLiteral(R"([{"name":"helper","position":0}])"));
  const QString memberListBefore = group->memberList;
  open(group);
  // The owner starts on the admins tab, where a bot at position 0 has no row, so the members tab
  // must be shown before rowOf can find it.
  page->onMemberButton();
  page->performMenuAction(Action::SetAdmin, rowOf("@helper"));
  // The position of "@helper" turns to 9 although the member list keeps its old text, so the new
  // role is held in the bot list.
  ASSERT_TRUE(testsupport::spinUntil([&] { return group->memberPositionWithUserName("@helper").toInt() == 9; }, 15000));
  const QJsonObject body =
      QJsonDocument::fromJson(
          emulator->lastRequest("/brisvane/chatroom/bot/position").value("body").toString().toUtf8())
          .object();
  EXPECT_EQ(body.value("botName").toString(), QStringLiteral("helper"));
  EXPECT_EQ(body.value("position").toInt(), 9);
  EXPECT_EQ(group->memberList, memberListBefore) << "the member list is not the bot's";
  // The menu is built from the changed role at once, without opening the page again.
  EXPECT_EQ(menuKeys(rowOf("@helper")), (QStringList{"Dismiss As Admin", "Remove From Group"}));
}

TEST_F(AnonymousMemberPage, OneRemovalAtATime) {
  const qint64 me = LoginManager::instance().user_id();
  // The answer is held back for 1500 ms, so the second removal falls in the time when the first is
  // still waiting.
  emulator->respond({{"method", "POST"},
                     {"path", "/brisvane/anonymous-room/member/kick"},
                     {"delayMs", 1500},
                     {"json", QJsonObject{{"status", 1}}}});
  open(seed({entry("anon_alice", 11, me), entry("anon_carol", 0, 9), entry("anon_dan", 0, 10)}, 0, "alice"));
  page->onMemberButton();
  page->performMenuAction(Action::RemoveMember, rowOf("anon_carol"));
  // The question names the member by the nickname, not by the anonymous name that identifies the
  // row.
  EXPECT_EQ(answer(0),
            platform::stringWithFormat(foundation::localized("confirm_kick_group_member"), "Nick anon_carol"));
  EXPECT_TRUE(page->contactKicking());
  page->performMenuAction(Action::RemoveMember, rowOf("anon_dan"));
  EXPECT_EQ(alert(), nullptr) << "ignored while the first waits";
  ASSERT_TRUE(testsupport::spinUntil([&] { return !page->contactKicking(); }, 15000));
  // Counted only after the first removal has ended, so a second request that was merely queued
  // would show up here as well.
  EXPECT_EQ(emulator->requests("/brisvane/anonymous-room/member/kick").size(), 1);

  // Declining frees it again.
  page->performMenuAction(Action::RemoveMember, rowOf("anon_dan"));
  answer(1);
  // A declined question must release the flag too; otherwise one "no" would block every later
  // removal on this page.
  EXPECT_FALSE(page->contactKicking());
}

TEST_F(AnonymousMemberPage, LeaveAnsweredWithAnyClosingResultClosesThePage) {
  const qint64 me = LoginManager::instance().user_id();
  // Each of these three statuses has to close the page. The room id is 810 plus the status, that
  // is 812, 841 and 861, so each pass works on a fresh record.
  for (const int result : {2, 31, 51}) {
    emulator->respond(
        {{"method", "POST"}, {"path", "/brisvane/anonymous-room/leave"}, {"json", QJsonObject{{"status", result}}}});
    // The count of the pass before would otherwise satisfy or spoil the wait for exactly one
    // closing.
    closed = 0;
    open(seed({entry("anon_zed", 11, 7), entry("anon_alice", 0, me)}, 0, "bob", QString(), 810 + result));
    page->performMenuAction(Action::Leave, rowOf("anon_alice"));
    EXPECT_EQ(answer(0), foundation::localized("confirm_leave_group"));
    EXPECT_TRUE(testsupport::spinUntil([&] { return closed == 1; }, 15000)) << "result " << result;
    page.reset();
  }
}

TEST_F(AnonymousMemberPage, TheOwnerLeavesThroughTheSuccessorChooser) {
  const qint64 me = LoginManager::instance().user_id();
  const GroupInfoPtr group = seed({entry("anon_alice", 11, me), entry("anon_carol", 0, 9)}, 0, "alice");
  // The count is set by hand because it, and not the length of the member list, decides between
  // the chooser and the plain question.
  group->memberCount = 2;
  open(group);
  page->performMenuAction(Action::Leave, rowOf("anon_alice"));
  EXPECT_EQ(answer(0), foundation::localized("You must appoint a new owner before you can leave"));
  CustomTittleWindowController* window = page->chooseForwardWindowController();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->titleStr(), foundation::localized("Designate a owner"));
  auto* chooser = qobject_cast<ChooseContactViewController*>(window->contentViewController());
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(chooser->contacts);
  QStringList offered;
  for (const auto& e : *chooser->contacts) offered << choose::contactOf(e)->accountName;
  // The room on the service also has bob, but the offer comes from the local list, where
  // anon_carol is the only one besides the owner.
  EXPECT_EQ(offered, QStringList{"anon_carol"}) << "the owner is not offered";
  window->close();
  testsupport::spinFor(0);

  // Alone in the group: the plain question.
  group->memberCount = 1;
  page->performMenuAction(Action::Leave, rowOf("anon_alice"));
  EXPECT_EQ(answer(1), foundation::localized("confirm_leave_group"));
  // Neither the chooser closed without a choice nor the declined question may close the page.
  EXPECT_EQ(closed, 0);
}

TEST_F(AnonymousMemberPage, TheGroupAnnouncedAsChangedIsReadAgain) {
  const qint64 me = LoginManager::instance().user_id();
  open(seed({entry("anon_zed", 0, 7), entry("anon_alice", 0, me)}));
  EXPECT_EQ(rows().size(), 2);
  // The member-list reload stored a new list and announces the group.
  const QJsonArray now{entry("anon_zed", 0, 7), entry("anon_alice", 9, me), entry("anon_new", 0, 12)};
  // The new list is written straight to the database, so the page's own record stays old until the
  // notification arrives.
  insert(QStringLiteral("UPDATE GroupInfo SET member_list = ? WHERE id = 800"),
         {QString::fromUtf8(QJsonDocument(now).toJson(QJsonDocument::Compact))});
  // Read after the update, so the announced object carries the three members, with the own
  // position raised from 0 to 9.
  const GroupInfoPtr announced = GroupInfo::readByGroupID(800);
  platform::NotificationCenter::defaultCenter().post(
      foundation::kMessageUpdatedImmediateNotification, QVariant(),
      {{QStringLiteral("chat"), QVariant::fromValue(announced)}, {QStringLiteral("type"), 4}});
  // The own position is the sign that the new list is in; the tab, the tab bar and the rows are
  // checked only after that.
  ASSERT_TRUE(testsupport::spinUntil([&] { return page->selfPosition() == 9; }, 5000));
  EXPECT_TRUE(page->segmentContentView()->isVisible()) << "now a role holder";
  EXPECT_EQ(page->sourceType(), anongroupmembers::kSourceAdmins);
  EXPECT_EQ(rows(), QStringList{"anon_alice"});
  page->onMemberButton();
  EXPECT_EQ(rows(), (QStringList{"anon_zed", "anon_alice", "anon_new"}));
}

TEST_F(AnonymousMemberPage, ABanGoesByTheAnonymousNameAndTheNextMenuOffersTheRelease) {
  const qint64 me = LoginManager::instance().user_id();
  const GroupInfoPtr group = seed({entry("anon_alice", 11, me), entry("anon_carol", 0, 9)}, 0, "alice");
  // Ties carol on the service to the name anon_carol. The ban request carries just the anonymous
  // name, and the service state checked below is kept under the account name.
  emulator->control("groups.member", {{"id", 800}, {"account", "carol"}, {"anonymousName", "anon_carol"}});
  open(group);
  page->onMemberButton();
  page->performMenuAction(Action::Ban, rowOf("anon_carol"));
  // The ban is read from the record given to the page, which is updated in place, so the next menu
  // already offers the release.
  ASSERT_TRUE(testsupport::spinUntil([&] { return groupmembers::isBannedMember(*group, "anon_carol"); }, 15000));
  const QJsonObject request = emulator->lastRequest("/brisvane/chatroom/member/speak/ban");
  EXPECT_EQ(request.value("headers").toObject().value("anonymous-chatroom").toString(), QStringLiteral("800"));
  EXPECT_EQ(QJsonDocument::fromJson(request.value("body").toString().toUtf8()).object().value("members").toArray(),
            QJsonArray{"anon_carol"});
  EXPECT_EQ(emulator->control("groups.state", {{"id", 800}})
                .toObject()
                .value("members")
                .toObject()
                .value("carol")
                .toObject()
                .value("banExpiredTime")
                .toInteger(),
            9999);
  EXPECT_TRUE(menuKeys(rowOf("anon_carol")).contains("Banned release"));

  page->performMenuAction(Action::UnBan, rowOf("anon_carol"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !groupmembers::isBannedMember(*group, "anon_carol"); }, 15000));
  EXPECT_TRUE(menuKeys(rowOf("anon_carol")).contains("Banned"));
}

TEST_F(AnonymousMemberPage, AddedAdminsComeFromTheMembersWithoutARoleAndShowOnTheAdminsTab) {
  const qint64 me = LoginManager::instance().user_id();
  // Reads a member's id from the service's view of room 800. A missing room or member ends in 0,
  // not in an error, which the check against 4203 would catch.
  auto userIdOn = [&](const char* name) {
    return emulator->control("groups.state", {{"id", 800}})
        .toObject()
        .value("members")
        .toObject()
        .value(name)
        .toObject()
        .value("userId")
        .toInteger();
  };
  // The accounts get fixed ids before the room is made, so that its members carry them. The ids
  // are needed for the local entries, which is why the room is created here once before seed does
  // it again.
  emulator->addAccount(QStringLiteral("bob"), QStringLiteral("bob-token"), 4202);
  emulator->addAccount(QStringLiteral("carol"), QStringLiteral("carol-token"), 4203);
  emulator->control("groups.create",
                    {{"id", 800}, {"root", "alice"}, {"members", QJsonArray{"bob", "carol"}}, {"anonymous", true}});
  const qint64 carol = userIdOn("carol");
  ASSERT_EQ(carol, 4203);
  const GroupInfoPtr group = seed(
      {entry("anon_alice", 11, me), entry("anon_bob", 9, userIdOn("bob")), entry("anon_carol", 0, carol)}, 0, "alice");
  open(group);
  ASSERT_EQ(page->sourceType(), anongroupmembers::kSourceAdmins);
  QTest::mouseClick(page->bottomButton(), Qt::LeftButton);
  CustomTittleWindowController* window = page->chooseForwardWindowController();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->titleStr(), foundation::localized("Add Group Admins"));
  auto* chooser = qobject_cast<ChooseContactViewController*>(window->contentViewController());
  ASSERT_TRUE(chooser && chooser->contacts);
  QStringList offered;
  for (const auto& e : *chooser->contacts) offered << choose::contactOf(e)->accountName;
  // anon_alice at 11 and anon_bob at 9 already have a role, so anon_carol at 0 is the only
  // candidate.
  EXPECT_EQ(offered, QStringList{"anon_carol"});
  EXPECT_EQ(chooser->confirmButtonStr(), foundation::localized("btn_add"));
  ASSERT_TRUE(chooser->onSendButton);
  // The chooser's send callback is called directly with the first contact, in place of selecting a
  // row and pressing its button.
  chooser->onSendButton({chooser->contacts->first()});
  // The page is still on the admins tab, so the name can only turn up here once the new role has
  // reached the rows.
  ASSERT_TRUE(testsupport::spinUntil([&] { return rows().contains("anon_carol"); }, 15000))
      << rows().join(",").toStdString();
  EXPECT_EQ(rows(), (QStringList{"anon_alice", "anon_bob", "anon_carol"}));
}

}  // namespace
