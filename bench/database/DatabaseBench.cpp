// The account database's record API against bare SQLCipher doing the same work, in one run:
// storing received messages, paging a room's newest and older messages, unread counts per room,
// and opening the account's database. Both sides work on keyed files of the same schema with the
// same pass phrase, whose tables already hold the rows of other rooms (a million rows each in the
// full form); at the end the run checks that both stored and read the same rows and prints the
// time of each side and their ratio.
//
// The short form runs by default; the full form with --full or DNMR_BENCH_FULL=1.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "../common/BenchSupport.h"
#include "BareSqlCipher.h"
#include "BenchWorld.h"
#include "RecordSide.h"
#include "Statements.h"
#include "Workload.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/Chat.h"
#include "core/database/records/RecordSupport.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/session/LoginManager.h"
#include "core/shell/FeatureControl.h"

namespace dbbench {

using bench::BareDatabase;
using bench::MessageSet;

// Built on the first call and alive until after main returns. That is why main closes the two bare
// connections itself, before the run folder is removed.
World& world() {
  static World w;
  return w;
}

// Both branches hand out the statement constant itself. BareDatabase keys its prepared statements
// by that address, so a text built anew for each call would not find its prepared statement again.
const char* unreadChatsSql() {
  return world().withUndecrypted ? bench::sql::kUnreadChatsByRoomWithUndecrypted : bench::sql::kUnreadChatsByRoom;
}
// Follows the same flag as the grouped count, so that the bare side counts the rows the record
// side counts in this edition.
const char* unreadOneRoomSql() {
  return world().withUndecrypted ? bench::sql::kUnreadOneRoomWithUndecrypted : bench::sql::kUnreadOneRoom;
}

// --- Storing: each room's messages in transactions of one fetched page, as the receiver does ---

bool storeRecord(Kind& kind) {
  World& w = world();
  // Ids present mean the set is already stored, so the other steps and the checks can call this
  // freely without inserting the rows twice.
  if (!kind.recordIds.empty()) return true;
  QString error;
  std::vector<qint64> ids;
  // Room for all ids is taken up front, so the vector does not grow and copy itself while the
  // pages are being stored.
  ids.reserve(kind.set.rows.size());
  const bool ok = kind.group ? bench::insertGroupChats(kind.set, w.sizes.transactionPage, ids, error)
                             : bench::insertChats(kind.set, w.sizes.transactionPage, ids, error);
  if (!ok) {
    w.problem(QStringLiteral("record side: storing %1 failed: %2").arg(kind.name(), error));
    return false;
  }
  // The ids are handed over only after the whole set went in, so a non-empty recordIds stands for
  // a complete store, which the early return above relies on.
  kind.recordIds = std::move(ids);
  return true;
}

bool storeBare(Kind& kind) {
  World& w = world();
  if (!kind.bareIds.empty()) return true;
  std::vector<qint64> ids;
  ids.reserve(kind.set.rows.size());
  // Goes through the read-write connection; the pages and counts are later read through bareRead,
  // a second connection to the same file, which sees rows once they are committed.
  if (!w.bareWrite.insertRooms(kind.bareInsertSql, kind.set, kind.group, w.sizes.transactionPage, ids)) {
    w.problem(QStringLiteral("bare side: storing %1 failed: %2")
                  .arg(kind.name(), QString::fromStdString(w.bareWrite.error())));
    return false;
  }
  kind.bareIds = std::move(ids);
  return true;
}

// Valid for a single iteration: a second one would find the ids in place and time an empty call.
// registerSteps fixes the count at one for store steps, and the item count set at the end assumes
// it too.
void insertRecord(benchmark::State& state, Kind* kind) {
  for (auto _ : state) {
    if (!storeRecord(*kind)) state.SkipWithError("storing failed");
  }
  state.SetItemsProcessed(static_cast<int64_t>(kind->set.rows.size()));
}

// The same single-iteration rule holds here, because storeBare also returns at once when its ids
// are there.
void insertBare(benchmark::State& state, Kind* kind) {
  for (auto _ : state) {
    if (!storeBare(*kind)) state.SkipWithError("storing failed");
  }
  state.SetItemsProcessed(static_cast<int64_t>(kind->set.rows.size()));
}

// --- A page of the room (group) in the middle of the table, as the chat view asks for it ---

QList<ChatPtr> recordChatPage(const ChatRoomPtr& room, qint64 offset) {
  const World& w = world();
  return room->loadMessageswithOffsetAvoidInprogressAndExpired(offset, w.sizes.pageSize, w.recordAccount);
}

QList<GroupChatPtr> recordGroupPage(const GroupInfoPtr& group, qint64 offset) {
  const World& w = world();
  // The group's method is given a 32-bit offset. The offsets used here, 0 and the configured older
  // offset, come from small sizes, so the narrowing loses nothing.
  return group->loadMessageswithOffsetAvoidInprogressAndExpired(static_cast<qint32>(offset), w.sizes.pageSize,
                                                                w.recordAccount);
}

bool barePage(const Kind& kind, qint64 roomId, qint64 offset, std::vector<bench::PlainMessage>& rows) {
  World& w = world();
  // Callers pass the same vector again and again, so the previous page has to go first; clearing
  // keeps its capacity for the next one.
  rows.clear();
  const qint64 count = w.sizes.pageSize;
  bool ok;
  if (w.withUndecrypted) {
    // The values follow the order of the placeholders: the room first, the page size and offset
    // last. This statement takes eleven values and the plain one below takes six, so a statement
    // and its list must change together. The literals are written as qint64 so that BareValue
    // takes its integer alternative.
    ok = w.bareRead.readMessages(
        kind.group ? bench::sql::kGroupPageWithUndecrypted : bench::sql::kChatPageWithUndecrypted,
        {roomId, qint64{30}, qint64{200}, qint64{402}, qint64{-2}, qint64{402}, qint64{30}, qint64{200}, qint64{400},
         count, offset},
        rows);
  } else {
    ok = w.bareRead.readMessages(kind.group ? bench::sql::kGroupPage : bench::sql::kChatPage,
                                 {roomId, qint64{30}, qint64{200}, qint64{402}, count, offset}, rows);
  }
  if (!ok) w.problem(QStringLiteral("bare side: paging failed: %1").arg(QString::fromStdString(w.bareRead.error())));
  // The statement answers newest first, while the record side returns oldest first: ids 9, 8, 7
  // become 7, 8, 9. The turn is part of the timed work, and verifyPage compares the ids in this
  // order.
  std::reverse(rows.begin(), rows.end());
  return ok;
}

void pageRecord(benchmark::State& state, Kind* kind, qint64 offset) {
  World& w = world();
  // Stores outside the timed loop. When the store step was filtered out, the page is still read
  // from a table of full size.
  if (!storeRecord(*kind)) return state.SkipWithError("storing failed");
  // Reduces both kinds to the number of rows, so that one loop can time either of them.
  auto page = [&] {
    return kind->group ? recordGroupPage(w.middleGroup, offset).size() : recordChatPage(w.middleRoom, offset).size();
  };
  page();  // warm: the pool's connection opens and is keyed on first use
  for (auto _ : state) {
    // An empty page would be timed as a very fast one, so it ends the step with an error instead.
    if (page() == 0) {
      w.problem(QStringLiteral("record side: a page came back empty"));
      return state.SkipWithError("empty page");
    }
  }
}

void pageBare(benchmark::State& state, Kind* kind, qint64 offset) {
  if (!storeBare(*kind)) return state.SkipWithError("storing failed");
  std::vector<bench::PlainMessage> rows;
  // An untimed first call, matching the one on the record side: it prepares the statement, which
  // the connection then reuses, and lets the vector grow to a page.
  barePage(*kind, kind->middleRoomId, offset, rows);
  for (auto _ : state) {
    if (!barePage(*kind, kind->middleRoomId, offset, rows) || rows.empty()) {
      world().problem(QStringLiteral("bare side: a page came back empty"));
      return state.SkipWithError("paging failed");
    }
  }
}

// --- Unread counts ---

std::map<qint64, qint64> recordUnreadChats() {
  QMap<QString, int> counts;
  // The lambda writes into the local map by reference, and the map is read right after the call. A
  // pool that did not run leaves it empty, which is recorded as a problem rather than passed off
  // as no unread messages.
  if (!records::inReadPool(
          [&](database::Connection& db) { counts = Chat::unreadMessagesGroupByRoomIDWithDataBase(db); }))
    world().problem(QStringLiteral("record side: the read pool did not run"));
  // The record API keys its counts by text; they are turned into numeric ids so that the maps of
  // the two sides can be compared.
  return bench::countsFromRecord(counts);
}

std::map<qint64, qint64> bareUnreadChats() {
  World& w = world();
  std::map<qint64, qint64> counts;
  // The two queries add into one map: a room with 3 from the first and 1 from the second ends at
  // 4. If the first fails, the second is not run. The value bound to the album query is 0 for
  // rooms and 1 for groups.
  if (!w.bareRead.readCounts(unreadChatsSql(), {}, counts) ||
      !w.bareRead.readCounts(bench::sql::kUnreadAlbumByRoom, {qint64{0}}, counts))
    w.problem(QStringLiteral("bare side: unread counts failed: %1").arg(QString::fromStdString(w.bareRead.error())));
  return counts;
}

void BM_UnreadChatsRecord(benchmark::State& state) {
  if (!storeRecord(world().chats)) return state.SkipWithError("storing failed");
  // One untimed call first, so that opening and keying the pool's connection does not fall into
  // the first iteration.
  recordUnreadChats();
  for (auto _ : state) benchmark::DoNotOptimize(recordUnreadChats());
}

void BM_UnreadChatsBare(benchmark::State& state) {
  if (!storeBare(world().chats)) return state.SkipWithError("storing failed");
  bareUnreadChats();
  // The result is handed to DoNotOptimize so that the compiler cannot drop the call. Its content
  // is not looked at here; verifyChatUnread compares it after the timings.
  for (auto _ : state) benchmark::DoNotOptimize(bareUnreadChats());
}

// Narrows the id to int for the record method; the room ids this benchmark makes are small enough
// to fit.
qint64 recordUnreadOneRoom(qint64 roomId) {
  return Chat::unreadMessagesByRoom(static_cast<int>(roomId));
}

qint64 bareUnreadOneRoom(qint64 roomId) {
  World& w = world();
  const std::optional<qint64> n = w.bareRead.scalar(unreadOneRoomSql(), {roomId});
  if (!n) {
    w.problem(
        QStringLiteral("bare side: unread count of a room failed: %1").arg(QString::fromStdString(w.bareRead.error())));
    // No count can be negative, so a failed query also shows up as a mismatch in verifyChatUnread.
    return -1;
  }
  return *n;
}

void BM_UnreadOneRoomRecord(benchmark::State& state) {
  if (!storeRecord(world().chats)) return state.SkipWithError("storing failed");
  const auto& rooms = world().chats.set.roomIds;
  recordUnreadOneRoom(rooms[0]);
  size_t i = 0;
  // Walks the rooms in turn and starts again at the end: with 4 rooms the indexes are 0, 1, 2, 3,
  // 0. A single room asked for over and over would measure little more than cached pages. The set
  // must have at least one room.
  for (auto _ : state) benchmark::DoNotOptimize(recordUnreadOneRoom(rooms[i++ % rooms.size()]));
}

void BM_UnreadOneRoomBare(benchmark::State& state) {
  if (!storeBare(world().chats)) return state.SkipWithError("storing failed");
  const auto& rooms = world().chats.set.roomIds;
  bareUnreadOneRoom(rooms[0]);
  size_t i = 0;
  // Visits the rooms in the same order as the record side, so both are timed on the same
  // questions.
  for (auto _ : state) benchmark::DoNotOptimize(bareUnreadOneRoom(rooms[i++ % rooms.size()]));
}

std::map<qint64, qint64> recordUnreadGroups() {
  QMap<QString, int> counts;
  if (!records::inReadPool(
          [&](database::Connection& db) { counts = GroupChat::unreadMessagesGroupByGroupIDWithDataBase(db); }))
    world().problem(QStringLiteral("record side: the read pool did not run"));
  return bench::countsFromRecord(counts);
}

std::map<qint64, qint64> bareUnreadGroups() {
  World& w = world();
  std::map<qint64, qint64> counts;
  // The choice by edition is made here as in unreadChatsSql, and again yields the constant whose
  // address the statement cache uses.
  const char* sql = w.withUndecrypted ? bench::sql::kUnreadGroupChatsWithUndecrypted : bench::sql::kUnreadGroupChats;
  // The album counts are added to the message counts of the same group, with 1 bound to select the
  // groups' part.
  if (!w.bareRead.readCounts(sql, {}, counts) ||
      !w.bareRead.readCounts(bench::sql::kUnreadAlbumByRoom, {qint64{1}}, counts))
    w.problem(QStringLiteral("bare side: unread counts of the groups failed: %1")
                  .arg(QString::fromStdString(w.bareRead.error())));
  return counts;
}

void BM_UnreadGroupsRecord(benchmark::State& state) {
  if (!storeRecord(world().groups)) return state.SkipWithError("storing failed");
  // Warms the pool's connection before the timing, as in the step for rooms.
  recordUnreadGroups();
  for (auto _ : state) benchmark::DoNotOptimize(recordUnreadGroups());
}

void BM_UnreadGroupsBare(benchmark::State& state) {
  if (!storeBare(world().groups)) return state.SkipWithError("storing failed");
  bareUnreadGroups();
  for (auto _ : state) benchmark::DoNotOptimize(bareUnreadGroups());
}

qint64 recordUnreadOneGroup(qint64 groupId) {
  return GroupChat::unreadMessagesByGroup(static_cast<int>(groupId));
}

qint64 bareUnreadOneGroup(qint64 groupId) {
  World& w = world();
  const char* sql = w.withUndecrypted ? bench::sql::kUnreadOneGroupWithUndecrypted : bench::sql::kUnreadOneGroup;
  const std::optional<qint64> n = w.bareRead.scalar(sql, {groupId});
  if (!n) {
    w.problem(QStringLiteral("bare side: unread count of a group failed: %1")
                  .arg(QString::fromStdString(w.bareRead.error())));
    // As with the rooms, -1 cannot be mistaken for a count, so the caller needs no separate error
    // path.
    return -1;
  }
  return *n;
}

void BM_UnreadOneGroupRecord(benchmark::State& state) {
  if (!storeRecord(world().groups)) return state.SkipWithError("storing failed");
  const auto& groups = world().groups.set.roomIds;
  recordUnreadOneGroup(groups[0]);
  size_t i = 0;
  // Rotates through the groups like the step for rooms does through its rooms.
  for (auto _ : state) benchmark::DoNotOptimize(recordUnreadOneGroup(groups[i++ % groups.size()]));
}

void BM_UnreadOneGroupBare(benchmark::State& state) {
  if (!storeBare(world().groups)) return state.SkipWithError("storing failed");
  const auto& groups = world().groups.set.roomIds;
  bareUnreadOneGroup(groups[0]);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(bareUnreadOneGroup(groups[i++ % groups.size()]));
}

// --- Opening the account's database ---

// Both files hold every message before they are opened.
bool storeAll() {
  World& w = world();
  // The two kinds are stored in separate statements, so the groups are attempted even when the
  // one-to-one messages failed, and the problems of both are recorded.
  const bool chats = storeRecord(w.chats) && storeBare(w.chats);
  const bool groups = storeRecord(w.groups) && storeBare(w.groups);
  return chats && groups;
}

void BM_OpenRecord(benchmark::State& state) {
  World& w = world();
  if (!storeAll()) return state.SkipWithError("storing failed");
  DataBaseManager& manager = DataBaseManager::instance();
  for (auto _ : state) {
    // Closing the previous queue and pool is left out of the time; the timed part starts with
    // nothing open for the account.
    state.PauseTiming();
    // Closes and forgets the account's queue and pool, as after a sign-out.
    manager.resetForTesting();
    state.ResumeTiming();
    const auto queue = manager.getDBQueue();
    const auto pool = manager.getReadOnlyDBPool();
    // Stays at -1 when there is no queue or no row, and the test below then treats the opening as
    // failed.
    qint64 tables = -1;
    if (queue) {
      queue->inDatabase([&](database::Connection& db) {
        // Opening is timed up to a first read because SQLCipher derives the key and decrypts a
        // page when the file is first accessed, not when the key is set. Without it the most
        // expensive part would be missing. The pool is just fetched; nothing is read through it
        // here.
        database::ResultSet rs = db.executeQuery(QString::fromLatin1(bench::sql::kFirstRead));
        if (rs.next()) tables = rs.longLongIntForColumn(0);
      });
    }
    if (!queue || !pool || tables <= 0) {
      w.problem(QStringLiteral("record side: opening the account database failed"));
      return state.SkipWithError("open failed");
    }
  }
}

void BM_OpenBare(benchmark::State& state) {
  World& w = world();
  if (!storeAll()) return state.SkipWithError("storing failed");
  for (auto _ : state) {
    // A new object per iteration, so no connection or prepared statement carries over from the one
    // before.
    BareDatabase db;
    const bool opened =
        db.open(w.barePath, w.passPhrase, database::Connection::kOpenReadWrite | database::Connection::kOpenCreate);
    // The same first read as on the record side, so both times include deriving the key. A file
    // that did not open gives nullopt and ends the step below.
    const std::optional<qint64> tables = opened ? db.scalar(bench::sql::kFirstRead) : std::nullopt;
    // Closing is untimed here because the record side closes inside its pause too.
    state.PauseTiming();
    db.close();
    state.ResumeTiming();
    if (!tables || *tables <= 0) {
      w.problem(QStringLiteral("bare side: opening the database failed: %1").arg(QString::fromStdString(db.error())));
      return state.SkipWithError("open failed");
    }
  }
}

// --- Results and the ratio table ---

using benchsupport::RatioReporter;
using benchsupport::Result;

// One row of the result table with the two functions it compares. The key with "/record" or
// "/bare" appended is the benchmark's name; registerSteps builds it and printTable looks it up, so
// the two must agree.
struct Step {
  std::string key;
  QString label;
  std::function<void(benchmark::State&)> record;
  std::function<void(benchmark::State&)> bare;
  // Decides how registerSteps runs the step: Once for storing, which cannot be repeated on the
  // same rows, Read for calls iterated up to a minimum time, and Open for single iterations
  // repeated several times.
  enum Timing { Once, Read, Open } timing;
};

// The order matters, since benchmarks run as they are registered. Each insert step stands before
// the reads of its kind: a read step stores missing rows untimed, which would leave a later insert
// step nothing to measure. Opening comes last, when both files are full.
std::vector<Step> steps() {
  World& w = world();
  const bench::Sizes& s = w.sizes;
  const QLocale c(QLocale::English);
  // Writes numbers with English digit grouping, so 1000000 appears as 1,000,000 whatever the
  // machine's locale.
  auto n = [&c](qint64 v) { return c.toString(v); };
  // The lambdas below copy these pointers and the offset, because they run long after this
  // function has returned. What they point to is part of the static world and stays in place.
  Kind* chats = &w.chats;
  Kind* groups = &w.groups;
  const qint64 older = s.olderOffset;
  const QString inTable = QStringLiteral("%1 rows in the table");
  std::vector<Step> list = {
      {"chat_insert",
       QStringLiteral("store %1 one-to-one messages in %2 rooms (%3 stored before)")
           .arg(n(s.messages), n(s.rooms), n(s.historyMessages)),
       [chats](benchmark::State& st) { insertRecord(st, chats); },
       [chats](benchmark::State& st) { insertBare(st, chats); }, Step::Once},
      {"chat_page",
       QStringLiteral("newest %1 messages of a room, %2")
           .arg(s.pageSize)
           .arg(inTable.arg(n(s.historyMessages + s.messages))),
       [chats](benchmark::State& st) { pageRecord(st, chats, 0); },
       [chats](benchmark::State& st) { pageBare(st, chats, 0); }, Step::Read},
      {"chat_page_older", QStringLiteral("%1 messages of that room, %2 below its newest").arg(s.pageSize).arg(n(older)),
       [chats, older](benchmark::State& st) { pageRecord(st, chats, older); },
       [chats, older](benchmark::State& st) { pageBare(st, chats, older); }, Step::Read},
      {"chat_unread_rooms", QStringLiteral("unread counts of all %1 rooms").arg(n(s.rooms + s.historyRooms)),
       BM_UnreadChatsRecord, BM_UnreadChatsBare, Step::Read},
      {"chat_unread_room", QStringLiteral("unread count of one room"), BM_UnreadOneRoomRecord, BM_UnreadOneRoomBare,
       Step::Read},
      {"group_insert",
       QStringLiteral("store %1 group messages in %2 groups (%3 stored before)")
           .arg(n(s.groupMessages), n(s.groups), n(s.historyGroupMessages)),
       [groups](benchmark::State& st) { insertRecord(st, groups); },
       [groups](benchmark::State& st) { insertBare(st, groups); }, Step::Once},
      {"group_page",
       QStringLiteral("newest %1 messages of a group, %2")
           .arg(s.pageSize)
           .arg(inTable.arg(n(s.historyGroupMessages + s.groupMessages))),
       [groups](benchmark::State& st) { pageRecord(st, groups, 0); },
       [groups](benchmark::State& st) { pageBare(st, groups, 0); }, Step::Read},
      {"group_page_older",
       QStringLiteral("%1 messages of that group, %2 below its newest").arg(s.pageSize).arg(n(older)),
       [groups, older](benchmark::State& st) { pageRecord(st, groups, older); },
       [groups, older](benchmark::State& st) { pageBare(st, groups, older); }, Step::Read},
      {"group_unread_groups", QStringLiteral("unread counts of all %1 groups").arg(n(s.groups + s.historyGroups)),
       BM_UnreadGroupsRecord, BM_UnreadGroupsBare, Step::Read},
      {"group_unread_group", QStringLiteral("unread count of one group"), BM_UnreadOneGroupRecord,
       BM_UnreadOneGroupBare, Step::Read},
      {"open", QStringLiteral("open the account database"), BM_OpenRecord, BM_OpenBare, Step::Open},
  };
  return list;
}

// The ratio reporter, taking the median of the runs of one name: the repetitions of a step are
// registered one by one, so that the two sides can take turns.
class AlternatingReporter : public RatioReporter {
 public:
  // Collects the time per operation in seconds. The adjusted time is in the run's own unit, so it
  // is divided by that unit's multiplier: 250 microseconds become 250 / 1000000 = 0.00025. Failed
  // runs and aggregate rows are left out, since they would distort the median. The base class
  // still receives all runs.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations <= 0 || run.run_type != Run::RT_Iteration) continue;
      times_[run.run_name.function_name].push_back(run.GetAdjustedRealTime() /
                                                   benchmark::GetTimeUnitMultiplier(run.time_unit));
    }
    RatioReporter::ReportRuns(runs);
  }
  // Has to be called after the run and before printTable, which reads the seconds replaced here.
  // Times of 2, 9 and 3 sort to 2, 3, 9 and give 3; an even number such as 2, 3, 5, 9 gives the
  // mean of the middle two, 4. A list is never empty, because an entry is created by adding its
  // first time.
  void takeMedians() {
    for (auto& [name, times] : times_) {
      std::sort(times.begin(), times.end());
      const size_t mid = times.size() / 2;
      results[name].seconds = times.size() % 2 ? times[mid] : (times[mid - 1] + times[mid]) / 2;
    }
  }

 private:
  // Seconds per operation by benchmark name. Repetitions are registered under one name, so they
  // gather in one list.
  std::map<std::string, std::vector<double>> times_;
};

