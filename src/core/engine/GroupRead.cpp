#include "core/engine/GroupRead.h"

#include <QJsonObject>

#include "core/database/Connection.h"
#include "core/database/ResultSet.h"
#include "platform/Numbers.h"

namespace {

const QString kInsertSql =
    QStringLiteral("INSERT or IGNORE INTO GroupRead (group_id, account_name, read_time) VALUES(?,?,?)");
const QString kForwardSql =
    QStringLiteral("UPDATE GroupRead SET read_time = ? WHERE group_id = ? AND account_name = ? AND read_time < ?");
const QString kSelectSql = QStringLiteral("SELECT * FROM GroupRead WHERE group_id=?");

}  // namespace

bool UserReadTime::inserOrReplaceNeedUpdateToGroupID(qint64 groupId, database::Connection& db) const {
  if (account_name.isEmpty() || !read_time) return false;
  if (!db.executeUpdate(kInsertSql, {groupId, account_name, *read_time})) return false;
  return db.executeUpdate(kForwardSql, {*read_time, groupId, account_name, *read_time});
}

void GroupRead::add(const UserReadTimePtr& member) {
  memberReadStats << member;
  memberReadStatsDict.insert(member->account_name, member);
}

std::shared_ptr<GroupRead> GroupRead::initWithReadArray(const QJsonArray& reads, qint64 groupId) {
  auto record = std::make_shared<GroupRead>();
  record->groupID = groupId;
  for (const QJsonValue& item : reads) {
    const QJsonObject read = item.toObject();
    const QJsonValue name = read.value(QStringLiteral("user_name"));
    if (!name.isString() || name.toString().isEmpty()) continue;
    auto member = std::make_shared<UserReadTime>();
    member->account_name = name.toString();
    const qint64 ms = platform::checkedInt64(read.value(QStringLiteral("server_time"))).value_or(0);
    member->read_time = static_cast<double>(ms + 1) / 1000.0;
    record->add(member);
  }
  return record;
}

std::shared_ptr<GroupRead> GroupRead::readGroupID(qint64 groupId, database::Connection& db) {
  database::ResultSet rows = db.executeQuery(kSelectSql, {groupId});
  std::shared_ptr<GroupRead> record;
  while (rows.next()) {
    if (!record) {
      record = std::make_shared<GroupRead>();
      record->groupID = groupId;
    }
    auto member = std::make_shared<UserReadTime>();
    member->account_name = rows.stringForColumn(QStringLiteral("account_name"));
    if (!rows.columnIsNull(QStringLiteral("read_time")))
      member->read_time = rows.doubleForColumn(QStringLiteral("read_time"));
    record->add(member);
  }
  return record;
}

bool GroupRead::checkThisUser(const QString& name, double time) const {
  const auto member = memberReadStatsDict.value(name);
  return member && member->read_time && *member->read_time > time;
}

int GroupRead::getReadCountByThisTime(double time, const QString& avoidName) const {
  constexpr int kCountLimit = 100;
  int count = 0;
  for (const auto& member : memberReadStats) {
    if (!member || member->account_name == avoidName || !member->read_time) continue;
    if (*member->read_time >= time && ++count >= kCountLimit) break;
  }
  return count;
}

bool GroupRead::inserOrReplaceNeedUpdateToDB(bool all, database::Connection& db) const {
  if (!groupID || memberReadStats.isEmpty()) return false;
  bool ok = true;
  for (const auto& member : memberReadStats) {
    if (all || member->needUpdate) ok = member->inserOrReplaceNeedUpdateToGroupID(*groupID, db) && ok;
  }
  return ok;
}
