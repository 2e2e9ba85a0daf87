// Admin actions of the group chat view: the role test, removing members' messages for everyone,
// speaking bans from a message or the member card, positions, removing a member, and the local
// member list following only what the service confirmed.
#include "GroupAdminTestSupport.h"
#include "core/database/records/UnFinishedControl.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Contact.h"
#include "ui/chat/MemberInfoGroupDelegate.h"

namespace {

using grouptest::GroupAdminTest;
using grouptest::kGroupId;

// Compared as a string with the stored text, so key, value and spacing must match exactly.
const QString kAdminDeleteText = QStringLiteral("{\"isAdminDelete\":1}");

// The last member entry, which is where a confirmed change puts the member. An empty list gives an
// empty object, so the polls below can call it at a moment when no entry is there.
QJsonObject lastEntry(const QJsonArray& members) {
  return members.isEmpty() ? QJsonObject() : members.last().toObject();
}

// Carries both identifiers because the requests differ: a ban is recorded with the member's name,
// a change of position with the user id.
std::shared_ptr<Contact> memberContact(const QString& name, qint64 userId) {
  auto contact = std::make_shared<Contact>();
  contact->accountName = name;
  contact->userId = userId;
  return contact;
}

// No position and position 0 both mean no role, while 9, 10 and 11 all count as admin. The type
// decides whose position is read: the account's own for 0, the anonymous name's for 1.
TEST_F(GroupAdminTest, TheRoleIsAnyPositionAboveZeroOfTheActingIdentity) {
  struct Case {
    std::optional<int> position;
    int type;
    bool admin;
  };
  const Case cases[] = {
      {std::nullopt, 0, false},
      {0, 0, false},
      {9, 0, true},
      {10, 0, true},
      {11, 0, true},
      // In an anonymous group the anonymous name holds the position.
      {9, 1, true},
      {0, 1, false},
  };
  for (const Case& c : cases) {
    // Clears the group of the case before, so the view can load only the one added next.
    inDB([](database::Connection& db) { EXPECT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM GroupInfo"))); });
    addGroupWithPositions(c.position, c.type);
    makeAlertingView();
    loadView();
    EXPECT_EQ(view->isAdmin(), c.admin) << c.position.value_or(-1) << " type " << c.type;
    // The view goes before the next pass deletes the group it was loaded from.
    view.reset();
  }
}

// The role is tested before each operation sends or changes anything. Four operations are tried,
// removing, banning, setting a position and removing a member, and each must give the same alert,
// which makes the list of four.
TEST_F(GroupAdminTest, WithoutARoleNothingIsRemovedOrBannedAndTheUserIsTold) {
  addGroupWithPositions(0);
  recordCalls();
  const GroupChatPtr bobs = addMessage(QStringLiteral("bob"), 1);
  grouptest::AlertingView& shown = shownView();
  admin().doAdminDelete({bobs});
  admin().onBannedMember(ChatMessageSubject{view->rows.first(), nullptr});
  admin().memberInfoSetAdminStateForContact(memberContact(QStringLiteral("alice"), 2), true);
  admin().memberInfoKickMemberForContact(memberContact(QStringLiteral("alice"), 2));
  // Waits for work in the background, so that a call sent late would still be found in the record.
  settle();
  EXPECT_TRUE(recorded().empty());
  // Alerts are recorded as one string, so the expected title and text are put together by the same
  // function.
  const QString refused = DNMRAlertBaseViewController::composeAlertText(
      text(QStringLiteral("Only group admin and creator have permissions")), text(QStringLiteral("No permission")));
  EXPECT_EQ(shown.alerts, QStringList(4, refused));
  // Read from the database, hidden rows included; a record that had been turned into a notice
  // would still be found and would fail the checks below.
  const GroupChatPtr stored = GroupChat::readEvenHide(bobs->chatId());
  EXPECT_EQ(stored->messageType, 0);
  EXPECT_EQ(stored->getMessageString(), QStringLiteral("message 1"));
}

// Follows a removal through its three stages: the request handed over, the stored rows rewritten
// as notices, and the changed rows queued for the engine. The third message is not named and must
// stay as it was.
TEST_F(GroupAdminTest, RemovingForEveryoneNamesEveryMessageAndLeavesRemovedNotices) {
  addGroupWithPositions(9);
  recordCalls();
  const GroupChatPtr alices = addMessage(QStringLiteral("alice"), 1);
  const GroupChatPtr bobs = addMessage(QStringLiteral("bob"), 2);
  const GroupChatPtr kept = addMessage(QStringLiteral("bob"), 3);
  grouptest::AlertingView& shown = shownView();
  ASSERT_EQ(view->rows.size(), 3);
  // Rows 0 and 1 are alice's and bob's; neither is the account's own, which an admin may remove
  // all the same.
  admin().doAdminDelete({view->rows.at(0)->tag, view->rows.at(1)->tag});
  ASSERT_TRUE(testsupport::spinUntil([&] {
    const GroupChatPtr a = GroupChat::readEvenHide(alices->chatId());
    const GroupChatPtr b = GroupChat::readEvenHide(bobs->chatId());
    return a->messageType == GroupChat::kTypeHidden && b->messageType == GroupChat::kTypeHidden;
  }));
  // The job names both messages, whoever sent them, as they were.
  const std::vector<grouptest::GroupAdminTest::Call> sent = recorded();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].groupId, kGroupId);
  ASSERT_EQ(sent[0].rows.size(), 2);
  EXPECT_EQ(sent[0].rows[0]->global_id, alices->global_id);
  EXPECT_EQ(sent[0].rows[1]->global_id, bobs->global_id);
  // The original text: the request must be built from the messages as they were, not from the rows
  // after they became notices.
  EXPECT_EQ(sent[0].rows[1]->getMessageString(), QStringLiteral("message 2"));
  for (const GroupChatPtr& removed : {alices, bobs}) {
    const GroupChatPtr stored = GroupChat::readEvenHide(removed->chatId());
    EXPECT_EQ(stored->text(), kAdminDeleteText);
    // The type becomes hidden but show stays 1. Together they keep the row in the chat as a
    // notice; with show at 0 it would vanish from the list.
    EXPECT_EQ(stored->show, 1);
    EXPECT_TRUE(stored->isAdminDelete());
  }
  EXPECT_EQ(GroupChat::readEvenHide(kept->chatId())->messageType, 0);
  // The engine hears of both changed rows, which the view then shows as removed notices.
  settle();
  {
    // The queue is guarded by the hub's mutex because other threads use it. The block ends the
    // lock before the view is examined.
    std::lock_guard lock(hub->mutex);
    ASSERT_EQ(hub->queued.size(), 2u);
    for (const auto& queued : hub->queued) {
      EXPECT_EQ(queued->messageType, GroupChat::kTypeHidden);
      EXPECT_EQ(queued->text(), kAdminDeleteText);
    }
    // The order of the selection is kept: alice's message, then bob's.
    EXPECT_EQ(hub->queued[0]->chatId(), alices->chatId());
    EXPECT_EQ(hub->queued[1]->chatId(), bobs->chatId());
  }
  // The shown records are not written from another thread.
  EXPECT_EQ(view->rows.at(0)->tag->messageType, 0);
  EXPECT_TRUE(shown.alerts.isEmpty());
}

// The calls are not replaced here, so the job is read from the table into which the real sender
// writes it.
TEST_F(GroupAdminTest, TheStoredDeleteJobNamesOtherMembersMessagesAsAnAdminDelete) {
  // The group sender itself, unlike a member's delete, which names only the member's own.
  addGroupWithPositions(9);
  const GroupChatPtr alices = addMessage(QStringLiteral("alice"), 1);
  const GroupChatPtr bobs = addMessage(QStringLiteral("bob"), 2);
  shownView();
  admin().doAdminDelete({view->rows.at(0)->tag, view->rows.at(1)->tag});
  QList<QJsonObject> jobs;
  ASSERT_TRUE(testsupport::spinUntil([&] {
    // The poll may run several times; without clearing, the same job would be counted once for
    // each round.
    jobs.clear();
    inDB([&](database::Connection& db) {
      database::ResultSet rs =
          db.executeQuery(QStringLiteral("SELECT payload FROM UnFinishedControl WHERE control_type = ?"),
                          {UnFinishedControl::kDeleteForEveryone});
      while (rs.next()) jobs << QJsonDocument::fromJson(rs.objectForColumn(0).toString().toUtf8()).object();
      // Closes the result before the connection is handed back.
      rs.close();
    });
    return !jobs.isEmpty();
  }));
  ASSERT_EQ(jobs.size(), 1);
  const QJsonObject envelope = jobs[0].value("sendDict").toObject();
  EXPECT_EQ(envelope.value("isAdminDelete").toInt(), 1);
  QList<qint64> named;
  // The messages are a JSON text inside the JSON payload, so they are parsed a second time.
  for (const QJsonValue& item : QJsonDocument::fromJson(envelope.value("delete_msgs").toString().toUtf8()).array())
    named << item.toObject().value("global_id").toInteger();
  EXPECT_EQ(named, (QList<qint64>{*alices->global_id, *bobs->global_id}));
  // The job alone does not show that the local rows were rewritten, so the test also waits for
  // bob's, the second of the two.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return GroupChat::readEvenHide(bobs->chatId())->messageType == GroupChat::kTypeHidden; }));
}

TEST_F(GroupAdminTest, ARemovalThatCannotBeHandedOverChangesNothingAndSaysSo) {
  addGroupWithPositions(9);
  recordCalls();
  // Makes the recorded removal call report that the job could not be handed over. The local rows
  // may change only after a successful handover; otherwise the admin would see notices while the
  // other members kept the messages.
  published = false;
  const GroupChatPtr bobs = addMessage(QStringLiteral("bob"), 1);
  grouptest::AlertingView& shown = shownView();
  admin().doAdminDelete({view->rows.first()->tag});
  ASSERT_TRUE(testsupport::spinUntil([&] { return !shown.alerts.isEmpty(); }));
  // The alert may come before other work has ended, so a wrong write that follows it is waited for
  // as well.
  settle();
  EXPECT_EQ(shown.alerts, QStringList{text(QStringLiteral("The messages could not be removed for everyone."))});
  const GroupChatPtr stored = GroupChat::readEvenHide(bobs->chatId());
  EXPECT_EQ(stored->messageType, 0);
  EXPECT_EQ(stored->getMessageString(), QStringLiteral("message 1"));
  EXPECT_EQ(view->rows.first()->msgType, 0);
  std::lock_guard lock(hub->mutex);
  // Nothing changed, so the engine has nothing to hear of.
  EXPECT_TRUE(hub->queued.empty());
}

// An album is one group message with its photos in records of their own, tied to it by unique_id.
// The first removal touches one photo only. After the second no photo is left, so the album
// message itself becomes the notice and the photos' own notices are hidden.
TEST_F(GroupAdminTest, RemovedAlbumPhotosStayAsNoticesUntilTheLastTakesTheAlbum) {
  addGroupWithPositions(9);
  recordCalls();
  GroupChatPtr albumRecord = addMessage(QStringLiteral("alice"), 1);
  albumRecord->messageType = GroupChat::kTypeAlbum;
  albumRecord->unique_id = QStringLiteral("album-1");
  albumRecord->update();
  // Writes the id into the message's row directly, because the photos lead to their album through
  // it and the stored row must carry it.
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(db.executeUpdate(QStringLiteral("UPDATE GroupMessage SET unique_id=? WHERE id=?"),
                                 {albumRecord->unique_id, *albumRecord->chatId()}));
  });
  QList<AlbumMediaPtr> photos;
  for (int i = 0; i < 2; ++i) {
    const QJsonObject payload{{"image_width", 48}, {"image_height", 36}};
    auto photo = AlbumMedia::createMedia(payload, foundation::kTypeImage, static_cast<int>(kGroupId),
                                         QStringLiteral("alice"), 2, albumRecord->unique_id, i, true);
    // Shown from the start, with global ids 7000 and 7001, by which readPhoto finds them again.
    photo->show = 1;
    photo->global_id = 7000 + i;
    inDB([&](database::Connection& db) { EXPECT_TRUE(photo->createWithDB(db)); });
    photos << photo;
  }
  // Reads the stored photo anew each time; the objects in photos could still hold the state from
  // before the removal.
  const auto readPhoto = [&](int i) {
    AlbumMediaPtr read;
    inDB([&](database::Connection& db) { read = AlbumMedia::readByGlobalId(7000 + i, std::nullopt, db); });
    return read;
  };
  shownView();

  admin().doAdminDelete({photos[0]});
  ASSERT_TRUE(testsupport::spinUntil([&] { return readPhoto(0)->messageType == foundation::kTypeHidden; }));
  settle();
  // Still shown, as a notice in the place of the photo, while the other photo and the album keep
  // their types.
  EXPECT_EQ(readPhoto(0)->show, 1);
  EXPECT_EQ(readPhoto(0)->text(), kAdminDeleteText);
  EXPECT_EQ(readPhoto(1)->messageType, foundation::kTypeImage);
  EXPECT_EQ(GroupChat::readEvenHide(albumRecord->chatId())->messageType, GroupChat::kTypeAlbum);

  admin().doAdminDelete({photos[1]});
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return GroupChat::readEvenHide(albumRecord->chatId())->messageType == GroupChat::kTypeHidden; }));
  settle();
  EXPECT_TRUE(GroupChat::readEvenHide(albumRecord->chatId())->isAdminDelete());
  // The album's single notice now speaks for both, so neither photo may show one of its own.
  EXPECT_EQ(readPhoto(0)->show, 0);
  EXPECT_EQ(readPhoto(1)->show, 0);
  // One request for each removal; turning the album into a notice sends none of its own.
  EXPECT_EQ(recorded().size(), 2u);
}

