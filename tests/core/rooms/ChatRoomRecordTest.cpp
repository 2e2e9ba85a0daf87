// The one-to-one room record on a real keyed account database: creation, lookups, writes, the
// last message, deletion, clearing, delete times, the dictionary form and the full list.
#include <gtest/gtest.h>

// Message rows are written with designated initializers naming only the columns a case cares about.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "ChatRoomTestSupport.h"
#include "core/database/records/ScheduleMessage.h"
#include "core/rooms/Announce.h"

using database::Connection;
using recordtest::LogCapture;
using roomtest::Msg;

namespace {
QString draft(const QString& text) {
  return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("type"), 0}, {QStringLiteral("text"), text}})
                               .toJson(QJsonDocument::Compact));
}
// Wall-clock time in seconds with a millisecond fraction, used to bracket a draft time that the
// code under test takes from the clock.
double now() {
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}
}  // namespace

// Adds no state of its own. The tests create their own contacts and rooms, so expected counts of
// rows are exact.
class ChatRoomRecordTest : public roomtest::ChatRoomTest {};

TEST_F(ChatRoomRecordTest, GetOrCreateFindsTheRoomOfPeerAndTypeAndCreatesOthers) {
  clearFlag();
  // The mixed-case name matters: the contact is stored as "alice", and the second call below, with
  // the lower-case name, has to find the same room instead of adding another.
  ChatRoomPtr first = ChatRoom::getOrCreateChatRoomByAccountName(QStringLiteral("Alice"), 0);
  ASSERT_TRUE(first);
  ASSERT_TRUE(first->chatRoomId());
  EXPECT_TRUE(flag());
  // The peer became a (lower-case) stranger contact and the room points at it.
  ASSERT_TRUE(first->ownContact);
  EXPECT_EQ(first->ownContact->accountName, QStringLiteral("alice"));
  EXPECT_EQ(first->contactId, first->ownContact->contactId());

  ChatRoomPtr again = ChatRoom::getOrCreateChatRoomByAccountName(QStringLiteral("alice"), 0);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->chatRoomId(), first->chatRoomId());

  // Type is part of what identifies a room, so the same peer with type 3 gets a second row. The
  // count below shows that the repeated call for type 0 added none.
  ChatRoomPtr bot = ChatRoom::getOrCreateChatRoomByAccountName(QStringLiteral("alice"), 3);
  ASSERT_TRUE(bot && bot->chatRoomId());
  EXPECT_NE(bot->chatRoomId(), first->chatRoomId());
  EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM ChatRoom"), {}).toInt(), 2);
  // Rooms of different types of one peer compare equal.
  EXPECT_TRUE(first->isEqual(*bot));

  // A new room reads back empty: no last message, draft, draft time or show.
  ChatRoomPtr read = ChatRoom::readByID(first->chatRoomId());
  ASSERT_TRUE(read);
  // -1 stands for no last message in the record, so callers must not take this field for a valid
  // id without checking it.
  EXPECT_EQ(read->lastReceiveMessageId, -1);
  EXPECT_EQ(read->type, 0);
  EXPECT_TRUE(read->inputText.isNull());
  EXPECT_FALSE(read->draftServerTime);
  EXPECT_FALSE(read->showInChatroomList);
  // The column holds NULL, not 0, though the record reads it as false.
  EXPECT_TRUE(roomColumn(*first->chatRoomId(), "show").isNull());
  // The search key is the bare account name for a contact created this way. Contacts added through
  // the fixture's helper give the name with "-display" after it.
  EXPECT_EQ(read->searchKey, QStringLiteral("alice"));
  EXPECT_FALSE(read->lastMessage);
}

// In contrast to getOrCreateChatRoomByAccountName, this call creates no contact for a name it does
// not know. The room row is still inserted, with a NULL contact id.
TEST_F(ChatRoomRecordTest, InitWithAccountOfAnUnknownPeerInsertsWithoutContact) {
  ChatRoomPtr room = ChatRoom::initWithAccount(QStringLiteral("nobody"), 0);
  ASSERT_TRUE(room->chatRoomId());
  EXPECT_FALSE(room->contactId);
  EXPECT_TRUE(roomColumn(*room->chatRoomId(), "contact_id").isNull());
  // The lookups by name and the full list never return such a row.
  EXPECT_FALSE(ChatRoom::readByAccountName(QStringLiteral("nobody")));
  EXPECT_TRUE(ChatRoom::listAll().isEmpty());
  // Handle form: same insert.
  inDB([&](Connection& db) {
    ChatRoomPtr other = ChatRoom::initWithAccount(QStringLiteral("nobody"), 2, db);
    EXPECT_TRUE(other->chatRoomId());
    EXPECT_EQ(other->type, 2);
  });
}

