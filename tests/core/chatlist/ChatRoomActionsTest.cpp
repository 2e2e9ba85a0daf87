// The chat list's actions on conversations: favourites on the service, muting, leaving and
// handing a group over, deleting with the delete-sync job, and marking read - on a real account
// database and the emulator.
#include <gtest/gtest.h>

#include <QSemaphore>
#include <QThread>
#include <atomic>

#include "ChatRoomActionsTestSupport.h"
#include "NetworkDrain.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"

namespace {

using chatlist::ChatListRow;
using chatlist::ChatRoomActions;
using chatlisttest::ClearJob;

// The expected text for a status or error code without a wording of its own: the localized
// message, a space and the code in brackets, so 5 ends in "(5)".
QString unknownError(qint64 code) {
  return foundation::localized(QStringLiteral("msg_unknown_error")) + QStringLiteral(" (%1)").arg(code);
}

// Records the notifications of a name posted while it lives.
class Observed {
 public:
  explicit Observed(const QString& name) {
    // The callback writes into this object through a captured this, so an Observed has to stay
    // where it was made. It also has to exist before the action it watches, since earlier posts
    // are not seen.
    token_ = platform::NotificationCenter::defaultCenter().addObserver(name, QVariant(), nullptr,
                                                                       [this](const platform::Notification& n) {
                                                                         userInfos.append(n.userInfo);
                                                                         // The thread the callback runs on, stored at the
                                                                         // same index as its userInfo, so a test can check
                                                                         // where a notification was delivered.
                                                                         threads.append(QThread::currentThread());
                                                                       });
  }
  explicit Observed(const char* name) : Observed(QString::fromLatin1(name)) {}
  // Unregisters before the lists are destroyed; a later post would otherwise append to a dead
  // object.
  ~Observed() { platform::NotificationCenter::defaultCenter().removeObserver(token_); }
  QList<QVariantMap> userInfos;
  QList<QThread*> threads;

 private:
  platform::NotificationCenter::ObserverToken token_;
};

// A delete-sync area that records the rows handed to it.
class RecordingSyncDeleteArea : public DNMRIMWebServicerArea {
 public:
  // The list is shared with the test because the area is created by a factory and kept by the web
  // servicer, where the test has no direct hold of it.
  explicit RecordingSyncDeleteArea(std::shared_ptr<QList<qint64>> queued) : queued_(std::move(queued)) {}
  void launchSchedule() override {}
  void terminateSchedule() override {}
  void receiveAppDidBecomeActive(const platform::Notification&) override {}
  void readTimerAction() override {}
  void syncDelete_addSetJobWithControl(const std::shared_ptr<UnFinishedControl>& row) override {
    // -1 marks a row handed over without an identifier. It cannot equal the id of a stored row, so
    // the test's comparison fails in that case.
    queued_->append(row->identifier.value_or(-1));
  }

