// A conversation's pages (the newest rows the chat view opens with, and older ones by offset) on a
// real keyed account database: the statements reach the message tables through the page index of
// their table, reading one room's rows in order, never scanning the table nor sorting the room; and
// the pages hold the room's rows only, in order, whichever other rooms share the table.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

#include "ChatTestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/RecordSupport.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/shell/FeatureControl.h"

namespace {

constexpr qint64 kRoom = 5;
constexpr double kBase = 1700000000.0;

// The text of every statement a connection starts, once each.
struct StatementRecorder {
  QStringList texts;
  static int onTrace(unsigned type, void* context, void* statement, void*) {
    if (type != SQLITE_TRACE_STMT) return 0;
    auto* self = static_cast<StatementRecorder*>(context);
    const QString text = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
    if (!self->texts.contains(text)) self->texts.append(text);
    return 0;
  }
};

// The lines of EXPLAIN QUERY PLAN for the statement (its values left NULL).
QStringList plan(database::Connection& db, const QString& sql) {
  QStringList lines;
  sqlite3_stmt* statement = nullptr;
  const QByteArray text = QByteArrayLiteral("EXPLAIN QUERY PLAN ") + sql.toUtf8();
  if (sqlite3_prepare_v2(db.handle(), text.constData(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot explain: " << sql.toStdString() << ": " << sqlite3_errmsg(db.handle());
    return lines;
  }
  while (sqlite3_step(statement) == SQLITE_ROW)
    lines.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 3))));
  sqlite3_finalize(statement);
  return lines;
}

// One message row of either table; the room is chat_room_id or group_id.
struct Row {
  qint64 room = kRoom;
  int kind = 0;
  int show = 1;
  int status = 2;
  QVariant serverTime;
  double time = kBase;
};

struct Side {
  const char* name;
  const char* table;
  const char* roomColumn;
  const char* index;
};

const Side kOneToOne{"one-to-one", "Message", "chat_room_id", "message_page_idx"};
const Side kGroup{"group", "GroupMessage", "group_id", "group_message_page_idx"};

class ConversationPageIndexTest : public chattest::ChatTest {
 protected:
  qint64 add(const Side& side, const Row& r) {
    qint64 id = 0;
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO %1 (%2, msg_type, show, status, server_time, time, "
                                                  "read_count, owner, msg) VALUES (?, ?, ?, ?, ?, ?, 1, 'peer', '{}')")
                                       .arg(QLatin1String(side.table), QLatin1String(side.roomColumn)),
                                   {r.room, r.kind, r.show, r.status, r.serverTime, r.time}));
      id = db.lastInsertRowId();
    });
    return id;
  }

  // The page through the record API; its row ids, oldest first.
  static QList<qint64> page(const Side& side, qint64 room, int offset, int count, const QString& account) {
    QList<qint64> ids;
    if (&side == &kGroup) {
      const auto group = std::make_shared<GroupInfo>();
      group->groupId = room;
      for (const GroupChatPtr& c : group->loadMessageswithOffsetAvoidInprogressAndExpired(offset, count, account))
        ids.append(c->chatId().value_or(0));
    } else {
      const auto chatRoom = std::make_shared<ChatRoom>();
      chatRoom->setID(room);
      for (const ChatPtr& c : chatRoom->loadMessageswithOffsetAvoidInprogressAndExpired(offset, count, account))
        ids.append(c->chatId().value_or(0));
    }
    return ids;
  }

  // The message-table statements the page runs on the read pool's connection.
  QStringList pageStatements(const Side& side, int offset) {
    StatementRecorder recorder;
    // Calls from one thread reuse the pool's one idle connection, so the trace sees the page.
    EXPECT_TRUE(records::inReadPool([&](database::Connection& db) {
      sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, &StatementRecorder::onTrace, &recorder);
    }));
    EXPECT_FALSE(page(side, kRoom, offset, 20, accountName).isEmpty());
    EXPECT_TRUE(
        records::inReadPool([&](database::Connection& db) { sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr); }));
    QStringList statements;
    const QString from = QStringLiteral("FROM %1 ").arg(QLatin1String(side.table));
    for (const QString& sql : recorder.texts)
      if (sql.contains(from)) statements.append(sql);
    return statements;
  }
};

