// A group run from its windows by three people, each client in a process of its own on the
// emulator. alice creates "crew" with bob in the create-group window and invites carol through the
// invite window; from her members window she makes bob an admin, bans carol and releases her in the
// banned-members window, sets a speaking frequency in the management window and hands the group
// over to bob. bob's members and management windows and carol's members window and group chat
// show each change once the service has told their clients.
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include "../../core/retained/RemoteControlEndToEndSupport.h"
#include "GroupConversationTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/groupmanage/CreateGroupRules.h"
#include "core/groupmanage/GroupMemberList.h"
#include "core/rooms/Contact.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/IMTextView.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/groupmanage/create/CreateGroupCandidateList.h"
#include "ui/groupmanage/create/CreateGroupMemberPicker.h"
#include "ui/groupmanage/create/CreateGroupViewController.h"
#include "ui/groupmanage/management/GroupManagementViewController.h"
#include "ui/groupmanage/members/EditGroupViewController.h"
#include "ui/groupmanage/members/GroupBanMemberListViewController.h"
#include "ui/groupmanage/members/GroupInviteContactViewController.h"
#include "ui/groupmanage/members/GroupMemberCellView.h"
#include "ui/groupmanage/members/GroupMemberTable.h"
#include "ui/groupmanage/members/GroupMemberTexts.h"
#include "ui/groupmanage/rows/GroupManagementRows.h"
#include "ui/settings/rows/ChatroomSettingKeepChatHistoryCellView.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace {

using namespace grouptest;
using Action = EditGroupViewController::MenuAction;
using Row = GroupManagementViewController::Row;

// Also the key by which alice finds her new group, since the window does not hand over its id.
const QString kTitle = QStringLiteral("crew");
// The clients count in seconds and the service in milliseconds, so 30 here is 30000 there.
constexpr qint64 kFrequencySeconds = 30;
// Milliseconds for one wait. Three processes share the machine and a change travels through the
// service, so the limit is generous; a wait ends as soon as its condition holds.
constexpr int kTimeout = 60000;

// The fatal assertion leaves only this function, not the test that calls it.
void addFriend(const QString& name, const QString& display) {
  auto contact = std::make_shared<Contact>();
  contact->accountName = name;
  contact->displayName = display;
  contact->isFriend = true;
  ASSERT_TRUE(contact->create());
}

// Reads the group again on each call, with the properties brought up to date from the database, so
// it can be polled for changes. Null while the client does not have the group.
GroupInfoPtr stored(qint64 id) {
  GroupInfoPtr group = GroupInfo::readByGroupID(id);
  if (group) group->updateNewPropertyFromDB();
  return group;
}

// Row numbers hold only until the list changes, for instance when roles do, so callers look the
// row up at the moment they use it. -1 when the member is not shown.
int rowOf(const EditGroupViewController& view, const QString& name) {
  const QList<ContactPtr>& rows = view.shownMembers();
  for (int i = 0; i < rows.size(); ++i)
    if (rows[i]->accountName == name) return i;
  return -1;
}

// The role the members window shows on the member's row; empty for a plain member or no row.
QString roleShown(const EditGroupViewController& view, const QString& name) {
  const int row = rowOf(view, name);
  // A missing member gives a text of its own, so a check for an empty role passes only for a
  // member whose row is there.
  if (row < 0) return QStringLiteral("<no row>");
  GroupMemberCellView cell;
  view.tableView()->bindCell(cell, row);
  return cell.positionText();
}

QString localizedRole(const QString& key) {
  return foundation::localized(key);
}

// Answers the question the view has up with its first button.
bool confirm(DNMRAlertBaseViewController& view) {
  // Set again on each turn of the wait, so that what gets clicked is the alert visible at the end
  // and not one seen earlier.
  PopupAlertViewController* alert = nullptr;
  testsupport::spinUntil(
      [&] {
        auto* window = qobject_cast<PopupAlertWindowController*>(view.alertWindowController());
        alert = window && window->isVisible() ? window->contentViewController() : nullptr;
        return alert != nullptr;
      },
      15000);
  // False when no question came up within 15 seconds; the caller turns that into a failure.
  if (!alert) return false;
  QTest::mouseClick(alert->yesButton(), Qt::LeftButton);
  return true;
}

