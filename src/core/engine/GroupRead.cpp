/*
 * Moves the read moments of group members between server JSON, dictionaries and the GroupRead
 * table, and answers from memory who has read past a given time. In memory and in the table a
 * moment is a double in seconds, while the JSON and the dictionaries carry milliseconds, so the
 * conversions sit in the functions that read and write those two forms. Forward-only writes all
 * end in storeOne, and rows come back through memberFromRow. The write paths that open their own
 * transaction use the signed-in account's write queue; the overloads taking a connection run
 * inside whatever unit of work the caller has open.
 */
#include "core/engine/GroupRead.h"

#include <QJsonObject>

#include "core/database/Connection.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/ResultSet.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/MiscUtil.h"
#include "platform/Numbers.h"

namespace {

const QString kGroupIdKey = QStringLiteral("group_id");
const QString kMembersKey = QStringLiteral("member_read_states");
const QString kUserNameKey = QStringLiteral("user_name");
// Names both the dictionary entry, in milliseconds, and the table column, in seconds.
const QString kReadTimeKey = QStringLiteral("read_time");
const QString kAccountNameColumn = QStringLiteral("account_name");
const QString kGroupIdColumn = QStringLiteral("group_id");

QString sql(const char* text) {
  return QString::fromLatin1(text);
}

// Callers dereference read_time right after this test, so it has to cover the null pointer and the
// absent moment as well as the empty name.
bool storable(const UserReadTimePtr& member) {
  return member && !member->account_name.isEmpty() && member->read_time;
}

// Insert and Raise for one member of one group, on the handle; the Raise statement's outcome.
bool storeOne(qint64 groupId, const QString& name, double time, database::Connection& db) {
  // A new row gets its moment here and the Raise then matches nothing, because the stored value is
  // not below itself. For an existing row the insert is ignored and the Raise decides: with 100.0
  // stored, 90.0 changes nothing and 120.0 replaces it. The ignoring relies on the table holding
  // group and name unique.
  db.executeUpdate(sql(GroupRead::kInsertSQL), {groupId, name, time});
  return db.executeUpdate(sql(GroupRead::kRaiseSQL), {time, groupId, name, time});
}

// Runs the block in one transaction of the signed-in account's write queue.
void inAccountTransaction(const std::function<void(database::Connection&)>& block) {
  // Callers pass blocks that capture their locals by reference, so the transaction must have
  // finished when this returns. Without a queue the block is not run.
  const auto queue = DataBaseManager::instance().getDBQueue();
  if (!queue) return;
  queue->inTransaction([&](database::Connection& db, bool&) { block(db); });
}

// One member from a row; null when the row lacks its name or its moment.
UserReadTimePtr memberFromRow(const database::ResultSet& rows) {
  const QString name = rows.stringForColumn(kAccountNameColumn);
  if (name.isEmpty() || rows.columnIsNull(kReadTimeKey)) return nullptr;
  auto member = std::make_shared<UserReadTime>();
  member->account_name = name;
  member->read_time = rows.doubleForColumn(kReadTimeKey);
  return member;
}

}  // namespace

bool UserReadTime::inserOrReplaceNeedUpdateToGroupID(qint64 groupId, database::Connection& db) const {
  if (account_name.isEmpty() || !read_time) return false;
  return storeOne(groupId, account_name, *read_time, db);
}

void GroupRead::add(const UserReadTimePtr& member, bool withMap) {
  // List and map share one object, so a change made through either is seen in both. A record must
  // be filled with the same withMap throughout, since checkThisUser trusts a map that is not empty
  // and does not look at the list.
  memberReadStats << member;
  if (withMap) memberReadStatsDict.insert(member->account_name, member);
}

GroupReadPtr GroupRead::initWithReadArray(const QJsonArray& reads, qint64 groupId) {
  auto record = std::make_shared<GroupRead>();
  record->groupID = groupId;
  for (const QJsonValue& item : reads) {
    const QJsonObject read = item.toObject();
    const QJsonValue name = read.value(kUserNameKey);
    if (!name.isString() || name.toString().isEmpty()) continue;
    auto member = std::make_shared<UserReadTime>();
    member->account_name = name.toString();
    // A server time of 1700000000123 becomes 1700000000.124, which is strictly later than a
    // message at .123. An absent or unusable time counts as 0 and gives 0.001. The 1 is added
    // after the conversion to double, so the largest 64-bit value cannot overflow.
    const qint64 ms = platform::checkedInt64(read.value(QStringLiteral("server_time"))).value_or(0);
    member->read_time = (static_cast<double>(ms) + 1.0) / 1000.0;
    record->add(member, true);
  }
  return record;
}