TEST_F(ConversationPageIndexTest, PagesReadOneRoomThroughTheTablesPageIndex) {
  ASSERT_TRUE(FeatureControl::instance().showNeedDecodeMsg());  // the page with the rows not decrypted yet
  for (const Side* side : {&kOneToOne, &kGroup}) {
    for (int i = 0; i < 60; ++i) {
      add(*side, {.room = kRoom, .kind = 0, .show = 1, .status = 2, .serverTime = kBase + i, .time = kBase + i});
      add(*side, {.room = kRoom + 1, .kind = 0, .show = 1, .status = 2, .serverTime = kBase + i, .time = kBase + i});
    }
    for (const int offset : {0, 25}) {
      SCOPED_TRACE(std::string(side->name) + " page at offset " + std::to_string(offset));
      const QStringList statements = pageStatements(*side, offset);
      ASSERT_FALSE(statements.isEmpty()) << "the page statement was not seen on the pool's connection";
      inDB([&](database::Connection& db) {
        for (const QString& sql : statements) {
          const QStringList lines = plan(db, sql);
          const QString explained = lines.join(QStringLiteral(" | "));
          EXPECT_TRUE(explained.contains(QLatin1String(side->index)))
              << sql.toStdString() << "\n  " << explained.toStdString();
          EXPECT_FALSE(explained.contains(QStringLiteral("SCAN TABLE ") + QLatin1String(side->table)))
              << sql.toStdString() << "\n  " << explained.toStdString();
          // A sort means every row of the room was read to find the newest few.
          EXPECT_FALSE(explained.contains(QStringLiteral("TEMP B-TREE")))
              << sql.toStdString() << "\n  " << explained.toStdString();
        }
      });
    }
  }
}

// Rows of other rooms that would pass the filters (shown, or not decrypted yet) interleave with
// the room's own; the room's pages, newest and older, give exactly its listed rows in order.
TEST_F(ConversationPageIndexTest, PagesHoldTheRoomsListedRowsOnlyInOrder) {
  struct Kind {
    int kind;
    int show;
    int status;
    bool listed;
  };
  const Kind kinds[] = {
      {0, 1, 2, true},      // shown text
      {30, 1, 2, false},    // pin
      {200, 1, 2, false},   // reaction
      {0, 1, -2, true},     // not decrypted yet, shown
      {0, 0, -2, true},     // not decrypted yet, not shown
      {402, 0, 0, true},    // undecryptable, listed to say so
      {402, 1, 0, true},    // undecryptable, shown
      {400, 0, -2, false},  // hidden, though not decrypted
      {0, 0, 2, false},     // not shown
      {30, 0, -2, false},   // pin not decrypted
  };
  for (const Side* side : {&kOneToOne, &kGroup}) {
    SCOPED_TRACE(side->name);
    struct Listed {
      double order;
      double time;
      qint64 id;
    };
    std::vector<Listed> listed;
    for (int i = 0; i < 70; ++i) {
      const Kind& k = kinds[i % std::size(kinds)];
      // Server times run out of local order, and some rows have none (they rank by local time).
      const double time = kBase + i * 10.0;
      const QVariant serverTime = i % 7 == 3 ? QVariant() : QVariant(time + (i * 37 % 11) * 3.0);
      const qint64 id = add(
          *side,
          {.room = kRoom, .kind = k.kind, .show = k.show, .status = k.status, .serverTime = serverTime, .time = time});
      if (k.listed) listed.push_back({serverTime.isNull() ? time : serverTime.toDouble(), time, id});
      // A neighbouring room's row of every kind, at nearly the same instant.
      add(*side, {.room = kRoom + 1,
                  .kind = k.kind,
                  .show = k.show,
                  .status = k.status,
                  .serverTime = serverTime,
                  .time = time + 0.5});
      add(*side,
          {.room = kRoom - 1, .kind = 0, .show = 0, .status = -2, .serverTime = QVariant(), .time = time + 0.25});
    }
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
      return a.order != b.order ? a.order > b.order : a.time > b.time;
    });
    QList<qint64> newestFirst;
    for (const Listed& l : listed) newestFirst.append(l.id);

    // The pages read oldest first; each is the slice of the room's newest-first list at its offset.
    auto expected = [&](int offset, int count) {
      QList<qint64> slice = newestFirst.mid(offset, count);
      std::reverse(slice.begin(), slice.end());
      return slice;
    };
    for (const int offset : {0, 20, 40}) {
      EXPECT_EQ(page(*side, kRoom, offset, 20, accountName), expected(offset, 20)) << "offset " << offset;
    }
    EXPECT_TRUE(page(*side, kRoom, static_cast<int>(newestFirst.size()), 20, accountName).isEmpty());
  }
}

// A file made before the page indexes gets them the next time the account opens it.
TEST_F(ConversationPageIndexTest, AnOlderFileGetsThePageIndexesOnItsNextOpen) {
  const QString names = QStringLiteral(
      "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN "
      "('message_page_idx', 'group_message_page_idx')");
  auto indexes = [&] {
    qint64 n = -1;
    inDB([&](database::Connection& db) {
      database::ResultSet rs = db.executeQuery(names);
      if (rs.next()) n = rs.longLongIntForColumn(0);
      rs.close();
    });
    return n;
  };
  ASSERT_EQ(indexes(), 2);
  inDB([](database::Connection& db) {
    EXPECT_TRUE(
        db.executeStatements(QStringLiteral("DROP INDEX message_page_idx; DROP INDEX group_message_page_idx;")));
  });
  ASSERT_EQ(indexes(), 0);
  DataBaseManager::instance().resetForTesting();  // closed, as after a sign-out; the next use opens it
  EXPECT_EQ(indexes(), 2);
}

