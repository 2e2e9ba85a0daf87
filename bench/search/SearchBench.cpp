// Message search, global and in one chat: the program's search (globalsearch::searchChatHistory,
// and the in-chat search model on one big room) against three bare SQLCipher queries on the same
// keyed file: the scan with the same LIKE patterns, and the same statement narrowed by a bare
// MATCH on the program's full-text index, and the same MATCH on a one-table index of the same
// entries (the index before shards); the four sides in turning order. The messages are
// written by a bare connection (new rows, above the index's mark), then the program's
// indexer runs until done: its time and the index's size are printed. Prints each side's median
// and the ratios. The short form (default) runs small tables; "--full" (or DNMR_BENCH_FULL=1)
// runs 1,000,000 messages with one chat of 100,000.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "../common/BareSql.h"
#include "../common/BenchSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/MessageSearchGrams.h"
#include "core/database/MessageSearchIndexer.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/search/ChatRoomSearchViewModel.h"
#include "core/search/GlobalSearchModel.h"
#include "core/session/LoginManager.h"

namespace {

struct Sizes {
  int rooms;       // rooms besides the big one
  int messages;    // every message, the big room's included
  int bigRoom;     // messages of the big room
  int matchEvery;  // every n-th message holds the searched word
  int repetitions;
};

const QString kAccount = QStringLiteral("benchsearch");
// The rare word every n-th message holds, and a common one every text message holds.
const QString kWord = QStringLiteral("zebrafish");
const QString kCommonWord = QStringLiteral("lorem");
// Rows the in-chat search panel shows at once (its 200-pixel list of 52-pixel rows).
constexpr qsizetype kPanelRows = 4;

// The bare statement of each search: the same kinds, visibility, match and order as the records'
// queries, every column read.
const char* kGlobalSql =
    "SELECT * FROM Message WHERE (msg_type = 0 OR msg_type = 2 OR msg_type = 8 OR msg_type = 702 OR msg_type = 902) "
    "AND show = 1 AND (UPPER(msg) LIKE ? OR msg LIKE ?) ORDER BY IFNULL(server_time, time) DESC, time DESC";
const char* kGroupSql =
    "SELECT * FROM GroupMessage WHERE (msg_type = 0 OR msg_type = 2 OR msg_type = 8 OR msg_type = 702 OR msg_type = "
    "902) AND show = 1 AND (UPPER(msg) LIKE ? OR msg LIKE ?) ORDER BY IFNULL(server_time, time) DESC, time DESC";
// The in-chat search reads for each candidate the columns of its seen-text check and of its hit,
// its rows' records only for the rows shown: the bare in-chat statements read those columns.
const char* kRoomSql =
    "SELECT id, owner, msg, msg_type, status, server_time FROM Message WHERE chat_room_id = ? AND (msg_type = 0 OR "
    "msg_type = 2 OR msg_type = 8 OR msg_type = 702 "
    "OR msg_type = 902) AND show = 1 AND (UPPER(msg) LIKE ? OR msg LIKE ?) ORDER BY IFNULL(server_time, time) DESC, "
    "time DESC";

// The same statements narrowed by the index alone (no pending rows, no record building), reading
// every shard of it as the program's statements do.
const char* kGlobalIndexedSql =
    "SELECT * FROM %1 WHERE id IN (SELECT docid FROM %2 WHERE %2 MATCH ? AND shard IN %9) AND (msg_type = 0 OR "
    "msg_type = 2 OR msg_type = 8 OR msg_type = 702 OR msg_type = 902) AND show = 1 AND (UPPER(msg) LIKE ? OR msg "
    "LIKE ?) ORDER BY IFNULL(server_time, time) DESC, time DESC";
const char* kRoomIndexedSql =
    "SELECT id, owner, msg, msg_type, status, server_time FROM %1 WHERE id IN (SELECT docid FROM %2 WHERE %2 MATCH ? "
    "AND shard IN %9) AND chat_room_id = ? AND (msg_type = 0 OR msg_type = 2 OR msg_type = 8 OR msg_type = 702 OR "
    "msg_type = 902) AND show = 1 AND (UPPER(msg) LIKE ? OR msg LIKE ?) ORDER BY IFNULL(server_time, time) DESC, time "
    "DESC";
QByteArray indexedSql(const char* sql, const searchindex::IndexedTable& table) {
  return searchindex::statementFor(sql, table).toUtf8();
}

// The index as it was before the shards, for comparison: the same entries in one full-text table
// per message table (no language ids), its segments merged as the indexer merges them.
QString oneTableName(const searchindex::IndexedTable& table) {
  return QLatin1String(table.index) + QStringLiteral("OneTable");
}
QByteArray oneTableSql(const char* sql, const searchindex::IndexedTable& table) {
  QString text = searchindex::statementFor(sql, table);
  const QString from = QStringLiteral("SELECT docid FROM %1 WHERE %1 MATCH ? AND shard IN ").arg(table.index);
  const qsizetype at = text.indexOf(from);
  if (at < 0) return {};
  // The shard list is the rest of the subquery: up to the parenthesis that closes it.
  qsizetype end = at + from.size();
  for (int depth = 0; end < text.size(); ++end) {
    if (text[end] == QLatin1Char('(')) ++depth;
    if (text[end] == QLatin1Char(')') && --depth == 0) break;
  }
  text.replace(at, end + 1 - at, QStringLiteral("SELECT docid FROM %1 WHERE %1 MATCH ?").arg(oneTableName(table)));
  return text.toUtf8();
}
bool buildOneTable(sqlite3* db, QString& error) {
  for (const auto& table : searchindex::indexedTables()) {
    const QString name = oneTableName(table);
    const QByteArray create =
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts4(grams, tokenize=simple)").arg(name).toUtf8();
    const QByteArray fill =
        QStringLiteral("INSERT INTO %1 (docid, grams) SELECT docid, grams FROM %2").arg(name, table.index).toUtf8();
    if (!bench::sqlExec(db, create.constData(), error) || !bench::sqlExec(db, fill.constData(), error)) return false;
    const QByteArray merge = QStringLiteral("INSERT INTO %1 (%1) VALUES ('merge=500,6')").arg(name).toUtf8();
    for (int before = -1; before != sqlite3_total_changes(db);) {
      before = sqlite3_total_changes(db);
      if (!bench::sqlExec(db, merge.constData(), error)) return false;
      if (sqlite3_total_changes(db) - before < 2) break;
    }
  }
  return true;
}

// How a full-text table's segments lie: all of them, the language ids ("shards") that hold any,
// and the most one shard holds. Every read probes each segment of each shard it takes.
void printSegments(sqlite3* db, const QString& index, const char* what) {
  const QByteArray total = QStringLiteral("SELECT count(*) FROM %1_segdir").arg(index).toUtf8();
  const QByteArray shards = QStringLiteral("SELECT count(DISTINCT level / 1024) FROM %1_segdir").arg(index).toUtf8();
  const QByteArray most =
      QStringLiteral("SELECT IFNULL(MAX(n), 0) FROM (SELECT count(*) AS n FROM %1_segdir GROUP BY level / 1024)")
          .arg(index)
          .toUtf8();
  std::printf("Segments of %s: %lld in %lld shards, at most %lld in one\n", what,
              static_cast<long long>(bench::sqlScalar(db, total.constData())),
              static_cast<long long>(bench::sqlScalar(db, shards.constData())),
              static_cast<long long>(bench::sqlScalar(db, most.constData())));
}

// Bytes of the file's pages in use.
qint64 usedBytes(sqlite3* db) {
  return (bench::sqlScalar(db, "PRAGMA page_count") - bench::sqlScalar(db, "PRAGMA freelist_count")) *
         bench::sqlScalar(db, "PRAGMA page_size");
}

// Rows of a bare query for `word`, every column touched; `match` (when not empty) bound first.
qint64 bareRows(sqlite3* db, const char* sql, const QString& word, qint64 room, const QString& match = QString()) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) return -1;
  int index = 1;
  if (!match.isEmpty()) bench::sqlBindText(s, index++, match);
  if (room > 0) sqlite3_bind_int64(s, index++, room);
  bench::sqlBindText(s, index++, QStringLiteral("%") + word.toUpper() + QStringLiteral("%"));
  bench::sqlBindText(s, index, QStringLiteral("%") + word + QStringLiteral("%"));
  qint64 rows = 0;
  while (sqlite3_step(s) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(s); ++c) (void)sqlite3_column_text(s, c);
    ++rows;
  }
  sqlite3_finalize(s);
  return rows;
}