// Picks the unit by size, with each limit belonging to the larger unit: 1.0 prints as 1.000 s,
// 0.25 as 250.000 ms and 0.00042 as 420.0 us.
QString timeText(double seconds) {
  if (seconds >= 1.0) return QString::asprintf("%.3f s", seconds);
  if (seconds >= 1e-3) return QString::asprintf("%.3f ms", seconds * 1e3);
  return QString::asprintf("%.1f us", seconds * 1e6);
}

void printTable(const std::vector<Step>& list, const std::map<std::string, Result>& results) {
  const World& w = world();
  std::printf("\nRecord API against bare SQLCipher, %s form (reads: median of the repetitions)\n",
              w.full ? "full" : "short");
  std::printf("%-66s %14s %14s  %s\n", "step (time per operation)", "record API", "bare SQLCipher", "record/bare");
  for (const Step& step : list) {
    const auto rec = results.find(step.key + "/record");
    const auto bare = results.find(step.key + "/bare");
    // A step left out by a filter has no result and a failed one has no usable time; both show a
    // dash, and the ratio needs both sides.
    const bool haveRecord = rec != results.end() && rec->second.ran && !rec->second.failed;
    const bool haveBare = bare != results.end() && bare->second.ran && !bare->second.failed;
    QString ratio = QStringLiteral("-");
    if (haveRecord && haveBare && bare->second.seconds > 0) {
      const double r = rec->second.seconds / bare->second.seconds;
      // The mark is decided on the unrounded ratio, so 1.504 prints as "1.50x *". It is
      // information for the reader: a ratio over the goal adds no problem and leaves the exit
      // status alone.
      ratio = QString::asprintf("%.2fx%s", r, r > 1.5 ? " *" : "");
    }
    std::printf("%-66s %14s %14s  %s\n", qPrintable(step.label),
                qPrintable(haveRecord ? timeText(rec->second.seconds) : QStringLiteral("-")),
                qPrintable(haveBare ? timeText(bare->second.seconds) : QStringLiteral("-")), qPrintable(ratio));
  }
  std::printf("* over the 1.5x goal\n");
}