bool GroupRead::initWithDictionary(const QVariantMap& dict) {
  groupID = records::longLongFrom(dict, kGroupIdKey);
  // A record may be refilled; a map left from earlier members would keep answering checkThisUser
  // in place of the new list.
  memberReadStats.clear();
  memberReadStatsDict.clear();
  // Moments lose their fraction here: 1700000000124 becomes 1700000000.0, and an entry without a
  // usable time gets 0.
  for (const QVariant& item : dict.value(kMembersKey).toList()) {
    const QVariantMap entry = item.toMap();
    const QString name = records::textFrom(entry, kUserNameKey);
    if (name.isEmpty()) continue;
    auto member = std::make_shared<UserReadTime>();
    member->account_name = name;
    // Whole seconds: the milliseconds are divided as integers.
    member->read_time = static_cast<double>(records::longLongFrom(entry, kReadTimeKey).value_or(0) / 1000);
    add(member, false);
  }
  return true;
}

QVariantMap GroupRead::toDictionaryWithTemplate(const QVariantMap& tmpl) const {
  QVariantMap dict;
  foundation::setObjectIfExist(dict, kGroupIdKey, groupID);
  QVariantList members;
  for (const auto& member : memberReadStats) {
    if (!storable(member)) continue;
    members.append(QVariantMap{{kUserNameKey, member->account_name},
                               {kReadTimeKey, MiscUtil::msStringFromDate(member->read_time)}});
  }
  dict.insert(kMembersKey, members);
  records::mergeTemplate(dict, tmpl);
  return dict;
}

bool GroupRead::inserOrReplaceToDB() const {
  if (!groupID || memberReadStats.isEmpty()) return false;
  inAccountTransaction([this](database::Connection& db) {
    for (const auto& member : memberReadStats) {
      if (storable(member)) storeOne(*groupID, member->account_name, *member->read_time, db);
    }
  });
  return true;
}

// The needUpdate marks are left set, so a second call writes the same members again; the Raise
// then finds nothing earlier to change.
bool GroupRead::inserOrReplaceNeedUpdateToDB(bool all, database::Connection& db) const {
  if (!groupID || memberReadStats.isEmpty()) return false;
  for (const auto& member : memberReadStats) {
    if ((all || member->needUpdate) && storable(member))
      storeOne(*groupID, member->account_name, *member->read_time, db);
  }
  return true;
}

std::optional<double> GroupRead::getTheBigestReadTime() const {
  std::optional<double> latest;
  for (const auto& member : memberReadStats) {
    if (member && member->read_time && (!latest || *member->read_time > *latest)) latest = member->read_time;
  }
  return latest;
}

int GroupRead::getReadCountByThisTime(double time, const QString& avoidName) const {
  constexpr int kCountLimit = 100;
  int count = 0;
  for (const auto& member : memberReadStats) {
    if (!member || member->account_name == avoidName) continue;
    // The count rises only for members that pass the test, so 250 readers give 100, and a result
    // of 100 means at least that many.
    if (readPast(member->read_time, time) && ++count >= kCountLimit) break;
  }
  return count;
}

bool GroupRead::checkThisUser(const QString& name, std::optional<double> time) const {
  if (name.isEmpty() || !time) return false;
  // With a map, the last entry of a repeated name decides alone; without one, any entry of that
  // name may pass. For moments 10 and then 5 tested against 7, the map gives false and the list
  // gives true.
  if (!memberReadStatsDict.isEmpty()) {
    const auto member = memberReadStatsDict.value(name);
    return member && readPast(member->read_time, *time);
  }
  for (const auto& member : memberReadStats) {
    if (member && member->account_name == name && readPast(member->read_time, *time)) return true;
  }
  return false;
}