// The member's entry as the service holds it, which tells a change that was really made from one
// that only shows in a window. For an unknown group or member the object is empty, and its numbers
// read as 0.
QJsonObject serviceMember(testsupport::ServiceEmulator& emulator, qint64 id, const QString& name) {
  return emulator.control("groups.state", {{"id", id}}).toObject().value("members").toObject().value(name).toObject();
}

// Returns without waiting for the members. Callers wait for a row they need before they act on it.
std::unique_ptr<EditGroupViewController> membersWindow(const GroupInfoPtr& group) {
  auto view = std::make_unique<EditGroupViewController>();
  view->resize(420, 560);
  view->setSelectGroup(group);
  view->show();
  return view;
}

// The frequency row's text in a freshly opened management window of the stored group.
QString frequencyShown(qint64 id) {
  // A new window each time, so the text comes from what is stored now and not from a window that
  // was open during the change.
  GroupManagementViewController window;
  window.setRoom(stored(id));
  window.resize(520, 1100);
  window.show();
  for (int row = 0; row < window.numberOfRows(); ++row) {
    // The row is found by its kind, because its number depends on which rows the window shows.
    if (window.rowKind(row) != Row::Frequency) continue;
    auto* cell = qobject_cast<ChatroomSettingKeepChatHistoryCellView*>(window.rowView(row));
    return cell ? cell->timeLabel->text() : QString();
  }
  return QStringLiteral("<no frequency row>");
}

// A member's client: the group and its key, found by the id the owner marked.
GroupInfoPtr joinedGroup(const Share& share) {
  // Null if the group was never announced within the wait, or if it or its key did not arrive.
  if (!share.waitForMark(QStringLiteral("created"))) return nullptr;
  const qint64 id = share.readMark(QStringLiteral("created")).value("id").toInteger();
  // The record alone is not enough: without the group's key the member could not take part in the
  // chat, so the sync goes on until both are there.
  syncGroupsUntil([&] {
    const GroupInfoPtr group = stored(id);
    return group && !group->getGroupEncrypt().isEmpty();
  });
  const GroupInfoPtr group = stored(id);
  return group && !group->getGroupEncrypt().isEmpty() ? group : nullptr;
}

// The service tells the members of each change by a remote control; every client fetches them.
class GroupWindowsEndToEnd : public remotee2e::RemoteControlConversation {
 protected:
  // The members window goes before the base class takes down the client it works with.
  void TearDown() override {
    members.reset();
    RemoteControlConversation::TearDown();
  }

  // The create-group window makes "crew" with bob; its id.
  qint64 createWithBob() {
    // Goes through the window as a person would: name, next step, bob's row, create. Returns 0 if
    // no group of that name is found at the end.
    CreateGroupViewController create(creategroup::kTypeNormal, nullptr);
    create.show();
    create.groupNameField()->setText(kTitle);
    QTest::mouseClick(create.createBtn(), Qt::LeftButton);  // to the member step
    CreateGroupCandidateList* candidates = create.memberPicker()->contactListTableView();
    for (int row = 0; row < create.contacts().size(); ++row)
      if (create.contacts().at(row)->accountName == QLatin1String("bob"))
        QTest::mouseClick(candidates->viewport(), Qt::LeftButton, {},
                          candidates->rowRect(row).center() - QPoint(60, 0));
    // A non-fatal check, since the fatal kind needs a function without a return value.
    EXPECT_EQ(create.selectContacts().size(), 1);
    bool closed = false;
    // Set before the click, because the window's closing is the only sign this function waits for.
    create.closeWindowCompletion = [&] { closed = true; };
    QTest::mouseClick(create.createBtn(), Qt::LeftButton);
    // Looked at before the event loop runs again, while the creation is still under way. A
    // disabled button keeps a second click from making a second group.
    EXPECT_FALSE(create.createBtn()->isEnabled()) << "the create button is off while creating";
    EXPECT_TRUE(testsupport::spinUntil([&] { return closed; }, kTimeout)) << "the creation did not finish";
    for (const GroupInfoPtr& group : GroupInfo::listGroups())
      if (group->groupName == kTitle) return group->groupId.value_or(0);
    return 0;
  }