// The two sides take turns: a store step's sides run once each, the first side changing from
// one store step to the next; a read or an open is repeated, each repetition registered on its
// own, record and bare in turn, the first changing from one repetition to the next. The median
// of the repetitions is taken, so that a burst of load on the machine does not decide the ratio.
void registerSteps(const std::vector<Step>& list) {
  const World& w = world();
  // Carried from step to step and flipped after each repetition. The first store step starts with
  // the record side. It and the four read steps of three repetitions after it make 13 flips, so
  // the group store step starts with the bare side; with five repetitions there are 21 flips and
  // the same result.
  bool recordFirst = true;
  for (const Step& step : list) {
    const int repetitions = step.timing == Step::Once   ? 1
                            : step.timing == Step::Open ? (w.full ? 10 : 3)
                                                        : (w.full ? 5 : 3);
    for (int rep = 0; rep < repetitions; ++rep) {
      // Registers the pair for this repetition in the current order. Three repetitions starting
      // with the record side run as record, bare, bare, record, record, bare.
      for (const bool record : {recordFirst, !recordFirst}) {
        benchmark::internal::Benchmark* b =
            benchmark::RegisterBenchmark((step.key + (record ? "/record" : "/bare")).c_str(),
                                         [fn = record ? step.record : step.bare](benchmark::State& st) { fn(st); });
        // Storing and opening are held to one iteration: a second store would do nothing, and an
        // opening is measured as a single event. A read is iterated by the library until the
        // minimum time is reached. The units affect the library's own output; the reporter
        // converts back to seconds.
        switch (step.timing) {
          case Step::Once:
          case Step::Open:
            b->Iterations(1)->Unit(benchmark::kMillisecond);
            break;
          case Step::Read:
            b->Unit(benchmark::kMicrosecond);
            b->MinTime(w.full ? 0.2 : 0.02);
            break;
        }
      }
      recordFirst = !recordFirst;
    }
  }
}