// Messages each search must find: in all rooms, in the big room.
struct Expected {
  qint64 global = 0;
  qint64 big = 0;
};

bool writeData(const QString& path, const QByteArray& passPhrase, const Sizes& sizes, qint64& bigRoomId, Expected& rare,
               Expected& common, QString& error) {
  sqlite3* db = bench::sqlOpenKeyed(path, passPhrase, error);
  if (!db) return false;
  bool ok = bench::sqlExec(db, "BEGIN", error);
  sqlite3_stmt* contact = nullptr;
  sqlite3_stmt* room = nullptr;
  sqlite3_stmt* message = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO Contact (account_name, display_name, friend) VALUES (?, ?, 1)", -1, &contact,
                     nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO ChatRoom (contact_id, type, last_msg_id, show) VALUES (?, 0, -1, 1)", -1, &room,
                     nullptr);
  sqlite3_prepare_v2(db,
                     "INSERT INTO Message (chat_room_id, msg_type, show, time, server_time, read_count, status, "
                     "owner, msg) VALUES (?, ?, 1, ?, ?, 1, 2, ?, ?)",
                     -1, &message, nullptr);
  std::vector<qint64> rooms;
  for (int r = 0; ok && r <= sizes.rooms; ++r) {
    const QString name = QStringLiteral("peer%1").arg(r);
    bench::sqlBindText(contact, 1, name);
    bench::sqlBindText(contact, 2, QStringLiteral("Peer %1").arg(r));
    ok = bench::sqlStepOnce(db, contact, error);
    sqlite3_bind_int64(room, 1, sqlite3_last_insert_rowid(db));
    ok = ok && bench::sqlStepOnce(db, room, error);
    rooms.push_back(sqlite3_last_insert_rowid(db));
  }
  bigRoomId = rooms.front();
  const QList<int> kinds{0, 0, 0, 2, 3, 8};
  for (int i = 0; ok && i < sizes.messages; ++i) {
    const bool big = i < sizes.bigRoom;
    const qint64 roomId = big ? rooms.front() : rooms[1 + (i % sizes.rooms)];
    const int kind = kinds[i % kinds.size()];
    const bool match = i % sizes.matchEvery == 0;
    const QString word = match ? kWord : QStringLiteral("word%1").arg(i % 977);
    const QString payload = kind == 8 ? QStringLiteral(R"({"file_name":"%1 notes %2.pdf"})").arg(word).arg(i)
                                      : QStringLiteral(R"({"msg":"lorem ipsum %1 dolor %2"})").arg(word).arg(i);
    if (match && kind != 3) {
      ++rare.global;
      if (big) ++rare.big;
    }
    // Voice messages are not searched; a file's name holds no "lorem".
    if (kind == 0 || kind == 2) {
      ++common.global;
      if (big) ++common.big;
    }
    sqlite3_bind_int64(message, 1, roomId);
    sqlite3_bind_int(message, 2, kind);
    sqlite3_bind_double(message, 3, 1.7e9 + i);
    sqlite3_bind_double(message, 4, 1.7e9 + i);
    bench::sqlBindText(message, 5, QStringLiteral("peer"));
    bench::sqlBindText(message, 6, payload);
    ok = bench::sqlStepOnce(db, message, error);
    if (ok && i % 100000 == 99999) ok = bench::sqlExec(db, "COMMIT", error) && bench::sqlExec(db, "BEGIN", error);
  }
  sqlite3_finalize(contact);
  sqlite3_finalize(room);
  sqlite3_finalize(message);
  ok = ok && bench::sqlExec(db, "COMMIT", error);
  sqlite3_close(db);
  return ok;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