bool GroupRead::inserOrReplaceGroup(std::optional<qint64> groupId, const QString& name, std::optional<double> time,
                                    database::Connection& db) {
  if (!groupId || name.isEmpty() || !time) return false;
  // The outcome of the write is not passed on: true also covers a stored moment that was already
  // as late.
  storeOne(*groupId, name, *time, db);
  return true;
}

bool GroupRead::inserOrReplaceGroup(std::optional<qint64> groupId, const QString& name, std::optional<double> time) {
  if (!groupId || name.isEmpty() || !time) return false;
  inAccountTransaction([&](database::Connection& db) { inserOrReplaceGroup(groupId, name, time, db); });
  return true;
}

GroupReadPtr GroupRead::readRows(std::optional<qint64> groupId, database::ResultSet& rows) {
  GroupReadPtr record;
  while (rows.next()) {
    const UserReadTimePtr member = memberFromRow(rows);
    if (!member) continue;
    // The record is made at the first usable row, so a group whose rows are all skipped gives
    // null, like a group without rows.
    if (!record) {
      record = std::make_shared<GroupRead>();
      record->groupID = groupId;
    }
    record->add(member, true);
  }
  rows.close();
  return record;
}

GroupReadPtr GroupRead::readGroupID(std::optional<qint64> groupId, database::Connection& db) {
  if (!groupId) return nullptr;
  database::ResultSet rows = db.executeQuery(sql(kByGroupSQL), {*groupId});
  return readRows(groupId, rows);
}

GroupReadPtr GroupRead::readGroupID(std::optional<qint64> groupId) {
  if (!groupId) return nullptr;
  return records::fromReadPool<GroupReadPtr>([&](database::Connection& db) { return readGroupID(groupId, db); },
                                             nullptr);
}

GroupReadPtr GroupRead::readGroupID(std::optional<qint64> groupId, double time) {
  if (!groupId) return nullptr;
  return records::fromReadPool<GroupReadPtr>(
      [&](database::Connection& db) {
        // The SQL comparison is strict like readPast; the two must change together, or this query
        // and the in-memory tests would disagree on equal moments.
        database::ResultSet rows = db.executeQuery(sql(kByGroupAfterSQL), {*groupId, time});
        return readRows(groupId, rows);
      },
      nullptr);
}

QList<GroupReadPtr> GroupRead::listAll() {
  QList<GroupReadPtr> list;
  records::inWriteQueue([&](database::Connection& db) {
    // The query sets no order, so rows of different groups may alternate. Rows of groups 7, 9, 7
    // give two records, 7 then 9, the first with two members.
    QHash<qint64, GroupReadPtr> byGroup;
    database::ResultSet rows = db.executeQuery(sql(kAllSQL));
    while (rows.next()) {
      const UserReadTimePtr member = memberFromRow(rows);
      if (!member) continue;
      const qint64 groupId = rows.longLongIntForColumn(kGroupIdColumn);
      // A new group gets a null entry here, filled through the reference; nothing may be inserted
      // into byGroup while that reference is in use.
      GroupReadPtr& record = byGroup[groupId];
      if (!record) {
        record = std::make_shared<GroupRead>();
        record->groupID = groupId;
        list.append(record);
      }
      record->add(member, false);
    }
    rows.close();
  });
  return list;
}

QVariantList GroupRead::allConvertToDictionaryWithTemplate(const QVariantMap&) {
  QVariantList list;
  for (const GroupReadPtr& record : listAll()) list.append(record->toDictionary());
  return list;
}

void GroupRead::createModels(const QList<GroupReadPtr>& models) {
  for (const GroupReadPtr& record : models) {
    if (!record || !record->groupID || record->memberReadStats.isEmpty()) continue;
    const qint64 groupId = *record->groupID;
    inAccountTransaction([&](database::Connection& db) {
      for (const auto& member : record->memberReadStats) {
        if (!storable(member)) continue;
        // This write can move a moment back: 150 replaces a stored 200. A failed row is logged and
        // the loop goes on with the next member.
        if (!db.executeUpdate(sql(kOverwriteSQL), {groupId, member->account_name, *member->read_time}))
          DLogDebug("createModels -- create GroupRead fail -- %@", QString::number(groupId));
      }
    });
  }
}