TEST_F(ChatRoomRecordTest, DraftTimeFollowsTheDraftText) {
  const qint64 contact = addContact(QStringLiteral("bob"));
  struct Case {
    QVariant input;
    QVariant draftTime;
    bool expectTime;
    // Holds the expected time only where the stored value must come back unchanged. Where the time
    // is taken from the clock it is empty, and the test checks a range instead.
    std::optional<double> exact;
  };
  const Case cases[] = {
      {QVariant(), QVariant(), false, std::nullopt},
      {draft(QString()), 1700000000.5, false, std::nullopt},  // an empty draft has no time
      {draft(QStringLiteral("x")), 1700000000.5, true, 1700000000.5},
      {draft(QStringLiteral("x")), QVariant(), true, std::nullopt},  // NULL time: now
  };
  for (const Case& c : cases) {
    const qint64 room = addRoom(contact, 0, -1, c.input);
    inDB([&](Connection& db) {
      // The draft time is written straight to the column, which allows pairs such as an empty
      // draft with a time, or a draft without one. Reading has to settle both.
      db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET draft_server_time = ? WHERE id = ?"), {c.draftTime, room});
    });
    const double before = now();
    ChatRoomPtr read = ChatRoom::readByID(room);
    ASSERT_TRUE(read);
    EXPECT_EQ(bool(read->draftServerTime), c.expectTime) << c.input.toString().toStdString();
    if (c.exact) {
      EXPECT_EQ(read->draftServerTime, c.exact);
    } else if (c.expectTime) {
      // The time must lie between the moments just before and just after the read, with a second
      // of slack on both sides.
      EXPECT_GE(*read->draftServerTime, before - 1);
      EXPECT_LE(*read->draftServerTime, now() + 1);
    }
    // The stored draft is JSON and this call returns only its text: the draft of "x" gives "x",
    // not the whole object. A NULL column gives an empty result.
    EXPECT_EQ(read->getInputTextString(),
              c.input.isNull()
                  ? QString()
                  : QJsonDocument::fromJson(c.input.toString().toUtf8()).object().value("text").toString());
  }
}

TEST_F(ChatRoomRecordTest, FavoriteIsTheContactsFlag) {
  const qint64 fav = addContact(QStringLiteral("fav"), true);
  const qint64 plain = addContact(QStringLiteral("plain"));
  ChatRoomPtr favRoom = ChatRoom::readByID(addRoom(fav, 0));
  ChatRoomPtr plainRoom = ChatRoom::readByID(addRoom(plain, 0));
  EXPECT_TRUE(favRoom->favorite());
  EXPECT_FALSE(plainRoom->favorite());
  // Setting the flag on the room does not carry over to the contact, and favorite() answers from
  // the contact, so the result stays false.
  plainRoom->setFavorite(true);
  EXPECT_FALSE(plainRoom->favorite());
  // A room without a contact must answer these calls without touching the missing contact.
  ChatRoom bare;
  EXPECT_FALSE(bare.favorite());
  EXPECT_TRUE(bare.searchMessageList().isEmpty());
}

TEST_F(ChatRoomRecordTest, LookupsByNameContactAndIdFillContactLastMessageAndBadge) {
  const qint64 contact = addContact(QStringLiteral("carol"));
  const qint64 room = addRoom(contact, 0);
  const qint64 read = addMessage({.room = room, .serverTime = 1700000010.0});
  const qint64 unread = addMessage({.room = room, .serverTime = 1700000020.0, .readCount = 0});
  inDB([&](Connection& db) {
    db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET last_msg_id = ? WHERE id = ?"), {unread, room});
  });
  Q_UNUSED(read);

  // Three ways to the same room must give equally complete records. The list is built before the
  // loop starts, so the three reads have all taken place before the first check.
  for (const ChatRoomPtr& found : {ChatRoom::readByAccountName(QStringLiteral("carol")),
                                   ChatRoom::readByContactID(contact, 0), ChatRoom::readByID(room)}) {
    ASSERT_TRUE(found);
    EXPECT_EQ(found->chatRoomId(), room);
    ASSERT_TRUE(found->ownContact);
    EXPECT_EQ(found->ownContact->contactId(), contact);
    ASSERT_TRUE(found->lastMessage);
    EXPECT_EQ(found->lastMessage->chatId(), unread);
    // One of the two messages is unread, so the badge is 1.
    EXPECT_EQ(found->badge, 1);
  }
  // The two forms of simpleReadByID differ. Without a connection the record comes with its contact
  // and last message; with one, only the columns of the row are read and the caller must load the
  // rest.
  ChatRoomPtr simple = ChatRoom::simpleReadByID(room);
  ASSERT_TRUE(simple && simple->lastMessage && simple->ownContact);
  inDB([&](Connection& db) {
    ChatRoomPtr rowOnly = ChatRoom::simpleReadByID(room, db);
    ASSERT_TRUE(rowOnly);
    EXPECT_FALSE(rowOnly->ownContact);
    EXPECT_FALSE(rowOnly->lastMessage);
    EXPECT_EQ(ChatRoom::getChatroomContactNameByChatRoomID(room, db), QStringLiteral("carol"));
    EXPECT_TRUE(ChatRoom::getChatroomContactNameByChatRoomID(room + 100, db).isNull());
  });
  // Missing pieces answer nil.
  EXPECT_FALSE(ChatRoom::readByAccountName(QStringLiteral("carol"), 3));
  EXPECT_FALSE(ChatRoom::readByAccountName(QStringLiteral("stranger")));
  EXPECT_FALSE(ChatRoom::readByContactID(std::nullopt, 0));
  EXPECT_FALSE(ChatRoom::readByContactID(contact + 100, 0));
  EXPECT_FALSE(ChatRoom::readByID(room + 100));
}

