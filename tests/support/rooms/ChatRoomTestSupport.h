/*
 * Inserts rows with plain SQL on the account's write queue, bypassing the record classes, so a
 * test decides the column values itself, NULL included. The add helpers return the new row's id,
 * which ties rows together: a room's id goes into its messages, a message's id into a room's last
 * message. The column readers share one query helper to fetch stored values back. The flag helpers
 * work on state held by the database manager, not by the fixture.
 */
#pragma once
// Fixture of the room tests: the signed-in account of the message-record tests, with helpers that
// write rooms, messages, album photos and announcements as plain rows.
#include <QDateTime>
#include <QVariant>

#include "ChatTestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/rooms/ChatRoom.h"

namespace roomtest {

// One Message row; unset values are NULL.
struct Msg {
  qint64 room = 0;
  int kind = 0;
  int show = 1;
  // A default QVariant is bound as NULL, so this column is empty unless a test sets it, unlike
  // time below.
  QVariant serverTime;
  // Messages left at this default tie on time; give them different values when a test depends on
  // their order.
  QVariant time = 1700000000.0;
  // Not zero here, whereas addAlbumPhoto and the stored() helper of the base fixture default to a
  // read count of 0.
  int readCount = 1;
  int status = 2;
  QString owner = QStringLiteral("peer");
  QVariant globalId;
  QVariant fromDevice;
  QVariant dueDate;
  // A null string is stored as NULL, but an empty one that is not null is stored as empty text.
  QString uniqueId;
  QString text = QStringLiteral("{\"msg\":\"hi\"}");
};

// The inherited SetUp signs the account in and installs the fake hub, so the helpers work only
// between it and TearDown.
class ChatRoomTest : public chattest::ChatTest {
 protected:
  // A contact row; its id.
  qint64 addContact(const QString& name, bool favorite = false) {
    qint64 id = 0;
    inDB([&](database::Connection& db) {
      // The friend column is always 1, and the display name is derived: "bob" is stored with
      // "bob-display".
      EXPECT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO Contact (account_name, display_name, friend, favorite) VALUES (?, ?, 1, ?)"),
          {name, name + QStringLiteral("-display"), favorite ? 1 : 0}));
      // Read in the same block as the insert, before another block on the queue can add a row. A
      // failed insert does not stop the block, so the id means something only when the expectation
      // above held.
      id = db.lastInsertRowId();
    });
    return id;
  }
  // A room row; its id. lastMsg -1: none.
  qint64 addRoom(QVariant contactId, qint64 type, qint64 lastMsg = -1, QVariant inputText = QVariant(),
                 QVariant show = QVariant()) {
    qint64 id = 0;
    inDB([&](database::Connection& db) {
      // The default -1 is stored as that number, not as NULL, while input text and show default to
      // NULL. Every room gets the same update time, so rooms cannot be told apart by it.
      EXPECT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO ChatRoom (contact_id, type, last_msg_id, input_text, show, last_update_time) "
                         "VALUES (?, ?, ?, ?, ?, 1600000000)"),
          {contactId, type, lastMsg, inputText, show}));
      id = db.lastInsertRowId();
    });
    return id;
  }
  qint64 addMessage(const Msg& m) {
    qint64 id = 0;
    inDB([&](database::Connection& db) {
      // Values are bound by position: a column added here needs its placeholder and its value at
      // the same place in the list.
      EXPECT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO Message (chat_room_id, msg_type, show, server_time, time, read_count, status, "
                         "owner, global_id, from_device, duedate, unique_id, msg) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                         "?, ?, ?, ?)"),
          {m.room, m.kind, m.show, m.serverTime, m.time, m.readCount, m.status, m.owner, m.globalId, m.fromDevice,
           m.dueDate, m.uniqueId.isNull() ? QVariant() : QVariant(m.uniqueId), m.text}));
      id = db.lastInsertRowId();
    });
    return id;
  }
  // One unread, shown album photo of a one-to-one room.
  qint64 addAlbumPhoto(qint64 room, const QString& albumId, double time, int readCount = 0) {
    qint64 id = 0;
    inDB([&](database::Connection& db) {
      // The one time argument fills both tr_time and server_time. The album index is always 0, so
      // several photos of one album share it.
      EXPECT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO AlbumMedia (album_id, album_index, msg_type, show, owner, read_count, "
                         "chatroom_id, is_group, status, tr_time, server_time, album_msg) VALUES (?, 0, 2, 1, "
                         "'peer', ?, ?, 0, 3, ?, ?, '{}')"),
          {albumId, readCount, room, time, time}));
      id = db.lastInsertRowId();
    });
    return id;
  }
  qint64 addAnnounce(qint64 room, double startDate, int readCount = 1, int status = 0) {
    qint64 id = 0;
    inDB([&](database::Connection& db) {
      // The bound order differs from the parameter order: status and read count come first, then
      // room and start date. Every row has announce_id 5.
      EXPECT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO Announce (status, read_count, subject, content, owner, chat_room_id, start_date, "
                         "announce_type, announce_id, msg_type) VALUES (?, ?, 's', 'c', 'sys', ?, ?, 1, 5, 0)"),
          {status, readCount, room, startDate}));
      id = db.lastInsertRowId();
    });
    return id;
  }
  // One column of one row.
  QVariant value(const QString& sql, const QVariantList& args) {
    // Stays an invalid QVariant when no row matches, so a missing row does not fail the test by
    // itself.
    QVariant result;
    inDB([&](database::Connection& db) {
      database::ResultSet rs = db.executeQuery(sql, args);
      if (rs.next()) result = rs.objectForColumn(0);
      rs.close();
    });
    return result;
  }
  QVariant roomColumn(qint64 roomId, const char* column) {
    // A column name cannot be bound as a parameter, so it is pasted into the statement and must be
    // a valid column name; the id is bound.
    return value(QStringLiteral("SELECT %1 FROM ChatRoom WHERE id = ?").arg(QLatin1String(column)), {roomId});
  }
  QVariant messageColumn(qint64 id, const char* column) {
    return value(QStringLiteral("SELECT %1 FROM Message WHERE id = ?").arg(QLatin1String(column)), {id});
  }
  static QList<qint64> ids(const QList<ChatPtr>& chats) {
    QList<qint64> out;
    // Keeps the order of the list, so a test can compare order as well as content; a record
    // without an id shows up as 0.
    for (const ChatPtr& c : chats) out.append(c->chatId().value_or(0));
    return out;
  }
  static QList<qint64> roomIds(const QList<ChatRoomPtr>& rooms) {
    QList<qint64> out;
    for (const ChatRoomPtr& r : rooms) out.append(r->chatRoomId().value_or(0));
    return out;
  }
  // Call this just before the step under test; flag() then tells whether that step raised the
  // mark, not an earlier one.
  static void clearFlag() { DataBaseManager::instance().setChatRoomDataUpdate(false); }
  static bool flag() { return DataBaseManager::instance().chatRoomDataUpdate(); }
};

}  // namespace roomtest
