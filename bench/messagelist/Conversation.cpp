#include "Conversation.h"
#include "../common/BareSql.h"

#include <sqlite3.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "core/database/Connection.h"

namespace bench {

namespace {

constexpr double kBaseTime = 1766000000.0;

void bindText(sqlite3_stmt* s, int index, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  sqlite3_bind_text(s, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

bool step(sqlite3* db, sqlite3_stmt* s, QString& error) {
  const bool done = sqlite3_step(s) == SQLITE_DONE;
  if (!done) error = QString::fromUtf8(sqlite3_errmsg(db));
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return done;
}

}  // namespace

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

bool writeConversation(const QString& path, const QByteArray& passPhrase, const QString& account, int messages,
                       Conversation& conversation, QString& error) {
  sqlite3* db = sqlOpenKeyed(path, passPhrase, error);
  if (!db) return false;
  const qint64 contactId = std::max<qint64>(sqlScalar(db, "SELECT IFNULL(MAX(id), 0) FROM Contact"), 0) + 1;
  const qint64 roomId = std::max<qint64>(sqlScalar(db, "SELECT IFNULL(MAX(id), 0) FROM ChatRoom"), 0) + 1;
  conversation = {contactId, roomId, QStringLiteral("longtalk"), messages};

  sqlite3_stmt* contact = nullptr;
  sqlite3_stmt* message = nullptr;
  sqlite3_stmt* room = nullptr;
  bool ok = sqlExec(db, "PRAGMA cache_size = -131072", error) && sqlExec(db, "PRAGMA synchronous = OFF", error);
  ok = ok &&
       sqlite3_prepare_v2(db,
                          "INSERT INTO Contact (id, account_name, display_name, favorite, friend, block) "
                          "VALUES(?, ?, 'Long Talk', 0, 1, 0)",
                          -1, &contact, nullptr) == SQLITE_OK &&
       sqlite3_prepare_v2(db,
                          "INSERT INTO Message (status, read_count, msg, owner, chat_room_id, time, msg_type, show, "
                          "server_time, global_id, from_device, hash_type, unique_id, send_time) "
                          "VALUES(?, 1, ?, ?, ?, ?, 0, 1, ?, ?, ?, 1, ?, ?)",
                          -1, &message, nullptr) == SQLITE_OK &&
       sqlite3_prepare_v2(db,
                          "INSERT INTO ChatRoom (id, last_update_time, input_text, last_msg_id, type, contact_id, "
                          "draft_server_time, show) VALUES(?, ?, NULL, ?, 0, ?, NULL, 0)",
                          -1, &room, nullptr) == SQLITE_OK;
  if (!ok && error.isEmpty()) error = QString::fromUtf8(sqlite3_errmsg(db));
  ok = ok && sqlExec(db, "BEGIN", error);
  if (ok) {
    sqlite3_bind_int64(contact, 1, contactId);
    bindText(contact, 2, conversation.peer);
    ok = step(db, contact, error);
  }
  const qint64 firstGlobalId = 50000000;
  for (int i = 0; ok && i < messages; ++i) {
    const bool own = i % 3 == 1;
    const double time = kBaseTime + i * 30.0;
    sqlite3_bind_int64(message, 1, own ? 2 : 0);
    bindText(
        message, 2,
        QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("msg"), conversationText(i)}}).toJson(QJsonDocument::Compact)));
    bindText(message, 3, own ? account : conversation.peer);
    sqlite3_bind_int64(message, 4, roomId);
    sqlite3_bind_double(message, 5, time);
    sqlite3_bind_double(message, 6, time + 0.25);
    sqlite3_bind_int64(message, 7, firstGlobalId + i);
    sqlite3_bind_int64(message, 8, own ? 1 : 0);
    bindText(message, 9, QStringLiteral("talk-%1").arg(i));
    sqlite3_bind_double(message, 10, time - 0.5);
    ok = step(db, message, error);
  }
  if (ok) {
    sqlite3_bind_int64(room, 1, roomId);
    sqlite3_bind_double(room, 2, kBaseTime + messages * 30.0);
    sqlite3_bind_int64(room, 3, sqlite3_last_insert_rowid(db));
    sqlite3_bind_int64(room, 4, contactId);
    ok = step(db, room, error);
  }
  ok = ok && sqlExec(db, "COMMIT", error);
  if (!ok) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_finalize(contact);
  sqlite3_finalize(message);
  sqlite3_finalize(room);
  sqlite3_close_v2(db);
  return ok;
}

}  // namespace bench
