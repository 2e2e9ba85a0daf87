// The account database's record API against bare SQLCipher doing the same work, in one run:
// storing received messages, paging a room's newest messages, unread counts per room, and
// opening the account's database. Both sides work on keyed files of the same schema with the
// same pass phrase; at the end the run checks that both stored and read the same rows and prints
// the time of each side and their ratio.
//
// The short form runs by default; the full form with --full or DNMR_BENCH_FULL=1.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <functional>

#include "../common/BenchSupport.h"
#include "BareSqlCipher.h"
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

namespace {

using bench::BareDatabase;
using bench::MessageSet;

// --- The run's state ---

// One kind of message (one-to-one or group): its rows and what each side stored of them.
struct Kind {
  bool group = false;
  MessageSet set;
  const char* bareInsertSql = nullptr;
  const char* countSql = nullptr;
  const char* allSql = nullptr;
  // Stored ids per side; empty until that side stored its rows.
  std::vector<qint64> recordIds;
  std::vector<qint64> bareIds;
  QString name() const { return group ? QStringLiteral("group messages") : QStringLiteral("one-to-one messages"); }
};

struct World {
  bench::Sizes sizes;
  bool full = false;
  bool withUndecrypted = true;  // the edition counts and pages rows not decrypted yet
  QString recordAccount = QStringLiteral("benchrecord");
  QString bareAccount = QStringLiteral("benchbare");
  QString barePath;
  QByteArray passPhrase;
  Kind chats;
  Kind groups;
  std::vector<ChatRoomPtr> rooms;        // the record side's rooms, one per room of `chats`
  std::vector<GroupInfoPtr> groupInfos;  // and its groups, one per group of `groups`

  // The bare side's connections: read-write as the queue opens it, read-only as the pool does.
  BareDatabase bareWrite;
  BareDatabase bareRead;