  // Has to run on a group that already exists on the service. It has fatal checks, so the caller
  // wraps it to stop the test with it.
  void inviteCarol(qint64 id) {
    GroupInviteContactViewController invite;
    invite.resize(640, 480);
    invite.setSelectGroup(stored(id));
    // The candidates come in later; before that there would be no row for carol to toggle.
    ASSERT_TRUE(testsupport::spinUntil([&] { return invite.candidatesLoaded(); }));
    for (int row = 0; row < invite.contacts().size(); ++row)
      if (invite.contacts().at(row)->accountName == QLatin1String("carol")) invite.toggleContactAt(row);
    ASSERT_EQ(invite.selectContacts().size(), 1);
    invite.show();
    invite.addBtnAction();
    // The end of inviting does not say whether it worked, so the service is asked for carol next.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !invite.inviting(); }, kTimeout));
    ASSERT_FALSE(serviceMember(*emulator, id, "carol").isEmpty()) << "carol is not in the group on the service";
  }

  // Waits for both members' clients to report the step.
  void bothSaw(const QString& step) {
    // Keeps alice in step with the others: if she went on at once, a short-lived state such as the
    // ban could be gone before a client had shown it. The limit is twice that of one wait in a
    // client. Both checks are non-fatal, so one run reports on bob and carol alike.
    EXPECT_TRUE(share().waitForMark(QStringLiteral("bob-") + step, 120000))
        << "bob's windows missed " << qPrintable(step);
    EXPECT_TRUE(share().waitForMark(QStringLiteral("carol-") + step, 120000))
        << "carol's windows missed " << qPrintable(step);
  }

  // alice's members window, kept open through the whole test so that the changes have to show in a
  // living window.
  std::unique_ptr<EditGroupViewController> members;
};