// A confirmed ban is written in two places, the stored member list and the room held by the view,
// and both are checked. The member's entry is taken out, given the ban time and put back at the
// end.
TEST_F(GroupAdminTest, ABanFromAMessageMovesTheSenderLastWithTheBanTime) {
  addGroupWithPositions(9);
  recordCalls();
  addMessage(QStringLiteral("alice"), 1);
  grouptest::AlertingView& shown = shownView();
  admin().onBannedMember(ChatMessageSubject{view->rows.first(), nullptr});
  // The move to the end marks the moment at which the stored list was rewritten.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return lastEntry(storedMembers()).value("userName").toString() == QStringLiteral("alice"); }));
  const std::vector<grouptest::GroupAdminTest::Call> sent = recorded();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].member, QStringLiteral("alice"));
  EXPECT_EQ(sent[0].groupId, kGroupId);
  EXPECT_TRUE(sent[0].flag);
  // An ordinary group, so the name is sent as the real one.
  EXPECT_FALSE(sent[0].anonymous);
  const QJsonObject entry = lastEntry(storedMembers());
  EXPECT_EQ(entry.value("banExpiredTime").toInteger(), 9999);
  // The rest of the entry stays.
  EXPECT_EQ(entry.value("userId").toInteger(), 2);
  EXPECT_EQ(entry.value("displayName").toString(), QStringLiteral("Alice"));
  // Still three entries: the old one was moved and not left behind as a duplicate.
  EXPECT_EQ(storedMembers().size(), 3);
  EXPECT_EQ(view->roomInfo_->memberBanExpiredTimeWithUserName(QStringLiteral("alice")).toInteger(), 9999);

  // Lifting it: 0. Then a ban from the member card; each change is stored in order.
  admin().onUnBannedMember(ChatMessageSubject{view->rows.first(), nullptr});
  // Waits on the view's room here, because alice is already last and her place would not show that
  // the lifting was done.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return view->roomInfo_->memberBanExpiredTimeWithUserName(QStringLiteral("alice")).toInteger() == 0; }));
  admin().memberInfoSetBannedStateForContact(memberContact(QStringLiteral("bob"), 3), true);
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return view->roomInfo_->memberBanExpiredTimeWithUserName(QStringLiteral("bob")).toInteger() == 9999; }));
  settle();
  const QJsonArray members = storedMembers();
  ASSERT_EQ(members.size(), 3);
  // Alice is last after her ban and again after its lifting; bob's ban then puts him behind her.
  // So she ends at index 1 and he at index 2, the order in which the changes were confirmed.
  EXPECT_EQ(members[1].toObject().value("userName").toString(), QStringLiteral("alice"));
  EXPECT_EQ(members[1].toObject().value("banExpiredTime").toInteger(), 0);
  EXPECT_EQ(members[2].toObject().value("userName").toString(), QStringLiteral("bob"));
  EXPECT_EQ(members[2].toObject().value("banExpiredTime").toInteger(), 9999);
  // Call 1 is the lifting and call 2 bob's ban; call 0 was checked above.
  EXPECT_FALSE(recorded()[1].flag);
  EXPECT_TRUE(recorded()[2].flag);
  EXPECT_TRUE(shown.alerts.isEmpty());
}