  QStringList problems;
  void problem(const QString& text) {
    if (!problems.contains(text)) problems.append(text);
  }
};

World& world() {
  static World w;
  return w;
}

const char* unreadChatsSql() {
  return world().withUndecrypted ? bench::sql::kUnreadChatsByRoomWithUndecrypted : bench::sql::kUnreadChatsByRoom;
}
const char* unreadOneRoomSql() {
  return world().withUndecrypted ? bench::sql::kUnreadOneRoomWithUndecrypted : bench::sql::kUnreadOneRoom;
}

// --- Storing: each room's messages in transactions of one fetched page, as the receiver does ---

bool storeRecord(Kind& kind) {
  World& w = world();
  if (!kind.recordIds.empty()) return true;
  QString error;
  std::vector<qint64> ids;
  ids.reserve(kind.set.rows.size());
  const bool ok = kind.group ? bench::insertGroupChats(kind.set, w.sizes.transactionPage, ids, error)
                             : bench::insertChats(kind.set, w.sizes.transactionPage, ids, error);
  if (!ok) {
    w.problem(QStringLiteral("record side: storing %1 failed: %2").arg(kind.name(), error));
    return false;
  }
  kind.recordIds = std::move(ids);
  return true;
}

bool storeBare(Kind& kind) {
  World& w = world();
  if (!kind.bareIds.empty()) return true;
  std::vector<qint64> ids;
  ids.reserve(kind.set.rows.size());
  if (!w.bareWrite.insertRooms(kind.bareInsertSql, kind.set, kind.group, w.sizes.transactionPage, ids)) {
    w.problem(QStringLiteral("bare side: storing %1 failed: %2")
                  .arg(kind.name(), QString::fromStdString(w.bareWrite.error())));
    return false;
  }
  kind.bareIds = std::move(ids);
  return true;
}

void insertRecord(benchmark::State& state, Kind* kind) {
  for (auto _ : state) {
    if (!storeRecord(*kind)) state.SkipWithError("storing failed");
  }
  state.SetItemsProcessed(static_cast<int64_t>(kind->set.rows.size()));
}

void insertBare(benchmark::State& state, Kind* kind) {
  for (auto _ : state) {
    if (!storeBare(*kind)) state.SkipWithError("storing failed");
  }
  state.SetItemsProcessed(static_cast<int64_t>(kind->set.rows.size()));
}

// --- The newest page of a room or group, as the chat view opens it ---

QList<ChatPtr> recordChatPage(size_t roomIndex) {
  const World& w = world();
  return w.rooms[roomIndex]->loadMessageswithOffsetAvoidInprogressAndExpired(0, w.sizes.pageSize, w.recordAccount);
}

QList<GroupChatPtr> recordGroupPage(size_t groupIndex) {
  const World& w = world();
  return w.groupInfos[groupIndex]->loadMessageswithOffsetAvoidInprogressAndExpired(0, w.sizes.pageSize,
                                                                                   w.recordAccount);
}

// Oldest first, as the records answer (they turn the newest-first rows around).
bool barePage(const Kind& kind, qint64 roomId, std::vector<bench::PlainMessage>& rows) {
  World& w = world();
  rows.clear();
  const qint64 count = w.sizes.pageSize;
  bool ok;
  if (w.withUndecrypted) {
    ok = w.bareRead.readMessages(
        kind.group ? bench::sql::kGroupPageWithUndecrypted : bench::sql::kChatPageWithUndecrypted,
        {roomId, qint64{30}, qint64{200}, qint64{402}, roomId, qint64{-2}, qint64{402}, qint64{30}, qint64{200},
         qint64{400}, count, qint64{0}},
        rows);
  } else {
    ok = w.bareRead.readMessages(kind.group ? bench::sql::kGroupPage : bench::sql::kChatPage,
                                 {roomId, qint64{30}, qint64{200}, qint64{402}, count, qint64{0}}, rows);
  }
  if (!ok) w.problem(QStringLiteral("bare side: paging failed: %1").arg(QString::fromStdString(w.bareRead.error())));
  std::reverse(rows.begin(), rows.end());
  return ok;
}

void BM_PageChatsRecord(benchmark::State& state) {
  World& w = world();
  if (!storeRecord(w.chats)) return state.SkipWithError("storing failed");
  recordChatPage(0);  // warm: the pool's connection opens and is keyed on first use
  size_t i = 0;
  for (auto _ : state) {
    if (recordChatPage(i++ % w.rooms.size()).isEmpty()) {
      w.problem(QStringLiteral("record side: a room's page came back empty"));
      return state.SkipWithError("empty page");
    }
  }
}

void BM_PageGroupsRecord(benchmark::State& state) {
  World& w = world();
  if (!storeRecord(w.groups)) return state.SkipWithError("storing failed");
  recordGroupPage(0);
  size_t i = 0;
  for (auto _ : state) {
    if (recordGroupPage(i++ % w.groupInfos.size()).isEmpty()) {
      w.problem(QStringLiteral("record side: a group's page came back empty"));
      return state.SkipWithError("empty page");
    }
  }
}

void pageBare(benchmark::State& state, Kind* kind) {
  if (!storeBare(*kind)) return state.SkipWithError("storing failed");
  const std::vector<qint64>& ids = kind->set.roomIds;
  std::vector<bench::PlainMessage> rows;
  barePage(*kind, ids[0], rows);
  size_t i = 0;
  for (auto _ : state) {
    if (!barePage(*kind, ids[i++ % ids.size()], rows) || rows.empty()) {
      world().problem(QStringLiteral("bare side: a page came back empty"));
      return state.SkipWithError("paging failed");
    }
  }
}

// --- Unread counts ---

std::map<qint64, qint64> recordUnreadChats() {
  QMap<QString, int> counts;
  if (!records::inReadPool(
          [&](database::Connection& db) { counts = Chat::unreadMessagesGroupByRoomIDWithDataBase(db); }))
    world().problem(QStringLiteral("record side: the read pool did not run"));
  return bench::countsFromRecord(counts);
}

std::map<qint64, qint64> bareUnreadChats() {
  World& w = world();
  std::map<qint64, qint64> counts;
  if (!w.bareRead.readCounts(unreadChatsSql(), {}, counts) ||
      !w.bareRead.readCounts(bench::sql::kUnreadAlbumByRoom, {qint64{0}}, counts))
    w.problem(QStringLiteral("bare side: unread counts failed: %1").arg(QString::fromStdString(w.bareRead.error())));
  return counts;
}

void BM_UnreadChatsRecord(benchmark::State& state) {
  if (!storeRecord(world().chats)) return state.SkipWithError("storing failed");
  recordUnreadChats();
  for (auto _ : state) benchmark::DoNotOptimize(recordUnreadChats());
}

void BM_UnreadChatsBare(benchmark::State& state) {
  if (!storeBare(world().chats)) return state.SkipWithError("storing failed");
  bareUnreadChats();
  for (auto _ : state) benchmark::DoNotOptimize(bareUnreadChats());
}

qint64 recordUnreadOneRoom(qint64 roomId) {
  return Chat::unreadMessagesByRoom(static_cast<int>(roomId));
}

qint64 bareUnreadOneRoom(qint64 roomId) {
  World& w = world();
  const std::optional<qint64> n = w.bareRead.scalar(unreadOneRoomSql(), {roomId});
  if (!n) {
    w.problem(
        QStringLiteral("bare side: unread count of a room failed: %1").arg(QString::fromStdString(w.bareRead.error())));
    return -1;
  }
  return *n;
}

void BM_UnreadOneRoomRecord(benchmark::State& state) {
  if (!storeRecord(world().chats)) return state.SkipWithError("storing failed");
  const auto& rooms = world().chats.set.roomIds;
  recordUnreadOneRoom(rooms[0]);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(recordUnreadOneRoom(rooms[i++ % rooms.size()]));
}

void BM_UnreadOneRoomBare(benchmark::State& state) {
  if (!storeBare(world().chats)) return state.SkipWithError("storing failed");
  const auto& rooms = world().chats.set.roomIds;
  bareUnreadOneRoom(rooms[0]);
  size_t i = 0;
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
  const char* sql = w.withUndecrypted ? bench::sql::kUnreadGroupChatsWithUndecrypted : bench::sql::kUnreadGroupChats;
  if (!w.bareRead.readCounts(sql, {}, counts) ||
      !w.bareRead.readCounts(bench::sql::kUnreadAlbumByRoom, {qint64{1}}, counts))
    w.problem(QStringLiteral("bare side: unread counts of the groups failed: %1")
                  .arg(QString::fromStdString(w.bareRead.error())));
  return counts;
}

void BM_UnreadGroupsRecord(benchmark::State& state) {
  if (!storeRecord(world().groups)) return state.SkipWithError("storing failed");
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
    return -1;
  }
  return *n;
}

