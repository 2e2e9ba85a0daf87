// The message search index's test fixture: rows of both tables written as the program writes
// them, a bare connection beside the program's, and the index's state and waiting rows.
#pragma once

#include <gtest/gtest.h>
#include <algorithm>

#include <QElapsedTimer>
#include <QJsonObject>
#include <QThread>

#include "ChatTestSupport.h"
#include "MessageRows.h"
#include "SearchIndexTestSupport.h"
#include "core/foundation/MiscUtil.h"

namespace searchindextest {

using searchindex::kGroupMessageTable;
using searchindex::kMessageTable;
using searchtest::ids;

inline QString payload(const QJsonObject& object) {
  return MiscUtil::dictionaryToString(object);
}

// The group statements as the group search runs them without the index.
inline const char* kGroupScanAll =
    "SELECT * FROM GroupMessage WHERE (msg_type = ? OR msg_type = ? OR msg_type = ? OR msg_type = ? OR msg_type = ?) "
    "AND show = ? AND (UPPER(msg) LIKE ? OR msg LIKE ?) ORDER BY IFNULL(server_time, time) DESC, time DESC";
inline const char* kGroupScanInGroup =
    "SELECT * FROM GroupMessage WHERE group_id = ? AND (msg_type = ? OR msg_type = ? OR msg_type = ? OR msg_type = ? "
    "OR msg_type = ?) AND show = ? AND (UPPER(msg) LIKE ? OR msg LIKE ?) ORDER BY IFNULL(server_time, time) DESC, "
    "time DESC";
inline const QList<int> kKinds = {0, 2, 8, 702, 902};

class MessageSearchIndexTest : public chattest::ChatTest {
 protected:
  ChatPtr add(int kind, const QString& body, int room = 7, int show = 1, int status = 2) {
    const double at = 1700000000 + (++counter_);
    return messagerows::chat(room)
        .sender(accountName)
        .kind(kind)
        .show(show)
        .status(status)
        .time(at)
        .serverTime(at)
        .text(body)
        .store();
  }
  GroupChatPtr addToGroup(int kind, const QString& body, int group = 3, const QString& owner = "peer") {
    const double at = 1700000000 + (++counter_);
    return messagerows::group(group).sender(owner).kind(kind).time(at).serverTime(at).text(body).store();
  }
  static QString text(const QString& msg) { return payload({{"msg", msg}}); }

  std::unique_ptr<database::Connection> bare() {
    auto db = searchtest::bareConnection(accountName);
    EXPECT_TRUE(db);
    return db;
  }
  // Rows without an up-to-date entry: the pending ids and the searchable rows inserted since the
  // index last caught up.
  qint64 waiting(const searchindex::IndexedTable& table) {
    auto db = bare();
    return db ? searchtest::number(*db,
                                   "SELECT count(*) FROM (SELECT id FROM %3 UNION SELECT id FROM %1 WHERE id > "
                                   "(SELECT above FROM %4) AND msg_type IN (%5))",
                                   table)
              : -1;
  }
  searchindex::State state(const searchindex::IndexedTable& table) {
    auto db = bare();
    return db ? searchindex::stateOf(*db, table) : searchindex::State::Missing;
  }

  // Every entry dropped and every row pending again, as if the indexer had never run; with the
  // queue held, it cannot run.
  void forgetEntries(const searchindex::IndexedTable& table) {
    auto db = bare();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->executeUpdate(searchindex::statementFor("DELETE FROM %2", table)));
    ASSERT_TRUE(db->executeUpdate(
        searchindex::statementFor("INSERT OR IGNORE INTO %3 (id) SELECT id FROM %1 WHERE msg_type IN (%5)", table)));
  }

  // How a burst of writes went. A write kicks the indexer at some moment while it runs, so the
  // quiet the indexer may have seen is measured from a write's start to the next one's end.
  struct Burst {
    int written = 0;
    qint64 longestGapMs = 0;
    QElapsedTimer clock;
    qint64 lastStartMs = 0;
    // The quiet since the last write's start, up to now: call it after reading what it guards.
    qint64 tailMs() const { return clock.elapsed() - lastStartMs; }
  };
  // Writes a row every `pauseMs` for `forMs`, ending on a write.
  Burst writeEvery(int pauseMs, int forMs, const QString& prefix) {
    Burst burst;
    burst.clock.start();
    for (;;) {
      const qint64 started = burst.clock.elapsed();
      add(0, text(QStringLiteral("%1 %2").arg(prefix).arg(++burst.written)));
      if (burst.written > 1)
        burst.longestGapMs = std::max(burst.longestGapMs, burst.clock.elapsed() - burst.lastStartMs);
      burst.lastStartMs = started;
      if (burst.clock.elapsed() >= forMs) return burst;
      QThread::msleep(pauseMs);
    }
  }
  // Waits up to `ms` until no row of the table waits for its entry.
  void waitUntilIndexed(const searchindex::IndexedTable& table, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (waiting(table) != 0 && timer.elapsed() < ms) QThread::msleep(20);
  }

  int counter_ = 0;
};

inline qint64 id(const ChatPtr& row) {
  return row->chatId().value_or(-1);
}

}  // namespace searchindextest