// Carol is not among the three stored members, so there is no entry to move and a new one is made.
// The whole object is compared: it may hold the name and the ban time and nothing made up, such as
// a user id.
TEST_F(GroupAdminTest, BanningAMemberMissingFromTheListAppendsABareEntry) {
  addGroupWithPositions(9);
  recordCalls();
  shownView();
  admin().doUpdateMember(QStringLiteral("carol"), true, false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedMembers().size() == 4; }));
  EXPECT_EQ(lastEntry(storedMembers()), (QJsonObject{{QStringLiteral("userName"), QStringLiteral("carol")},
                                                     {QStringLiteral("banExpiredTime"), 9999}}));
}

// Two kinds of refusal. If the request failed, the error code picks the text, and a code without a
// text of its own, here -1200, is shown in brackets behind the general one. If it was answered
// with a status other than success, the text comes from that status.
TEST_F(GroupAdminTest, ARefusedBanLeavesTheListAndTellsWhy) {
  struct Case {
    std::optional<qint64> error;
    qint64 status;
    QString shown;
  };
  const Case cases[] = {
      {-1009, 0, text(QStringLiteral("msg_no_network"))},
      {-1001, 0, text(QStringLiteral("msg_timeout"))},
      {-599, 0, text(QStringLiteral("msg_timeout"))},
      {-1005, 0, text(QStringLiteral("msg_timeout"))},
      {-1200, 0, QStringLiteral("%1 (-1200)").arg(text(QStringLiteral("msg_unknown_error")))},
      // Answered, but not done: the service's reason.
      {std::nullopt, 31, LoginManager::getErrorMsgFromState(31)},
  };
  addGroupWithPositions(9);
  recordCalls();
  addMessage(QStringLiteral("alice"), 1);
  grouptest::AlertingView& shown = shownView();
  const QJsonArray before = storedMembers();
  for (const Case& c : cases) {
    // Alerts add up over the passes, and the wait below would end at once on one left from the
    // case before.
    shown.alerts.clear();
    // Both are set in each pass, so the last case, with a status and no error, does not inherit
    // the error before it.
    errorCode = c.error;
    replyStatus = c.status;
    admin().onBannedMember(ChatMessageSubject{view->rows.first(), nullptr});
    ASSERT_TRUE(testsupport::spinUntil([&] { return !shown.alerts.isEmpty(); })) << c.status;
    settle();
    EXPECT_EQ(shown.alerts, QStringList{c.shown}) << c.error.value_or(0) << " " << c.status;
    EXPECT_EQ(storedMembers(), before);
    // There must be no ban time at all. A stored 0 would be a number and would show that the list
    // had been written.
    EXPECT_FALSE(view->roomInfo_->memberBanExpiredTimeWithUserName(QStringLiteral("alice")).isDouble());
  }
}