double seconds(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return timer.nsecsElapsed() / 1e9;
}

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// One turn of the indexer: its wall time, and the CPU time of the queue's thread in it (a turn
// much longer than its CPU time waited: for the disk, or for a core).
struct Turn {
  double wall = 0;
  double cpu = 0;
  bool operator<(const Turn& other) const { return wall < other.wall; }
};

Turn timedTurn(const std::function<void()>& work) {
  const double cpuBefore = threadSeconds();
  Turn turn;
  turn.wall = seconds(work);
  turn.cpu = threadSeconds() - cpuBefore;
  return turn;
}

// The second of two runs: each side meets its connection's cache holding what it read itself.
// Timed first, a side found the pages another side of the same connection had just read (the
// bare scan of the room before the bare MATCH of it), or those of the global searches.
double warmSeconds(const std::function<void()>& work) {
  work();
  return seconds(work);
}

struct Medians {
  double programGlobal, bareGlobal, indexedGlobal, oneGlobal, programChat, bareChat, indexedChat, oneChat;
};

// The three sides of both searches for `word`, in turning order; `wrong` is set when a side finds
// other than `expected`.
Medians timeSearches(sqlite3* bare, const ChatRoomPtr& room, qint64 bigRoom, const QString& word,
                     const Expected& expected, int repetitions, bool& wrong) {
  const QString match = searchindex::matchExpressionFor(word).value_or(QString());
  const QByteArray messageIndexed = indexedSql(kGlobalIndexedSql, searchindex::kMessageTable);
  const QByteArray groupIndexed = indexedSql(kGlobalIndexedSql, searchindex::kGroupMessageTable);
  const QByteArray roomIndexed = indexedSql(kRoomIndexedSql, searchindex::kMessageTable);
  const QByteArray messageOne = oneTableSql(kGlobalIndexedSql, searchindex::kMessageTable);
  const QByteArray groupOne = oneTableSql(kGlobalIndexedSql, searchindex::kGroupMessageTable);
  const QByteArray roomOne = oneTableSql(kRoomIndexedSql, searchindex::kMessageTable);
  std::vector<double> programGlobal, bareGlobal, indexedGlobal, oneGlobal, programChat, bareChat, indexedChat, oneChat;
  for (int rep = 0; rep < repetitions; ++rep) {
    auto runProgramGlobal = [&] {
      qint64 found = 0;
      programGlobal.push_back(warmSeconds([&] {
        found = 0;
        for (const auto& r : globalsearch::searchChatHistory(word)) found += r.messageIds.size();
      }));
      wrong = wrong || found != expected.global;
    };
    auto runBareGlobal = [&] {
      qint64 found = 0;
      bareGlobal.push_back(
          warmSeconds([&] { found = bareRows(bare, kGlobalSql, word, 0) + bareRows(bare, kGroupSql, word, 0); }));
      wrong = wrong || found != expected.global;
    };
    auto runIndexedGlobal = [&] {
      qint64 found = 0;
      indexedGlobal.push_back(warmSeconds([&] {
        found = bareRows(bare, messageIndexed.constData(), word, 0, match) +
                bareRows(bare, groupIndexed.constData(), word, 0, match);
      }));
      wrong = wrong || found != expected.global;
    };
    auto runOneGlobal = [&] {
      qint64 found = 0;
      oneGlobal.push_back(warmSeconds([&] {
        found = bareRows(bare, messageOne.constData(), word, 0, match) +
                bareRows(bare, groupOne.constData(), word, 0, match);
      }));
      wrong = wrong || found != expected.global;
    };
    auto runProgramChat = [&] {
      ChatRoomSearchViewModel model;
      model.chatRoom = room;
      // The search reads off the main thread; its answer comes back through the main queue.
      // Until the panel's first screen of rows has its records.
      auto firstScreenRead = [&] {
        for (qsizetype i = 0; i < std::min<qsizetype>(kPanelRows, model.dataSource.size()); ++i)
          if (!model.shownRow(i)->oriChatObject) return false;
        return true;
      };
      programChat.push_back(warmSeconds([&] {
        model.doSearchMessageWithText(word);
        while (model.searchPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        while (!firstScreenRead()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      }));
      wrong = wrong || model.dataSource.size() != expected.big;
    };
    auto runBareChat = [&] {
      qint64 found = 0;
      bareChat.push_back(warmSeconds([&] { found = bareRows(bare, kRoomSql, word, bigRoom); }));
      wrong = wrong || found != expected.big;
    };
    auto runIndexedChat = [&] {
      qint64 found = 0;
      indexedChat.push_back(
          warmSeconds([&] { found = bareRows(bare, roomIndexed.constData(), word, bigRoom, match); }));
      wrong = wrong || found != expected.big;
    };
    auto runOneChat = [&] {
      qint64 found = 0;
      oneChat.push_back(warmSeconds([&] { found = bareRows(bare, roomOne.constData(), word, bigRoom, match); }));
      wrong = wrong || found != expected.big;
    };
    // The first side turns at every repetition.
    const std::vector<std::function<void()>> global = {runProgramGlobal, runBareGlobal, runIndexedGlobal, runOneGlobal};
    const std::vector<std::function<void()>> chat = {runProgramChat, runBareChat, runIndexedChat, runOneChat};
    for (size_t i = 0; i < global.size(); ++i) global[(rep + i) % global.size()]();
    for (size_t i = 0; i < chat.size(); ++i) chat[(rep + i) % chat.size()]();
  }
  return {median(programGlobal), median(bareGlobal), median(indexedGlobal), median(oneGlobal),
          median(programChat),   median(bareChat),   median(indexedChat),   median(oneChat)};
}

}  // namespace

int main(int argc, char** argv) {
  const bool full = benchsupport::fullFormAsked(argc, argv);
  const Sizes sizes = full ? Sizes{999, 1000000, 100000, 1000, 5} : Sizes{99, 20000, 5000, 100, 3};
  QTemporaryDir root(QDir::tempPath() + QStringLiteral("/dnmr-bench-XXXXXX"));
  if (!root.isValid()) return 2;
  benchsupport::useRunFolder(root.path());
  QCoreApplication app(argc, argv);
  const auto logger = benchsupport::silenceLogs();

  LoginManager::instance().setLoginAccountName(kAccount);
  DataBaseManager& manager = DataBaseManager::instance();
  manager.createDBWithAccountName(kAccount);
  if (!manager.getDBQueueWithAccountName(kAccount)) {
    std::fprintf(stderr, "the account database did not open\n");
    return 1;
  }
  manager.resetForTesting();
  const QString path = DataBaseManager::databasePathForAccount(kAccount);
  const QByteArray passPhrase = DataBaseManager::getSecureUUID().toUtf8();
  qint64 bigRoom = 0;
  Expected rare;
  Expected common;
  QString error;
  const double prepare = seconds([&] {
    if (!writeData(path, passPhrase, sizes, bigRoom, rare, common, error))
      std::fprintf(stderr, "writing the data failed: %s\n", qPrintable(error));
  });
  if (!error.isEmpty()) return 1;
  std::printf(
      "Prepared in %.1f s: %d messages in %d rooms, %d in the big room; the rare word in %lld and %lld, the common "
      "one in %lld and %lld\n",
      prepare, sizes.messages, sizes.rooms + 1, sizes.bigRoom, static_cast<long long>(rare.global),
      static_cast<long long>(rare.big), static_cast<long long>(common.global), static_cast<long long>(common.big));

  sqlite3* bare = bench::sqlOpenKeyed(path, passPhrase, error);
  if (!bare || !manager.getDBQueueWithAccountName(kAccount)) return 1;
  const ChatRoomPtr room = ChatRoom::readByID(bigRoom);
  if (!room) return 1;

  // The index: every message the bare writer added waits above the index's mark. The lower half
  // is made the backlog of an index built again, walked downwards as after an upgrade, the upper
  // half stays the rows written since, walked upwards. The indexer's turns, one block of the write
  // queue each, as its own runs take them: merges of its segments until none is left, then a turn
  // of rows, each that wrote followed by a checkpoint on a connection of its own, off the queue as
  // the indexer takes it. Each turn is timed, since other writes wait for it.
  const std::shared_ptr<database::DatabaseQueue> queue = manager.getDBQueueWithAccountName(kAccount);
  const bool halved = queue->inDatabase([&](database::Connection& db) {
    for (const auto& table : searchindex::indexedTables())
      db.executeUpdate(searchindex::statementFor(
          "UPDATE %4 SET below = (SELECT IFNULL(MAX(id), 0) / 2 FROM %1), above = (SELECT IFNULL(MAX(id), 0) / 2 "
          "FROM %1)",
          table));
  });
  if (!halved) return 1;
  const qint64 usedBefore = usedBytes(bare);
  bool indexed = true;
  std::vector<Turn> turns;
  std::vector<Turn> merges;
  std::vector<Turn> checkpoints;
  database::Connection checkpointer(path);
  if (!checkpointer.open(database::Connection::kOpenReadWrite, passPhrase)) return 1;
  auto checkpoint = [&] {
    checkpoints.push_back(timedTurn([&] { MessageSearchIndexer::checkpointTurn(checkpointer); }));
  };
  const double indexing = seconds([&] {
    for (bool more = true; more && indexed;) {
      bool merged = true;
      while (merged && indexed) {
        indexed = queue->inDatabase([&](database::Connection& db) {
          bool failed = false;
          merges.push_back(timedTurn([&] { merged = MessageSearchIndexer::mergeTurn(db, failed); }));
          indexed = !failed;
        }) && indexed;
        if (merged) checkpoint();
      }
      // Timed inside the block: the program's own indexer, started by the open, takes turns too.
      indexed = queue->inDatabase([&](database::Connection& db) {
        bool failed = false;
        turns.push_back(timedTurn([&] { more = MessageSearchIndexer::indexTurn(db, failed); }));
        indexed = !failed;
      }) && indexed;
      checkpoint();
    }
  });
  checkpointer.close();
  bench::sqlExec(bare, "PRAGMA wal_checkpoint(TRUNCATE)", error);
  const qint64 usedAfter = usedBytes(bare);
  const qint64 entries = bench::sqlScalar(bare, "SELECT count(*) FROM MessageSearchIndex");
  if (!indexed || entries <= 0) {
    std::fprintf(stderr, "the indexer did not finish\n");
    return 1;
  }
  std::printf("Indexed %lld messages in %.1f s (%.0f a second); the file grew by %.1f MiB, %.0f bytes a message\n",
              static_cast<long long>(entries), indexing, entries / indexing, (usedAfter - usedBefore) / 1048576.0,
              static_cast<double>(usedAfter - usedBefore) / entries);
  auto walls = [](const std::vector<Turn>& v) {
    std::vector<double> out;
    for (const Turn& t : v) out.push_back(t.wall);
    return out;
  };
  auto longest = [](const std::vector<Turn>& v) { return v.empty() ? Turn{} : *std::max_element(v.begin(), v.end()); };
  std::vector<Turn> all = turns;
  all.insert(all.end(), merges.begin(), merges.end());
  std::sort(all.begin(), all.end());
  double mostCpu = 0;
  for (const Turn& t : all) mostCpu = std::max(mostCpu, t.cpu);
  std::printf(
      "Write-queue turns: %zu of rows (median %.1f ms), %zu of merges (median %.1f ms); off the queue %zu "
      "checkpoints (median %.1f ms); longest turn %.1f ms (its CPU %.1f ms), p99 %.1f ms; the most CPU of a turn "
      "%.1f ms\n",
      turns.size(), median(walls(turns)) * 1e3, merges.size(), median(walls(merges)) * 1e3, checkpoints.size(),
      median(walls(checkpoints)) * 1e3, all.back().wall * 1e3, all.back().cpu * 1e3,
      all[std::min(all.size() - 1, all.size() * 99 / 100)].wall * 1e3, mostCpu * 1e3);
  std::printf("Longest turn of rows %.1f ms, of merges %.1f ms; longest checkpoint %.1f ms\n",
              longest(turns).wall * 1e3, longest(merges).wall * 1e3, longest(checkpoints).wall * 1e3);
  // The aim: no turn holds the write queue over 20 ms.
  std::printf("Indexer's longest turn within 20 ms: %s\n", all.back().wall <= 0.020 ? "met" : "NOT met");

  // The one-table index of the same entries, outside every timing.
  const double oneTable = seconds([&] {
    if (!buildOneTable(bare, error)) std::fprintf(stderr, "the one-table index failed: %s\n", qPrintable(error));
  });
  if (!error.isEmpty()) return 1;
  std::printf("The one-table index of the same entries made in %.1f s\n", oneTable);
  printSegments(bare, QLatin1String(searchindex::kMessageTable.index), "the index");
  printSegments(bare, oneTableName(searchindex::kMessageTable), "the one-table index");
  {
    // The index's own part of a rare word's search: its candidates alone, no row read.
    const QString match = searchindex::matchExpressionFor(kWord).value_or(QString());
    const QByteArray sharded = searchindex::statementFor("SELECT count(*) FROM %2 WHERE %2 MATCH ? AND shard IN %9",
                                                         searchindex::kMessageTable)
                                   .toUtf8();
    const QByteArray one = QStringLiteral("SELECT count(*) FROM %1 WHERE %1 MATCH ?")
                               .arg(oneTableName(searchindex::kMessageTable))
                               .toUtf8();
    auto candidates = [&](const QByteArray& sql) {
      std::vector<double> times;
      for (int rep = 0; rep < 2 * sizes.repetitions + 1; ++rep)
        times.push_back(seconds([&] {
          sqlite3_stmt* s = nullptr;
          sqlite3_prepare_v2(bare, sql.constData(), -1, &s, nullptr);
          bench::sqlBindText(s, 1, match);
          sqlite3_step(s);
          sqlite3_finalize(s);
        }));
      return median(times) * 1e3;
    };
    std::printf("The rare word's candidates alone: %.2f ms from the index, %.2f ms from the one-table index\n",
                candidates(sharded), candidates(one));
  }

  bool wrong = false;
  const Medians rareTimes = timeSearches(bare, room, bigRoom, kWord, rare, sizes.repetitions, wrong);
  const Medians commonTimes = timeSearches(bare, room, bigRoom, kCommonWord, common, sizes.repetitions, wrong);
  sqlite3_close(bare);
  std::printf("%-28s %10s %10s %10s %10s %7s %7s %7s\n", "step", "program ms", "LIKE ms", "MATCH ms", "one ms", "/LIKE",
              "/MATCH", "/one");
  auto line = [](const char* step, double p, double b, double i, double o) {
    std::printf("%-28s %10.1f %10.1f %10.1f %10.1f %7.2f %7.2f %7.2f\n", step, p * 1e3, b * 1e3, i * 1e3, o * 1e3,
                b > 0 ? p / b : 0, i > 0 ? p / i : 0, o > 0 ? p / o : 0);
  };
  line("global search, rare word", rareTimes.programGlobal, rareTimes.bareGlobal, rareTimes.indexedGlobal,
       rareTimes.oneGlobal);
  line("in-chat search, rare word", rareTimes.programChat, rareTimes.bareChat, rareTimes.indexedChat,
       rareTimes.oneChat);
  line("global search, common word", commonTimes.programGlobal, commonTimes.bareGlobal, commonTimes.indexedGlobal,
       commonTimes.oneGlobal);
  line("in-chat search, common word", commonTimes.programChat, commonTimes.bareChat, commonTimes.indexedChat,
       commonTimes.oneChat);
  if (wrong) std::printf("The sides found different rows.\n");
  std::fflush(stdout);
  // The account closes before the program's static state goes.
  manager.resetForTesting();
  return wrong ? 1 : 0;
}