// Each step goes the same way: alice makes the change, checks it in her window or on the service,
// and sets a mark; bob and carol wait for that mark, check their own windows and answer with
// "bob-" or "carol-" and the step's name.
TEST_F(GroupWindowsEndToEnd, EveryMembersWindowsShowTheOwnersChanges) {
  addFriend("bob", "Bob");
  addFriend("carol", "Carol");
  // Started before there is a group. The two bring up their clients and then wait for the
  // "created" mark.
  QProcess* bobProcess = startPeer(QStringLiteral("GroupWindowsPeer.Bob"));
  QProcess* carolProcess = startPeer(QStringLiteral("GroupWindowsPeer.Carol"));

  const qint64 id = createWithBob();
  ASSERT_NE(id, 0) << "alice has no group " << qPrintable(kTitle);
  ASSERT_NO_FATAL_FAILURE(inviteCarol(id));
  // The service's member entries carry each member's name.
  for (const char* name : {"alice", "bob", "carol"}) {
    // Gives the names a capital, "alice" to "Alice", as the service's entries would otherwise lack
    // display names for the windows.
    QString display = QString::fromLatin1(name);
    display[0] = display[0].toUpper();
    emulator->control("groups.member", {{"id", id}, {"account", name}, {"displayName", display}});
  }
  // Set only after carol is in and the names are stored, so a client that reads the id finds the
  // complete group. The id travels as JSON inside the mark.
  share().mark(QStringLiteral("created"), QJsonDocument(QJsonObject{{"id", id}}).toJson());
  bothSaw(QStringLiteral("ready"));

  // bob becomes an admin.
  ASSERT_TRUE(testsupport::spinUntil([&] { return stored(id) && stored(id)->memberList.size() > 0; }));
  members = membersWindow(stored(id));
  // Waits for carol, the last to join: with her row there the list holds everybody the steps below
  // need.
  ASSERT_TRUE(testsupport::spinUntil([&] { return rowOf(*members, "carol") >= 0; }, kTimeout));
  EXPECT_EQ(members->selfPosition(), groupmembers::kPositionOwner);
  members->performMenuAction(Action::SetAdmin, rowOf(*members, "bob"));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return roleShown(*members, "bob") == localizedRole(groupmembertexts::kAdminKey); }, kTimeout));
  // The window showed the role; this confirms that the service has it too.
  EXPECT_EQ(serviceMember(*emulator, id, "bob").value("position").toInt(), groupmembers::kPositionAdmin);
  testsupport::saveSnapshot(members.get(), QStringLiteral("GroupWindowsEndToEnd-alice-members"));
  share().mark(QStringLiteral("admin"));
  bothSaw(QStringLiteral("admin"));

  // carol is banned from speaking, then released in the banned-members window.
  members->performMenuAction(Action::Ban, rowOf(*members, "carol"));
  // First the service, then the window, so a failure tells whether the ban was never made or only
  // never shown.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return serviceMember(*emulator, id, "carol").value("banExpiredTime").toDouble() > 0; }, kTimeout));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return members->isBannedMember(members->shownMembers().value(rowOf(*members, "carol"))); }, kTimeout));
  share().mark(QStringLiteral("banned"));
  bothSaw(QStringLiteral("banned"));
  {
    GroupBanMemberListViewController banned;
    banned.resize(380, 300);
    banned.setSelectGroup(stored(id));
    // Loading has to be over before counting; an empty list would otherwise mean nothing.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !banned.membersLoading(); }));
    ASSERT_EQ(banned.members().size(), 1);
    EXPECT_EQ(banned.members().first()->accountName, QStringLiteral("carol"));
    banned.show();
    // Row 0 is carol, the only member banned, as just checked. Her row leaves the list when the
    // release is done.
    banned.unBanMemeber(0);
    ASSERT_TRUE(testsupport::spinUntil([&] { return banned.members().isEmpty(); }, kTimeout));
    // Lets the stores finish while the window still exists; it is destroyed at the end of this
    // block.
    groupmembers::waitForStores();
  }
  EXPECT_EQ(serviceMember(*emulator, id, "carol").value("banExpiredTime").toDouble(), 0);
  share().mark(QStringLiteral("released"));
  bothSaw(QStringLiteral("released"));

  // A speaking frequency.
  {
    GroupManagementViewController management;
    management.setRoom(stored(id));
    management.resize(520, 1100);
    management.show();
    management.selectFrequencyTimer(kFrequencySeconds);
    // The window takes over the new value some time after the choice, so it is waited for before
    // the service is asked.
    ASSERT_TRUE(testsupport::spinUntil([&] { return management.currentFrequency == kFrequencySeconds; }, kTimeout));
  }
  EXPECT_EQ(emulator->control("groups.state", {{"id", id}}).toObject().value("speakingFrequency").toInteger(),
            kFrequencySeconds * 1000);
  // This mark carries the text of alice's frequency row. bob compares his own row with it, which
  // avoids spelling out the translated text here.
  share().mark(QStringLiteral("frequency"), frequencyShown(id).toUtf8());
  bothSaw(QStringLiteral("frequency"));

  // The group goes to bob.
  members->performMenuAction(Action::TransferRoot, rowOf(*members, "bob"));
  // Handing over the group asks first, unlike the role and the ban above. Without the yes nothing
  // would be sent.
  ASSERT_TRUE(confirm(*members));
  // Position 0 is a plain member: alice gives up her role with the transfer and does not stay on
  // as an admin.
  ASSERT_TRUE(testsupport::spinUntil([&] { return members->selfPosition() == 0; }, kTimeout));
  EXPECT_EQ(emulator->control("groups.state", {{"id", id}}).toObject().value("root").toString(), QStringLiteral("bob"));
  EXPECT_EQ(roleShown(*members, "bob"), localizedRole(groupmembertexts::kOwnerKey));
  share().mark(QStringLiteral("owner"));
  bothSaw(QStringLiteral("owner"));

  // Must come before waiting for the processes to finish, since both stay up until they see it.
  share().mark(QStringLiteral("all-done"));
  peertest::expectPassed(peertest::finishPeer(*bobProcess));
  peertest::expectPassed(peertest::finishPeer(*carolProcess));
}

