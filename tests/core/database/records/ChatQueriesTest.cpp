/*
 * Runs the list, count and hide functions of Chat against message, room and album rows written
 * into the account's database, and compares what comes back with the rows each test expects. row()
 * and peerRow() store a message with ordinary defaults, and a test changes just the fields that
 * should bring it into a result or keep it out. Functions that take a Connection run inside inDB;
 * the overloads without one are called directly. Lists are compared by sorted row ids unless their
 * order is itself under test. The hiding tests also check the media folder and the records
 * collected by hub.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "ChatQueriesSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/rooms/AlbumMedia.h"
#include "core/shell/FeatureControl.h"

using chatqtest::networkNow;
using database::Connection;

class ChatQueriesTest : public chatqtest::QueriesTest {};

// Runs each queue over the same pattern of rows: for every pending status two rows it must return
// and six near misses, plus one row in a status that is not pending. A near miss differs from a
// pending row in one field, so a query that loses a condition returns an extra id. The image
// upload queue has two pending statuses and so must return four rows.
TEST_F(ChatQueriesTest, ResendQueuesKeepOwnPendingRowsOfThisDeviceInTheWindowInPersonAndBotRooms) {
  using Query = QList<ChatPtr> (*)(Connection&, const QString&, const QString&);
  struct Case {
    const char* name;
    // One pointer type fits all the queues because they share a signature: connection, account
    // name, device id.
    Query query;
    // Written to messageType of the stored rows.
    int kind;
    QList<int> pending;  // statuses the queue returns
    int notPending;      // a status of the same kind it leaves alone
  };
  // Upload and publish queues of one kind divide the rows by status: an image waits for upload at
  // 0 or 1 and for publishing at 2. Video upload starts at 1, because status 0 belongs to the
  // conversion list tested further down.
  const QList<Case> cases = {
      {"text", &Chat::unPublishToServerMessagesWithDB, 0, {1}, 2},
      {"contact card", &Chat::unPublishToServerContactInfoMessagesWithDB, 34, {0}, 1},
      {"gif", &Chat::unPublishToServerGIFMessagesWithDB, 7, {-1}, 0},
      {"sticker", &Chat::unPublishToServerStickerMessagesWithDB, 33, {0}, 1},
      {"file upload", &Chat::unUploadFileToServerFileMessagesWithDB, 8, {0}, 1},
      {"file publish", &Chat::unPublishToServerFileMessagesWithDB, 8, {1}, 404},
      {"image upload", &Chat::unUploadPhotoToServerPhotoMessagesWithDB, 2, {0, 1}, 2},
      {"image publish", &Chat::unPublishToServerPhotoMessagesWithDB, 2, {2}, 3},
      {"video upload", &Chat::unUploadToServerVideoMessagesWithDB, 6, {1, 2}, 0},
      {"video publish", &Chat::unPublishToServerVideoMessagesWithDB, 6, {3}, 4},
      {"reaction", &Chat::unPublishToServerFeedbackMessagesWithDB, 200, {1}, 2},
  };
  const QString device = QStringLiteral("device-A");
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Several cases share a kind, such as 2, 6 and 8, so rows left from one case could turn up in
    // the next one's result.
    clearMessages();
    // Read once per case so that all ages count from the same moment. A pending row is 301 s old
    // and must still be inside the 302 s window when the query runs; the near miss at 303 s is
    // already outside.
    const double now = networkNow();
    QList<ChatPtr> expected;
    for (int status : test.pending) {
      // The near misses call this first and then override one field. The other order would lose
      // the override of time.
      auto pending = [&](Chat& c) {
        c.messageType = test.kind;
        c.sendStatus = status;
        c.time = now - 301;
      };
      expected.append(row(pending));
      expected.append(row([&](Chat& c) { pending(c), c.chatroomId = kBotRoom; }));
      // Left out: too old, announcement room, missing room, another device, another author, hidden.
      row([&](Chat& c) { pending(c), c.time = now - 303; });
      row([&](Chat& c) { pending(c), c.chatroomId = kAnnounceRoom; });
      // SetUp creates rooms 7 to 11, so 99 has no ChatRoom row.
      row([&](Chat& c) { pending(c), c.chatroomId = 99; });
      row([&](Chat& c) { pending(c), c.fromUUID = QStringLiteral("device-B"); });
      row([&](Chat& c) { pending(c), c.sender = QStringLiteral("peer"); });
      row([&](Chat& c) { pending(c), c.show = 0; });
    }
    // Written at the present time with the default room, author and device, so that its status
    // alone keeps it out.
    row([&](Chat& c) {
      c.messageType = test.kind;
      c.sendStatus = test.notPending;
    });
    QList<ChatPtr> found;
    inDB([&](Connection& db) { found = test.query(db, accountName, device); });
    EXPECT_EQ(ids(found), ids(expected));
  }
}

// Looks at the resend window from the other side: what has waited longer than 302 s is counted as
// failed, per room. The person room gets seven such rows and the second peer room three, which
// gives the map {7: 7, 11: 3} with room ids as string keys.
TEST_F(ChatQueriesTest, FailedSendCountGroupsOwnPendingRowsOlderThanTheWindowByRoom) {
  const double now = networkNow();
  auto old = [&](int kind, int status, int roomId = kPersonRoom) {
    return row([&](Chat& c) {
      c.messageType = kind;
      c.sendStatus = status;
      c.chatroomId = roomId;
      c.time = now - 303;
    });
  };
  // Counted: each kind in a pending status (or cancelled upload) for more than 302 s.
  old(0, 1);
  old(34, 0);
  old(2, 0);
  old(2, 2);
  old(3, 1);
  old(6, 3);
  // Status 404 counts as failed here, while the file publish queue above leaves it alone.
  old(6, 404);
  old(8, 404, kPeerRoom2);
  old(7, -1, kPeerRoom2);
  old(33, 0, kPeerRoom2);
  // Not counted: finished, inside the window, accepted by the server, hidden, another device kind,
  // another author.
  old(2, 3);
  old(0, 2);
  old(8, 2);
  row([&](Chat& c) { c.sendStatus = 1, c.time = now - 301; });
  // A global id is enough to take the row out, though its status is still 1.
  row([&](Chat& c) { c.sendStatus = 1, c.time = now - 303, c.global_id = 42; });
  row([&](Chat& c) { c.sendStatus = 1, c.time = now - 303, c.show = 0; });
  // row() sets fromDevice to 1, so 0 is the one difference besides age and status.
  row([&](Chat& c) { c.sendStatus = 1, c.time = now - 303, c.fromDevice = 0; });
  row([&](Chat& c) { c.sendStatus = 1, c.time = now - 303, c.sender = QStringLiteral("peer"); });

  QMap<QString, int> counts;
  inDB([&](Connection& db) { counts = Chat::expiredMessagesCountGroupByRoomID(accountName, db); });
  // Rooms without a failed row have no entry, so the maps must match exactly.
  EXPECT_EQ(counts, (QMap<QString, int>{{QStringLiteral("7"), 7}, {QStringLiteral("11"), 3}}));
}

// Status -2 marks a message as not decoded yet. The full list takes person and bot rooms, whereas
// the lists by hash id and by room id return nothing for the bot room's row.
TEST_F(ChatQueriesTest, UndecodedListsDropRemovedKindsAndFilterRooms) {
  auto undecoded = [&](int roomId, int kind, qint64 hashId = 5) {
    return peerRow([&](Chat& c) {
      c.chatroomId = roomId;
      c.messageType = kind;
      c.sendStatus = -2;
      c.hashID = hashId;
    });
  };
  ChatPtr person = undecoded(kPersonRoom, 0);
  // Kinds 400 to 402 are dropped even in a person room with a matching hash id.
  undecoded(kPersonRoom, 400);
  undecoded(kPersonRoom, 401);
  undecoded(kPersonRoom, 402);
  ChatPtr bot = undecoded(kBotRoom, 2);
  undecoded(kAnnounceRoom, 0);
  undecoded(99, 0);
  // Hash id 6 keeps this row in the full list and out of the one for hash id 5.
  ChatPtr otherHash = undecoded(kPeerRoom2, 0, 6);
  peerRow([&](Chat& c) { c.sendStatus = 2, c.hashID = 5; });  // decoded already

  inDB([&](Connection& db) {
    EXPECT_EQ(ids(Chat::unDecodeMessagesWithDB(db)), ids({person, bot, otherHash}));
    EXPECT_EQ(ids(Chat::unDecodeMessagesWithHashID(5, db)), ids({person}));
    EXPECT_EQ(ids(Chat::unDecodeMessagesWithRoomID(kPersonRoom, db)), ids({person}));
    EXPECT_TRUE(Chat::unDecodeMessagesWithRoomID(kBotRoom, db).isEmpty());
    // Without a room id the result is empty, not the undecoded rows of all rooms.
    EXPECT_TRUE(Chat::unDecodeMessagesWithRoomID(std::nullopt, db).isEmpty());
  });
}

// Covers two separate lists. A voice message waits for download when it is shown, has status -1
// and carries a text; a video waits for conversion when it has status 0, was written on this
// device and is not in an announcement room.
TEST_F(ChatQueriesTest, VoiceToDownloadAndVideosToConvert) {
  ChatPtr voice = peerRow([](Chat& c) { c.messageType = 3, c.sendStatus = -1; });
  // Same status as the row above, but a null text keeps it out.
  peerRow([](Chat& c) { c.messageType = 3, c.sendStatus = -1, c.setText(QString()); });
  peerRow([](Chat& c) { c.messageType = 3, c.sendStatus = -1, c.show = 0; });
  peerRow([](Chat& c) { c.messageType = 3, c.sendStatus = 2; });
  inDB([&](Connection& db) { EXPECT_EQ(ids(Chat::unDownloadVoiceMessagesWithDB(db)), ids({voice})); });

  // Conversion has no window: a day-old video of this device still waits.
  const QString thisDevice = LoginManager::instance().loginUUID();
  // The conversion list takes no device argument and goes by the login's own id, so the default
  // "device-A" of row() would not match.
  ChatPtr video = row(
      [&](Chat& c) { c.messageType = 6, c.sendStatus = 0, c.time = networkNow() - 86400, c.fromUUID = thisDevice; });
  row([&](Chat& c) { c.messageType = 6, c.sendStatus = 0, c.fromUUID = thisDevice + QStringLiteral("-other"); });
  row([&](Chat& c) { c.messageType = 6, c.sendStatus = 0, c.fromUUID = thisDevice, c.chatroomId = kAnnounceRoom; });
  row([&](Chat& c) { c.messageType = 6, c.sendStatus = 1, c.fromUUID = thisDevice; });
  EXPECT_EQ(ids(Chat::unConvertedToMp4VideoMessages()), ids({video}));
}

// The two counts reach 3 by different rows. The room count takes the own row, the peer's row and
// the hidden undecoded one; the total drops the own row and adds the one in the bot room.
TEST_F(ChatQueriesTest, UnreadCountsFollowTheVisibilityRule) {
  // The hidden undecoded row is expected to count under this setting, so the test stops here if it
  // is off.
  ASSERT_TRUE(FeatureControl::instance().showNeedDecodeMsg());  // both editions of this build
  row();                                                        // own unread
  peerRow();                                                    // peer unread
  peerRow([](Chat& c) { c.readCount = 1; });                    // read
  peerRow([](Chat& c) { c.show = 0, c.sendStatus = -2; });      // hidden but undecoded: counts
  peerRow([](Chat& c) { c.show = 0; });                         // hidden
  peerRow([](Chat& c) { c.chatroomId = kBotRoom; });
  peerRow([](Chat& c) { c.chatroomId = std::nullopt; });  // no room: not in the total

  inDB([&](Connection& db) {
    EXPECT_EQ(Chat::unreadMessagesByRoom(kPersonRoom, db), 3);  // own rows count in a room
    EXPECT_EQ(Chat::unreadMessagesByRoom(kAnnounceRoom, db), 0);
    EXPECT_EQ(Chat::unreadMessagesWithDB(db), 3);  // the peer's, with a room
  });
  EXPECT_EQ(Chat::unreadMessagesByRoom(kBotRoom), 1);

  // Removing the table makes the query fail. The result -1 keeps that apart from 0, which an empty
  // room gives. This has to be the last step, as no message can be read afterwards.
  inDB([](Connection& db) { db.executeUpdate(QStringLiteral("DROP TABLE Message")); });
  EXPECT_EQ(Chat::unreadMessagesByRoom(kBotRoom), -1);
}

// Adds unread messages and unread photos per room: room 7 has 2 + 3 = 5, room 8 has 1 message and
// no countable photo, and room 11 has no message but still appears with its 2 photos.
TEST_F(ChatQueriesTest, UnreadByRoomAddsTheRoomsAlbumPhotos) {
  peerRow();
  peerRow();
  peerRow([](Chat& c) { c.chatroomId = kBotRoom; });
  for (int i = 0; i < 3; ++i) albumPhoto(QStringLiteral("a1"), kPersonRoom, 0, 1, 0, i);
  // Two photos of one album count as two, not as one album.
  albumPhoto(QStringLiteral("a2"), kPeerRoom2, 0, 1, 0);
  albumPhoto(QStringLiteral("a2"), kPeerRoom2, 0, 1, 0, 1);
  albumPhoto(QStringLiteral("a3"), kBotRoom, 1, 1, 0);  // read
  albumPhoto(QStringLiteral("g1"), kBotRoom, 0, 1, 1);  // a group's photo
  QMap<QString, int> counts;
  inDB([&](Connection& db) { counts = Chat::unreadMessagesGroupByRoomIDWithDataBase(db); });
  EXPECT_EQ(counts, (QMap<QString, int>{{"7", 5}, {"8", 1}, {"11", 2}}));
}

// The two counts use different rules. Unsent covers the own, shown text row with status 0, so 1 of
// the person room's four rows. The second count takes all four, hidden and peer rows included, but
// leaves out kind 400, which empties the bot room's count.
TEST_F(ChatQueriesTest, UnsentAndNotRemovedCounts) {
  row([](Chat& c) { c.sendStatus = 0; });
  row([](Chat& c) { c.sendStatus = 0, c.show = 0; });
  row([](Chat& c) { c.sendStatus = 0, c.messageType = 2; });
  peerRow([](Chat& c) { c.sendStatus = 0; });
  peerRow([](Chat& c) { c.chatroomId = kBotRoom, c.messageType = 400; });
  peerRow([](Chat& c) { c.chatroomId = kBotRoom, c.messageType = 400, c.show = 0; });
  inDB([&](Connection& db) {
    EXPECT_EQ(Chat::unsendMessagesByRoom(kPersonRoom, db), 1);
    EXPECT_EQ(Chat::getMessageCountAvoidChatroom(kBotRoom, db), 0);
    EXPECT_EQ(Chat::getMessageCountAvoidChatroom(kPersonRoom, db), 4);
  });
}

TEST_F(ChatQueriesTest, UnreadListOfAPersonRoomHoldsThePeersShownKinds) {
  QList<ChatPtr> expected;
  // The default text stays in place for each kind, because a row with a null text is left out.
  for (int kind : {0, 2, 3, 6, 33}) expected.append(peerRow([&](Chat& c) { c.messageType = kind; }));
  peerRow([](Chat& c) { c.messageType = 8; });
  peerRow([](Chat& c) { c.readCount = 1; });
  peerRow([](Chat& c) { c.setText(QString()); });
  peerRow([](Chat& c) { c.show = 0; });
  row();
  peerRow([](Chat& c) { c.chatroomId = kBotRoom; });
  EXPECT_EQ(ids(Chat::listUnReadMessagesByChatRoonID(kPersonRoom)), ids(expected));
  // The bot room does hold an unread peer message; the list is empty because of the room's type.
  EXPECT_TRUE(Chat::listUnReadMessagesByChatRoonID(kBotRoom).isEmpty());
  EXPECT_TRUE(Chat::listUnReadMessagesByChatRoonID(99).isEmpty());
}

// Age and order go by server_time. The rows share a local time of about now, and the older one is
// stored first, so neither local time nor insertion order would give the expected list.
TEST_F(ChatQueriesTest, UnplayedVoiceOfTheLastDayNewestFirst) {
  const double now = networkNow();
  auto voice = [&](double serverTime, int played = 0) {
    return peerRow([&](Chat& c) { c.messageType = 3, c.server_time = serverTime, c.playStatus = played; });
  };
  ChatPtr older = voice(now - 3600);
  ChatPtr newer = voice(now - 60);
  // One minute past the 86400 s limit.
  voice(now - 86400 - 60);
  voice(now - 30, 1);
  QList<ChatPtr> list = Chat::listUnplayVoiceMessage(kPersonRoom);
  // Stops the test before the indexing below if the size is wrong.
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0]->chatId(), newer->chatId());
  EXPECT_EQ(list[1]->chatId(), older->chatId());
}

TEST_F(ChatQueriesTest, DueRowsComeWithTheirAlbumPhotos) {
  // Twelve hours ahead, so the due rows lie in the future by the clock and match only because the
  // query compares with the date passed in.
  const double date = networkNow() + 43200;
  ChatPtr due = peerRow([&](Chat& c) { c.dueDate = date - 1; });
  // unique_id ties the message to the AlbumMedia rows with the same album_id.
  ChatPtr album = peerRow(
      [&](Chat& c) { c.dueDate = date - 1, c.messageType = Chat::kTypeAlbum, c.unique_id = QStringLiteral("alb"); });
  // Due exactly at the date is not over time yet: the comparison is strict.
  peerRow([&](Chat& c) { c.dueDate = date; });
  peerRow([&](Chat& c) { c.dueDate = date - 1, c.messageType = 400; });
  peerRow([&](Chat& c) { c.dueDate = date - 1, c.messageType = 401; });
  peerRow([&](Chat& c) { c.dueDate = date - 1, c.show = 0; });
  // Stored with index 1 before index 0, so the photos come back in order only if they are sorted
  // by album_index.
  albumPhoto(QStringLiteral("alb"), kPersonRoom, 0, 1, 0, 1);
  albumPhoto(QStringLiteral("alb"), kPersonRoom, 0, 1, 0, 0);
  albumPhoto(QStringLiteral("alb"), kPersonRoom, 0, 0, 0, 2);  // hidden photo
  QList<ChatPtr> list;
  inDB([&](Connection& db) { list = Chat::listDuedateOverTimeMessages(date, db); });
  EXPECT_EQ(ids(list), ids({due, album}));
  for (const ChatPtr& r : list) {
    if (r->chatId() != album->chatId()) {
      EXPECT_TRUE(r->medias.isEmpty());
      continue;
    }
    ASSERT_EQ(r->medias.size(), 2);
    EXPECT_EQ(r->medias[0]->album_index, 0);
    EXPECT_EQ(r->medias[1]->album_index, 1);
  }
}

// A row's age comes from server_time where it has one and from the local time otherwise.
// olderServer has a recent local time and is hidden; serverLater has an old local time and is
// kept. A row exactly at t is kept too.
TEST_F(ChatQueriesTest, HidingByTimeHidesStrictlyOlderRowsWithTheirFiles) {
  const double t = networkNow() - 1000;
  for (bool allRooms : {false, true}) {
    SCOPED_TRACE(allRooms ? "every room" : "one room");
    clearMessages();
    // The hub outlives a pass, and records from the first one would spoil the size check of the
    // second.
    hub->queued.clear();
    // Created again for each pass, since hiding the row deletes the file.
    const QString image = mediaFile(QStringLiteral("old-image.jpg"));
    ChatPtr olderServer = peerRow([&](Chat& c) {
      c.messageType = 2, c.server_time = t - 1, c.setText(QStringLiteral("{\"image_path\":\"old-image.jpg\"}"));
    });
    ChatPtr olderLocal = row([&](Chat& c) { c.time = t - 1; });
    // Old enough in both passes, so it is the room limit alone that keeps it in the first.
    ChatPtr otherRoom = peerRow([&](Chat& c) { c.chatroomId = kPeerRoom2, c.server_time = t - 5; });
    ChatPtr atTime = peerRow([&](Chat& c) { c.server_time = t; });
    ChatPtr serverLater = peerRow([&](Chat& c) { c.server_time = t + 1, c.time = t - 100; });

    // A lower bound for the due date that hiding stamps on the rows.
    const double before = networkNow();
    inDB([&](Connection& db) {
      if (allRooms)
        Chat::hideByDeleteTime(t, true, db);
      else
        Chat::hideByChatRoomid(kPersonRoom, t, true, db);
    });
    QList<ChatPtr> hidden = {olderServer, olderLocal};
    if (allRooms) hidden.append(otherRoom);
    for (const ChatPtr& r : hidden) {
      EXPECT_EQ(column(r, "show").toInt(), 0);
      EXPECT_EQ(column(r, "msg_type").toInt(), 400);
      EXPECT_GE(column(r, "duedate").toDouble(), before);
    }
    QList<ChatPtr> kept = {atTime, serverLater};
    if (!allRooms) kept.append(otherRoom);
    for (const ChatPtr& r : kept) {
      EXPECT_EQ(column(r, "show").toInt(), 1);
      EXPECT_EQ(column(r, "msg_type").toInt(), r->messageType.value());
    }
    // The file is removed some time after the call returns, so its absence is polled for.
    EXPECT_TRUE(testsupport::spinUntil([&] { return !QFileInfo::exists(image); }));
    // Each hidden row is queued for the interface, with its room.
    ASSERT_EQ(hub->queued.size(), static_cast<size_t>(hidden.size()));
    for (const auto& queued : hub->queued) {
      // The queue holds records through a base type, so the cast also checks that each one is a
      // Chat.
      const auto* chat = dynamic_cast<const Chat*>(queued.get());
      ASSERT_TRUE(chat);
      EXPECT_EQ(chat->chatroomId, chat->chatId() == otherRoom->chatId() ? kPeerRoom2 : kPersonRoom);
      EXPECT_EQ(chat->messageType, 400);
    }
  }
  // Without the notify flag nothing is queued.
  hub->queued.clear();
  // Gives the call a row to hide; with no match an empty queue would show nothing about the flag.
  peerRow([&](Chat& c) { c.server_time = t - 1; });
  inDB([&](Connection& db) { Chat::hideByDeleteTime(t, false, db); });
  EXPECT_TRUE(hub->queued.empty());
}

// The form that takes only a room has no time limit, so even a row dated an hour ahead is hidden.
// Unlike the timed form it leaves the due date unset and puts nothing in the hub's queue or posts.
TEST_F(ChatQueriesTest, HidingARoomHidesEveryShownRowWithoutDueDateOrNotice) {
  const QString voice = mediaFile(QStringLiteral("room-voice.m4a"));
  ChatPtr withFile =
      peerRow([](Chat& c) { c.messageType = 3, c.setText(QStringLiteral("{\"voice_path\":\"room-voice.m4a\"}")); });
  ChatPtr future = row([](Chat& c) { c.time = networkNow() + 3600; });
  ChatPtr otherRoom = peerRow([](Chat& c) { c.chatroomId = kPeerRoom2; });
  Chat::hideByChatRoomid(kPersonRoom);
  for (const ChatPtr& r : {withFile, future}) {
    EXPECT_EQ(column(r, "show").toInt(), 0);
    EXPECT_EQ(column(r, "msg_type").toInt(), 400);
    EXPECT_FALSE(column(r, "duedate").isValid());
  }
  EXPECT_EQ(column(otherRoom, "show").toInt(), 1);
  EXPECT_TRUE(testsupport::spinUntil([&] { return !QFileInfo::exists(voice); }));
  EXPECT_TRUE(hub->queued.empty());
  EXPECT_TRUE(hub->posts.empty());
}

// Hiding by id clears the text but keeps the kind, where hiding by room changes it to 400.
TEST_F(ChatQueriesTest, HideChatEmptiesTheRowAndDeletesItsFiles) {
  const QString file = mediaFile(QStringLiteral("hidechat.pdf"));
  ChatPtr chat =
      peerRow([](Chat& c) { c.messageType = 8, c.setText(QStringLiteral("{\"file_path\":\"hidechat.pdf\"}")); });
  Chat::hideChat(*chat->chatId());
  EXPECT_EQ(column(chat, "show").toInt(), 0);
  EXPECT_FALSE(column(chat, "msg").isValid());
  // Also shows that the row still exists: for a missing row, show would read as 0 and msg as
  // invalid just the same.
  EXPECT_EQ(column(chat, "msg_type").toInt(), 8);
  EXPECT_TRUE(testsupport::spinUntil([&] { return !QFileInfo::exists(file); }));
}