 private:
  std::shared_ptr<QList<qint64>> queued_;
};

class ChatRoomActionsTest : public chatlisttest::ChatListActionsTest {};

// Which id stands for a conversation depends on its kind. The bot has user id 9 and business id
// 4040 and goes out as 4040; a group goes out under its group id with the type chatroom.
TEST_F(ChatRoomActionsTest, FavouriteTargetsPerKindOfConversation) {
  // The personal hideout is addressed by the signed-in user's own id, not by the user id 3 its
  // contact carries.
  const qint64 alice = LoginManager::instance().user_id();
  auto contact = [](const QString& name, std::optional<qint64> userId, std::optional<qint64> businessId) {
    auto c = std::make_shared<Contact>();
    c->accountName = name;
    c->userId = userId;
    c->serverBusinessAccountID = businessId;
    return c;
  };
  auto group = std::make_shared<GroupInfo>();
  group->groupId = 77;
  struct Case {
    const char* what;
    ChatRoomActions::FavoriteObject object;
    QString type;
    qint64 id;
  };
  const Case cases[] = {
      {"person", contact("bob", 502, std::nullopt), "person", 502},
      {"bot", contact("@helper", 9, 4040), "bot", 4040},
      {"personal hideout", contact("#secretbase_alice", 3, std::nullopt), "secretbase", alice},
      {"person without user id", contact("carol", std::nullopt, std::nullopt), "person", -1},
      {"group", group, "chatroom", 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto target = ChatRoomActions::favoriteTarget(c.object);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->value("contactType").toString(), c.type);
    EXPECT_EQ(target->value("targetId").toLongLong(), c.id);
  }
  // An empty object gives no target at all, whereas a person without a user id still gives one,
  // with -1 as its id.
  EXPECT_FALSE(ChatRoomActions::favoriteTarget(std::monostate{}));

  // A broadcast list has nothing to favour: no request, and the completion never runs.
  auto tag = std::make_shared<Tag>();
  tag->tag_id = 5;
  bool called = false;
  EXPECT_FALSE(ChatRoomActions::updateFavoriteToServer(true, ChatRoomActions::favoriteObject(ChatListRow(tag)),
                                                       [&](const QString&) { called = true; }));
  // Lets pending network work and callbacks run out first. Checked at once, the two expectations
  // below would hold merely because nothing had had the time to happen.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_FALSE(called);
  EXPECT_TRUE(emulator->requests(QStringLiteral("/brisvane/v1/user/")).isEmpty());
}

// Asking the service and storing the choice are separate calls: updateFavoriteToServer sends the
// request and reports its outcome, and setFavorite then writes the record and the database.
TEST_F(ChatRoomActionsTest, FavouriteIsAskedOfTheServiceThenStored) {
  const qint64 bobId = addContact("bob", "Bob", QString(), 502);
  const ChatListRow row = roomRow(addRoom(bobId));
  const auto object = ChatRoomActions::favoriteObject(row);
  ASSERT_FALSE(ChatRoomActions::favoriteOf(object));

  // The optional keeps "not answered yet" apart from "answered with a null string", and a null
  // string is how success is reported.
  std::optional<QString> answer;
  QThread* answeredOn = nullptr;
  ASSERT_TRUE(ChatRoomActions::updateFavoriteToServer(true, object, [&](const QString& failure) {
    answer = failure;
    answeredOn = QThread::currentThread();
  }));
  ASSERT_TRUE(testsupport::spinUntil([&] { return answer.has_value(); }, 15000));
  EXPECT_TRUE(answer->isNull());
  // The network reply is brought back to the thread that made the call, so a caller on the GUI
  // thread may touch its views in the completion.
  EXPECT_EQ(answeredOn, QThread::currentThread());
  const QJsonObject request = emulator->lastRequest(QStringLiteral("/brisvane/v1/user/"));
  EXPECT_EQ(request.value("method").toString(), QStringLiteral("PUT"));
  EXPECT_EQ(request.value("path").toString(),
            QStringLiteral("/brisvane/v1/user/%1/contact/favorite").arg(LoginManager::instance().user_id()));
  // Comparing the whole array also catches an extra target or an extra field, not just a wrong
  // value.
  EXPECT_EQ(request.value("json").toObject().value("targets").toArray(),
            (QJsonArray{QJsonObject{{"contactType", "person"}, {"targetId", 502}, {"isFavorite", true}}}));

  ASSERT_TRUE(runToEnd([&](auto done) { ChatRoomActions::setFavorite(object, true, done); }));
  EXPECT_TRUE(ChatRoomActions::favoriteOf(object));
  // A person's favourite is kept on the Contact row, not on the ChatRoom row; a group's is on
  // GroupInfo.
  EXPECT_EQ(value("SELECT favorite FROM Contact WHERE id = ?", {bobId}).toInt(), 1);
}

TEST_F(ChatRoomActionsTest, RefusedAndFailedRequestsGiveTheirTexts) {
  addGroup(88, "Team", {member("alice", 11, 501)});
  const auto object = ChatRoomActions::favoriteObject(groupRow(88));
  // The request arrives and is answered, but with a status other than 1. That counts as a refusal,
  // and the text shown carries the status.
  emulator->respond({{"method", "PUT"}, {"prefix", "/brisvane/v1/user/"}, {"json", QJsonObject{{"status", 5}}}});
  std::optional<QString> answer;
  ASSERT_TRUE(ChatRoomActions::updateFavoriteToServer(false, object, [&](const QString& f) { answer = f; }));
  ASSERT_TRUE(testsupport::spinUntil([&] { return answer.has_value(); }, 15000));
  EXPECT_EQ(*answer, unknownError(5));
  EXPECT_EQ(value("SELECT favorite FROM GroupInfo WHERE id = 88").toInt(), 0);

  const QString noNetwork = foundation::localized(QStringLiteral("msg_no_network"));
  const QString timeout = foundation::localized(QStringLiteral("msg_timeout"));
  // Codes of the NSURLErrorDomain: -1009 is no internet connection, -1001 a time-out, -1005 a lost
  // connection and -1004 a host that could not be connected to. A lost connection reads as a
  // time-out, while an unreachable host gets the general text with its code.
  auto error = [](qint64 code) { return platform::Error(QStringLiteral("NSURLErrorDomain"), code); };
  EXPECT_EQ(ChatRoomActions::requestFailureText(error(-1009), {}), noNetwork);
  for (qint64 code : {-599, -1001, -1005}) EXPECT_EQ(ChatRoomActions::requestFailureText(error(code), {}), timeout);
  EXPECT_EQ(ChatRoomActions::requestFailureText(error(-1004), {}), unknownError(-1004));
  // Without a transport error the status in the reply decides: 1 gives a null text, meaning
  // success, and 0 is a failure like other refusals.
  EXPECT_EQ(ChatRoomActions::requestFailureText(std::nullopt, QJsonObject{{"status", 0}}), unknownError(0));
  EXPECT_TRUE(ChatRoomActions::requestFailureText(std::nullopt, QJsonObject{{"status", 1}}).isNull());
  // A missing reply is no "status 0": it reads as the time-out it is.
  EXPECT_EQ(ChatRoomActions::requestFailureText(std::nullopt, QJsonValue()), timeout);
  // A reply that is not a JSON object, here a string holding the start of an HTML page, has no
  // status to read and is treated like a missing reply.
  EXPECT_EQ(ChatRoomActions::requestFailureText(std::nullopt, QJsonValue(QStringLiteral("<html>"))), timeout);
}

// In these members role 11 is the owner and 9 an admin. Only an owner with somebody left to hand
// the group to has to choose: the same owner alone in the group may simply leave.
TEST_F(ChatRoomActionsTest, WhoMustAppointANewOwnerBeforeLeaving) {
  struct Case {
    const char* what;
    QJsonArray members;
    int type;
    QString anonymousName;
    bool mustAppoint;
  };
  const Case cases[] = {
      {"owner with two members", {member("alice", 11, 501), member("bob", 0, 502)}, 0, {}, true},
      {"owner alone", {member("alice", 11, 501)}, 0, {}, false},
      {"admin", {member("alice", 9, 501), member("bob", 11, 502)}, 0, {}, false},
      {"anonymous owner by anonymous name",
       {member("alice", 0, 501), member("ghost7", 11, 0), member("x", 0, 3)},
       1,
       "ghost7",
       true},
  };
  // Each case is stored under an id of its own, 101 to 104, so no case reads the members of the
  // one before.
  qint64 id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    addGroup(++id, "G", c.members, 1, c.type, c.anonymousName);
    const GroupInfoPtr group = GroupInfo::readByGroupID(id);
    ASSERT_TRUE(group);
    EXPECT_EQ(ChatRoomActions::mustAppointNewOwner(group), c.mustAppoint);
  }
  // The chooser never lists the owner.
  addGroup(200, "G", {member("bob", 0, 502), member("alice", 11, 501), member("carol", 9, 503)});
  QStringList names;
  for (const ContactPtr& c : ChatRoomActions::ownerCandidates(GroupInfo::readByGroupID(200))) names << c->accountName;
  // The owner is stored between the two others and drops out, leaving bob and carol in their
  // stored order. An admin such as carol can be chosen like an ordinary member.
  EXPECT_EQ(names, (QStringList{"bob", "carol"}));