// Opening a conversation looks for its first unread message first: the statement reads only the
// room's unread rows, in its order, through their own index (a room whose rows are all read
// costs one index probe, not a walk through its history), and finds the right row.
TEST_F(ConversationPageIndexTest, TheFirstUnreadMessageIsFoundThroughTheRoomsUnreadRows) {
  QString sql;
  inDB([&](database::Connection& db) {
    const QStringList lines =
        plan(db, QStringLiteral("SELECT * FROM Message WHERE chat_room_id = ? AND show = ? AND read_count = ? ORDER BY "
                                "IFNULL(server_time, time) ASC, time DESC LIMIT 1"));
    sql = lines.join(QLatin1Char('\n'));
  });
  EXPECT_TRUE(sql.contains(QStringLiteral("message_first_unread_idx"))) << sql.toStdString();
  EXPECT_FALSE(sql.contains(QStringLiteral("TEMP B-TREE"))) << sql.toStdString();

  // Read history, a hidden unread row, another room's older unread row, and three unread rows
  // whose order needs the server time first and the local time (newest first) on a tie.
  auto row = [&](qint64 room, int show, int readCount, QVariant serverTime, double time) {
    qint64 id = 0;
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Message (chat_room_id, msg_type, show, status, "
                                                  "server_time, time, read_count, owner, msg) VALUES (?, 0, ?, 2, ?, "
                                                  "?, ?, 'peer', '{\"msg\":\"x\"}')"),
                                   {room, show, serverTime, time, readCount}));
      id = db.lastInsertRowId();
    });
    return id;
  };
  for (int i = 0; i < 50; ++i) row(kRoom, 1, 1, kBase + i, kBase + i);
  row(kRoom, 0, 0, kBase + 1, kBase + 1);
  row(kRoom + 1, 1, 0, kBase, kBase);
  row(kRoom, 1, 0, kBase + 300, kBase + 10);
  const qint64 tieOlder = row(kRoom, 1, 0, QVariant(), kBase + 200);
  const qint64 tieNewer = row(kRoom, 1, 0, kBase + 200, kBase + 250);
  const auto room = std::make_shared<ChatRoom>();
  room->setID(kRoom);
  ChatPtr first;
  inDB([&](database::Connection& db) { first = room->getFirstUnreadMessageWithDB(db); });
  ASSERT_TRUE(first);
  EXPECT_EQ(first->chatId().value_or(-1), tieNewer) << "on equal instants the later local time comes first";
  EXPECT_NE(first->chatId().value_or(-1), tieOlder);

  const auto readRoom = std::make_shared<ChatRoom>();
  readRoom->setID(kRoom + 2);
  for (int i = 0; i < 5; ++i) row(kRoom + 2, 1, 1, kBase + i, kBase + i);
  inDB([&](database::Connection& db) { EXPECT_FALSE(readRoom->getFirstUnreadMessageWithDB(db)); });
}

// A group with a long read history is opened as fast: its first unread row and the time of its
// oldest unread row are looked up among its unread rows only.
TEST_F(ConversationPageIndexTest, AGroupsUnreadRowsAreFoundThroughTheirOwnIndex) {
  const QStringList statements = {
      QStringLiteral("SELECT * FROM GroupMessage WHERE group_id = ? AND show = ? AND read_count = ? ORDER BY "
                     "IFNULL(server_time, time) ASC, time DESC LIMIT 1"),
      QStringLiteral("SELECT time FROM GroupMessage WHERE group_id = ? AND read_count = 0 AND show = 1 ORDER BY id "
                     "ASC LIMIT 1"),
  };
  for (const QString& statement : statements) {
    QString sql;
    inDB([&](database::Connection& db) { sql = plan(db, statement).join(QLatin1Char('\n')); });
    EXPECT_TRUE(sql.contains(QStringLiteral("group_message_first_unread_idx"))) << sql.toStdString();
  }
}

// Opening a chat reads its pins: through an index of the room's rows of the pin kind, in the
// pins' order, whatever the length of the history.
TEST_F(ConversationPageIndexTest, PinsAreReadThroughTheRoomsPinIndex) {
  const std::pair<QString, QString> statements[] = {
      {QStringLiteral("SELECT * FROM Message WHERE chat_room_id=? AND msg_type=? AND show=1 ORDER BY server_time DESC"),
       QStringLiteral("message_pins_idx")},
      {QStringLiteral(
           "SELECT * FROM GroupMessage WHERE group_id=? AND msg_type=? AND show=1 ORDER BY server_time DESC"),
       QStringLiteral("group_message_pins_idx")},
  };
  for (const auto& pair : statements) {
    const QString& statement = pair.first;
    const QString& index = pair.second;
    QString sql;
    inDB([&](database::Connection& db) { sql = plan(db, statement).join(QLatin1Char('\n')); });
    EXPECT_TRUE(sql.contains(index)) << sql.toStdString();
    EXPECT_FALSE(sql.contains(QStringLiteral("TEMP B-TREE"))) << sql.toStdString();
  }
}

}  // namespace