// --- Set-up: a private home, keychain file and account; one file per side of the same schema ---

const char kBulkBegin[] = "BEGIN EXCLUSIVE TRANSACTION";
// These statements are named arrays because BareDatabase caches prepared statements by address, so
// the begin and commit of each chunk reuse the same two.
const char kBulkCommit[] = "COMMIT TRANSACTION";
// A negative cache_size is in KiB, so this is 1 GiB. The setting belongs to the connection and
// ends when setUp closes it after the bulk load, so the timed connection does not have it.
const char kBulkCache[] = "PRAGMA cache_size = -1048576";

// Rows of other rooms, stored before the timings into the bare side's file in large
// transactions; the kind learns where they end, their unread counts and its middle room.
bool storeHistory(Kind& kind, int count, int rooms, qint64 firstRoomId, quint32 seed) {
  World& w = world();
  kind.historyRows = count;
  kind.historyRooms = rooms;
  kind.historyFirstRoomId = firstRoomId;
  kind.historySeed = seed;
  // The set's rows follow the bulk rows: with 1000 of those, the first row stored by a timed step
  // is expected at id 1001.
  kind.set.firstId = count + 1;
  bool ok = true;
  bench::forEachChunk(w.recordAccount, count, rooms, firstRoomId, kind.group, seed, 100, [&](const MessageSet& chunk) {
    // The count is assigned, not added, so a chunk must hold whole rooms; a room split over two
    // chunks would keep the later part alone.
    for (const auto& [room, unread] : bench::expectedUnread(chunk, w.withUndecrypted))
      kind.historyUnread[room] = unread;
    // One transaction per chunk avoids a commit for each row. The chain stops at the first
    // failure, so a chunk whose rows did not all go in is not committed.
    ok = w.bareWrite.execute(kBulkBegin) && w.bareWrite.insertAll(kind.bareInsertSql, chunk, kind.group) &&
         w.bareWrite.execute(kBulkCommit);
    return ok;
  });
  if (!ok) {
    w.problem(
        QStringLiteral("storing the rows of other rooms failed: %1").arg(QString::fromStdString(w.bareWrite.error())));
    return false;
  }
  // The room holding the table's middle row once the store step has run.
  const qint64 middleRow = std::min<qint64>((count + static_cast<qint64>(kind.set.rows.size())) / 2, count - 1);
  // The rows are spread over the rooms in order, so a row's share of the table gives its room.
  // With 1000 bulk rows in 10 rooms and a set of 200, the middle row is 600 and the room 600 * 10
  // / 1000 = 6. With 100 bulk rows and a set of 300, the middle 200 is cut to 99, the last bulk
  // row, which gives room 9. count must not be zero.
  kind.middleRoom = static_cast<int>(middleRow * rooms / count);
  kind.middleRoomId = firstRoomId + kind.middleRoom;
  // The same seed and arguments as the bulk store make the same rows again, so this room can be
  // checked without keeping all the others in memory.
  kind.middleSet = bench::makeRoom(w.recordAccount, count, rooms, firstRoomId, kind.group, seed, kind.middleRoom, 1);
  return true;
}