// bob's computer: his members window, and the management window he may open as an admin.
TEST(GroupWindowsPeer, Bob) {
  const Share share = Share::read(kShareVariable);
  // In an ordinary run of the test program there is no share to read, and the test is skipped;
  // alice's test starts it in a process with the share set.
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the group windows test";
  ASSERT_TRUE(remotee2e::bringUpChild(share, QStringLiteral("bob")));
  const GroupInfoPtr group = joinedGroup(share);
  ASSERT_TRUE(group) << "the group and its key reached bob";
  const qint64 id = group->groupId.value_or(0);
  // Opened once and kept to the end. Nothing below reloads it, so each change has to reach it
  // through bob's client.
  std::unique_ptr<EditGroupViewController> members = membersWindow(group);
  ASSERT_TRUE(testsupport::spinUntil([&] { return rowOf(*members, "carol") >= 0; }, kTimeout));
  EXPECT_EQ(roleShown(*members, "alice"), localizedRole(groupmembertexts::kOwnerKey));
  // Sent only when the window shows the group, so that alice's first change meets a window already
  // open.
  share.mark(QStringLiteral("bob-ready"));

  ASSERT_TRUE(share.waitForMark(QStringLiteral("admin")));
  EXPECT_TRUE(testsupport::spinUntil([&] { return members->selfPosition() == groupmembers::kPositionAdmin; }, kTimeout))
      << "bob's members window does not show him as an admin";
  EXPECT_EQ(roleShown(*members, "bob"), localizedRole(groupmembertexts::kAdminKey));
  testsupport::saveSnapshot(members.get(), QStringLiteral("GroupWindowsEndToEnd-bob-members-admin"));
  share.mark(QStringLiteral("bob-admin"));

  // Looks the row up on each call, as the list may be rebuilt between two. A missing row counts as
  // not banned.
  const auto carolBanned = [&] {
    const int row = rowOf(*members, "carol");
    return row >= 0 && members->isBannedMember(members->shownMembers().at(row));
  };
  ASSERT_TRUE(share.waitForMark(QStringLiteral("banned")));
  EXPECT_TRUE(testsupport::spinUntil(carolBanned, kTimeout)) << "bob's members window does not have carol banned";
  share.mark(QStringLiteral("bob-banned"));
  ASSERT_TRUE(share.waitForMark(QStringLiteral("released")));
  EXPECT_TRUE(testsupport::spinUntil([&] { return !carolBanned(); }, kTimeout))
      << "bob's members window still has carol banned";
  share.mark(QStringLiteral("bob-released"));

  ASSERT_TRUE(share.waitForMark(QStringLiteral("frequency")));
  // A mark is a file of that name, and its content is the text alice wrote into it.
  QFile ownersText(share.marks + QStringLiteral("/frequency"));
  ASSERT_TRUE(ownersText.open(QIODevice::ReadOnly));
  const QString expected = QString::fromUtf8(ownersText.readAll());
  // Waits for the stored value first, because frequencyShown reads the store once and does not
  // wait.
  EXPECT_TRUE(
      testsupport::spinUntil([&] { return stored(id)->speaking_frequency.value_or(0) == kFrequencySeconds; }, kTimeout))
      << "bob's client stored the frequency " << stored(id)->speaking_frequency.value_or(-1);
  EXPECT_EQ(frequencyShown(id), expected) << "bob's management window shows another frequency than alice's";
  share.mark(QStringLiteral("bob-frequency"));

  ASSERT_TRUE(share.waitForMark(QStringLiteral("owner")));
  EXPECT_TRUE(testsupport::spinUntil([&] { return members->selfPosition() == groupmembers::kPositionOwner; }, kTimeout))
      << "bob's members window does not show him as the owner";
  // Empty means that alice is still listed but without a role; had her row vanished, the text
  // would be "<no row>".
  EXPECT_EQ(roleShown(*members, "alice"), QString());
  testsupport::saveSnapshot(members.get(), QStringLiteral("GroupWindowsEndToEnd-bob-members-owner"));
  share.mark(QStringLiteral("bob-owner"));

  // bob's client stays up until alice has finished her checks, even though his own are done.
  EXPECT_TRUE(share.waitForMark(QStringLiteral("all-done"), 120000));
  // The window goes before the client under it is brought down.
  members.reset();
  conversationtest::bringDown();
}