  for (qint64 status : {1, 2, 31, 51}) EXPECT_TRUE(ChatRoomActions::leaveStatusReloads(status)) << status;
  // Tries the neighbours of the accepted values and a network error code. A check by range, such
  // as everything from 1 to 51, would wrongly accept 3, 30 and 50.
  for (qint64 status : {0, 3, 30, 50, -1009}) EXPECT_FALSE(ChatRoomActions::leaveStatusReloads(status)) << status;
}

TEST_F(ChatRoomActionsTest, LeavingGoesThroughTheGroupManager) {
  addGroup(90, "G", {member("alice", 0, 501)});
  const GroupInfoPtr group = GroupInfo::readByGroupID(90);
  bool called = false;
  // No handler is set yet, so the call returns false and drops its completion. This has to be
  // tried before setLeaveGroupHandler below, which makes the same call succeed.
  EXPECT_FALSE(ChatRoomActions::leaveGroup(group, [&](qint64) { called = true; }));

  GroupInfoPtr asked;
  ChatRoomActions::setLeaveGroupHandler([&](const GroupInfoPtr& g, std::function<void(qint64)> completion) {
    asked = g;
    // The group manager answers from a background queue.
    platform::DispatchQueue::global()->async([completion] { completion(31); });
  });
  std::optional<qint64> status;
  QThread* answeredOn = nullptr;
  EXPECT_TRUE(ChatRoomActions::leaveGroup(group, [&](qint64 s) {
    status = s;
    answeredOn = QThread::currentThread();
  }));
  ASSERT_TRUE(testsupport::spinUntil([&] { return status.has_value(); }));
  EXPECT_EQ(asked, group);
  EXPECT_EQ(*status, 31);
  // The handler completes on a global queue, yet the caller's completion runs on the thread that
  // called leaveGroup, so the hop back is made in between.
  EXPECT_EQ(answeredOn, QThread::currentThread());
  // The completion of the first, refused call must not be run late by the handler set afterwards.
  EXPECT_FALSE(called);
}

