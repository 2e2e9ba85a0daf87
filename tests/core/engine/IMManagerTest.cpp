// The notification hub on a real account database: rows coalesced per room and tick, room keys
// by row class, ordering, the immediate and read-state notifications, group read marks,
// reactions, expiry re-checks, desktop notifications, and what sign-out and an account switch
// leave behind.
#include <gtest/gtest.h>

#include "DesktopNotificationsTestSupport.h"
#include "IMManagerTestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/MessageHooks.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/FeedbackMessage.h"
#include "core/session/LoginManager.h"
#include "platform/DesktopNotifications.h"

using namespace hubtest;
namespace keys = engine::hub;

namespace {

// The room key must be present, since the iterator is dereferenced without a check. The reference
// points into the userInfo of the given Seen, so it must not be used after that object is gone.
const QVariant& roomOf(const Seen& s) {
  return *s.userInfo.constFind(keys::kRoomKey);
}

}  // namespace

// Thirteen pushes for ten different rows must come out as one notification with ten rows, because
// a row is identified by its id within the room and the last object pushed for it wins.
TEST_F(HubTest, RowsPushedBeforeATickAreAnnouncedOncePerRoomInTheirLatestObject) {
  const qint64 room = addPersonRoom("peer");
  // Pushed from this thread without running the event loop: all ahead of the next tick.
  for (qint64 id = 1; id <= 10; ++id) hub->pushMessageNeedUpdateInQueue(chat(id, static_cast<int>(room)));
  // After the loop this holds the third new object for row 3, the one that has to be announced.
  std::shared_ptr<Chat> last;
  for (int i = 0; i < 3; ++i) {
    last = chat(3, static_cast<int>(room));
    hub->pushMessageNeedUpdateInQueue(last);
  }
  flush();
  flush();  // the next tick has nothing left to say

  const auto updates = seen(foundation::kMessageUpdatedMultiNotification);
  ASSERT_EQ(updates.size(), 1u);
  const QList<MessagePtr> rows = messages(updates.front().userInfo);
  ASSERT_EQ(rows.size(), 10);
  int objectsOfRow3 = 0;
  for (const MessagePtr& row : rows)
    if (row->chatId() == 3) {
      // Counted as well as compared, so that row 3 can neither be missing nor appear twice.
      ++objectsOfRow3;
      // Comparing shared pointers compares addresses: an equal copy of the row, or one of the
      // earlier objects, would fail.
      EXPECT_EQ(row, last);
    }
  EXPECT_EQ(objectsOfRow3, 1);
  EXPECT_EQ(roomOf(updates.front()).value<ChatRoomPtr>()->chatRoomId(), room);
  EXPECT_TRUE(updates.front().onMainThread);
  // Changed and arrived rows are separate streams; a push to one must not show up in the other.
  EXPECT_TRUE(seen(foundation::kMessageIncomingMultiNotification).empty());
}