// Used twice by setUp: for the bulk load, and again after the file was copied, for the connection
// the timed store steps write through.
bool openBare() {
  World& w = world();
  return w.bareWrite.open(w.barePath, w.passPhrase,
                          database::Connection::kOpenReadWrite | database::Connection::kOpenCreate);
}

// The order of the steps carries the set-up: the edition flag before any expected count, the bare
// file filled and closed before it is copied, the copy in place before the record side opens it. A
// failing step records a problem and returns false, and main then runs no benchmark.
bool setUp() {
  World& w = world();
  w.withUndecrypted = FeatureControl::instance().showNeedDecodeMsg();
  w.chats.set = bench::makeMessages(w.recordAccount, w.sizes.messages, w.sizes.rooms, 1, false, 0x5eed1u);
  w.chats.bareInsertSql = bench::sql::kInsertChat;
  w.chats.countSql = bench::sql::kCountChats;
  w.chats.allSql = bench::sql::kAllChats;
  // Set before storeHistory is called for the groups, which reads it to choose the columns to
  // bind.
  w.groups.group = true;
  w.groups.set = bench::makeMessages(w.recordAccount, w.sizes.groupMessages, w.sizes.groups, 7001, true, 0x6a11u);
  w.groups.bareInsertSql = bench::sql::kInsertGroupChat;
  w.groups.countSql = bench::sql::kCountGroupChats;
  w.groups.allSql = bench::sql::kAllGroupChats;

  // The bare side's file gets the schema from the same schema step, then the rows of other rooms
  // in bulk; the record side's file starts as a copy of it (the same schema, key and rows).
  DataBaseManager& manager = DataBaseManager::instance();
  manager.createDBWithAccountName(w.bareAccount);
  w.barePath = DataBaseManager::databasePathForAccount(w.bareAccount);
  // Both files use this one pass phrase. A copied SQLCipher file opens with the same phrase
  // because its salt lies in the file itself.
  w.passPhrase = DataBaseManager::getSecureUUID().toUtf8();
  if (!openBare() || !w.bareWrite.execute(kBulkCache) ||
      !storeHistory(w.chats, w.sizes.historyMessages, w.sizes.historyRooms, 100001, 0x41a5u) ||
      !storeHistory(w.groups, w.sizes.historyGroupMessages, w.sizes.historyGroups, 200001, 0x41a6u)) {
    w.problem(QStringLiteral("bare side: the database could not be prepared: %1")
                  .arg(QString::fromStdString(w.bareWrite.error())));
    return false;
  }
  w.bareWrite.close();  // the last connection: the log is written into the file
  const QString recordPath = DataBaseManager::databasePathForAccount(w.recordAccount);
  QDir().mkpath(QFileInfo(recordPath).absolutePath());
  // Copies the database file alone, not a log beside it, which is why the connection had to be
  // closed first. QFile::copy does not create folders and refuses to replace an existing file, so
  // the folder is made above and the record account must not have a database yet.
  if (!QFile::copy(w.barePath, recordPath)) {
    w.problem(QStringLiteral("record side: the prepared file could not be copied to %1").arg(recordPath));
    return false;
  }

  // The manager's getters take no account, so the login name is set before they are called, and
  // after the copy, so that they find the prepared file.
  LoginManager::instance().setLoginAccountName(w.recordAccount);
  if (!manager.getDBQueue() || !manager.getReadOnlyDBPool()) {
    w.problem(QStringLiteral("record side: the account database did not open"));
    return false;
  }
  // Opens the bare side again, now with one connection for writing and one for reading. The row
  // count shows that the key fits and the bulk rows are there; a failed query gives nullopt, which
  // differs from any count.
  if (!openBare() ||
      !w.bareRead.open(w.barePath, w.passPhrase,
                       database::Connection::kOpenReadOnly | database::Connection::kOpenNoMutex) ||
      w.bareRead.scalar(bench::sql::kCountChats) != w.chats.historyRows) {
    w.problem(QStringLiteral("bare side: the database did not open with its schema: %1")
                  .arg(QString::fromStdString(w.bareRead.error() + w.bareWrite.error())));
    return false;
  }
  // The rooms are added in the order of the set's ids, because verify uses one index for both
  // lists. An id is all these objects are given.
  for (qint64 roomId : w.chats.set.roomIds) {
    auto room = std::make_shared<ChatRoom>();
    room->setID(roomId);
    w.rooms.push_back(room);
  }
  for (qint64 groupId : w.groups.set.roomIds) {
    auto group = std::make_shared<GroupInfo>();
    group->groupId = groupId;
    w.groupInfos.push_back(group);
  }
  // The middle room and group come from the bulk rows, not from the timed set, so they need
  // objects of their own.
  w.middleRoom = std::make_shared<ChatRoom>();
  w.middleRoom->setID(w.chats.middleRoomId);
  w.middleGroup = std::make_shared<GroupInfo>();
  w.middleGroup->groupId = w.groups.middleRoomId;
  return true;
}