// Members of such a group know each other by anonymous names, so the name on the message is the
// one to send. The flag beside it tells the service how to read that name, and both bans and
// positions must set it.
TEST_F(GroupAdminTest, InAnAnonymousGroupTheRequestsTargetTheAnonymousNameAndSaySo) {
  addGroupWithPositions(9, 1);
  recordCalls();
  addMessage(QStringLiteral("hidden-fox"), 1);
  shownView();
  ASSERT_TRUE(view->isAdmin());
  admin().onBannedMember(ChatMessageSubject{view->rows.first(), nullptr});
  ASSERT_TRUE(testsupport::spinUntil([&] { return !recorded().empty(); }));
  EXPECT_EQ(recorded()[0].member, QStringLiteral("hidden-fox"));
  EXPECT_TRUE(recorded()[0].anonymous);
  admin().memberInfoSetAdminStateForContact(memberContact(QStringLiteral("hidden-fox"), 4), true);
  ASSERT_TRUE(testsupport::spinUntil([&] { return recorded().size() == 2; }));
  EXPECT_TRUE(recorded()[1].anonymous);
  EXPECT_EQ(recorded()[1].userId, 4);
}

// Status 1 alone changes the list. 57 and 31 have texts of their own, and another status, here 0,
// takes the general text for its number. The list must stay untouched in these three cases.
TEST_F(GroupAdminTest, PositionsFollowTheServicesAnswer) {
  struct Case {
    bool setAdmin;
    qint64 status;
    QString shown;  // null: none, and the entry moved
  };
  const Case cases[] = {
      {true, 1, QString()},
      {false, 1, QString()},
      {true, 57, text(QStringLiteral("The number of admins in this group has exceeded the limit."))},
      {true, 31,
       DNMRAlertBaseViewController::composeAlertText(
           text(QStringLiteral("Only group admin and creator have permissions")),
           text(QStringLiteral("No permission")))},
      {true, 0, LoginManager::getErrorMsgFromState(0)},
  };
  addGroupWithPositions(11);
  recordCalls();
  grouptest::AlertingView& shown = shownView();
  for (const Case& c : cases) {
    shown.alerts.clear();
    // bob first, alice second: a confirmed change moves alice last.
    setMembers(QJsonArray{QJsonObject{{"userName", accountName}, {"userId", 1}, {"position", 11}},
                          QJsonObject{{"userName", "alice"}, {"userId", 2}, {"position", c.setAdmin ? 0 : 9}},
                          QJsonObject{{"userName", "bob"}, {"userId", 3}}});
    // Gives the view the list just stored; otherwise it would go on with the one from the pass
    // before.
    view->roomInfo_ = group();
    // Taken after the list is reset, as it is what a refused change has to leave behind.
    const QJsonArray before = storedMembers();
    replyStatus = c.status;
    // The record grows over the passes, so each one checks for a single call more and then looks
    // at the last.
    const size_t callsBefore = recorded().size();
    admin().memberInfoSetAdminStateForContact(memberContact(QStringLiteral("alice"), 2), c.setAdmin);
    // The mask must be up as soon as the call returns. That also makes the wait below sound: it
    // cannot end before the request has begun.
    EXPECT_TRUE(view->progressMaskView()->isVisible());
    ASSERT_TRUE(testsupport::spinUntil([&] { return !view->progressMaskView()->isVisible(); }));
    settle();
    ASSERT_EQ(recorded().size(), callsBefore + 1);
    EXPECT_EQ(recorded().back().userId, 2);
    // Making an admin sends position 9, taking the role away sends 0. Alice starts from the
    // opposite value in each case, so the change can be seen.
    EXPECT_EQ(recorded().back().position, c.setAdmin ? 9 : 0);
    if (c.shown.isNull()) {
      EXPECT_TRUE(shown.alerts.isEmpty()) << c.status;
      const QJsonObject entry = lastEntry(storedMembers());
      EXPECT_EQ(entry.value("userName").toString(), QStringLiteral("alice"));
      EXPECT_EQ(entry.value("position").toInt(), c.setAdmin ? 9 : 0);
      // The view's own room has to agree with the stored list, as later role tests read it.
      EXPECT_EQ(view->roomInfo_->isAdmin(QStringLiteral("alice")), c.setAdmin);
    } else {
      EXPECT_EQ(shown.alerts, QStringList{c.shown}) << c.status;
      EXPECT_EQ(storedMembers(), before);
    }
  }
}