// Covers how the class of a row and the kind of push together decide the room key, and that a row
// whose room cannot be found is not announced.
TEST_F(HubTest, EachRowClassGoesToItsRoomAndUnknownRoomsAreDropped) {
  const int room = static_cast<int>(addPersonRoom("peer"));
  // The group and the tag share the id 7 on purpose. Rows filed by number alone would be mixed, so
  // the kind of room has to be part of what separates them.
  addGroup(7);
  addTag(7);

  // Changed rows.
  hub->pushMessageNeedUpdateInQueue(chat(1, room));
  hub->pushMessageNeedUpdateInQueue(groupChat(2, 7));
  // A changed broadcast row belongs to the list with tag 7, whereas an arrived one, pushed further
  // down with the same number, belongs to group 7.
  hub->pushMessageNeedUpdateInQueue(groupChat<BroadcastChat>(3, 7));
  // The flag tells the two photos apart: this one joins row 2 in group 7, and the next joins row 1
  // in the person room.
  hub->pushMessageNeedUpdateInQueue(photo(4, 7, true));
  hub->pushMessageNeedUpdateInQueue(photo(5, room, false));
  hub->pushMessageNeedUpdateInQueue(groupChat(6, 99));  // no such group
  // Arrived rows: a broadcast row is a group row here.
  hub->pushMessageIncommingInQueue(groupChat<BroadcastChat>(11, 7));
  hub->pushMessageIncommingInQueue(announce(12, room));
  hub->pushMessageIncommingInQueue(chat(13, room + 1000));  // no such room
  flush();

  // Collecting into a map by room makes the comparison independent of the order of the
  // notifications. A second notification for the same room would overwrite the first one's ids and
  // fail the comparison.
  QMap<QString, QList<qint64>> updated;
  for (const Seen& s : seen(foundation::kMessageUpdatedMultiNotification)) {
    QList<qint64> ids = chatIds(s.userInfo);
    // Changed chat rows come in no promised order, so they are sorted before the comparison.
    std::sort(ids.begin(), ids.end());
    // The variant holds one of three pointer types. Asking for one of the others gives a null
    // pointer, so only the matching branch adds an entry.
    if (auto r = roomOf(s).value<ChatRoomPtr>()) updated.insert(QStringLiteral("room %1").arg(*r->chatRoomId()), ids);
    if (auto g = roomOf(s).value<GroupInfoPtr>()) updated.insert(QStringLiteral("group %1").arg(*g->groupId), ids);
    if (auto t = roomOf(s).value<TagPtr>()) updated.insert(QStringLiteral("list %1").arg(*t->tag_id), ids);
  }
  EXPECT_EQ(updated, (QMap<QString, QList<qint64>>{{QStringLiteral("room %1").arg(room), {1, 5}},
                                                   {QStringLiteral("group 7"), {2, 4}},
                                                   {QStringLiteral("list 7"), {3}}}));

  const auto arrived = seen(foundation::kMessageIncomingMultiNotification);
  QMap<QString, QList<qint64>> incoming;
  for (const Seen& s : arrived) {
    if (auto r = roomOf(s).value<ChatRoomPtr>())
      incoming.insert(QStringLiteral("room %1").arg(*r->chatRoomId()), chatIds(s.userInfo));
    if (auto g = roomOf(s).value<GroupInfoPtr>())
      incoming.insert(QStringLiteral("group %1").arg(*g->groupId), chatIds(s.userInfo));
  }
  // Row 13 leaves no trace since its room does not exist, and the announcement row 12 is filed
  // under the person room like an ordinary chat row.
  EXPECT_EQ(incoming, (QMap<QString, QList<qint64>>{{QStringLiteral("room %1").arg(room), {12}},
                                                    {QStringLiteral("group 7"), {11}}}));
}

// Pushes through the static hooks instead of the hub itself, so it also depends on the hooks being
// connected to the hub.
TEST_F(HubTest, RecordsReachTheHubThroughTheirHooks) {
  const int room = static_cast<int>(addPersonRoom("peer"));
  MessageHooks::pushMessageNeedUpdateInQueue(chat(4, room));
  MessageHooks::postMessageUpdateNotification(chat(5, room), 2);
  flush();
  const auto updates = seen(foundation::kMessageUpdatedMultiNotification);
  ASSERT_EQ(updates.size(), 1u);
  // Only row 4 is collected for the tick. Row 5 was posted as an immediate update and must not be
  // listed here as well.
  EXPECT_EQ(chatIds(updates.front().userInfo), (QList<qint64>{4}));
  // The immediate notification is delivered through the main queue, so it has to be waited for.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !seen(foundation::kMessageUpdatedImmediateNotification).empty(); }));
  EXPECT_EQ(seen(foundation::kMessageUpdatedImmediateNotification)
                .front()
                .userInfo.value(keys::kChatKey)
                .value<MessagePtr>()
                ->chatId(),
            5);
}