TEST_F(ChatRoomRecordTest, AStaleLastMessageIdIsReplacedInMemoryByTheRoomsLastShownMessage) {
  const qint64 contact = addContact(QStringLiteral("dave"));
  const qint64 room = addRoom(contact, 0);
  const qint64 otherRoom = addRoom(addContact(QStringLiteral("erin")), 0);
  // Newer than both of this room's messages, so picking by time without checking the room would
  // give the wrong answer.
  const qint64 foreign = addMessage({.room = otherRoom, .serverTime = 1700000500.0});
  const qint64 older = addMessage({.room = room, .serverTime = 1700000100.0});
  const qint64 newest = addMessage({.room = room, .serverTime = 1700000200.0, .readCount = 0});
  addMessage({.room = room, .kind = 200, .serverTime = 1700000300.0});  // reactions never count
  Q_UNUSED(older);
  addAlbumPhoto(room, QStringLiteral("alb"), 1700000000.0);

  // Covers both ways an id can go stale: it names a message of another room, or it names no
  // message at all.
  for (const QVariant& stale : {QVariant(foreign), QVariant(99999)}) {
    inDB([&](Connection& db) {
      db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET last_msg_id = ? WHERE id = ?"), {stale, room});
      ChatRoomPtr found = ChatRoom::readByAccountName(QStringLiteral("dave"), 0, db);
      ASSERT_TRUE(found && found->lastMessage);
      EXPECT_EQ(found->lastMessage->chatId(), newest);
      EXPECT_EQ(found->lastReceiveMessageId, newest);
      // The update time in memory moves along with the replaced message, so the record does not
      // pair one message with the time of another.
      EXPECT_EQ(found->lastUpdateTime, 1700000200.0);
      // This lookup counts the unread message only. The refresh further down also counts the
      // unread album photo and arrives at 2 for the same rows.
      EXPECT_EQ(found->badge, 1);
    });
    EXPECT_EQ(roomColumn(room, "last_msg_id"), stale);  // the row is not rewritten

    // Only the id is set. The contact, last message and badge checked below must therefore have
    // come from the database.
    ChatRoom refreshed;
    refreshed.setID(room);
    refreshed.updateNewPropertyFromDB();
    ASSERT_TRUE(refreshed.lastMessage);
    EXPECT_EQ(refreshed.lastMessage->chatId(), newest);
    EXPECT_EQ(refreshed.contactId, contact);
    ASSERT_TRUE(refreshed.ownContact);
    EXPECT_EQ(refreshed.badge, 2);  // the unread message and the unread album photo
  }
}

// For a room of type 2 the last_msg_id column names a row of Announce, not of Message. The record
// fills lastAnnounce and leaves lastMessage empty, so code that shows the last entry has to look
// at the right one.
TEST_F(ChatRoomRecordTest, TheAnnouncementRoomsLastMessageIsAnAnnouncement) {
  const qint64 contact = addContact(QStringLiteral("news"));
  const qint64 room = addRoom(contact, 2);
  const qint64 announce = addAnnounce(room, 1700000300.0, 0);
  inDB([&](Connection& db) {
    db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET last_msg_id = ? WHERE id = ?"), {announce, room});
    ChatRoomPtr found = ChatRoom::readByAccountName(QStringLiteral("news"), 2, db);
    ASSERT_TRUE(found && found->lastAnnounce);
    EXPECT_FALSE(found->lastMessage);
    EXPECT_EQ(found->lastAnnounce->chatId(), announce);
    EXPECT_EQ(found->badge, 1);
    EXPECT_EQ(found->lastUpdateTime, 1700000300.0);
  });
}