// The mask goes up for the request and must come down with the answer. On success nothing is told;
// on failure the user gets the text for the error code.
TEST_F(GroupAdminTest, RemovingAMemberClosesTheCardOrTellsWhy) {
  addGroupWithPositions(9);
  recordCalls();
  grouptest::AlertingView& shown = shownView();
  const auto alice = memberContact(QStringLiteral("alice"), 2);
  admin().memberInfoKickMemberForContact(alice);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->progressMaskView()->isVisible(); }));
  settle();
  ASSERT_EQ(recorded().size(), 1u);
  // The very contact that was passed in, compared by pointer.
  EXPECT_EQ(recorded()[0].contact, alice);
  EXPECT_EQ(recorded()[0].groupId, kGroupId);
  EXPECT_TRUE(shown.alerts.isEmpty());

  errorCode = -1009;
  admin().memberInfoKickMemberForContact(alice);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !shown.alerts.isEmpty(); }));
  EXPECT_EQ(shown.alerts, QStringList{LoginManager::getErrorMsgFromState(-1009)});
}

// The answer is kept back by hand, the view destroyed, and the answer then delivered. The
// completion must notice that its view is gone and neither touch it nor write the ban.
TEST_F(GroupAdminTest, AnswersArrivingAfterTheViewIsGoneAreDropped) {
  addGroupWithPositions(9);
  GroupAdminActions::Calls held;
  api::DataCompletion pending;
  // Only the call needed here is replaced; it stores the completion and does not answer.
  held.setMemberSpeak = [&](const QString&, qint64, bool, bool, api::DataCompletion done) { pending = done; };
  GroupAdminActions::setCallsForTesting(held);
  addMessage(QStringLiteral("alice"), 1);
  shownView();
  admin().onBannedMember(ChatMessageSubject{view->rows.first(), nullptr});
  // The request is on its way and unanswered; without it the test would show nothing.
  ASSERT_TRUE(pending);
  view.reset();
  api::ReplyData data;
  // A successful answer on purpose: for a living view it would lead to a stored ban, so the
  // missing ban time below means that it was dropped.
  data.json = QJsonObject{{QStringLiteral("status"), 1}};
  pending(data, api::HttpResponse(), std::nullopt);
  settle();
  EXPECT_FALSE(lastEntry(storedMembers()).contains("banExpiredTime"));
}