// Arrived rows and changed broadcast rows are pushed in the same unsorted sequence, and both must
// come out sorted by time.
TEST_F(HubTest, ArrivedAndBroadcastRowsComeSortedByTimeOthersAsCollected) {
  const int room = static_cast<int>(addPersonRoom("peer"));
  addTag(5);
  // Chat ids whose text order ("1", "10", "2", "3") differs from the time order; no time sorts first.
  const std::vector<std::pair<qint64, std::optional<double>>> rows{
      {1, 300.0}, {10, 100.0}, {2, std::nullopt}, {3, 200.0}};
  for (const auto& [id, time] : rows) {
    hub->pushMessageIncommingInQueue(chat(id, room, time));
    hub->pushMessageNeedUpdateInQueue(groupChat<BroadcastChat>(id, 5, time));
  }
  flush();

  const auto arrived = seen(foundation::kMessageIncomingMultiNotification);
  ASSERT_EQ(arrived.size(), 1u);
  // By time the rows are 2 with none, 10 at 100, 3 at 200 and 1 at 300. Sorting by the ids, as
  // numbers or as text, would put row 1 first.
  EXPECT_EQ(chatIds(arrived.front().userInfo), (QList<qint64>{2, 10, 3, 1}));
  const auto broadcast = seen(foundation::kMessageUpdatedMultiNotification);
  ASSERT_EQ(broadcast.size(), 1u);
  EXPECT_EQ(chatIds(broadcast.front().userInfo), (QList<qint64>{2, 10, 3, 1}));
}

// A unit of work pushes its rows inside a batch: none is filed until the batch closes, then all
// are, as if pushed one by one (the latest object of a row wins); a batch inside it only joins.
TEST_F(HubTest, RowsPushedInABatchAreFiledWhenItClosesAsIfPushedOneByOne) {
  const int room = static_cast<int>(addPersonRoom("peer"));
  // Keeps the second object pushed for row 1, which must replace the one pushed at the start of
  // the batch.
  std::shared_ptr<Chat> latest;
  {
    // The batch lasts as long as this object, so it needs a name: an unnamed temporary would end
    // with its own statement and leave the pushes below outside a batch.
    const IMManager::PushBatch batch;
    hub->pushMessageIncommingInQueue(chat(1, room, 100.0));
    {
      // When this inner object goes out of scope the outer batch is still open, so row 2 must stay
      // held back along with the others.
      const IMManager::PushBatch inner;
      hub->pushMessageIncommingInQueue(chat(2, room, 200.0));
    }
    latest = chat(1, room, 100.0);
    hub->pushMessageIncommingInQueue(latest);
    hub->pushMessageNeedUpdateInQueue(chat(3, room));
    // A flush while the outer batch is open must find nothing, neither the outer rows nor row 2
    // from the inner batch that has already ended.
    flush();
    EXPECT_TRUE(seen(foundation::kMessageIncomingMultiNotification).empty()) << "filed before the batch closed";
    EXPECT_TRUE(seen(foundation::kMessageUpdatedMultiNotification).empty()) << "filed before the batch closed";
  }
  flush();

  const auto arrived = seen(foundation::kMessageIncomingMultiNotification);
  ASSERT_EQ(arrived.size(), 1u);
  // Row 1 was pushed twice but is listed once, and the rows are in time order, 100 before 200.
  EXPECT_EQ(chatIds(arrived.front().userInfo), (QList<qint64>{1, 2}));
  // An address comparison: the object pushed last for row 1 has to be the one announced.
  EXPECT_EQ(messages(arrived.front().userInfo).front(), latest);
  const auto changed = seen(foundation::kMessageUpdatedMultiNotification);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(chatIds(changed.front().userInfo), (QList<qint64>{3}));

  // Without a batch open, rows are filed as they are pushed.
  hub->pushMessageIncommingInQueue(chat(4, room, 300.0));
  flush();
  // The collected notifications add up over the test: one from the batch and one for row 4.
  EXPECT_EQ(seen(foundation::kMessageIncomingMultiNotification).size(), 2u);
}

// There is no flush here, so the row can only be announced by the hub's own timer.
TEST_F(HubTest, TheTimerFlushesWithoutBeingAsked) {
  const int room = static_cast<int>(addPersonRoom("peer"));
  hub->pushMessageIncommingInQueue(chat(1, room));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !seen(foundation::kMessageIncomingMultiNotification).empty(); }));
  EXPECT_EQ(chatIds(seen(foundation::kMessageIncomingMultiNotification).front().userInfo), (QList<qint64>{1}));
}

