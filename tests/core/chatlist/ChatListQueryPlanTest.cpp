// How the chat list's statements reach the message tables: every statement that opening the list
// runs (the "All" rows, the filter entries' unread counts, the expiry tables) is recorded from the
// account's connection and explained by SQLite. An account with a million messages must not have
// them scanned, nor a message row read for an unread count, nor the own rows of every room
// searched for the few still unsent; the top rows shown first take the newest rooms from an index.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QSet>

#include "ChatListTestSupport.h"
#include "core/chatlist/ChatListData.h"
#include "core/database/DatabasePool.h"
#include "core/database/MessageSearchIndexer.h"
#include "core/database/records/Chat.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"

using chatlisttest::GroupRow;
using chatlisttest::MessageRow;
using chatlisttest::unreadMessage;

namespace {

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

bool readsMessageTable(const QString& sql) {
  return sql.contains(QStringLiteral("FROM Message")) || sql.contains(QStringLiteral("FROM GroupMessage"));
}

class ChatListQueryPlanTest : public chatlisttest::ChatListTest {
 protected:
  void SetUp() override {
    ChatListTest::SetUp();
    // A little of everything the loads look at, so that each of their statements runs.
    const qint64 favorite = addPerson(QStringLiteral("fav"), {}, /*favorite=*/true);
    const qint64 room = addPerson(QStringLiteral("peer"));
    addMessage(favorite, unreadMessage());
    const qint64 last = addMessage(room, unreadMessage());
    addMessage(room, expiredOwnMessage());
    exec(QStringLiteral("UPDATE ChatRoom SET last_msg_id = ? WHERE id = ?"), {last, room});
    GroupRow joined = chatlisttest::groupRow(QStringLiteral("joined"));
    joined.inputText = chatlisttest::longDraft();
    addGroup(7, joined);
    addGroup(8, chatlisttest::groupRow(QStringLiteral("favourite"), 1, 0, /*favorite=*/true));
    addGroup(9, chatlisttest::groupRow(QStringLiteral("anonymous"), 1, 1));
    addGroup(10, chatlisttest::groupRow(QStringLiteral("invited"), 0));
    const qint64 groupLast = addGroupMessage(7, unreadMessage());
    addGroupMessage(7, expiredOwnMessage());
    addGroupMessage(9, unreadMessage());
    exec(QStringLiteral("UPDATE GroupInfo SET last_msg_id = ? WHERE id = 7"), {groupLast});
    addTag(1, QStringLiteral("tag"));
    addTagMember(1, QStringLiteral("peer"), 2, 1);
    addTagMember(1, QString(), 7, 2);
  }

  // The statements of opening the chat list on the account's connection, with and without the
  // edition's draft lists.
  // The loads of "All" read on the read-only pool; nothing of theirs runs on the write connection.
  QStringList statementsOfOpening() {
    // The search indexer takes its turns on the write connection after the rows above were
    // written: it is run out and closed first, so that what the trace holds is the loads' own.
    const auto indexer = DataBaseManager::instance().searchIndexerWithAccountName(accountName);
    EXPECT_TRUE(indexer);
    if (indexer) {
      indexer->drain();
      indexer->close();
    }
    StatementRecorder recorder, reader;
    inDB([&](database::Connection& db) {
      sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, &StatementRecorder::onTrace, &recorder);
    });
    // One thread reads here, so the pool lends its one connection again and again.
    const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(accountName);
    pool->inDatabase([&](database::Connection& db) {
      sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, &StatementRecorder::onTrace, &reader);
    });
    for (const bool disableDraftSync : {false, true}) {
      chatlist::ChatListOptions options;
      options.disableDraftSync = disableDraftSync;
      const QList<chatlist::ChatListRow> rows = chatlist::getAllChats(accountName, options);
      EXPECT_FALSE(rows.isEmpty());
      chatlist::ChatListFilterSnapshot first;
      first.accountName = accountName;
      first.options = options;
      EXPECT_FALSE(chatlist::getFirstRowsOfAll(first, 40).isEmpty());
    }
    EXPECT_EQ(recorder.texts, QStringList()) << "a load of \"All\" ran statements on the write connection";
    EXPECT_FALSE(reader.texts.isEmpty());
    pool->inDatabase([&](database::Connection& db) { sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr); });
    const QList<TagModelPtr> tags = chatlist::buildTagEntries(accountName, {});
    inDB([&](database::Connection& db) {
      chatlist::getTagUnreadCount(tags, db);
      EXPECT_FALSE(Chat::expiredMessagesCountGroupByRoomID(accountName, db).isEmpty());
      EXPECT_FALSE(GroupChat::expiredMessagesCountGroupByGroupId(accountName, db).isEmpty());
      sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    });
    return reader.texts + recorder.texts;
  }
};

TEST_F(ChatListQueryPlanTest, OpeningTheListNeverScansMessagesNorReadsMessageRowsToCount) {
  const QStringList statements = statementsOfOpening();
  int unreadCounts = 0, unsentChecks = 0, newestRooms = 0;
  inDB([&](database::Connection& db) {
    for (const QString& sql : statements) {
      if (!readsMessageTable(sql)) continue;
      const QStringList lines = plan(db, sql);
      const QString explained = lines.join(QStringLiteral(" | "));
      for (const QString& line : lines) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("SCAN TABLE Message")) ||
                     line.startsWith(QStringLiteral("SCAN TABLE GroupMessage")))
            << sql.toStdString() << "\n  " << explained.toStdString();
      }
      if (sql.contains(QStringLiteral("read_count=0"))) {
        ++unreadCounts;
        const bool covered = std::any_of(lines.begin(), lines.end(), [](const QString& line) {
          return (line.contains(QStringLiteral("TABLE Message ")) ||
                  line.contains(QStringLiteral("TABLE GroupMessage "))) &&
                 line.contains(QStringLiteral("USING COVERING INDEX"));
        });
        EXPECT_TRUE(covered) << "an unread count reads message rows: " << sql.toStdString() << "\n  "
                             << explained.toStdString();
      }
      if (sql.contains(QStringLiteral("ORDER BY A2.last_update_time DESC LIMIT"))) {
        ++newestRooms;
        EXPECT_TRUE(explained.contains(QStringLiteral("chatroom_last_update_time_idx")))
            << "the top rows sort every room: " << explained.toStdString();
      }
      if (sql.contains(QStringLiteral("global_id IS NULL"))) {
        ++unsentChecks;
        EXPECT_TRUE(explained.contains(QStringLiteral("message_unsent_idx")))
            << "an unsent check searches every own row: " << sql.toStdString() << "\n  " << explained.toStdString();
      }
    }
  });
  // The statements above really ran: the unread counts by room, by group, of one room and of
  // all, and the expired checks of a group and of both tables.
  EXPECT_GE(unreadCounts, 6);
  EXPECT_GE(unsentChecks, 3);
  EXPECT_EQ(newestRooms, 1);
}

}  // namespace