TEST_F(ChatRoomRecordTest, OneStatementUpdatesWriteTheirColumnsAndTheChangeFlag) {
  const qint64 room = addRoom(addContact(QStringLiteral("frank")), 0);
  ChatRoomPtr r = ChatRoom::readByID(room);
  ASSERT_TRUE(r);

  // Several fields are changed in memory first, then one update() has to write them together and
  // raise the change flag.
  r->lastUpdateTime = 1700000001.0;
  r->lastReceiveMessageId = 42;
  r->lastReadTime = 1700000002.0;
  r->bgFileName = QStringLiteral("bg.png");
  r->type = 3;
  clearFlag();
  r->update();
  EXPECT_TRUE(flag());
  EXPECT_EQ(roomColumn(room, "last_msg_id").toLongLong(), 42);
  EXPECT_EQ(roomColumn(room, "type").toLongLong(), 3);
  EXPECT_EQ(roomColumn(room, "last_read_time").toDouble(), 1700000002.0);
  EXPECT_EQ(roomColumn(room, "background_file_name").toString(), QStringLiteral("bg.png"));

  r->showInChatroomList = true;
  r->lastReceiveMessageId = -1;
  clearFlag();
  // Writes show and the last message id but does not raise the flag. An id of -1 is stored as it
  // is, not turned into NULL.
  inDB([&](Connection& db) { r->updateLastMsgIDAndShowInChatroom(db); });
  EXPECT_FALSE(flag());
  EXPECT_EQ(roomColumn(room, "show").toInt(), 1);
  EXPECT_EQ(roomColumn(room, "last_msg_id").toLongLong(), -1);

  r->inputText = draft(QStringLiteral("later"));
  r->draftServerTime = 1700000003.0;
  inDB([&](Connection& db) { r->updateInpuTextAndDraftTimeWithDB(db); });
  EXPECT_EQ(roomColumn(room, "draft_server_time").toDouble(), 1700000003.0);
  // A null string clears the column to SQL NULL, which is how a room without a draft is stored.
  r->inputText = QString();
  r->updateInpuText();
  EXPECT_TRUE(roomColumn(room, "input_text").isNull());
  // The flag was last cleared before updateLastMsgIDAndShowInChatroom, so this one check covers
  // both draft updates.
  EXPECT_FALSE(flag());

  r->lastReadTime = 1700000009.0;
  r->updateLastReadTime();
  EXPECT_EQ(roomColumn(room, "last_read_time").toDouble(), 1700000009.0);
  r->bgFileName = QStringLiteral("other.png");
  r->updateChatBGFileName();
  EXPECT_EQ(roomColumn(room, "background_file_name").toString(), QStringLiteral("other.png"));
  // Still the same clearing of the flag, so the read time and background updates are covered as
  // well. Of the narrower updates tested here, only the one below, for last message id and time,
  // raises it.
  EXPECT_FALSE(flag());

  r->lastUpdateTime = 1700000010.0;
  r->lastReceiveMessageId = 7;
  r->updateLastMsgIDAndTime();
  EXPECT_TRUE(flag());
  EXPECT_EQ(roomColumn(room, "last_msg_id").toLongLong(), 7);
  EXPECT_EQ(roomColumn(room, "last_update_time").toDouble(), 1700000010.0);
}

TEST_F(ChatRoomRecordTest, UpdateLastMessageKeepsTheNewerMessage) {
  const qint64 room = addRoom(addContact(QStringLiteral("gina")), 0);
  const qint64 current = addMessage({.room = room, .serverTime = 1700000100.0, .time = 1700000050.0});
  inDB([&](Connection& db) {
    db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET last_msg_id = ? WHERE id = ?"), {current, room});
  });
  auto message = [&](qint64 id) { return Chat::read(id); };

  struct Case {
    const char* name;
    QVariant serverTime;
    double time;
    bool replaces;
  };
  // Server times are compared first and local times settle a tie. In the first case 99 loses to
  // 100 despite a much later local time; in the second 49 loses to 50. Equal times replace.
  // Without a server time the local one is used, and 101 is later than both times of the current
  // message.
  const Case cases[] = {
      {"older server time", 1700000099.0, 1700000999.0, false},
      {"same server time, older local time", 1700000100.0, 1700000049.0, false},
      {"same times", 1700000100.0, 1700000050.0, true},
      {"no server time, newer local time", QVariant(), 1700000101.0, true},
  };
  for (const Case& c : cases) {
    // A fresh copy per case starts with canUseTimeCheck off. A copy kept from an earlier case
    // could already have it on and take the shorter path tested after the loop.
    ChatRoomPtr r = ChatRoom::simpleReadByID(room);
    r->lastReceiveMessageId = current;
    inDB([&](Connection& db) {
      // Puts the row back to the current message but with an update time of 5. All four candidates
      // are later than 5, so the refusals show that the comparison goes by the message and not by
      // this column.
      db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET last_msg_id = ?, last_update_time = 5 WHERE id = ?"),
                       {current, room});
    });
    const qint64 id = addMessage({.room = room, .serverTime = c.serverTime, .time = c.time});
    clearFlag();
    r->updateLastMessageID(message(id));
    EXPECT_EQ(roomColumn(room, "last_msg_id").toLongLong(), c.replaces ? id : current) << c.name;
    // The flag and canUseTimeCheck follow the outcome: a refused message leaves both off, an
    // accepted one turns both on.
    EXPECT_EQ(flag(), c.replaces) << c.name;
    EXPECT_EQ(r->canUseTimeCheck, c.replaces) << c.name;
  }

  // Once the object trusts its own time, an older message is refused without reading the row.
  ChatRoomPtr r = ChatRoom::simpleReadByID(room);
  const qint64 newer = addMessage({.room = room, .serverTime = 1700000200.0});
  inDB([&](Connection& db) { r->updateLastMessageID(message(newer), db); });
  ASSERT_TRUE(r->canUseTimeCheck);
  // The object's own time is now that of the accepted message, 200, which is what the older
  // message at 150 is measured against next.
  EXPECT_EQ(r->lastUpdateTime, 1700000200.0);
  const qint64 older = addMessage({.room = room, .serverTime = 1700000150.0});
  inDB([&](Connection& db) { r->updateLastMessageID(message(older), db); });
  EXPECT_EQ(roomColumn(room, "last_msg_id").toLongLong(), newer);
}

