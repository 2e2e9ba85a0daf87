/*
 * Checks how stored messages change when they are read, hidden or removed at their due date, and
 * what happens to the room, the media files and the notifications along the way. Rows are stored
 * with row() for own messages and peerRow() for the peer's, a Chat query or update runs, and
 * column() or roomColumn() reads the result back from the database. Some effects arrive later from
 * other queues, so the tests poll for them with spinUntil() and lock the shared hub while reading
 * what it recorded.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <atomic>

#include "ChatQueriesSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "platform/NotificationCenter.h"

using chatqtest::networkNow;
using database::Connection;
using recordtest::LogCapture;

class ChatQueriesReadStateTest : public chatqtest::QueriesTest {};

TEST_F(ChatQueriesReadStateTest, MarkingAConversationReadTouchesTheListedKindsOnly) {
  struct Case {
    int kind;
    int show;
    bool withPayload;
    bool read;
  };
  // Visibility and payload matter for a few kinds only: a hidden photo or sticker is marked read,
  // and so is kind 400 without a payload, while text needs to be both shown and filled.
  const QList<Case> cases = {
      {1, 1, true, true},
      {2, 0, true, true},
      {3, 1, true, true},
      {6, 1, true, true},
      {8, 1, true, true},
      {400, 0, false, true},
      {401, 1, true, true},
      {300, 1, true, true},
      {7, 1, true, true},
      {33, 0, true, true},
      {9, 1, true, true},
      {4, 1, true, true},
      {301, 1, true, true},
      {701, 1, true, true},
      {702, 1, true, true},
      {700, 1, true, true},
      {900, 1, true, true},
      {902, 1, true, true},
      {904, 1, true, true},
      {903, 1, true, true},
      {901, 1, true, true},
      {906, 1, true, true},
      {907, 1, true, true},
      {34, 1, true, true},
      {507, 1, true, true},
      {909, 1, true, true},
      {0, 1, true, true},
      {3000, 1, true, true},
      {402, 1, true, true},
      // Kept unread: hidden text, text without payload, hidden 3000 and 402, unlisted kinds.
      {0, 0, true, false},
      {0, 1, false, false},
      {3000, 0, true, false},
      {402, 0, true, false},
      {30, 1, true, false},
      {35, 1, true, false},
      {130, 1, true, false},
      {200, 1, true, false},
      {710, 1, true, false},
      {905, 1, true, false},
      {908, 1, true, false},
  };
  // One row per case, in the same order, so rows[i] belongs to cases[i] in the checks below.
  QList<ChatPtr> rows;
  for (const Case& c : cases) {
    rows.append(peerRow([&](Chat& chat) {
      chat.messageType = c.kind;
      chat.show = c.show;
      if (!c.withPayload) chat.setText(QString());
    }));
  }
  // Kind 2 would be marked read in the room under test, so only the room can keep this row unread.
  ChatPtr otherRoom = peerRow([](Chat& c) { c.chatroomId = kPeerRoom2, c.messageType = 2; });

  std::atomic<int> badges = 0;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kUpdateTabbarAppIconBadgeNotification, {}, nullptr, [&](const auto&) { ++badges; });
  // Cleared first, so that the true seen afterwards must come from the call.
  DataBaseManager::instance().setChatRoomDataUpdate(false);
  Chat::readConversationByChatRoomID(kPersonRoom);
  EXPECT_TRUE(DataBaseManager::instance().chatRoomDataUpdate());

  for (qsizetype i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "kind " << cases[i].kind << " show " << cases[i].show);
    // A missing value also converts to 0, so this does not require that an unread row has a stored
    // 0.
    EXPECT_EQ(column(rows[i], "read_count").toInt(), cases[i].read ? 1 : 0);
  }
  EXPECT_EQ(column(otherRoom, "read_count").toInt(), 0);
  // The badge refresh comes later, on the main queue.
  EXPECT_TRUE(testsupport::spinUntil([&] { return badges.load() == 1; }));
  // The observer holds a reference to the local counter and must be gone before the counter is.
  platform::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(ChatQueriesReadStateTest, PeerReadReceiptMovesFinishedOwnRowsUpToTheReadTime) {
  const double t = networkNow() - 100;
  struct Case {
    const char* name;
    int kind;
    int status;
    int expected;
    double serverOffset = 0;  // server time relative to t
  };
  // The fields are name, kind, status before, status after and server offset. Each kind has its
  // own range of finished statuses that moves to its read status: a photo goes from 3 to 5, a
  // video from 5 to 6, a text from 2 or 3 to 4. Pending rows stay, and so does 404, which is above
  // the range although it is the larger number. The read time itself is included, as offset 0
  // moves and offset 1 does not.
  const QList<Case> cases = {
      {"text finished", 0, 2, 4},
      {"text pending", 0, 1, 1},
      {"text after the read time", 0, 2, 2, 1},
      {"text before the read time", 0, 3, 4, -10},
      {"voice", 3, 2, 4},
      {"file", 8, 2, 4},
      {"file cancelled", 8, 404, 404},
      {"image finished", 2, 3, 5},
      {"image pending", 2, 2, 2},
      {"video between", 6, 5, 6},
      {"video read", 6, 6, 6},
      {"video pending", 6, 3, 3},
      {"gif finished", 7, 0, 2},
      {"gif pending", 7, -1, -1},
      {"sticker", 33, 1, 3},
      {"contact card", 34, 1, 3},
      {"contact card pending", 34, 0, 0},
      {"album", 9, 3, 5},
      {"post notice", 700, 2, 4},
      {"board notice", 909, 3, 4},
      {"notice not moved", 703, 2, 2},
      {"reaction", 200, 1, 1},
  };
  QList<ChatPtr> rows;
  for (const Case& c : cases) {
    rows.append(row([&](Chat& chat) {
      chat.messageType = c.kind;
      chat.sendStatus = c.status;
      chat.server_time = t + c.serverOffset;
    }));
  }
  // Left alone: the peer's row, a hidden own row, another room, a row timed only locally later.
  ChatPtr peers = peerRow([&](Chat& c) { c.sendStatus = 2, c.server_time = t; });
  ChatPtr hidden = row([&](Chat& c) { c.sendStatus = 2, c.server_time = t, c.show = 0; });
  ChatPtr otherRoom = row([&](Chat& c) { c.sendStatus = 2, c.server_time = t, c.chatroomId = kPeerRoom2; });
  // These two have no server time set, so their local time decides: one second after the read time
  // stays at 2, one second before moves to 4.
  ChatPtr localLater = row([&](Chat& c) { c.sendStatus = 2, c.time = t + 1; });
  ChatPtr localEarlier = row([&](Chat& c) { c.sendStatus = 2, c.time = t - 1; });

  inDB([&](Connection& db) { Chat::updateSelfMsgReadStatusByTime(t, kPersonRoom, accountName, db); });
  for (qsizetype i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(column(rows[i], "status").toInt(), cases[i].expected);
  }
  for (const ChatPtr& r : {peers, hidden, otherRoom, localLater}) EXPECT_EQ(column(r, "status").toInt(), 2);
  EXPECT_EQ(column(localEarlier, "status").toInt(), 4);
}

TEST_F(ChatQueriesReadStateTest, RowsAReadReceiptAffectsAreListedWithAlbumPhotos) {
  const double t = networkNow() - 100;
  // All rows share the read time as server time, so kind and status alone decide which of them are
  // listed.
  auto own = [&](int kind, int status) {
    return row([&](Chat& c) { c.messageType = kind, c.sendStatus = status, c.server_time = t; });
  };
  ChatPtr text = own(0, 2);
  // The reverse of kind 700 below: this one is listed, although the update leaves it at status 2,
  // so the list and the update do not cover the same kinds.
  ChatPtr notice703 = own(703, 2);
  ChatPtr card = own(34, 1);
  ChatPtr sticker = own(33, 2);
  ChatPtr album = row(
      [&](Chat& c) { c.messageType = 9, c.sendStatus = 3, c.server_time = t, c.unique_id = QStringLiteral("alb-r"); });
  own(700, 2);  // moved by the update, not listed
  own(0, 4);
  own(0, 1);
  // The photo belongs to the album through the shared unique id "alb-r".
  albumPhoto(QStringLiteral("alb-r"), kPersonRoom, 0, 1, 0);
  QList<ChatPtr> list;
  inDB([&](Connection& db) { list = Chat::userUnreadMsgByTime(t, kPersonRoom, accountName, db); });
  EXPECT_EQ(ids(list), ids({text, notice703, card, sticker, album}));
  // Only the album gets its photo attached; the other rows must come back with no media.
  for (const ChatPtr& r : list) EXPECT_EQ(r->medias.size(), r->chatId() == album->chatId() ? 1 : 0);
}

TEST_F(ChatQueriesReadStateTest, ReadOnAnotherDeviceStartsReadToDeleteTimersAndMarksRead) {
  const double now = networkNow();
  // The peer's messages were read 20 s ago. The timers count from this moment and not from now: a
  // period of 10 s ended 10 s ago, one of 600 s has 580 s left.
  const double t = now - 20;
  const QString voiceFile = mediaFile(QStringLiteral("burn-voice.m4a"));
  // Read 20 s ago with 10 s to live: gone at once, still handed to the due-date deletion.
  ChatPtr expired = peerRow([&](Chat& c) {
    c.messageType = 3, c.server_time = t - 1, c.readToDeleteTime = 10,
    c.setText(QStringLiteral("{\"voice_path\":\"burn-voice.m4a\"}"));
  });
  ChatPtr running = peerRow([&](Chat& c) { c.server_time = t - 1, c.readToDeleteTime = 600; });
  ChatPtr plain = peerRow([&](Chat& c) { c.server_time = t - 1; });
  // Sent after the read time, so it is neither marked read nor given a timer.
  ChatPtr later = peerRow([&](Chat& c) { c.server_time = t + 5, c.readToDeleteTime = 10; });
  ChatPtr own = row([&](Chat& c) { c.server_time = t - 1; });
  // Its timer was already set, so the row is marked read but must not be handed over for deletion
  // a second time.
  ChatPtr started = peerRow([&](Chat& c) { c.server_time = t - 1, c.readToDeleteTime = 10, c.burnTime = t; });

  // With the avoid flag nothing is written while a timer would start.
  inDB([&](Connection& db) {
    Chat::updateMsgReadCountByTime(t, QStringLiteral("peer"), kPersonRoom, accountName, true, db);
  });
  // The row without a timer stays unread as well: the flag holds back the whole update and not
  // just the rows that would start one.
  for (const ChatPtr& r : {expired, running, plain}) {
    EXPECT_EQ(column(r, "read_count").toInt(), 0);
    EXPECT_FALSE(column(r, "burn_time").isValid());
  }
  EXPECT_TRUE(hub->duedated.empty());

  DataBaseManager::instance().setChatRoomDataUpdate(false);
  inDB([&](Connection& db) {
    Chat::updateMsgReadCountByTime(t, QStringLiteral("peer"), kPersonRoom, accountName, false, db);
  });
  // The burn time stored is the moment the message ends, t + 10, and the due date gets the same
  // value.
  EXPECT_DOUBLE_EQ(column(expired, "burn_time").toDouble(), t + 10);
  EXPECT_DOUBLE_EQ(column(expired, "duedate").toDouble(), t + 10);
  EXPECT_EQ(column(expired, "msg_type").toInt(), 400);
  EXPECT_EQ(column(expired, "show").toInt(), 0);
  // The file goes later than the row changes, so its removal has to be waited for.
  EXPECT_TRUE(testsupport::spinUntil([&] { return !QFileInfo::exists(voiceFile); }));
  EXPECT_DOUBLE_EQ(column(running, "duedate").toDouble(), t + 600);
  EXPECT_EQ(column(running, "show").toInt(), 1);
  EXPECT_EQ(column(running, "msg_type").toInt(), 0);
  // This stops the test if the count is wrong, as the next line reads both entries by index.
  ASSERT_EQ(hub->duedated.size(), 2u);
  EXPECT_EQ(ids({std::dynamic_pointer_cast<Chat>(hub->duedated[0]), std::dynamic_pointer_cast<Chat>(hub->duedated[1])}),
            ids({expired, running}));

  for (const ChatPtr& r : {expired, running, plain, started}) EXPECT_EQ(column(r, "read_count").toInt(), 1);
  for (const ChatPtr& r : {later, own}) EXPECT_EQ(column(r, "read_count").toInt(), 0);
  EXPECT_FALSE(column(later, "burn_time").isValid());
  EXPECT_TRUE(DataBaseManager::instance().chatRoomDataUpdate());
}

TEST_F(ChatQueriesReadStateTest, HashTypeIsWritten) {
  ChatPtr chat = row();
  chat->hash_type = 3;
  chat->updateHashType();
  EXPECT_EQ(column(chat, "hash_type").toInt(), 3);
  // A second value makes the write through the handle visible; with 3 again the check would pass
  // without it.
  chat->hash_type = 5;
  inDB([&](Connection& db) { chat->updateHashTypeWithDB(db); });
  EXPECT_EQ(column(chat, "hash_type").toInt(), 5);
}

TEST_F(ChatQueriesReadStateTest, HidingOrDeletingTheLastMessageGivesTheRoomANewOne) {
  const double base = networkNow() - 1000;
  ChatPtr first = peerRow([&](Chat& c) { c.server_time = base; });
  ChatPtr second = peerRow([&](Chat& c) { c.time = base + 10; });  // no server time: its time counts
  ChatPtr third = peerRow([&](Chat& c) { c.server_time = base + 20; });
  // The room points at the third message. Hiding the first one must not touch it, whereas hiding
  // the third moves it back to the second.
  room(kPersonRoom, 0, *third->chatId(), base + 20);

  // Hiding a message that is not the last one leaves the room as it is.
  first->hideNoNotify();
  EXPECT_EQ(roomColumn(kPersonRoom, "last_msg_id").toLongLong(), *third->chatId());

  third->hideNoNotify();
  EXPECT_EQ(roomColumn(kPersonRoom, "last_msg_id").toLongLong(), *second->chatId());
  EXPECT_DOUBLE_EQ(roomColumn(kPersonRoom, "last_update_time").toDouble(), base + 10);

  // The last shown message deleted: no message left, the time stays.
  second->deleteNoNotify();
  EXPECT_EQ(roomColumn(kPersonRoom, "last_msg_id").toLongLong(), -1);
  EXPECT_DOUBLE_EQ(roomColumn(kPersonRoom, "last_update_time").toDouble(), base + 10);

  // The handle forms do the same.
  ChatPtr fourth = peerRow([&](Chat& c) { c.server_time = base + 30; });
  ChatPtr fifth = peerRow([&](Chat& c) { c.server_time = base + 40; });
  // The room is set again, since the steps above left it without a last message.
  room(kPersonRoom, 0, *fifth->chatId(), base + 40);
  inDB([&](Connection& db) { fifth->hideNoNotifyWithDB(db); });
  EXPECT_EQ(roomColumn(kPersonRoom, "last_msg_id").toLongLong(), *fourth->chatId());
  inDB([&](Connection& db) { EXPECT_TRUE(fourth->deleteNoNotifyWithDB(db)); });
  EXPECT_EQ(roomColumn(kPersonRoom, "last_msg_id").toLongLong(), -1);
}

TEST_F(ChatQueriesReadStateTest, RemovalAtAPastDueDateClearsContentAndFiles) {
  const QString peerImage = mediaFile(QStringLiteral("due-peer.jpg"));
  const QString ownImage = mediaFile(QStringLiteral("due-own.jpg"));
  const double past = networkNow() - 5;
  ChatPtr peers = peerRow([&](Chat& c) {
    c.messageType = 2, c.dueDate = past, c.setText(QStringLiteral("{\"image_path\":\"due-peer.jpg\"}"));
  });
  ChatPtr own = row([&](Chat& c) {
    c.messageType = 2, c.sendStatus = 3, c.dueDate = past,
    c.setText(QStringLiteral("{\"image_path\":\"due-own.jpg\"}"));
  });
  // The second argument asks for an immediate interface update, which the check of the queue at
  // the end relies on.
  Chat::checkDueDateAndDelete(peers, false);
  Chat::checkDueDateAndDelete(own, true);

  // A peer's message stays shown as removed; an own message disappears.
  EXPECT_TRUE(testsupport::spinUntil([&] { return column(peers, "msg_type").toInt() == 400; }));
  EXPECT_EQ(column(peers, "msg").toString(), QString(""));
  // A missing value would also read as an empty string above; this check tells a cleared text from
  // one that was removed, as it is for the own message below.
  EXPECT_TRUE(column(peers, "msg").isValid());
  EXPECT_EQ(column(peers, "show").toInt(), 1);
  EXPECT_TRUE(testsupport::spinUntil([&] { return column(own, "show").toInt() == 0; }));
  EXPECT_FALSE(column(own, "msg").isValid());
  // The own message keeps its kind, unlike the peer's, which turns into kind 400.
  EXPECT_EQ(column(own, "msg_type").toInt(), 2);
  EXPECT_TRUE(testsupport::spinUntil([&] { return !QFileInfo::exists(peerImage) && !QFileInfo::exists(ownImage); }));
  // Only the one asked to update at once is queued for the interface.
  EXPECT_TRUE(testsupport::spinUntil([&] {
    // The lock is taken anew on each poll, so that between polls other threads can still add to
    // the hub.
    std::lock_guard lock(hub->mutex);
    return hub->queued.size() == 1u;
  }));
  std::lock_guard lock(hub->mutex);
  EXPECT_EQ(hub->queued[0].get(), own.get());
}

TEST_F(ChatQueriesReadStateTest, RemovalInAHiddenPersonRoomHidesAndWaitsForTheDueDate) {
  ChatPtr inHiddenRoom = peerRow([&](Chat& c) { c.chatroomId = kHiddenPersonRoom, c.dueDate = networkNow() - 1; });
  // Two seconds have to outlast the waits below, or the check that this row is still untouched
  // would come too late.
  ChatPtr later = peerRow([&](Chat& c) { c.dueDate = networkNow() + 2; });
  Chat::checkDueDateAndDelete(inHiddenRoom, false);
  Chat::checkDueDateAndDelete(later, false);

  EXPECT_TRUE(testsupport::spinUntil([&] { return column(inHiddenRoom, "show").toInt() == 0; }));
  EXPECT_EQ(column(inHiddenRoom, "msg_type").toInt(), 400);
  EXPECT_TRUE(testsupport::spinUntil([&] {
    std::lock_guard lock(hub->mutex);
    return hub->posts.size() == 1u;
  }));
  {
    // The block releases the lock before the long wait that follows, so the later removal can
    // still report to the hub.
    std::lock_guard lock(hub->mutex);
    EXPECT_EQ(hub->posts[0].type, 2);
  }
  // Not before its due date.
  EXPECT_EQ(column(later, "msg_type").toInt(), 0);
  // The row is due about two seconds after it was made, so this wait gets a limit of 6000 ms.
  EXPECT_TRUE(testsupport::spinUntil([&] { return column(later, "msg_type").toInt() == 400; }, 6000));
}

TEST_F(ChatQueriesReadStateTest, ADueDateBeyondAnyTimerIsNeverReached) {
  // Due dates come from the sender's timer; one too far away for a whole number of seconds
  // must not wrap around into the past.
  ChatPtr farAway = peerRow([&](Chat& c) { c.dueDate = networkNow() + 1e300; });
  // This row is asked for after the distant one and serves as a marker: once it has been removed,
  // a distant date that had wrapped into the past would have had its turn too.
  ChatPtr due = peerRow([&](Chat& c) { c.dueDate = networkNow() - 1; });
  Chat::checkDueDateAndDelete(farAway, false);
  Chat::checkDueDateAndDelete(due, false);

  EXPECT_TRUE(testsupport::spinUntil([&] { return column(due, "msg_type").toInt() == 400; }));
  EXPECT_EQ(column(farAway, "msg_type").toInt(), 0);
  EXPECT_EQ(column(farAway, "show").toInt(), 1);
}

TEST_F(ChatQueriesReadStateTest, RemovalWithoutRecordOrDueDateOnlyLogs) {
  LogCapture log;
  ChatPtr noDueDate = peerRow();
  Chat::checkDueDateAndDelete(nullptr, true);
  Chat::checkDueDateAndDelete(noDueDate, true);
  // The calls must cope with a null record and a missing due date. Waiting for both log lines
  // shows that they have been handled before the row is checked for being unchanged.
  EXPECT_TRUE(testsupport::spinUntil([&] {
    return log.lines().contains(QStringLiteral("checkDueDateAndDelete -- toDeleteChat == nil")) &&
           log.lines().contains(QStringLiteral("checkDueDateAndDelete -- toDeleteChat.dueDate == nil"));
  }));
  EXPECT_EQ(column(noDueDate, "msg_type").toInt(), 0);
  EXPECT_EQ(column(noDueDate, "show").toInt(), 1);
}