// carol's computer: her members window and her group chat.
TEST(GroupWindowsPeer, Carol) {
  // Follows the same marks as bob, but as a plain member, and watches the chat as well: the ban
  // and the frequency act on her input there.
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the group windows test";
  ASSERT_TRUE(remotee2e::bringUpChild(share, QStringLiteral("carol")));
  const GroupInfoPtr group = joinedGroup(share);
  ASSERT_TRUE(group) << "the group and its key reached carol";
  const qint64 id = group->groupId.value_or(0);
  std::unique_ptr<EditGroupViewController> members = membersWindow(group);
  ASSERT_TRUE(testsupport::spinUntil([&] { return rowOf(*members, "bob") >= 0; }, kTimeout));
  auto chat = std::make_unique<GroupIMViewController>();
  // The group is set before the chat is shown, as that is what it sets itself up from.
  chat->roomInfo_ = stored(id);
  chat->resize(700, 600);
  chat->show();
  // The placeholder and the input can be judged only once the chat is set up and its first page of
  // messages has been read.
  ASSERT_TRUE(testsupport::spinUntil([&] { return chat->configedForTesting() && !chat->pageReadPending(); }, kTimeout));
  // Reads the text anew on each call, so it can be used inside the waits and again in their
  // failure messages.
  const auto placeholder = [&] { return chat->textView->placeHolderString().toPlainText(); };
  share.mark(QStringLiteral("carol-ready"));

  ASSERT_TRUE(share.waitForMark(QStringLiteral("admin")));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return roleShown(*members, "bob") == localizedRole(groupmembertexts::kAdminKey); }, kTimeout))
      << "carol's members window does not show bob as an admin";
  share.mark(QStringLiteral("carol-admin"));

  ASSERT_TRUE(share.waitForMark(QStringLiteral("banned")));
  // The input follows the ban flag on the next turn of the GUI thread: the wait is for both.
  const QString bannedText = foundation::localized(QStringLiteral("You are banned"));
  EXPECT_TRUE(testsupport::spinUntil([&] { return chat->isBannedSpeaking() && placeholder() == bannedText; }, kTimeout))
      << "carol's chat does not show she is banned: " << qPrintable(placeholder());
  EXPECT_TRUE(chat->textView->isReadOnly()) << "carol's input takes typing while she is banned";
  testsupport::saveSnapshot(chat.get(), QStringLiteral("GroupWindowsEndToEnd-carol-chat-banned"));
  share.mark(QStringLiteral("carol-banned"));
  ASSERT_TRUE(share.waitForMark(QStringLiteral("released")));
  const QString typeText = foundation::localized(QStringLiteral("msg_type_message"));
  // The release must bring the ordinary prompt back, not merely clear the flag; both are waited
  // for together.
  EXPECT_TRUE(testsupport::spinUntil([&] { return !chat->isBannedSpeaking() && placeholder() == typeText; }, kTimeout))
      << "carol's chat still shows her banned: " << qPrintable(placeholder());
  EXPECT_FALSE(chat->textView->isReadOnly()) << "carol's input still takes no typing";
  share.mark(QStringLiteral("carol-released"));

  // With the frequency in force, her chat holds her off after she speaks.
  ASSERT_TRUE(share.waitForMark(QStringLiteral("frequency")));
  // The frequency has to be in her store before she speaks, or sending would not start the waiting
  // time.
  EXPECT_TRUE(
      testsupport::spinUntil([&] { return stored(id)->speaking_frequency.value_or(0) == kFrequencySeconds; }, kTimeout))
      << "carol's client stored the frequency " << stored(id)->speaking_frequency.value_or(-1);
  chat->textView->setFocus();
  QTest::keyClicks(chat->textView, QStringLiteral("carol here"));
  // Return sends the text. Her own message starts the countdown, which runs from the time she last
  // sent.
  QTest::keyClick(chat->textView, Qt::Key_Return);
  EXPECT_TRUE(testsupport::spinUntil([&] { return chat->speakLimits().limitSpeakingTimeLeft() > 0; }, kTimeout))
      << "carol's chat does not hold her off after speaking: frequency "
      << chat->roomInfo_->speaking_frequency.value_or(-1) << ", last sent "
      << chat->roomInfo_->last_send_msg_time.value_or(-1) << ", stored last sent "
      << stored(id)->last_send_msg_time.value_or(-1) << ", sent " << (findGroupText("carol", "carol here") != nullptr);
  // The held-off prompt ends in the time left, such as "29 seconds" or "1 second". The word
  // boundary and the plural are part of the check: "21 second" would not match.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("\\b(1 second|\\d+ seconds)$")).match(placeholder()).hasMatch())
      << qPrintable(placeholder());
  // The message itself has to appear too, so the hold-off is known to follow a message that was
  // shown and not one that got lost.
  EXPECT_TRUE(testsupport::spinUntil([&] { return !chat->rows.isEmpty(); }, kTimeout)) << "her text is not in her chat";
  testsupport::saveSnapshot(chat.get(), QStringLiteral("GroupWindowsEndToEnd-carol-chat-held-off"));
  share.mark(QStringLiteral("carol-frequency"));

  ASSERT_TRUE(share.waitForMark(QStringLiteral("owner")));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return roleShown(*members, "bob") == localizedRole(groupmembertexts::kOwnerKey); }, kTimeout))
      << "carol's members window does not show bob as the owner";
  EXPECT_EQ(roleShown(*members, "alice"), QString());
  share.mark(QStringLiteral("carol-owner"));

  EXPECT_TRUE(share.waitForMark(QStringLiteral("all-done"), 120000));
  // Both views go before the client is brought down, the chat first.
  chat.reset();
  members.reset();
  conversationtest::bringDown();
}

}  // namespace