// Covers both outcomes of one flow: a new owner the service accepts, after which the group is gone
// here too, and one it refuses, after which the local group stays as it was.
TEST_F(ChatRoomActionsTest, HandingTheGroupOverLeavesItOnTheServiceAndHere) {
  addAccount(QStringLiteral("carol"));
  emulator->control("groups.create", {{"id", 300}, {"root", "alice"}, {"members", QJsonArray{"bob", "carol"}}});
  const QJsonObject members = emulator->control("groups.state", {{"id", 300}}).toObject().value("members").toObject();
  // The emulator assigns the user ids, so bob's is read back from its group state. The local
  // member needs that very id, because the request names the new owner by it; an unknown id is
  // refused, as the second half shows.
  const qint64 bobUserId = members.value("bob").toObject().value("userId").toInteger();
  // carol is stored with user id 0 and is still offered as a candidate. bob comes before her, so
  // candidates.first() below is bob.
  addGroup(300, "Team", {member("alice", 11, 501), member("bob", 0, bobUserId), member("carol", 0, 0)});
  const GroupInfoPtr group = GroupInfo::readByGroupID(300);
  const QList<ContactPtr> candidates = ChatRoomActions::ownerCandidates(group);
  ASSERT_EQ(candidates.size(), 2);

  Observed kicked(foundation::kGroupKickNotification);
  Observed reload(foundation::kChatlistDataUpdateNotification);
  QList<bool> loading;
  QStringList errors;
  bool completed = false;
  ChatRoomActions::doTranferRootAndLeaveTo(
      candidates.first(), group,
      {[&](bool l) { loading << l; }, [&](const QString& t) { errors << t; }, [&] { completed = true; }});
  // Waits for either outcome, so a refusal shows up with its text in the next check instead of as
  // a bare time-out.
  ASSERT_TRUE(testsupport::spinUntil([&] { return completed || !errors.isEmpty(); }, 15000));
  EXPECT_TRUE(errors.isEmpty());
  // The loading state is switched on once and off once, on success and, further down, on failure
  // too; a missing false would leave the view loading.
  EXPECT_EQ(loading, (QList<bool>{true, false}));
  const QJsonObject request = emulator->lastRequest(QStringLiteral("/api/v4/chatroom/leave"));
  EXPECT_EQ(request.value("json").toObject(), (QJsonObject{{"chatroomId", 300}, {"targetId", bobUserId}}));
  const QJsonObject state = emulator->control("groups.state", {{"id", 300}}).toObject();
  EXPECT_EQ(state.value("root").toString(), QStringLiteral("bob"));
  EXPECT_FALSE(state.value("members").toObject().contains("alice"));
  EXPECT_FALSE(GroupInfo::readByGroupID(300));
  ASSERT_EQ(kicked.userInfos.size(), 1);
  // Compared as pointers: the notification carries the very record that was passed in. Observers
  // cannot read the group again, since it has already left the database.
  EXPECT_EQ(kicked.userInfos[0].value("group").value<GroupInfoPtr>(), group);
  EXPECT_EQ(reload.userInfos.size(), 1);

  // A member the service does not know: the error goes to the alert, nothing is deleted.
  emulator->control("groups.create", {{"id", 301}, {"root", "alice"}, {"members", QJsonArray{"bob"}}});
  addGroup(301, "Other", {member("alice", 11, 501), member("zed", 0, 999)});
  const GroupInfoPtr other = GroupInfo::readByGroupID(301);
  // Only these two need resetting for the second run; errors was checked to be empty above, so it
  // then holds just the new text.
  loading.clear();
  completed = false;
  ChatRoomActions::doTranferRootAndLeaveTo(
      ChatRoomActions::ownerCandidates(other).first(), other,
      {[&](bool l) { loading << l; }, [&](const QString& t) { errors << t; }, [&] { completed = true; }});
  ASSERT_TRUE(testsupport::spinUntil([&] { return !errors.isEmpty(); }, 15000));
  EXPECT_EQ(errors, (QStringList{unknownError(4)}));
  EXPECT_EQ(loading, (QList<bool>{true, false}));
  // The error arrives before this point, so the remaining work is run out before checking that no
  // completion and no deletion follow it.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_FALSE(completed);
  EXPECT_TRUE(GroupInfo::readByGroupID(301));
}