// The forms with a completion tell the caller how the request ended, so that a profile can set its
// switch by the answer: true only after the service confirmed, false for a refusal and for a
// failed request alike.
TEST_F(GroupAdminTest, AsAProfilesDelegateTheViewReportsWhetherTheServiceConfirmed) {
  addGroupWithPositions(11);
  recordCalls();
  shownView();
  setMembers(QJsonArray{QJsonObject{{"userName", accountName}, {"userId", 1}, {"position", 11}},
                        QJsonObject{{"userName", "alice"}, {"userId", 2}}});
  view->roomInfo_ = group();
  // The profile finds the delegate on the chat view it was handed.
  QObject* opener = view.get();
  // A cast from QObject across to the interface, which works because the view derives from both.
  // The profile knows only the opener, so this is how it gets at the operations.
  MemberInfoGroupDelegate* delegate = dynamic_cast<MemberInfoGroupDelegate*>(opener);
  ASSERT_NE(delegate, nullptr);
  QList<bool> answers;
  const auto done = [&](bool confirmed) { answers.append(confirmed); };

  replyStatus = 57;
  delegate->memberInfoSetAdminStateForContact(memberContact(QStringLiteral("alice"), 2), true, done);
  ASSERT_TRUE(testsupport::spinUntil([&] { return answers.size() == 1; }));
  EXPECT_FALSE(answers[0]) << "refused: the pill keeps its flag";
  replyStatus = 1;
  delegate->memberInfoSetAdminStateForContact(memberContact(QStringLiteral("alice"), 2), true, done);
  // Started without waiting for the one before. Both are to be confirmed, so the checks hold in
  // whichever order the two answers arrive.
  delegate->memberInfoSetBannedStateForContact(memberContact(QStringLiteral("alice"), 2), true, done);
  ASSERT_TRUE(testsupport::spinUntil([&] { return answers.size() == 3; }));
  EXPECT_TRUE(answers[1]);
  EXPECT_TRUE(answers[2]);
  // No answer at all this time, and for lifting a ban; it has to be reported as false as well.
  errorCode = -1009;
  delegate->memberInfoSetBannedStateForContact(memberContact(QStringLiteral("alice"), 2), false, done);
  ASSERT_TRUE(testsupport::spinUntil([&] { return answers.size() == 4; }));
  EXPECT_FALSE(answers[3]);
  // Lets the remaining writes and alerts finish before the fixture is taken down.
  settle();
}

// There is no wait before the answers are compared: with no role both completions must run inside
// the call itself. One left unanswered would keep the profile waiting, as no request is sent that
// could answer it later.
TEST_F(GroupAdminTest, WithoutARoleTheProfilesOperationsAnswerNoAtOnce) {
  addGroupWithPositions(0);
  recordCalls();
  shownView();
  QList<bool> answers;
  view->memberInfoSetAdminStateForContact(memberContact(QStringLiteral("alice"), 2), true,
                                          [&](bool confirmed) { answers.append(confirmed); });
  view->memberInfoKickMemberForContact(memberContact(QStringLiteral("alice"), 2),
                                       [&](bool confirmed) { answers.append(confirmed); });
  EXPECT_EQ(answers, (QList<bool>{false, false}));
  EXPECT_TRUE(recorded().empty());
}

}  // namespace