// Shows that nothing was posted without waiting for a fixed time: the marker is queued behind the
// main queue's work, so whatever the tick had posted there would have arrived before it.
TEST_F(HubTest, ATickWithNothingPendingPostsNothing) {
  flush();
  postMarkerAfterMainQueueWork();
  ASSERT_TRUE(waitForMarker());
  const auto everything = all();
  // The single notification is the marker itself, recognised by its type 1.
  ASSERT_EQ(everything.size(), 1u);
  EXPECT_EQ(everything.front().userInfo.value(keys::kTypeKey).toInt(), 1);
}

// Four posts are made and two must arrive: types 5 and -1 lie outside the range and are dropped,
// while a missing row is allowed.
TEST_F(HubTest, ImmediateUpdatesGoOutOnTheMainQueueForTypesZeroToFourOnly) {
  const std::shared_ptr<Chat> row = chat(8, 1);
  hub->postMessageUpdateNotification(row, 5);
  hub->postMessageUpdateNotification(row, -1);
  // Type 3 is posted without a row, and no chat key may then appear in its userInfo.
  hub->postMessageUpdateNotification(nullptr, 3);
  hub->postMessageUpdateNotification(row, 0);
  // Main-queue posts arrive in order: a post of type 5 or -1 would have come first.
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return seen(foundation::kMessageUpdatedImmediateNotification).size() == 2; }));

  const auto posts = seen(foundation::kMessageUpdatedImmediateNotification);
  ASSERT_EQ(posts.size(), 2u);
  // The whole map is compared, so an additional key, even one with an empty value, would fail.
  EXPECT_EQ(posts[0].userInfo, (QVariantMap{{keys::kTypeKey, 3}}));
  EXPECT_EQ(posts[1].userInfo.value(keys::kTypeKey).toInt(), 0);
  EXPECT_EQ(posts[1].userInfo.value(keys::kChatKey).value<MessagePtr>(), row);
  EXPECT_TRUE(posts[0].onMainThread);
  EXPECT_TRUE(posts[1].onMainThread);
}

// Two routes lead to the views, the immediate post and the collected update. A view must learn of
// the row before it hears of a change to it, even if both are waiting when the main thread gets to
// run.
TEST_F(HubTest, AChangeOfANewRowReachesTheViewsAfterTheRowItself) {
  const int room = static_cast<int>(addPersonRoom("peer"));
  // Observed on the main queue, as the chat views observe them.
  std::vector<QString> order;
  // The tokens are kept so that the observers can be removed below; their callbacks write to the
  // local variable order and must not outlive it.
  std::vector<platform::NotificationCenter::ObserverToken> tokens;
  for (const QString& name :
       {foundation::kMessageUpdatedImmediateNotification, foundation::kMessageUpdatedMultiNotification})
    tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        name, QVariant(), platform::DispatchQueue::main(),
        [&order](const platform::Notification& n) { order.push_back(n.name); }));
  // A sent row announced as stored, and its status change pushed and flushed before the GUI
  // thread ran anything, as on a loaded machine when the service answers at once.
  hub->postMessageUpdateNotification(chat(6, room), 0);
  hub->pushMessageNeedUpdateInQueue(chat(6, room));
  // Calls the hub's collecting step directly from this thread, so that both notifications are
  // under way before the main queue has delivered either.
  hub->processNotify();
  drain();
  EXPECT_TRUE(testsupport::spinUntil([&] { return order.size() == 2; }));
  // Done before the comparison, while order still exists, so that no later notification can reach
  // a callback with a dangling reference.
  for (const auto token : tokens) platform::NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_EQ(order, (std::vector<QString>{foundation::kMessageUpdatedImmediateNotification,
                                         foundation::kMessageUpdatedMultiNotification}));
}