// The receive servicer keeps its rooms while the send path reads its own: a copy that trusts its
// own time after another copy moved the last message on must not move it back.
TEST_F(ChatRoomRecordTest, AStaleCopyDoesNotMoveTheLastMessageBack) {
  const qint64 room = addRoom(addContact(QStringLiteral("ivy")), 0);
  // Stores a message and reads it back, so the record passed on has its id and times as the
  // database holds them.
  auto message = [&](double serverTime) { return Chat::read(addMessage({.room = room, .serverTime = serverTime})); };
  ChatRoomPtr kept = ChatRoom::simpleReadByID(room);
  const ChatPtr first = message(1700000100.0);
  kept->updateLastMessageID(first);
  ASSERT_TRUE(kept->canUseTimeCheck);

  // A second copy of the same room moves the last message on to 300. The first copy is not told
  // and still holds the time 100.
  ChatRoomPtr other = ChatRoom::simpleReadByID(room);
  const ChatPtr newest = message(1700000300.0);
  other->updateLastMessageID(newest);
  ASSERT_EQ(roomColumn(room, "last_msg_id").toLongLong(), *newest->chatId());

  // 200 is later than the 100 this copy remembers but earlier than the stored 300. Going by the
  // copy alone would move the row back, so the stored state has to be consulted before writing.
  kept->updateLastMessageID(message(1700000200.0));
  EXPECT_EQ(roomColumn(room, "last_msg_id").toLongLong(), *newest->chatId());
  EXPECT_EQ(roomColumn(room, "last_update_time").toDouble(), 1700000300.0);
  EXPECT_EQ(kept->lastReceiveMessageId, *newest->chatId()) << "the copy learns the stored last message";

  const ChatPtr later = message(1700000400.0);
  // Having refused once, the copy must still accept a message later than the stored one: 400
  // against 300.
  kept->updateLastMessageID(later);
  EXPECT_EQ(roomColumn(room, "last_msg_id").toLongLong(), *later->chatId()) << "a later message still moves it on";
}

TEST_F(ChatRoomRecordTest, ClearChatHidesTheHistoryKeepsTheRowAndNotifies) {
  const qint64 room = addRoom(addContact(QStringLiteral("hank")), 0, -1, draft(QStringLiteral("keep")), 1);
  // A real file on disk, named by the image_path of the message below, so the test can see whether
  // clearing also removes media.
  const QString image = mediaFile(QStringLiteral("clear-image.jpg"));
  const qint64 msg =
      addMessage({.room = room, .kind = 2, .text = QStringLiteral("{\"image_path\":\"clear-image.jpg\"}")});
  addAlbumPhoto(room, QStringLiteral("alb"), 1700000000.0);

  // Two passes over the same room, differing in the badge. The second finds the history already
  // hidden and must still notify in the same way.
  for (const int badge : {0, 3}) {
    hub->posts.clear();
    hub->readUpdates = 0;
    ChatRoomPtr r = ChatRoom::simpleReadByID(room);
    // The badge is set by hand, since only its value decides whether a read update is sent: none
    // for 0, one for 3.
    r->badge = badge;
    clearFlag();
    r->clearChat();
    EXPECT_TRUE(flag());
    ASSERT_EQ(hub->posts.size(), 1u);
    EXPECT_EQ(hub->posts[0].type, 3);
    // The post carries a type but no record, so whoever receives it cannot take details from it.
    EXPECT_FALSE(hub->posts[0].record);
    EXPECT_EQ(hub->readUpdates, badge == 0 ? 0 : 1);
  }
  // The message row stays in the table and is only hidden, as are the album photos.
  EXPECT_EQ(messageColumn(msg, "show").toInt(), 0);
  EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM AlbumMedia WHERE show = 1"), {}).toInt(), 0);
  // The file disappears some time after clearChat returns, so the test waits for it. Code that
  // needs the file gone cannot count on that right after the call.
  EXPECT_TRUE(testsupport::spinUntil([&] { return !QFileInfo::exists(image); }));
  // The room stays visible and keeps its draft: clearing affects the history, not the room's own
  // columns.
  EXPECT_EQ(roomColumn(room, "show").toInt(), 1);
  EXPECT_EQ(roomColumn(room, "input_text").toString(), draft(QStringLiteral("keep")));
}

