/*
 * Fills a keyed account file with one contact, one room and the room's messages through plain
 * SQLite inserts. writeConversation describes the room in a RoomToWrite whose callback makes
 * message i, and writeRoom picks free ids, asks the callback for each message in turn and stores
 * everything in one transaction. A failure at any step leaves the account data as it was, with the
 * reason in the error text.
 */
#include "Conversation.h"
#include "../common/BareSql.h"

#include <sqlite3.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "core/database/Connection.h"

namespace bench {

namespace {

constexpr double kBaseTime = 1766000000.0;

}  // namespace

// The kind of text depends on i alone, so every run writes the same conversation: messages 2, 9
// and 16 are the long wrapping ones, and the number in the text tells them apart.
QString conversationText(int i) {
  switch (i % 7) {
    case 0:
      return QStringLiteral("ok %1").arg(i);
    case 1:
      return QStringLiteral("Message %1: a line of ordinary chat text about the plans for the weekend").arg(i);
    case 2:
      return QStringLiteral(
                 "Message %1 is a longer one. It wraps over several lines in the bubble, because it tells a "
                 "whole story: where we met, what we ate, who came late and why the train was cancelled again, "
                 "and what we will do differently next time so that nobody waits in the rain.")
          .arg(i);
    case 3:
      return QStringLiteral("🎉🎂👍 %1").arg(i);
    case 4:
      return QStringLiteral("رسالة رقم %1 مكتوبة بالعربية مع بعض الكلمات").arg(i);
    case 5:
      return QStringLiteral("第%1条消息：明天下午三点在会议室见，别忘了带上报告。").arg(i);
    default:
      return QStringLiteral("First line %1\nsecond line\nthird line with a link https://example.org/page").arg(i);
  }
}

bool writeRoom(const QString& path, const QByteArray& passPhrase, const RoomToWrite& spec, qint64& contactId,
               qint64& roomId, QString& error) {
  sqlite3* db = sqlOpenKeyed(path, passPhrase, error);
  if (!db) return false;
  // IFNULL turns an empty table's NULL maximum into 0, so the first id is 1; a negative answer is
  // also raised to 0 before the 1 is added. The ids are set before anything is written, so they
  // mean something to the caller only when the function answers true.
  contactId = std::max<qint64>(sqlScalar(db, "SELECT IFNULL(MAX(id), 0) FROM Contact"), 0) + 1;
  roomId = std::max<qint64>(sqlScalar(db, "SELECT IFNULL(MAX(id), 0) FROM ChatRoom"), 0) + 1;
  const qint64 firstGlobalId =
      spec.firstGlobalId > 0 ? spec.firstGlobalId
                             : std::max<qint64>(sqlScalar(db, "SELECT IFNULL(MAX(global_id), 0) FROM Message"), 0) + 1;

  sqlite3_stmt* contact = nullptr;
  sqlite3_stmt* message = nullptr;
  sqlite3_stmt* room = nullptr;
  // Both settings come before BEGIN, because SQLite does not let synchronous change inside a
  // transaction. A negative cache size counts KiB, here 128 MiB.
  bool ok = sqlExec(db, "PRAGMA cache_size = -131072", error) && sqlExec(db, "PRAGMA synchronous = OFF", error);
  ok = ok &&
       sqlite3_prepare_v2(db,
                          "INSERT INTO Contact (id, account_name, display_name, favorite, friend, block) "
                          "VALUES(?, ?, ?, 0, 1, 0)",
                          -1, &contact, nullptr) == SQLITE_OK &&
       sqlite3_prepare_v2(db,
                          "INSERT INTO Message (status, read_count, msg, owner, chat_room_id, time, msg_type, show, "
                          "server_time, global_id, from_device, hash_type, unique_id, send_time) "
                          "VALUES(?, 1, ?, ?, ?, ?, ?, 1, ?, ?, ?, 1, ?, ?)",
                          -1, &message, nullptr) == SQLITE_OK &&
       sqlite3_prepare_v2(db,
                          "INSERT INTO ChatRoom (id, last_update_time, input_text, last_msg_id, type, contact_id, "
                          "draft_server_time, show) VALUES(?, ?, NULL, ?, 0, ?, NULL, 0)",
                          -1, &room, nullptr) == SQLITE_OK;
  if (!ok && error.isEmpty()) error = QString::fromUtf8(sqlite3_errmsg(db));
  ok = ok && sqlExec(db, "BEGIN", error);
  if (ok) {
    sqlite3_bind_int64(contact, 1, contactId);
    sqlBindText(contact, 2, spec.peer);
    sqlBindText(contact, 3, spec.displayName);
    ok = sqlStepOnce(db, contact, error);
  }
  for (int i = 0; ok && i < spec.messages; ++i) {
    const RoomMessage m = spec.message(i);
    if (m.payload.isEmpty()) {
      error = QStringLiteral("no payload for message %1").arg(i);
      ok = false;
      break;
    }
    // The three times of a message stay in order: with 30 seconds between messages, message 2 is
    // sent at base + 59.5, stored at base + 60 and has a server time of base + 60.25.
    const double time = spec.baseTime + i * spec.secondsApart;
    sqlite3_bind_int64(message, 1, m.status);
    sqlBindText(message, 2, QString::fromUtf8(QJsonDocument(m.payload).toJson(QJsonDocument::Compact)));
    sqlBindText(message, 3, m.own ? spec.account : spec.peer);
    sqlite3_bind_int64(message, 4, roomId);
    sqlite3_bind_double(message, 5, time);
    sqlite3_bind_int64(message, 6, m.type);
    sqlite3_bind_double(message, 7, time + 0.25);
    sqlite3_bind_int64(message, 8, firstGlobalId + i);
    sqlite3_bind_int64(message, 9, m.own ? 1 : 0);
    sqlBindText(message, 10, m.uniqueId);
    sqlite3_bind_double(message, 11, time - 0.5);
    ok = sqlStepOnce(db, message, error);
  }
  // The room goes in last because it points at its newest message: the connection's last inserted
  // row is that message until the room's own insert replaces it. Its update time is one step past
  // the last message, so 10 messages 30 seconds apart end at base + 270 and the room gets base +
  // 300.
  if (ok) {
    sqlite3_bind_int64(room, 1, roomId);
    sqlite3_bind_double(room, 2, spec.baseTime + spec.messages * spec.secondsApart);
    sqlite3_bind_int64(room, 3, sqlite3_last_insert_rowid(db));
    sqlite3_bind_int64(room, 4, contactId);
    ok = sqlStepOnce(db, room, error);
  }
  ok = ok && sqlExec(db, "COMMIT", error);
  // Reached from every failure, also one before BEGIN, where the rollback has nothing to undo and
  // its error is ignored. Finalizing a statement that was never prepared is a no-op, so one
  // cleanup path serves all cases.
  if (!ok) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_finalize(contact);
  sqlite3_finalize(message);
  sqlite3_finalize(room);
  sqlite3_close_v2(db);
  return ok;
}

bool writeConversation(const QString& path, const QByteArray& passPhrase, const QString& account, int messages,
                       Conversation& conversation, QString& error) {
  conversation = {0, 0, QStringLiteral("longtalk"), messages};
  RoomToWrite spec;
  spec.account = account;
  spec.peer = conversation.peer;
  spec.displayName = QStringLiteral("Long Talk");
  spec.messages = messages;
  spec.baseTime = kBaseTime;
  spec.secondsApart = 30.0;
  spec.firstGlobalId = 50000000;
  // Messages 1, 4, 7 and so on are the account's own. As 3 and 7 share no factor, each of the
  // seven text kinds turns up on both sides within 21 messages.
  spec.message = [](int i) {
    const bool own = i % 3 == 1;
    return RoomMessage{own ? 2 : 0, QJsonObject{{QStringLiteral("msg"), conversationText(i)}}, own, 0,
                       QStringLiteral("talk-%1").arg(i)};
  };
  return writeRoom(path, passPhrase, spec, conversation.contactId, conversation.roomId, error);
}

}  // namespace bench