// Five changes and two ticks must give one refresh: the first tick uses up the request and the
// second finds nothing.
TEST_F(HubTest, ReadStateChangesRefreshTheBadgeOncePerTick) {
  for (int i = 0; i < 5; ++i) hub->postMessageReadUpdate();
  flush();
  flush();
  postMarkerAfterMainQueueWork();
  ASSERT_TRUE(waitForMarker());

  std::vector<QString> order;
  for (const Seen& s : all()) {
    EXPECT_TRUE(s.onMainThread) << s.name.toStdString();
    // Notifications of the immediate kind share one name, so their type is put into the label to
    // tell the refresh, type 3, from the marker, type 1.
    order.push_back(s.name == foundation::kMessageUpdatedImmediateNotification
                        ? QStringLiteral("type %1").arg(s.userInfo.value(keys::kTypeKey).toInt())
                        : s.name);
  }
  // The order counts: the badge is refreshed first, then the views are told, and the marker closes
  // the list to show that nothing was repeated.
  EXPECT_EQ(order, (std::vector<QString>{foundation::kUpdateTabbarAppIconBadgeNotification, "type 3", "type 1"}));
}

// Group 5 is marked twice before the tick and must be posted once; the second flush shows that the
// marks are not kept afterwards.
TEST_F(HubTest, GroupReadMarksArePostedOncePerGroup) {
  hub->postGroupReadUpdate(5);
  hub->postGroupReadUpdate(5);
  hub->postGroupReadUpdate(6);
  flush();
  flush();
  // A list and not a set, so that a group posted twice would remain visible.
  QList<qint64> groups;
  for (const Seen& s : seen(foundation::kGroupReadUpdateNotification))
    groups.append(s.userInfo.value(keys::kGroupIDKey).toLongLong());
  std::sort(groups.begin(), groups.end());
  EXPECT_EQ(groups, (QList<qint64>{5, 6}));
}

// Reactions neither wait for a tick nor go through the main queue, so the results are read
// straight after each call without flushing or waiting.
TEST_F(HubTest, ReactionsAreAnnouncedOnTheCallingThreadOnlyWithASummary) {
  auto reaction = std::make_shared<FeedbackMessage>();
  reaction->chatroom_id = 42;
  const QJsonObject summary = IMManager::feedbackRecordWithType(1, QJsonObject{{"1", 2}});

  hub->pushFeedbackMessageIncomming(reaction, std::nullopt);
  // Because delivery happens during the call, an empty result at this point already proves that a
  // reaction without a summary is not announced.
  EXPECT_TRUE(seen(foundation::kFeedbackIncomingNotification).empty());

  hub->pushFeedbackMessageIncomming(reaction, summary);
  const auto posts = seen(foundation::kFeedbackIncomingNotification);
  ASSERT_EQ(posts.size(), 1u);  // already delivered when the call returned
  EXPECT_TRUE(posts.front().onMainThread);
  EXPECT_EQ(posts.front().userInfo.value(keys::kFeedbackChatroomIdKey).toInt(), 42);
  // The very object that was pushed must arrive, not a copy.
  EXPECT_EQ(posts.front().userInfo.value(keys::kFeedbackMsgKey).value<std::shared_ptr<FeedbackMessage>>(), reaction);
  EXPECT_EQ(posts.front().userInfo.value(keys::kFeedbackNewRecordKey).toJsonObject(), summary);
}

// The owner is named under two conditions: the message belongs to someone else, and the value is
// not 4, the withdrawal. A missing value does not count as a withdrawal, so the owner is still
// named while the value key is left out.
TEST_F(HubTest, ReactionPayloadNamesTheOwnerOnlyForAnotherAccountsMessageAndNoWithdrawal) {
  struct Case {
    const char* name;
    QString owner;
    std::optional<int> value;
    bool hasOwner;
  };
  // Read from the session, because the comparison with the signed-in account decides whether a
  // message counts as one's own.
  const QString me = LoginManager::instance().loginAccountName();
  for (const Case& c : {Case{"other's message", "bob", 1, true}, Case{"withdrawal", "bob", 4, false},
                        Case{"own message", me, 1, false}, Case{"no value", "bob", std::nullopt, true}}) {
    SCOPED_TRACE(c.name);
    const QJsonObject info = IMManager::feedbackInfoWithGlobalID(77, c.owner, 1, c.value, QStringLiteral(""));
    EXPECT_EQ(info.contains(keys::kFeedbackMsgOwner), c.hasOwner);
    if (c.hasOwner) {
      EXPECT_EQ(info.value(keys::kFeedbackMsgOwner).toString(), c.owner);
    }
    EXPECT_EQ(info.value(keys::kFeedbackGlobalId).toInteger(), 77);
    EXPECT_EQ(info.contains(keys::kFeedbackValue), c.value.has_value());
    EXPECT_EQ(info.value(keys::kFeedbackComment).toString(), "");
  }
  // Absent values are left out.
  EXPECT_EQ(IMManager::feedbackInfoWithGlobalID(std::nullopt, QString(), std::nullopt, std::nullopt, QString()),
            QJsonObject());
}

