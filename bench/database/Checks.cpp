// The database benchmark's checks after its timings: both sides stored the same rows, each as it
// was given; both read the same pages, unread counts and badges; and those are what the data
// holds. A disagreement is recorded as a problem, which fails the run.
#include <functional>

#include "BenchWorld.h"
#include "Statements.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/RecordSupport.h"

namespace dbbench {

namespace {

using bench::BareDatabase;

// Works for both containers the checks use, QVector and std::vector. An empty list gives an empty
// text, so a side that returned nothing shows as [] in the message.
template <typename T>
QString listText(const T& values) {
  QStringList parts;
  for (const auto& v : values) parts.append(QString::number(v));
  return parts.join(QLatin1Char(','));
}

// The map walks its rooms in ascending id order, so two equal maps print the same text and two
// unequal ones can be compared by eye. Counts of 2 for room 5 and 1 for room 9 print as "5:2 9:1".
QString countsText(const std::map<qint64, qint64>& counts) {
  QStringList parts;
  for (const auto& [room, n] : counts) parts.append(QStringLiteral("%1:%2").arg(room).arg(n));
  return parts.join(QLatin1Char(' '));
}

// The record side is not compared with the expectation directly: when it equals the bare side and
// the bare side equals the expectation, it is right as well. The maps are compared whole, so a
// room listed with a count of 0 on one side and absent on the other is a difference.
void compareCounts(const QString& what, const std::map<qint64, qint64>& record, const std::map<qint64, qint64>& bare,
                   const std::map<qint64, qint64>& expected) {
  if (record != bare)
    world().problem(QStringLiteral("%1 differ: record {%2} bare {%3}").arg(what, countsText(record), countsText(bare)));
  if (bare != expected)
    world().problem(QStringLiteral("%1 are not what the data holds: got {%2} expected {%3}")
                        .arg(what, countsText(bare), countsText(expected)));
}

// Counts through the record side's own write queue. Without a result row the answer is -1, which
// no table can hold, so verifyStored reports it as a wrong row count.
qint64 recordCount(const char* sql) {
  return records::fromWriteQueue<qint64>(
      [sql](database::Connection& db) {
        database::ResultSet rs = db.executeQuery(QString::fromLatin1(sql));
        return rs.next() ? rs.longLongIntForColumn(0) : qint64{-1};
      },
      -1);
}

// The ids must run without a gap from firstId: with firstId 1001, row 0 has id 1001 and row 4 has
// id 1005. verifyPage depends on this when it turns an id back into an index.
void checkIds(const QString& what, const std::vector<qint64>& record, const std::vector<qint64>& bare, size_t rows,
              qint64 firstId) {
  World& w = world();
  // The sizes are settled first because the loop below reads both vectors up to the number of rows
  // given.
  if (record.size() != rows || bare.size() != rows) {
    w.problem(QStringLiteral("%1: %2 rows stored by the record side, %3 by the bare side, %4 given")
                  .arg(what)
                  .arg(record.size())
                  .arg(bare.size())
                  .arg(rows));
    return;
  }
  for (size_t i = 0; i < rows; ++i) {
    const qint64 want = firstId + static_cast<qint64>(i);
    if (record[i] != want || bare[i] != want) {
      w.problem(QStringLiteral("%1: row %2 got id %3 (record) and %4 (bare), expected %5")
                    .arg(what)
                    .arg(i)
                    .arg(record[i])
                    .arg(bare[i])
                    .arg(want));
      // One shifted id usually shifts those after it, so the first wrong row is enough to report.
      return;
    }
  }
}

// The values a page row must hold: those the row was stored with.
template <typename Row>
bool sameNumbers(const Row& got, const bench::MessageValues& m) {
  // The view's fields are optionals, so a column read back as NULL differs from a stored 0.
  // Doubles are compared exactly, with no tolerance: SQLite keeps a REAL as the same eight bytes
  // it was bound with.
  return got.status == m.status && got.readCount == m.readCount && got.msgType == m.msgType && got.show == m.show &&
         got.time == m.time && got.serverTime == m.serverTime && got.globalId == m.globalId &&
         got.duedate == m.duedate && got.trId == m.trId && got.trTime == m.trTime && got.hashId == m.hashId &&
         got.fromDevice == m.fromDevice && got.topicSequenceId == m.topicSequenceId;
}
// The common shape that lets sameNumbers serve Chat, GroupChat and PlainMessage alike. The viewOf
// overloads fill it by position, the integers first and then the times, so a field added or moved
// here must move in all of them; a swap of two fields of one type would still compile.
struct RowView {
  std::optional<qint64> status, readCount, msgType, show, globalId, trId, hashId, fromDevice, topicSequenceId;
  std::optional<double> time, serverTime, duedate, trTime;
};
RowView viewOf(const Chat& c) {
  // Widens whichever integer type the record's optional holds to qint64, and keeps an empty one
  // empty instead of turning it into 0.
  auto n = [](const auto& v) -> std::optional<qint64> { return v ? std::optional<qint64>(*v) : std::nullopt; };
  return {n(c.sendStatus), n(c.readCount),  n(c.messageType),     n(c.show), n(c.global_id), n(c.tr_id),
          n(c.hashID),     n(c.fromDevice), n(c.topicSequenceId), c.time,    c.server_time,  c.dueDate,
          c.tr_time};
}
// The plain row already has the view's types, so the fields are merely put into the view's order.
RowView viewOf(const bench::PlainMessage& p) {
  return {p.status,     p.readCount,       p.msgType, p.show,       p.globalId, p.trId,  p.hashId,
          p.fromDevice, p.topicSequenceId, p.time,    p.serverTime, p.duedate,  p.trTime};
}
// QString's comparison treats a null and an empty string as equal, so these checks do not tell a
// NULL text from an empty one.
bool sameTexts(const QString& owner, const QString& msg, const QString& key, const QString& uuid, const QString& unique,
               const bench::MessageValues& m) {
  return owner == m.owner && msg == m.msg && key == m.hashContentKey && uuid == m.fromUuid && unique == m.uniqueId;
}

// Goes further than the page check on records: it adds the columns a RowView leaves out. The last
// test depends on the kind: a group row must hold its receivers and a null readMember, where a
// comparison with an empty string would also accept an empty text; a one-to-one row must hold its
// feedbackRecord.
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
  // The record side's file is read with the bare reader over a connection of its own, so both
  // files pass through the same column mapping, and the record classes' own reading has no part in
  // the result.
  BareDatabase recordFile;  // read only for the check
  std::vector<bench::PlainMessage> recordRows;
  std::vector<bench::PlainMessage> bareRows;
  // The conditions run in order and stop at the first failure, so nothing is read from a file that
  // did not open. Both reads start at the set's first id, which leaves the rows stored in bulk out
  // of the comparison.
  if (!recordFile.open(DataBaseManager::databasePathForAccount(w.recordAccount), w.passPhrase,
                       database::Connection::kOpenReadOnly | database::Connection::kOpenNoMutex) ||
      !recordFile.readMessages(kind.allSql, {kind.set.firstId}, recordRows) ||
      !w.bareRead.readMessages(kind.allSql, {kind.set.firstId}, bareRows)) {
    w.problem(QStringLiteral("%1: the stored rows could not be read back: %2")
                  .arg(kind.name(), QString::fromStdString(recordFile.error() + w.bareRead.error())));
    return;
  }
  if (recordRows.size() != kind.set.rows.size() || bareRows.size() != kind.set.rows.size()) return;  // counted above
  // One index serves the two row lists and the given rows, which is why their sizes must agree
  // before this loop.
  for (size_t i = 0; i < recordRows.size(); ++i) {
    const bool recordOk = storedAsGiven(recordRows[i], kind.set.rows[i], kind.group);
    const bool bareOk = storedAsGiven(bareRows[i], kind.set.rows[i], kind.group);
    // The direct comparison of the two rows also covers what storedAsGiven leaves out for a kind,
    // such as the id, or feedbackRecord in a group row.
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

// Storing returns at once when a timed step has already done it. If the store steps were filtered
// out of the run, the rows are stored here, so the checks still have data. A failure has been
// recorded by the store function itself.
void verifyStored(Kind& kind) {
  World& w = world();
  if (!storeRecord(kind) || !storeBare(kind)) return;
  const size_t rows = kind.set.rows.size();
  checkIds(kind.name(), kind.recordIds, kind.bareIds, rows, kind.set.firstId);
  const qint64 recordRows = recordCount(kind.countSql);
  const std::optional<qint64> bareRows = w.bareRead.scalar(kind.countSql);
  // Both tables began with the same bulk rows, so 1000 of those and a set of 200 must give 1200 on
  // either side.
  const qint64 all = kind.historyRows + static_cast<qint64>(rows);
  // An empty bareRows, from a failed query, is unequal to any number, so it is reported here too
  // and printed as -1.
  if (recordRows != all || bareRows != all)
    w.problem(QStringLiteral("%1: the table holds %2 rows (record) and %3 (bare), %4 stored")
                  .arg(kind.name())
                  .arg(recordRows)
                  .arg(bareRows.value_or(-1))
                  .arg(all));
  verifyTables(kind);
}

// Differs from the Chat overload in the name of the hash field. It stands ahead of verifyPage
// because a template body finds by ordinary lookup just the overloads declared before it.
RowView viewOf(const GroupChat& c) {
  auto n = [](const auto& v) -> std::optional<qint64> { return v ? std::optional<qint64>(*v) : std::nullopt; };
  return {n(c.sendStatus), n(c.readCount),  n(c.messageType),     n(c.show), n(c.global_id), n(c.tr_id),
          n(c.hash_id),    n(c.fromDevice), n(c.topicSequenceId), c.time,    c.server_time,  c.dueDate,
          c.tr_time};
}

// One page of one room (or group): the same ids on both sides and as the data calls for, and every
// row holding the values it was stored with.
template <typename Record>
void verifyPage(const Kind& kind, const bench::MessageSet& set, int roomIndex, qint64 offset,
                const QList<std::shared_ptr<Record>>& record) {
  World& w = world();
  const QString what = kind.group ? QStringLiteral("group") : QStringLiteral("room");
  // roomIndex is a position in the set's room list, not a room id.
  const qint64 roomId = set.roomIds[static_cast<size_t>(roomIndex)];
  const QVector<qint64> expected =
      bench::expectedPage(set, roomIndex, static_cast<int>(offset), w.sizes.pageSize, w.withUndecrypted);
  std::vector<bench::PlainMessage> bare;
  // The result is not tested here: barePage records its own failure, and the ids it did return are
  // compared below in any case.
  barePage(kind, roomId, offset, bare);
  QVector<qint64> recordIds;
  QVector<qint64> bareIds;
  // A record without an id becomes 0, which matches no stored row because the ids start at 1.
  for (const auto& chat : record) recordIds.append(chat->chatId().value_or(0));
  for (const bench::PlainMessage& row : bare) bareIds.append(row.id);
  // Order counts as well as content, since the lists are compared element by element. An empty
  // expectation is a problem too: three empty pages would agree and prove nothing.
  if (recordIds != bareIds || bareIds != expected || expected.isEmpty()) {
    w.problem(QStringLiteral("page at %1 of %2 %3: record [%4] bare [%5] expected [%6]")
                  .arg(offset)
                  .arg(what)
                  .arg(roomId)
                  .arg(listText(recordIds), listText(bareIds), listText(expected)));
    return;
  }
  for (qsizetype i = 0; i < record.size(); ++i) {
    // Ids are consecutive within the set, so the distance from firstId is the row's index: with
    // firstId 1001, id 1005 is row 4.
    const bench::MessageValues& m = set.rows[static_cast<size_t>(expected[i] - set.firstId)];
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
      return;
    }
  }
}

void verifyChatUnread() {
  World& w = world();
  std::map<qint64, qint64> expected = bench::expectedUnread(w.chats.set, w.withUndecrypted);
  // insert keeps an entry that is already there, so this merge is right as long as the set and the
  // rows stored in bulk share no room.
  expected.insert(w.chats.historyUnread.begin(), w.chats.historyUnread.end());
  compareCounts(QStringLiteral("unread counts of the rooms"), recordUnreadChats(), bareUnreadChats(), expected);
  for (qint64 room : w.chats.set.roomIds) {
    const qint64 record = recordUnreadOneRoom(room);
    const qint64 bare = bareUnreadOneRoom(room);
    const auto it = expected.find(room);
    // The expectation lists no entry for a room without unread messages, while asking for that
    // single room must still answer 0.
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
  std::map<qint64, qint64> expected = bench::expectedUnread(w.groups.set, w.withUndecrypted);
  // The groups stored in bulk before the timings count as well, since the grouped query runs over
  // the whole table.
  expected.insert(w.groups.historyUnread.begin(), w.groups.historyUnread.end());
  compareCounts(QStringLiteral("unread counts of the groups"), recordUnreadGroups(), bareUnreadGroups(), expected);
  // Asks for the groups one by one besides the grouped query, because the two answers come from
  // different statements and can go wrong separately.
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

}  // namespace

// Belongs after the benchmarks. It stores what is not stored yet, so an earlier call would leave
// the store steps nothing to time. The two kinds are checked independently, and the pages and
// unread counts of a kind are skipped when either side holds none of its rows.
void verify() {
  World& w = world();
  verifyStored(w.chats);
  verifyStored(w.groups);
  if (!w.chats.recordIds.empty() && !w.chats.bareIds.empty()) {
    // The newest page of every stored room, and the middle room's newest and older pages.
    for (size_t r = 0; r < w.rooms.size(); ++r)
      verifyPage<Chat>(w.chats, w.chats.set, static_cast<int>(r), 0, recordChatPage(w.rooms[r], 0));
    // middleSet holds a single room, hence index 0. Its rows were stored in bulk and reached the
    // record side with the copied file.
    for (const qint64 offset : {qint64{0}, qint64{w.sizes.olderOffset}})
      verifyPage<Chat>(w.chats, w.chats.middleSet, 0, offset, recordChatPage(w.middleRoom, offset));
    verifyChatUnread();
  }
  if (!w.groups.recordIds.empty() && !w.groups.bareIds.empty()) {
    // The position in groupInfos doubles as the index into the set's group list, because setUp
    // fills it in that order.
    for (size_t g = 0; g < w.groupInfos.size(); ++g)
      verifyPage<GroupChat>(w.groups, w.groups.set, static_cast<int>(g), 0, recordGroupPage(w.groupInfos[g], 0));
    for (const qint64 offset : {qint64{0}, qint64{w.sizes.olderOffset}})
      verifyPage<GroupChat>(w.groups, w.groups.middleSet, 0, offset, recordGroupPage(w.middleGroup, offset));
    verifyGroupUnread();
  }
}

}  // namespace dbbench