// Takes a room, a group and a broadcast list through deleteChat one after another. They share the
// hiding of messages but differ in the rest: only the first two queue a job, and only the group
// updates the badge.
TEST_F(ChatRoomActionsTest, DeletingOneConversationHidesItAndTellsOtherDevices) {
  const qint64 roomId = addRoom(addContact("bob", "Bob"));
  addMessage(roomId, "bob", 1);
  addMessage(roomId, "alice", 1);
  addGroup(40, "Team", {member("alice", 0, 501)});
  addGroupMessage(40, "bob", 1);
  addTag(6, "List");
  addBroadcastMessage(6);
  Observed deleted(foundation::kChatBeDeleteNotification);
  Observed badge(foundation::kUpdateTabbarAppIconBadgeNotification);

  const ChatListRow room = roomRow(roomId);
  // The exact time of a job cannot be known, so it is enclosed between two readings of the same
  // network clock, taken before the first deletion and after the last.
  const qint64 before = platform::NetworkClock::sharedNetworkClock().nowMs();
  ASSERT_TRUE(runToEnd([&](auto done) { ChatRoomActions::deleteChat(room, done); }));
  EXPECT_EQ(shownMessages("Message", "chat_room_id", roomId), 0);
  EXPECT_EQ(value("SELECT show FROM ChatRoom WHERE id = ?", {roomId}).toInt(), 0);
  // The room's row itself stays in the table: it is hidden by show = 0 and its last message is
  // reset to -1.
  EXPECT_EQ(value("SELECT last_msg_id FROM ChatRoom WHERE id = ?", {roomId}).toInt(), -1);
  // The record the list already holds is changed along with the database, so the row counts as
  // hidden without being read again.
  EXPECT_FALSE(chatlist::rowRoom(room)->showInChatroomList);

  ASSERT_TRUE(runToEnd([&](auto done) { ChatRoomActions::deleteChat(groupRow(40), done); }));
  EXPECT_EQ(shownMessages("GroupMessage", "group_id", 40), 0);
  EXPECT_EQ(value("SELECT show FROM GroupInfo WHERE id = 40").toInt(), 0);
  EXPECT_EQ(value("SELECT last_msg_id FROM GroupInfo WHERE id = 40").toInt(), -1);

  ASSERT_TRUE(runToEnd([&](auto done) { ChatRoomActions::deleteChat(tagRow(6), done); }));
  EXPECT_EQ(shownMessages("BroadcastMessage", "group_id", 6), 0);
  const qint64 after = platform::NetworkClock::sharedNetworkClock().nowMs();

  // One job per room or group, none for the broadcast list; each with the network time.
  const QList<ClearJob> jobs = clearJobs();
  ASSERT_EQ(jobs.size(), 2);
  // A job names a person as "p-" with the account name and a group as "g-" with the group id.
  EXPECT_EQ(jobs[0].names, (QStringList{"p-bob"}));
  EXPECT_EQ(jobs[1].names, (QStringList{"g-40"}));
  for (const ClearJob& job : jobs) {
    EXPECT_GE(job.clientTimeMs, before);
    EXPECT_LE(job.clientTimeMs, after);
  }
  // The broadcast list is announced as deleted as well, although it adds no job, which makes three
  // notifications against two jobs.
  ASSERT_EQ(deleted.userInfos.size(), 3);
  EXPECT_EQ(deleted.userInfos[0].value("object").value<ChatRoomPtr>(), chatlist::rowRoom(room));
  EXPECT_TRUE(deleted.userInfos[1].value("object").value<GroupInfoPtr>());
  EXPECT_TRUE(deleted.userInfos[2].value("object").value<TagPtr>());
  // The deletion runs off this thread, but its notifications have to be delivered here, where
  // views can act on them.
  for (QThread* thread : deleted.threads) EXPECT_EQ(thread, QThread::currentThread());
  EXPECT_EQ(badge.userInfos.size(), 1);  // the group only
}