// The counts are stored under text keys, and only the exact key "4" is removed. "14" and "40"
// contain the same digit and must survive, which a search within the key would get wrong.
TEST_F(HubTest, ReactionSummaryDropsOnlyTheWithdrawalCount) {
  const QJsonObject counts{{"1", 2}, {"4", 1}, {"14", 3}, {"40", 5}};
  const QJsonObject summary = IMManager::feedbackRecordWithType(1, counts);
  EXPECT_EQ(summary,
            (QJsonObject{{"feedback_type", 1}, {"feedback_value", QJsonObject{{"1", 2}, {"14", 3}, {"40", 5}}}}));
  // Without a type and counts the result is an empty object, not one with null members.
  EXPECT_EQ(IMManager::feedbackRecordWithType(std::nullopt, std::nullopt), QJsonObject());
}

// --- Expiry re-checks ---

class HubExpiryTest : public HubTest {
 protected:
  // Adds the rooms that the stored rows refer to. Without them the re-checked rows would be
  // dropped as belonging to unknown rooms, and the tests could not tell that from a row that was
  // not re-checked.
  void SetUp() override {
    HubTest::SetUp();
    if (HasFatalFailure()) return;
    room = static_cast<int>(addPersonRoom("peer"));
    addGroup(7);
  }
  // A stored own text row of this device still sending (no global id, status 1) at `time`, moved
  // to the given row id: the tables number their rows independently, and the re-checks of all
  // classes share one set of ids.
  template <typename Row>
  std::shared_ptr<Row> storedSending(double time, qint64 id) {
    auto row = std::make_shared<Row>();
    // Chosen at compile time, so each row class only has to offer the member used in its own
    // branch.
    if constexpr (std::is_same_v<Row, GroupChat>)
      row->setGroupID(7);
    else
      row->chatroomId = room;
    row->sender = accountName;
    row->messageType = 0;
    row->sendStatus = 1;
    row->fromDevice = 1;
    row->show = 1;
    row->setText(QStringLiteral("{\"msg\":\"hi\"}"));
    row->time = time;
    // The row is stored first and moved afterwards, because it gets its id from the table when it
    // is created.
    EXPECT_TRUE(row->create());
    moveRow(std::is_same_v<Row, GroupChat> ? "GroupMessage" : "Message", *row->chatId(), id);
    // The object has to follow the moved row. With the old id the hub would look up a row that is
    // no longer there.
    row->setID(id);
    return row;
  }
  // The photo counterpart of storedSending: it lives in a table of its own and keeps its id in
  // albumMediaId, so both the table and that field are changed.
  std::shared_ptr<AlbumMedia> storedSendingPhoto(double time, qint64 id) {
    auto item = AlbumMedia::createMedia(QJsonObject{}, 2, room, accountName, 1, QStringLiteral("album-1"), 0, false);
    item->time = time;
    item->show = 1;
    inDB([&](database::Connection& db) { EXPECT_TRUE(item->createWithDB(db)); });
    moveRow("AlbumMedia", *item->albumMediaId, id);
    item->albumMediaId = id;
    return item;
  }
  // A table name cannot be bound as a parameter and is therefore put into the statement text. The
  // ids are bound in the order of the statement, the new one for SET and the old one for WHERE.
  void moveRow(const char* table, qint64 from, qint64 to) {
    inDB([&](database::Connection& db) {
      // Table names come from this fixture only.
      ASSERT_TRUE(
          db.executeUpdate(QStringLiteral("UPDATE %1 SET id = ? WHERE id = ?").arg(QLatin1String(table)), {to, from}));
    });
  }
  // The rows announced as changed so far.
  QList<qint64> announcedIds() const {
    // Gathers ids over all rooms and notifications so far, without flushing; callers have to flush
    // first. An id announced twice stays in the list twice.
    QList<qint64> ids;
    for (const Seen& s : seen(foundation::kMessageUpdatedMultiNotification)) ids += chatIds(s.userInfo);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  int room = 0;
};

// Each class is read back from its own table, so all three are covered, together with a row whose
// stored state has changed in the meantime.
TEST_F(HubExpiryTest, StalledRowsOfEachClassAreRedrawnAndFinishedOnesAreNot) {
  const double longAgo = networkNow() - 400;  // expired at once with 302 s
  // The four ids differ because only one re-check can be pending per id, whatever the class; equal
  // ids would make one row suppress another.
  const auto stalledChat = storedSending<Chat>(longAgo, 11);
  const auto stalledGroup = storedSending<GroupChat>(longAgo, 12);
  const auto stalledPhoto = storedSendingPhoto(longAgo, 13);
  const auto finished = storedSending<Chat>(longAgo, 14);
  // It finished sending after the caller looked at it; the re-check reads it again.
  inDB([&](database::Connection& db) {
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("UPDATE Message SET status = 2, global_id = 900 WHERE id = ?"),
                                 {*finished->chatId()}));
  });

  for (const MessagePtr& row : std::vector<MessagePtr>{stalledChat, stalledGroup, stalledPhoto, finished})
    hub->checkMessageExpired(row, 302);
  // The order matters: the re-checks push the rows they find stalled, and the flush after them
  // turns those pushes into notifications.
  drainExpiryChecks();
  flush();

  std::map<QString, QList<qint64>> byRoom;
  for (const Seen& s : seen(foundation::kMessageUpdatedMultiNotification)) {
    const QString key = s.userInfo.value(engine::hub::kRoomKey).value<GroupInfoPtr>() ? "group" : "room";
    for (const MessagePtr& row : messages(s.userInfo)) {
      byRoom[key].append(row->chatId().value_or(-1));
      // Another address proves that the hub announces a freshly read row rather than the object it
      // was given.
      EXPECT_NE(row, stalledChat) << "the row is read again, not the caller's object";
    }
  }
  QList<qint64> personRoom = byRoom["room"];
  std::sort(personRoom.begin(), personRoom.end());
  QList<qint64> expectedPerson{*stalledChat->chatId(), *stalledPhoto->chatId()};
  std::sort(expectedPerson.begin(), expectedPerson.end());
  // The photo was stored in the person room, so it is expected beside the chat row; the finished
  // row 14 must be missing.
  EXPECT_EQ(personRoom, expectedPerson);
  EXPECT_EQ(byRoom["group"], (QList<qint64>{*stalledGroup->chatId()}));
}