// deleteWithDB does less than clearChat in some respects: it raises no flag, posts nothing and
// leaves album photos shown. A caller that needs those effects has to bring them about itself.
TEST_F(ChatRoomRecordTest, DeleteWithDBRemovesTheRowAndItsMessagesButNotTheAlbum) {
  const qint64 contact = addContact(QStringLiteral("ivy"));
  const qint64 person = addRoom(contact, 0);
  const qint64 news = addRoom(contact, 2);
  const qint64 msg = addMessage({.room = person});
  addAlbumPhoto(person, QStringLiteral("alb"), 1700000000.0);
  addAnnounce(news, 1700000000.0);
  addAnnounce(news, 1700000001.0);
  inDB([&](Connection& db) {
    db.executeUpdate(
        QStringLiteral("INSERT INTO ScheduleMessage (task_id, chatroom_id, message_type, msg, create_time, "
                       "trigger_time) VALUES ('t1', ?, 0, '{}', 1, 2)"),
        {person});
  });

  clearFlag();
  // Both deletions run on the connection that is passed in, one on a fully loaded record and one
  // on a record that holds only its row. Both have to work.
  inDB([&](Connection& db) {
    EXPECT_TRUE(ChatRoom::readByID(person, db)->deleteWithDB(db));
    EXPECT_TRUE(ChatRoom::simpleReadByID(news, db)->deleteWithDB(db));
  });
  EXPECT_FALSE(flag());
  EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM ChatRoom"), {}).toInt(), 0);
  // The scheduled message and the announcements are removed for good, while the chat message below
  // keeps its row and is only hidden.
  EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM ScheduleMessage"), {}).toInt(), 0);
  EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Announce"), {}).toInt(), 0);
  EXPECT_EQ(messageColumn(msg, "show").toInt(), 0);
  EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM AlbumMedia WHERE show = 1"), {}).toInt(), 1);
  EXPECT_TRUE(hub->posts.empty());
}

TEST_F(ChatRoomRecordTest, DeleteReportsAFailedStatement) {
  const qint64 room = addRoom(addContact(QStringLiteral("jack")), 0);
  ChatRoomPtr r = ChatRoom::readByID(room);
  inDB([&](Connection& db) {
    // The trigger aborts any DELETE on ChatRoom, which forces a failure in the step that removes
    // the row. Other statements are not affected.
    ASSERT_TRUE(
        db.executeUpdate(QStringLiteral("CREATE TRIGGER no_delete BEFORE DELETE ON ChatRoom BEGIN SELECT "
                                        "RAISE(ABORT, 'kept'); END")));
  });
  // Three ways to delete a room must each pass the failure on instead of reporting success.
  EXPECT_FALSE(r->deleteRecord());
  inDB([&](Connection& db) { EXPECT_FALSE(r->deleteWithDB(db)); });
  EXPECT_FALSE(ChatRoom::removeChatRoom(room));
  inDB([&](Connection& db) { ASSERT_TRUE(db.executeUpdate(QStringLiteral("DROP TRIGGER no_delete"))); });
  // With the trigger gone the same object can be deleted, so the failed attempts have not left it
  // unusable.
  EXPECT_TRUE(r->deleteRecord());
  EXPECT_FALSE(ChatRoom::readByID(room));
  EXPECT_EQ(hub->posts.size(), 2u);  // each clearChat posts its read-state update
}