TEST_F(ChatRoomActionsTest, WithTheEngineRunningTheJobGoesToItsDeleteSyncArea) {
  DNMRIMWebServicer::setNewGetMessageForTesting(false);
  // The running engine asks for new messages; an empty, successful batch gives it nothing to store
  // that could disturb the rows checked below.
  emulator->respond({{"prefix", "/message/have_new_message/"},
                     {"times", -1},
                     {"json", QJsonObject{{"status", 1}, {"new_messages", QJsonArray()}, {"current_sequence_id", 0}}}});
  auto queued = std::make_shared<QList<qint64>>();
  // Registered before the engine starts, so the servicer created for alice gets the recording
  // area. The factory holds the list by shared pointer, because it may outlive this test's local
  // variables.
  DNMRIMWebServicer::registerAreaFactory(DNMRIMWebServicer::AreaKind::SyncDelete, [queued](DNMRIMWebServicer&) {
    return std::make_shared<RecordingSyncDeleteArea>(queued);
  });
  DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("alice"));
  // Stops here when the engine has no servicer for alice, since the job would then have no area to
  // be handed to and the last check would say little.
  ASSERT_TRUE(DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(QStringLiteral("alice")));

  const qint64 roomId = addRoom(addContact("bob", "Bob"));
  ASSERT_TRUE(runToEnd([&](auto done) { ChatRoomActions::deleteChat(roomRow(roomId), done); }));
  const QList<ClearJob> jobs = clearJobs();
  ASSERT_EQ(jobs.size(), 1);
  EXPECT_EQ(jobs[0].names, (QStringList{"p-bob"}));
  const qint64 stored = value("SELECT id FROM UnFinishedControl WHERE control_type = 73").toLongLong();
  // The area is given the id of the row found in the database, exactly once. The job therefore has
  // to be stored before it is handed over, as only storing gives it an id.
  EXPECT_EQ(*queued, (QList<qint64>{stored}));
}

// Unlike separate calls of deleteChat, which queue a job for each conversation, deleteChats
// gathers the names of all its rows into a single job.
TEST_F(ChatRoomActionsTest, BulkDeleteSendsOneJobWithTheNetworkTime) {
  const qint64 bobRoom = addRoom(addContact("bob", "Bob"));
  const qint64 carolRoom = addRoom(addContact("carol", "Carol"));
  addMessage(bobRoom, "bob", 0);
  addMessage(carolRoom, "carol", 1);
  addGroup(41, "Team", {member("alice", 0, 501)});
  addGroupMessage(41, "bob", 1);
  addTag(7, "List");
  addBroadcastMessage(7);

  // The broadcast list stands between the group and carol's room, so the test also shows that
  // skipping it does not end the walk over the rows.
  const QList<ChatListRow> rows{roomRow(bobRoom), groupRow(41), tagRow(7), roomRow(carolRoom)};
  const qint64 before = platform::NetworkClock::sharedNetworkClock().nowMs();
  ASSERT_TRUE(runToEnd([&](auto done) { ChatRoomActions::deleteChats(rows, done); }));
  const qint64 after = platform::NetworkClock::sharedNetworkClock().nowMs();

  const QList<ClearJob> jobs = clearJobs();
  ASSERT_EQ(jobs.size(), 1);
  // The names follow the order of the rows passed in, with the broadcast list left out.
  EXPECT_EQ(jobs[0].names, (QStringList{"p-bob", "g-41", "p-carol"}));
  // Other devices clear what was there until now: the network time, never 0.
  EXPECT_GE(jobs[0].clientTimeMs, before);
  EXPECT_LE(jobs[0].clientTimeMs, after);

  for (qint64 room : {bobRoom, carolRoom}) {
    EXPECT_EQ(shownMessages("Message", "chat_room_id", room), 0);
    EXPECT_EQ(value("SELECT show FROM ChatRoom WHERE id = ?", {room}).toInt(), 0);
  }
  EXPECT_EQ(shownMessages("GroupMessage", "group_id", 41), 0);
  EXPECT_EQ(value("SELECT show FROM GroupInfo WHERE id = 41").toInt(), 0);
  EXPECT_EQ(value("SELECT last_msg_id FROM GroupInfo WHERE id = 41").toInt(), -1);
  // The broadcast list is not part of a bulk delete.
  EXPECT_EQ(shownMessages("BroadcastMessage", "group_id", 7), 1);
  // The counter is shared with other threads and is read under the hub's mutex. How many updates
  // are sent is left open; at least one has to be.
  std::lock_guard lock(hub->mutex);
  EXPECT_GE(hub->readUpdates, 1);
}