void BM_UnreadOneGroupRecord(benchmark::State& state) {
  if (!storeRecord(world().groups)) return state.SkipWithError("storing failed");
  const auto& groups = world().groups.set.roomIds;
  recordUnreadOneGroup(groups[0]);
  size_t i = 0;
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
  const bool chats = storeRecord(w.chats) && storeBare(w.chats);
  const bool groups = storeRecord(w.groups) && storeBare(w.groups);
  return chats && groups;
}

void BM_OpenRecord(benchmark::State& state) {
  World& w = world();
  if (!storeAll()) return state.SkipWithError("storing failed");
  DataBaseManager& manager = DataBaseManager::instance();
  for (auto _ : state) {
    state.PauseTiming();
    // Closes and forgets the account's queue and pool, as after a sign-out.
    manager.resetForTesting();
    state.ResumeTiming();
    const auto queue = manager.getDBQueue();
    const auto pool = manager.getReadOnlyDBPool();
    qint64 tables = -1;
    if (queue) {
      queue->inDatabase([&](database::Connection& db) {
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
    BareDatabase db;
    const bool opened =
        db.open(w.barePath, w.passPhrase, database::Connection::kOpenReadWrite | database::Connection::kOpenCreate);
    const std::optional<qint64> tables = opened ? db.scalar(bench::sql::kFirstRead) : std::nullopt;
    state.PauseTiming();
    db.close();
    state.ResumeTiming();
    if (!tables || *tables <= 0) {
      w.problem(QStringLiteral("bare side: opening the database failed: %1").arg(QString::fromStdString(db.error())));
      return state.SkipWithError("open failed");
    }
  }
}

// --- The checks: both sides stored and read the same rows, and the rows the data calls for ---

template <typename T>
QString listText(const T& values) {
  QStringList parts;
  for (const auto& v : values) parts.append(QString::number(v));
  return parts.join(QLatin1Char(','));
}

QString countsText(const std::map<qint64, qint64>& counts) {
  QStringList parts;
  for (const auto& [room, n] : counts) parts.append(QStringLiteral("%1:%2").arg(room).arg(n));
  return parts.join(QLatin1Char(' '));
}

void compareCounts(const QString& what, const std::map<qint64, qint64>& record, const std::map<qint64, qint64>& bare,
                   const std::map<qint64, qint64>& expected) {
  if (record != bare)
    world().problem(QStringLiteral("%1 differ: record {%2} bare {%3}").arg(what, countsText(record), countsText(bare)));
  if (bare != expected)
    world().problem(QStringLiteral("%1 are not what the data holds: got {%2} expected {%3}")
                        .arg(what, countsText(bare), countsText(expected)));
}

qint64 recordCount(const char* sql) {
  return records::fromWriteQueue<qint64>(
      [sql](database::Connection& db) {
        database::ResultSet rs = db.executeQuery(QString::fromLatin1(sql));
        return rs.next() ? rs.longLongIntForColumn(0) : qint64{-1};
      },
      -1);
}

void checkIds(const QString& what, const std::vector<qint64>& record, const std::vector<qint64>& bare, size_t rows) {
  World& w = world();
  if (record.size() != rows || bare.size() != rows) {
    w.problem(QStringLiteral("%1: %2 rows stored by the record side, %3 by the bare side, %4 given")
                  .arg(what)
                  .arg(record.size())
                  .arg(bare.size())
                  .arg(rows));
    return;
  }
  for (size_t i = 0; i < rows; ++i) {
    if (record[i] != static_cast<qint64>(i + 1) || bare[i] != static_cast<qint64>(i + 1)) {
      w.problem(QStringLiteral("%1: row %2 got id %3 (record) and %4 (bare), expected %5")
                    .arg(what)
                    .arg(i)
                    .arg(record[i])
                    .arg(bare[i])
                    .arg(i + 1));
      return;
    }
  }
}

// The values a page row must hold: those the row was stored with.
template <typename Row>
bool sameNumbers(const Row& got, const bench::MessageValues& m) {
  return got.status == m.status && got.readCount == m.readCount && got.msgType == m.msgType && got.show == m.show &&
         got.time == m.time && got.serverTime == m.serverTime && got.globalId == m.globalId &&
         got.duedate == m.duedate && got.trId == m.trId && got.trTime == m.trTime && got.hashId == m.hashId &&
         got.fromDevice == m.fromDevice && got.topicSequenceId == m.topicSequenceId;
}
struct RowView {
  std::optional<qint64> status, readCount, msgType, show, globalId, trId, hashId, fromDevice, topicSequenceId;
  std::optional<double> time, serverTime, duedate, trTime;
};
RowView viewOf(const Chat& c) {
  auto n = [](const auto& v) -> std::optional<qint64> { return v ? std::optional<qint64>(*v) : std::nullopt; };
  return {n(c.sendStatus), n(c.readCount),  n(c.messageType),     n(c.show), n(c.global_id), n(c.tr_id),
          n(c.hashID),     n(c.fromDevice), n(c.topicSequenceId), c.time,    c.server_time,  c.dueDate,
          c.tr_time};
}
RowView viewOf(const bench::PlainMessage& p) {
  return {p.status,     p.readCount,       p.msgType, p.show,       p.globalId, p.trId,  p.hashId,
          p.fromDevice, p.topicSequenceId, p.time,    p.serverTime, p.duedate,  p.trTime};
}
bool sameTexts(const QString& owner, const QString& msg, const QString& key, const QString& uuid, const QString& unique,
               const bench::MessageValues& m) {
  return owner == m.owner && msg == m.msg && key == m.hashContentKey && uuid == m.fromUuid && unique == m.uniqueId;
}

bool storedAsGiven(const bench::PlainMessage& p, const bench::MessageValues& m, bool group) {
  return sameNumbers(viewOf(p), m) && p.room == m.room &&
         sameTexts(p.owner, p.msg, p.hashContentKey, p.fromUuid, p.uniqueId, m) && p.edited == m.edited &&
         p.hashType == m.hashType && p.sendTime == m.sendTime && p.burnTime == m.burnTime &&
         p.readToDeleteSecond == m.readToDeleteSecond && p.playStatus == m.playStatus && p.noteType == m.noteType &&
         (group ? p.receiver == m.receiver && p.receivedMember == m.receivedMember && p.readMember.isNull()
                : p.feedbackRecord == m.feedbackRecord);
}

// Every stored row of both files, column by column: the two tables are equal, and each row holds
// the values it was given.
void verifyTables(const Kind& kind) {
  World& w = world();
  BareDatabase recordFile;  // read only for the check
  std::vector<bench::PlainMessage> recordRows;
  std::vector<bench::PlainMessage> bareRows;
  if (!recordFile.open(DataBaseManager::databasePathForAccount(w.recordAccount), w.passPhrase,
                       database::Connection::kOpenReadOnly | database::Connection::kOpenNoMutex) ||
      !recordFile.readMessages(kind.allSql, {}, recordRows) || !w.bareRead.readMessages(kind.allSql, {}, bareRows)) {
    w.problem(QStringLiteral("%1: the stored rows could not be read back: %2")
                  .arg(kind.name(), QString::fromStdString(recordFile.error() + w.bareRead.error())));
    return;
  }
  if (recordRows.size() != kind.set.rows.size() || bareRows.size() != kind.set.rows.size()) return;  // counted above
  for (size_t i = 0; i < recordRows.size(); ++i) {
    const bool recordOk = storedAsGiven(recordRows[i], kind.set.rows[i], kind.group);
    const bool bareOk = storedAsGiven(bareRows[i], kind.set.rows[i], kind.group);
    if (!(recordRows[i] == bareRows[i]) || !recordOk || !bareOk) {
      w.problem(QStringLiteral("%1: row %2 is stored differently (record %3, bare %4, the two %5)")
                    .arg(kind.name())
                    .arg(i + 1)
                    .arg(recordOk ? "as given" : "not as given", bareOk ? "as given" : "not as given",
                         recordRows[i] == bareRows[i] ? "equal" : "unequal"));
      return;
    }
  }
}

void verifyStored(Kind& kind) {
  World& w = world();
  if (!storeRecord(kind) || !storeBare(kind)) return;
  const size_t rows = kind.set.rows.size();
  checkIds(kind.name(), kind.recordIds, kind.bareIds, rows);
  const qint64 recordRows = recordCount(kind.countSql);
  const std::optional<qint64> bareRows = w.bareRead.scalar(kind.countSql);
  if (recordRows != static_cast<qint64>(rows) || bareRows != static_cast<qint64>(rows))
    w.problem(QStringLiteral("%1: the table holds %2 rows (record) and %3 (bare), %4 stored")
                  .arg(kind.name())
                  .arg(recordRows)
                  .arg(bareRows.value_or(-1))
                  .arg(rows));
  verifyTables(kind);
}

RowView viewOf(const GroupChat& c) {
  auto n = [](const auto& v) -> std::optional<qint64> { return v ? std::optional<qint64>(*v) : std::nullopt; };
  return {n(c.sendStatus), n(c.readCount),  n(c.messageType),     n(c.show), n(c.global_id), n(c.tr_id),
          n(c.hash_id),    n(c.fromDevice), n(c.topicSequenceId), c.time,    c.server_time,  c.dueDate,
          c.tr_time};
}

// The newest page of every room (or group): the same ids on both sides and as the data calls
// for, and every row holding the values it was stored with.
template <typename Record>
void verifyPages(const Kind& kind, const std::function<QList<std::shared_ptr<Record>>(size_t)>& recordPage) {
  World& w = world();
  const QString what = kind.group ? QStringLiteral("group") : QStringLiteral("room");
  for (size_t r = 0; r < kind.set.roomIds.size(); ++r) {
    const qint64 roomId = kind.set.roomIds[r];
    const QVector<qint64> expected =
        bench::expectedNewestPage(kind.set, static_cast<int>(r), w.sizes.pageSize, w.withUndecrypted);
    const QList<std::shared_ptr<Record>> record = recordPage(r);
    std::vector<bench::PlainMessage> bare;
    barePage(kind, roomId, bare);
    QVector<qint64> recordIds;
    QVector<qint64> bareIds;
    for (const auto& chat : record) recordIds.append(chat->chatId().value_or(0));
    for (const bench::PlainMessage& row : bare) bareIds.append(row.id);
    if (recordIds != bareIds || bareIds != expected) {
      w.problem(QStringLiteral("newest page of %1 %2: record [%3] bare [%4] expected [%5]")
                    .arg(what)
                    .arg(roomId)
                    .arg(listText(recordIds), listText(bareIds), listText(expected)));
      continue;
    }
    for (qsizetype i = 0; i < record.size(); ++i) {
      const bench::MessageValues& m = kind.set.rows[static_cast<size_t>(expected[i] - 1)];
      const Record& c = *record[i];
      const bool recordOk = sameNumbers(viewOf(c), m) && c.chatroomId == m.room &&
                            sameTexts(c.sender, c.text(), c.hashContentKey, c.fromUUID, c.unique_id, m);
      const bool bareOk = storedAsGiven(bare[static_cast<size_t>(i)], m, kind.group);
      if (!recordOk || !bareOk) {
        w.problem(QStringLiteral("row %1 of %2 %3 reads back other values than stored (record %4, bare %5)")
                      .arg(expected[i])
                      .arg(what)
                      .arg(roomId)
                      .arg(recordOk ? "same" : "differs", bareOk ? "same" : "differs"));
        break;
      }
    }
  }
}

void verifyChatUnread() {
  World& w = world();
  const std::map<qint64, qint64> expected = bench::expectedUnread(w.chats.set, w.withUndecrypted);
  compareCounts(QStringLiteral("unread counts of the rooms"), recordUnreadChats(), bareUnreadChats(), expected);
  for (qint64 room : w.chats.set.roomIds) {
    const qint64 record = recordUnreadOneRoom(room);
    const qint64 bare = bareUnreadOneRoom(room);
    const auto it = expected.find(room);
    const qint64 want = it == expected.end() ? 0 : it->second;
    if (record != bare || bare != want)
      w.problem(QStringLiteral("unread count of room %1: record %2, bare %3, expected %4")
                    .arg(room)
                    .arg(record)
                    .arg(bare)
                    .arg(want));
  }
}

void verifyGroupUnread() {
  World& w = world();
  const std::map<qint64, qint64> expected = bench::expectedUnread(w.groups.set, w.withUndecrypted);
  compareCounts(QStringLiteral("unread counts of the groups"), recordUnreadGroups(), bareUnreadGroups(), expected);
  for (qint64 group : w.groups.set.roomIds) {
    const qint64 record = recordUnreadOneGroup(group);
    const qint64 bare = bareUnreadOneGroup(group);
    const auto it = expected.find(group);
    const qint64 want = it == expected.end() ? 0 : it->second;
    if (record != bare || bare != want)
      w.problem(QStringLiteral("unread count of group %1: record %2, bare %3, expected %4")
                    .arg(group)
                    .arg(record)
                    .arg(bare)
                    .arg(want));
  }
}

void verify() {
  World& w = world();
  verifyStored(w.chats);
  verifyStored(w.groups);
  if (!w.chats.recordIds.empty() && !w.chats.bareIds.empty()) {
    verifyPages<Chat>(w.chats, recordChatPage);
    verifyChatUnread();
  }
  if (!w.groups.recordIds.empty() && !w.groups.bareIds.empty()) {
    verifyPages<GroupChat>(w.groups, recordGroupPage);
    verifyGroupUnread();
  }
}

// --- Results and the ratio table ---

using benchsupport::RatioReporter;
using benchsupport::Result;

struct Step {
  std::string key;
  QString label;
  std::function<void(benchmark::State&)> record;
  std::function<void(benchmark::State&)> bare;
  enum Timing { Once, Read, Open } timing;
};

std::vector<Step> steps() {
  World& w = world();
  const bench::Sizes& s = w.sizes;
  const QLocale c(QLocale::English);
  auto n = [&c](int v) { return c.toString(v); };
  Kind* chats = &w.chats;
  Kind* groups = &w.groups;
  std::vector<Step> list = {
      {"chat_insert", QStringLiteral("store %1 one-to-one messages in %2 rooms").arg(n(s.messages), n(s.rooms)),
       [chats](benchmark::State& st) { insertRecord(st, chats); },
       [chats](benchmark::State& st) { insertBare(st, chats); }, Step::Once},
      {"chat_page", QStringLiteral("newest %1 messages of a room").arg(s.pageSize), BM_PageChatsRecord,
       [chats](benchmark::State& st) { pageBare(st, chats); }, Step::Read},
      {"chat_unread_rooms", QStringLiteral("unread counts of all %1 rooms").arg(n(s.rooms)), BM_UnreadChatsRecord,
       BM_UnreadChatsBare, Step::Read},
      {"chat_unread_room", QStringLiteral("unread count of one room"), BM_UnreadOneRoomRecord, BM_UnreadOneRoomBare,
       Step::Read},
      {"group_insert", QStringLiteral("store %1 group messages in %2 groups").arg(n(s.groupMessages), n(s.groups)),
       [groups](benchmark::State& st) { insertRecord(st, groups); },
       [groups](benchmark::State& st) { insertBare(st, groups); }, Step::Once},
      {"group_page", QStringLiteral("newest %1 messages of a group").arg(s.pageSize), BM_PageGroupsRecord,
       [groups](benchmark::State& st) { pageBare(st, groups); }, Step::Read},
      {"group_unread_groups", QStringLiteral("unread counts of all %1 groups").arg(n(s.groups)), BM_UnreadGroupsRecord,
       BM_UnreadGroupsBare, Step::Read},
      {"group_unread_group", QStringLiteral("unread count of one group"), BM_UnreadOneGroupRecord,
       BM_UnreadOneGroupBare, Step::Read},
      {"open", QStringLiteral("open the account database"), BM_OpenRecord, BM_OpenBare, Step::Open},
  };
  return list;
}

QString timeText(double seconds) {
  if (seconds >= 1.0) return QString::asprintf("%.3f s", seconds);
  if (seconds >= 1e-3) return QString::asprintf("%.3f ms", seconds * 1e3);
  return QString::asprintf("%.1f us", seconds * 1e6);
}

void printTable(const std::vector<Step>& list, const std::map<std::string, Result>& results) {
  const World& w = world();
  std::printf("\nRecord API against bare SQLCipher, %s form (reads: median of the repetitions)\n",
              w.full ? "full" : "short");
  std::printf("%-52s %14s %14s  %s\n", "step (time per operation)", "record API", "bare SQLCipher", "record/bare");
  for (const Step& step : list) {
    const auto rec = results.find(step.key + "/record");
    const auto bare = results.find(step.key + "/bare");
    const bool haveRecord = rec != results.end() && rec->second.ran && !rec->second.failed;
    const bool haveBare = bare != results.end() && bare->second.ran && !bare->second.failed;
    QString ratio = QStringLiteral("-");
    if (haveRecord && haveBare && bare->second.seconds > 0) {
      const double r = rec->second.seconds / bare->second.seconds;
      ratio = QString::asprintf("%.2fx%s", r, r > 1.5 ? " *" : "");
    }
    std::printf("%-52s %14s %14s  %s\n", qPrintable(step.label),
                qPrintable(haveRecord ? timeText(rec->second.seconds) : QStringLiteral("-")),
                qPrintable(haveBare ? timeText(bare->second.seconds) : QStringLiteral("-")), qPrintable(ratio));
  }
  std::printf("* over the 1.5x goal\n");
}

void registerSteps(const std::vector<Step>& list) {
  const World& w = world();
  for (const Step& step : list) {
    for (const bool record : {true, false}) {
      benchmark::internal::Benchmark* b =
          benchmark::RegisterBenchmark((step.key + (record ? "/record" : "/bare")).c_str(),
                                       [fn = record ? step.record : step.bare](benchmark::State& st) { fn(st); });
      switch (step.timing) {
        case Step::Once:
          b->Iterations(1)->Unit(benchmark::kMillisecond);
          break;
        case Step::Read:
          // Repeated, and the median taken, so that a burst of load on the machine does not
          // decide the ratio.
          b->Unit(benchmark::kMicrosecond)->Repetitions(w.full ? 5 : 3)->ReportAggregatesOnly(true);
          if (!w.full) b->MinTime(0.02);
          break;
        case Step::Open:
          b->Iterations(w.full ? 10 : 3)->Unit(benchmark::kMillisecond);
          break;
      }
    }
  }
}

// --- Set-up: a private home, keychain file and account; one file per side of the same schema ---

bool setUp() {
  World& w = world();
  LoginManager::instance().setLoginAccountName(w.recordAccount);
  DataBaseManager& manager = DataBaseManager::instance();
  if (!manager.getDBQueue() || !manager.getReadOnlyDBPool()) {
    w.problem(QStringLiteral("record side: the account database did not open"));
    return false;
  }
  // The bare side's file gets the schema from the same schema step.
  manager.createDBWithAccountName(w.bareAccount);
  w.barePath = DataBaseManager::databasePathForAccount(w.bareAccount);
  w.passPhrase = DataBaseManager::getSecureUUID().toUtf8();
  if (!w.bareWrite.open(w.barePath, w.passPhrase,
                        database::Connection::kOpenReadWrite | database::Connection::kOpenCreate) ||
      !w.bareRead.open(w.barePath, w.passPhrase,
                       database::Connection::kOpenReadOnly | database::Connection::kOpenNoMutex) ||
      w.bareRead.scalar(bench::sql::kCountChats) != 0) {
    w.problem(QStringLiteral("bare side: the database did not open with its schema: %1")
                  .arg(QString::fromStdString(w.bareRead.error() + w.bareWrite.error())));
    return false;
  }
  w.withUndecrypted = FeatureControl::instance().showNeedDecodeMsg();
  w.chats.set = bench::makeMessages(w.recordAccount, w.sizes.messages, w.sizes.rooms, 1, false, 0x5eed1u);
  w.chats.bareInsertSql = bench::sql::kInsertChat;
  w.chats.countSql = bench::sql::kCountChats;
  w.chats.allSql = bench::sql::kAllChats;
  w.groups.group = true;
  w.groups.set = bench::makeMessages(w.recordAccount, w.sizes.groupMessages, w.sizes.groups, 7001, true, 0x6a11u);
  w.groups.bareInsertSql = bench::sql::kInsertGroupChat;
  w.groups.countSql = bench::sql::kCountGroupChats;
  w.groups.allSql = bench::sql::kAllGroupChats;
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
  return true;
}

using benchsupport::fullFormAsked;

}  // namespace

int main(int argc, char** argv) {
  World& w = world();
  w.full = fullFormAsked(argc, argv);
  w.sizes = w.full ? bench::fullSizes() : bench::shortSizes();

  // Everything the run writes (account files, keychain file, preferences) stays in a folder of
  // its own, removed at the end.
  QTemporaryDir root(QDir::tempPath() + QStringLiteral("/dnmr-bench-XXXXXX"));
  if (!root.isValid()) return 2;
  benchsupport::useRunFolder(root.path());

  QCoreApplication app(argc, argv);
  const auto logger = benchsupport::silenceLogs();

  benchmark::Initialize(&argc, argv);
  int status = 1;
  if (setUp()) {
    const std::vector<Step> list = steps();
    registerSteps(list);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    verify();
    for (const auto& [name, result] : reporter.results)
      if (result.failed) w.problem(QStringLiteral("benchmark %1 failed").arg(QString::fromStdString(name)));
    printTable(list, reporter.results);
    status = w.problems.isEmpty() ? 0 : 1;
  }
  std::fflush(stdout);
  if (!w.problems.isEmpty()) {
    constexpr qsizetype kShown = 20;
    std::fprintf(stderr, "\nThe benchmark failed:\n");
    for (qsizetype i = 0; i < std::min(kShown, w.problems.size()); ++i)
      std::fprintf(stderr, "  %s\n", qPrintable(w.problems.at(i)));
    if (w.problems.size() > kShown)
      std::fprintf(stderr, "  ... and %lld more\n", static_cast<long long>(w.problems.size() - kShown));
  } else if (status == 0) {
    std::printf("Checks passed: both sides stored and read the same rows, as the data holds them.\n");
  }

  w.bareWrite.close();
  w.bareRead.close();
  DataBaseManager::instance().resetForTesting();
  dnmrlog::uninstall(logger.get());
  return status;
}