TEST_F(ChatRoomRecordTest, ANewDeleteTimeRemovesOlderMessagesAndNeverLengthensDueDates) {
  const qint64 room = addRoom(addContact(QStringLiteral("kate")), 0);
  const qint64 other = addRoom(addContact(QStringLiteral("liam")), 0);
  const double t = 1700000100.0;
  const QString image = mediaFile(QStringLiteral("expired-image.jpg"));
  // Lies exactly on the delete time and is removed, so the limit is inclusive.
  const qint64 atT = addMessage(
      {.room = room, .kind = 2, .serverTime = t, .text = QStringLiteral("{\"image_path\":\"expired-image.jpg\"}")});
  const qint64 localBefore = addMessage({.room = room, .time = t - 10});
  // Older than the limit but already hidden and of kind 400. It must keep its kind and not be
  // turned into a removed message.
  const qint64 hidden = addMessage({.room = room, .kind = 400, .show = 0, .serverTime = t - 50});
  const qint64 laterNoDue = addMessage({.room = room, .serverTime = t + 10});
  // Due 100000 s after t, far beyond what the new rule allows. It is brought down to its server
  // time plus 3600, which is t + 3620.
  const qint64 laterLongDue = addMessage({.room = room, .serverTime = t + 20, .dueDate = t + 100000});
  // Due at t + 40, well before t + 30 + 3600, so the earlier date stays. A new delete time can
  // bring a due date forward but not put it off.
  const qint64 laterShortDue = addMessage({.room = room, .serverTime = t + 30, .dueDate = t + 40});
  const qint64 elsewhere = addMessage({.room = other, .serverTime = t - 10});

  clearFlag();
  inDB([&](Connection& db) { ChatRoom::readByID(room, db)->updateDeleteTime(t, 3600, db, accountName); });
  // The removed rows stay in the table as kind 401, hidden. The message without a server time is
  // judged by its local time and is removed as well.
  for (const qint64 id : {atT, localBefore}) {
    EXPECT_EQ(messageColumn(id, "msg_type").toInt(), 401);
    EXPECT_EQ(messageColumn(id, "show").toInt(), 0);
    EXPECT_NE(messageColumn(id, "msg").toString(), QStringLiteral("{\"msg\":\"hi\"}"));
  }
  EXPECT_TRUE(testsupport::spinUntil([&] { return !QFileInfo::exists(image); }));
  EXPECT_EQ(messageColumn(hidden, "msg_type").toInt(), 400);
  // The message in the other room is older than t too and stays as it was, so the change is
  // limited to one room.
  EXPECT_EQ(messageColumn(elsewhere, "msg_type").toInt(), 0);
  EXPECT_EQ(messageColumn(laterNoDue, "duedate").toDouble(), t + 10 + 3600);
  EXPECT_EQ(messageColumn(laterLongDue, "duedate").toDouble(), t + 20 + 3600);
  EXPECT_EQ(messageColumn(laterShortDue, "duedate").toDouble(), t + 40);
  QList<qint64> handed;
  for (const auto& record : hub->duedated) handed.append(record->chatId().value_or(0));
  // The three later messages are handed on, including the one whose due date did not change, in
  // order of their times.
  EXPECT_EQ(handed, (QList<qint64>{laterNoDue, laterLongDue, laterShortDue}));
  EXPECT_FALSE(flag());
  EXPECT_TRUE(hub->posts.empty());
}

TEST_F(ChatRoomRecordTest, DictionaryFormRoundTrips) {
  const qint64 contact = addContact(QStringLiteral("mia"));
  // The id 12 belongs to no message. The room has none to put in its place, so the value survives
  // the read and appears in the dictionary.
  const qint64 room = addRoom(contact, 3, 12, draft(QStringLiteral("d")));
  ChatRoomPtr r = ChatRoom::readByID(room);
  r->lastUpdateTime = 1700000000.25;
  QVariantMap dict = r->toDictionary();
  EXPECT_EQ(dict.value("id").toLongLong(), room);
  EXPECT_EQ(dict.value("type").toLongLong(), 3);
  EXPECT_EQ(dict.value("contact_id").toLongLong(), contact);
  EXPECT_EQ(dict.value("last_msg_id").toLongLong(), 12);
  EXPECT_EQ(dict.value("input_text").toString(), draft(QStringLiteral("d")));
  // The time is written as a string of milliseconds: 1700000000.25 s becomes "1700000000250".
  EXPECT_EQ(dict.value("last_update_time").toString(), QStringLiteral("1700000000250"));
  EXPECT_EQ(dict.value("account_name").toString(), QStringLiteral("mia"));
  // Fields without a value are left out altogether, so a reader has to test for the key.
  EXPECT_FALSE(dict.contains("last_read_time"));
  EXPECT_FALSE(dict.contains("background_file_name"));
  // A value given in the template wins over the record, here type 0 over 3. A null in the template
  // is filled from the record, here with 12.
  EXPECT_EQ(r->toDictionaryWithTemplate({{"type", 0}, {"last_msg_id", QVariant()}}).value("type").toInt(), 0);
  EXPECT_EQ(r->toDictionaryWithTemplate({{"last_msg_id", QVariant()}}).value("last_msg_id").toLongLong(), 12);

  // A dictionary from another device names a contact id of that device: the account name wins.
  dict.insert("contact_id", contact + 50);
  ChatRoomPtr back = ChatRoom::fromDictionary(dict);
  EXPECT_EQ(back->chatRoomId(), room);
  EXPECT_EQ(back->contactId, contact);
  EXPECT_EQ(back->type, 3);
  EXPECT_EQ(back->lastReceiveMessageId, 12);
  // Reading back gives whole seconds; the quarter second written above is not restored.
  EXPECT_EQ(back->lastUpdateTime, 1700000000.0);
  EXPECT_FALSE(back->lastReadTime);
  EXPECT_EQ(back->inputText, draft(QStringLiteral("d")));
}