// The first request holds the place for its id. The second one is ignored even though it would be
// due sooner, since a row 400 s old is already past a limit of 302 s.
TEST_F(HubExpiryTest, OneReCheckPerChatIdIsPending) {
  const auto row = storedSending<Chat>(networkNow() - 400, 21);
  hub->checkMessageExpired(row, 3600);  // due in an hour
  hub->checkMessageExpired(row, 302);   // would be due now, but one is already pending
  drainExpiryChecks();
  flush();
  // Had the second request replaced or joined the first, row 21 would be listed here.
  EXPECT_EQ(announcedIds(), QList<qint64>{});
}

// --- What survives a sign-out or an account switch ---

TEST_F(HubExpiryTest, SignOutDropsPendingRowsReadMarksAndExpiryReChecks) {
  const auto stalled = storedSending<Chat>(networkNow() - 400, 21);
  hub->pushMessageNeedUpdateInQueue(chat(1, room));
  hub->pushMessageIncommingInQueue(chat(2, room));
  hub->postGroupReadUpdate(7);
  hub->postMessageReadUpdate();
  hub->checkMessageExpired(stalled, 3600);  // pending for an hour
  // Lets the pushes settle before the sign-out, so that the test covers rows already pending in
  // the hub and not just calls still on their way.
  drain();
  drainExpiryChecks();

  // Only the notification is posted; the hub has to react to it by itself.
  platform::NotificationCenter::defaultCenter().post(foundation::kUserLogoutNotification);
  flush();
  postMarkerAfterMainQueueWork();
  ASSERT_TRUE(waitForMarker());
  const auto everything = all();
  // What is left is the marker alone: no rows, no read mark for the group and no badge refresh.
  ASSERT_EQ(everything.size(), 1u) << everything.front().name.toStdString();

  // The pending re-check was dropped too: the same row can be checked again at once.
  hub->checkMessageExpired(stalled, 302);
  drainExpiryChecks();
  flush();
  // If the request for an hour still held id 21, this second check would have been ignored, as in
  // the test before, and the list would be empty.
  EXPECT_EQ(announcedIds(), QList<qint64>{*stalled->chatId()});
}