using benchsupport::fullFormAsked;

}  // namespace dbbench

using namespace dbbench;

int main(int argc, char** argv) {
  World& w = world();
  w.full = fullFormAsked(argc, argv);
  w.sizes = w.full ? bench::fullSizes() : bench::shortSizes();

  // Everything the run writes (account files, keychain file, preferences) stays in a folder of
  // its own, removed at the end.
  QTemporaryDir root(QDir::tempPath() + QStringLiteral("/dnmr-bench-XXXXXX"));
  // Status 2 means that no run folder could be made; a failed set-up, step or check ends with 1.
  if (!root.isValid()) return 2;
  // Comes before setUp, the first code here to create account files, so that those land in the run
  // folder.
  benchsupport::useRunFolder(root.path());

  QCoreApplication app(argc, argv);
  const auto logger = benchsupport::silenceLogs();

  benchmark::Initialize(&argc, argv);
  // Stays at 1 when setUp fails, so a run that measured nothing cannot end as a success.
  int status = 1;
  if (setUp()) {
    const std::vector<Step> list = steps();
    registerSteps(list);
    AlternatingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // After the benchmarks and before the table, which would otherwise show times that are not the
    // medians.
    reporter.takeMedians();
    verify();
    // A failed benchmark becomes a problem before the status is worked out. A step left out by a
    // filter has no entry here and does not count as failed.
    for (const auto& [name, result] : reporter.results)
      if (result.failed) w.problem(QStringLiteral("benchmark %1 failed").arg(QString::fromStdString(name)));
    printTable(list, reporter.results);
    status = w.problems.isEmpty() ? 0 : 1;
  }
  // Pushes the table out before anything goes to stderr, so the two do not mix when both end up in
  // one place.
  std::fflush(stdout);
  if (!w.problems.isEmpty()) {
    constexpr qsizetype kShown = 20;
    std::fprintf(stderr, "\nThe benchmark failed:\n");
    // Prints at most 20 problems: with 25 recorded, 20 are listed and the line after them says 5
    // more.
    for (qsizetype i = 0; i < std::min(kShown, w.problems.size()); ++i)
      std::fprintf(stderr, "  %s\n", qPrintable(w.problems.at(i)));
    if (w.problems.size() > kShown)
      std::fprintf(stderr, "  ... and %lld more\n", static_cast<long long>(w.problems.size() - kShown));
  } else if (status == 0) {
    std::printf("Checks passed: both sides stored and read the same rows, as the data holds them.\n");
  }

  // The connections live in the static world and the record side in a singleton, both of which
  // outlast main's locals. They are closed here so that no file is still open when the temporary
  // folder is removed on return.
  w.bareWrite.close();
  w.bareRead.close();
  DataBaseManager::instance().resetForTesting();
  dnmrlog::uninstall(logger.get());
  return status;
}