TEST_F(ChatRoomRecordTest, CreateModelsKeepsIdsAndSkipsFailures) {
  const qint64 contact = addContact(QStringLiteral("noah"));
  const qint64 existing = addRoom(contact, 0);
  // Builds a record in memory with a chosen id and without touching the database, so the test can
  // ask for an id that is already in use.
  auto make = [&](qint64 id, qint64 type) {
    auto r = std::make_shared<ChatRoom>();
    r->setID(id);
    r->contactId = contact;
    r->type = type;
    r->lastReceiveMessageId = 5;
    r->bgFileName = QStringLiteral("w.png");
    return r;
  };
  LogCapture log;
  clearFlag();
  // The first record collides with an existing id and the second does not. The failure is logged
  // with the contact id and must not stop the second from being inserted under its own id, 40.
  ChatRoom::createModels({make(existing, 2), make(40, 3)});
  EXPECT_TRUE(flag());
  EXPECT_EQ(log.lines(QStringLiteral("createModels")),
            QStringList{QStringLiteral("createModels -- create ChatRoom fail -- %1").arg(contact)});
  EXPECT_EQ(roomColumn(40, "type").toInt(), 3);
  EXPECT_EQ(roomColumn(40, "background_file_name").toString(), QStringLiteral("w.png"));
  // The row that was already there is unchanged: the failed insert did not overwrite its type with
  // 2.
  EXPECT_EQ(roomColumn(existing, "type").toInt(), 0);
  clearFlag();
  // An empty list inserts nothing but raises the change flag all the same.
  ChatRoom::createModels({});
  EXPECT_TRUE(flag());
}

TEST_F(ChatRoomRecordTest, ListAllSkipsHiddenAndContactlessRoomsAndFillsCounts) {
  const qint64 a = addContact(QStringLiteral("olga"));
  const qint64 b = addContact(QStringLiteral("pete"));
  const qint64 person = addRoom(a, 0);
  addRoom(b, 1);           // type 1 without last message: skipped
  addRoom(QVariant(), 0);  // no contact: skipped
  const qint64 news = addRoom(a, 2);
  const qint64 msg = addMessage({.room = person, .readCount = 0});
  // An own message still being sent. It must not add to the badge, which is checked as 2 below.
  addMessage({.room = person, .status = 1, .owner = accountName, .fromDevice = 1});
  addAlbumPhoto(person, QStringLiteral("alb"), 1700000000.0);
  const qint64 ann = addAnnounce(news, 1700000000.0, 0);
  inDB([&](Connection& db) {
    // The last message ids are set by hand because adding a message or announcement through the
    // fixture is not relied on to do so. The column refers to Message for one room and to Announce
    // for the other.
    db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET last_msg_id = ? WHERE id = ?"), {msg, person});
    db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET last_msg_id = ? WHERE id = ?"), {ann, news});
  });

  const QList<ChatRoomPtr> rooms = ChatRoom::listAll();
  EXPECT_EQ(roomIds(rooms), (QList<qint64>{person, news}));
  ASSERT_EQ(rooms.size(), 2);
  ASSERT_TRUE(rooms[0]->lastMessage);
  EXPECT_EQ(rooms[0]->badge, 2);  // the unread message and the unread album photo
  EXPECT_EQ(rooms[0]->searchKey, QStringLiteral("olga-display"));
  ASSERT_TRUE(rooms[1]->lastAnnounce);
  // The badge of an announcement room counts unread announcements, and there is one.
  EXPECT_EQ(rooms[1]->badge, 1);

  // The template is applied to both rooms of the full list, in the same order as listAll. Neither
  // room has a background, so "x" can only come from the template.
  const QList<QVariantMap> dicts = ChatRoom::allConvertToDictionaryWithTemplate({{"background_file_name", "x"}});
  ASSERT_EQ(dicts.size(), 2);
  EXPECT_EQ(dicts[1].value("id").toLongLong(), news);
  EXPECT_EQ(dicts[1].value("background_file_name").toString(), QStringLiteral("x"));
}