// Five rows cover the choices: unread messages, an unread photo only, nothing unread, a joined
// group and a group merely invited to. The first, second and fourth are to be marked and reported,
// the other two left alone.
TEST_F(ChatRoomActionsTest, MarkingReadTouchesOnlyWhatIsUnreadAndSendsReadTimes) {
  const qint64 bobRoom = addRoom(addContact("bob", "Bob"));  // an unread message
  addMessage(bobRoom, "bob", 0);
  const qint64 carolRoom = addRoom(addContact("carol", "Carol"));  // an unread album photo only
  addMessage(carolRoom, "carol", 1);
  addAlbumPhoto(false, carolRoom, 0);
  const qint64 daveRoom = addRoom(addContact("dave", "Dave"));  // all read
  addMessage(daveRoom, "dave", 1);
  addGroup(50, "Joined", {member("alice", 0, 501)});
  addGroupMessage(50, "bob", 0);
  addGroup(51, "Invited", {member("bob", 11, 502)}, 0);
  addGroupMessage(51, "bob", 0);

  QStringList sent;
  // Replaces the real senders with ones that note whom a read time goes to, so both the receivers
  // and their order can be checked.
  ChatRoomActions::setReadTimeSenders(
      {[&](const QString& peer) { sent << "person " + peer; },
       [&](const GroupInfoPtr& g) { sent << QStringLiteral("group %1").arg(g->groupId.value_or(-1)); }});
  QList<ChatListRow> rows{roomRow(bobRoom), roomRow(carolRoom), roomRow(daveRoom), groupRow(50), groupRow(51)};
  for (const ChatListRow& row : rows) {
    // All rows start with the same badge, so a row that was handled shows 0 and a skipped one
    // keeps its 3.
    if (auto room = chatlist::rowRoom(row)) room->badge = 3;
    if (auto group = chatlist::rowGroup(row)) group->badge = 3;
  }
  ASSERT_TRUE(runToEnd([&](auto done) { ChatRoomActions::readChats(rows, done); }));

  EXPECT_EQ(sent, (QStringList{"person bob", "person carol", "group 50"}));
  EXPECT_EQ(unreadMessages("Message", "chat_room_id", bobRoom), 0);
  // Photos keep their read state in AlbumMedia, apart from Message. carol's messages were all read
  // already, and her room still has to be marked and her read time sent.
  EXPECT_EQ(unreadMessages("AlbumMedia", "chatroom_id", carolRoom), 0);
  EXPECT_EQ(unreadMessages("GroupMessage", "group_id", 50), 0);
  EXPECT_EQ(unreadMessages("GroupMessage", "group_id", 51), 1);  // not joined: skipped
  const QList<qint64> badges{chatlist::rowRoom(rows[0])->badge, chatlist::rowRoom(rows[1])->badge,
                             chatlist::rowRoom(rows[2])->badge, chatlist::rowGroup(rows[3])->badge,
                             chatlist::rowGroup(rows[4])->badge};
  // dave's room keeps its 3 because nothing in it was unread, and group 51 because it is not
  // joined; the records of skipped rows are not touched at all.
  EXPECT_EQ(badges, (QList<qint64>{0, 0, 3, 0, 3}));
}

TEST_F(ChatRoomActionsTest, MutingIsWrittenAndAGroupIsAnnouncedAsChanged) {
  const qint64 bobId = addContact("bob", "Bob");
  const ChatListRow room = roomRow(addRoom(bobId));
  addGroup(60, "Team", {member("alice", 0, 501)});
  const ChatListRow group = groupRow(60);
  Observed changed(foundation::kMessageUpdatedImmediateNotification);

  ASSERT_TRUE(runToEnd([&](auto done) { ChatRoomActions::muteChatRoom(chatlist::rowRoom(room), done); }));
  // Mute belongs to the contact behind the room, so both the shared contact and its Contact row
  // change, and the ChatRoom row is not involved.
  EXPECT_TRUE(chatlist::rowRoom(room)->ownContact->mute);
  EXPECT_EQ(value("SELECT mute FROM Contact WHERE id = ?", {bobId}).toInt(), 1);
  EXPECT_TRUE(changed.userInfos.isEmpty());

  ASSERT_TRUE(runToEnd([&](auto done) { ChatRoomActions::muteGroup(chatlist::rowGroup(group), done); }));
  EXPECT_EQ(value("SELECT mute FROM GroupInfo WHERE id = 60").toInt(), 1);
  // The notification may come after the completion, so it is waited for rather than expected at
  // once.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !changed.userInfos.isEmpty(); }));
  EXPECT_EQ(changed.userInfos[0].value("type").toInt(), 4);
  // The record sent along is the one the list holds, compared by pointer, so observers see the new
  // mute state in it directly.
  EXPECT_EQ(changed.userInfos[0].value("chat").value<GroupInfoPtr>(), chatlist::rowGroup(group));
}