// Rows are pushed under one account and flushed under another, with rooms of equal ids in both
// databases, so the ids alone cannot tell whose rows they are.
TEST_F(HubTest, RowsAndReadMarksOfTheAccountSignedInBeforeAreNeverShownInAnotherAccountsRoom) {
  const QString first = accountName;
  const int room = static_cast<int>(addPersonRoom("peer"));
  addGroup(7);
  hub->pushMessageIncommingInQueue(chat(1, room));
  hub->pushMessageNeedUpdateInQueue(chat(2, room));
  hub->postGroupReadUpdate(7);
  drain();

  // Another account signs in without a sign-out; its database has a room of the same id.
  const QString second = first + QStringLiteral("-other");
  // Only the name is changed and no logout notification is posted, so the clean-up tested above
  // does not come into play.
  ASSERT_TRUE(LoginManager::instance().setLoginAccountName(second));
  ASSERT_TRUE(DataBaseManager::instance().getDBQueue());
  // The equal id is asserted because the test depends on it: in a database without that room, the
  // old rows would be dropped as unknown and prove nothing about the account.
  ASSERT_EQ(addPersonRoom("someone"), room);
  addGroup(7);
  // A row of the new account shows that the hub goes on working after the switch and does not
  // simply discard everything.
  hub->pushMessageIncommingInQueue(chat(3, room));
  flush();

  const auto arrived = seen(foundation::kMessageIncomingMultiNotification);
  ASSERT_EQ(arrived.size(), 1u);
  // Row 1 was pushed for the same room number under the first account and must not be merged with
  // row 3.
  EXPECT_EQ(chatIds(arrived.front().userInfo), (QList<qint64>{3}));
  EXPECT_TRUE(seen(foundation::kMessageUpdatedMultiNotification).empty());
  EXPECT_TRUE(seen(foundation::kGroupReadUpdateNotification).empty());
}

// --- Desktop notifications ---

TEST_F(HubTest, DesktopNotificationsAreHeldBackWhileMessagesSynchronize) {
  // The notifications go to a bus and a mock service of this test, where the calls can be read
  // back.
  desktopnotificationstest::PrivateBus bus;
  ASSERT_TRUE(bus.isUp());
  ASSERT_TRUE(bus.startNotificationMock());
  hub->setDesktopNotifications(std::make_shared<platform::DesktopNotifications>(bus.connection()));

  hub->setMessageSynchronizing(true);
  hub->showNSUserNotification(QStringLiteral("while syncing"), QStringLiteral("text"), {{"room", 1}});
  // Ending the synchronization must not deliver the held-back notification later: it is dropped,
  // and only one call is expected.
  hub->setMessageSynchronizing(false);
  hub->showNSUserNotification(QStringLiteral("after"), QStringLiteral("text"), {{"room", 2}});
  // Calls reach the bus in order, so the held-back one would be recorded first.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !bus.calls(QStringLiteral("Notify")).isEmpty(); },
                                     desktopnotificationstest::kStartTimeoutMs));
  const auto calls = bus.calls(QStringLiteral("Notify"));
  // Takes the connection away from the hub before the private bus goes out of scope at the end of
  // the test.
  hub->setDesktopNotifications(nullptr);
  ASSERT_EQ(calls.size(), 1);
  // In a Notify call the arguments at positions 3 and 4, counted from 0, are the summary and the
  // body.
  EXPECT_EQ(calls.first().args.value(3).toString(), "after");
  EXPECT_EQ(calls.first().args.value(4).toString(), "text");
}