// A view re-reads a changed room into the shared record off the GUI thread; when that read lands
// between the choice and its write, the write must still store the choice.
TEST_F(ChatRoomActionsTest, AChoiceIsStoredAsMadeWhenTheRecordIsReReadBeforeItsWrite) {
  const qint64 bobId = addContact("bob", "Bob");
  const ChatListRow room = roomRow(addRoom(bobId));
  addGroup(60, "Team", {member("alice", 0, 501)});
  const ChatListRow groupRowOf60 = groupRow(60);
  const GroupInfoPtr group = chatlist::rowGroup(groupRowOf60);
  const ContactPtr contact = chatlist::rowRoom(room)->ownContact;

  // The actions' queue is held until the stale reads have landed.
  QSemaphore held;
  QSemaphore release;
  // The block occupies the queue until release is given, so the actions called below wait behind
  // it. The limit of 20 seconds lets the queue go on even if release never comes.
  ChatRoomActions::queue()->async([&] {
    held.release();
    release.tryAcquire(1, 20000);
  });
  // Goes on only once the block is really running; the actions might otherwise be carried out
  // before the records are changed.
  ASSERT_TRUE(held.tryAcquire(1, 5000));
  int done = 0;
  // Each call has to take its choice along when it is made. By the time its write runs, the record
  // no longer says what was chosen.
  ChatRoomActions::muteGroup(group, [&] { ++done; });
  ChatRoomActions::muteChatRoom(chatlist::rowRoom(room), [&] { ++done; });
  ChatRoomActions::setFavorite(group, true, [&] { ++done; });
  // Plays the part of the stale read: the shared records fall back to their old values while the
  // three writes are still waiting. A write that looked at the record only now would store 0.
  group->mute = false;
  group->favorite = false;
  contact->mute = false;
  release.release();
  ASSERT_TRUE(testsupport::spinUntil([&] { return done == 3; }));

  // All three rows hold 1 although the records said false when the writes ran.
  EXPECT_EQ(value("SELECT mute FROM GroupInfo WHERE id = 60").toInt(), 1);
  EXPECT_EQ(value("SELECT favorite FROM GroupInfo WHERE id = 60").toInt(), 1);
  EXPECT_EQ(value("SELECT mute FROM Contact WHERE id = ?", {bobId}).toInt(), 1);
}

TEST_F(ChatRoomActionsTest, DatabaseWorkNeverHoldsTheGuiThread) {
  const qint64 roomId = addRoom(addContact("bob", "Bob"));
  addMessage(roomId, "bob", 0);
  const ChatListRow room = roomRow(roomId);
  // Another writer holds the account's write queue until released.
  QSemaphore held;
  QSemaphore release;
  // Atomic because it is set on the thread of the global queue and read on this one.
  std::atomic<bool> holderDone{false};
  auto queue = DataBaseManager::instance().getDBQueueWithAccountName(QStringLiteral("alice"));
  platform::DispatchQueue::global()->async([&] {
    queue->inDatabase([&](database::Connection&) {
      held.release();
      release.tryAcquire(1, 20000);
    });
    // Set only after inDatabase has returned, so a false value means the write queue has not been
    // given back yet.
    holderDone = true;
  });
  ASSERT_TRUE(held.tryAcquire(1, 5000));

  bool deleted = false;
  bool read = false;
  ChatRoomActions::deleteChats({room}, [&] { deleted = true; });
  ChatRoomActions::readChats({room}, [&] { read = true; });
  ChatRoomActions::setFavorite(ChatRoomActions::favoriteObject(room), true, [] {});
  // The calls came back while the write queue is still held: none of them waited for it.
  EXPECT_FALSE(holderDone.load());
  // The deletion is still pending here and completes only after release below, so its early return
  // was not bought by skipping the work.
  EXPECT_FALSE(deleted);
  release.release();
  ASSERT_TRUE(testsupport::spinUntil([&] { return deleted && read; }, 15000));
  // The delayed work is carried out once and in full: one job for the deleted room, and none added
  // by marking it read.
  EXPECT_EQ(clearJobs().size(), 1);
}

}  // namespace
