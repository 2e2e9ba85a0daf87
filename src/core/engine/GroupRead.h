#pragma once
// How far each member of a group has read (table GroupRead: group_id, account_name, read_time in
// seconds since 1970). A stored moment only ever moves forward.
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace database {
class Connection;
}

class UserReadTime {
 public:
  QString account_name;
  std::optional<double> read_time;
  // Marked to be written by inserOrReplaceNeedUpdateToDB(false, db).
  bool needUpdate = false;

  // Inserts the member's row, or moves its stored moment forward; false on a database error.
  bool inserOrReplaceNeedUpdateToGroupID(qint64 groupId, database::Connection& db) const;
};
using UserReadTimePtr = std::shared_ptr<UserReadTime>;

class GroupRead {
 public:
  std::optional<qint64> groupID;
  QList<UserReadTimePtr> memberReadStats;
  QHash<QString, UserReadTimePtr> memberReadStatsDict;

  // One member per item with a "user_name"; its moment is ("server_time" ms + 1) / 1000 s.
  static std::shared_ptr<GroupRead> initWithReadArray(const QJsonArray& reads, qint64 groupId);
  // The stored record of the group; null when no member row exists.
  static std::shared_ptr<GroupRead> readGroupID(qint64 groupId, database::Connection& db);

  // True when the record holds a moment for the member later than the given one.
  bool checkThisUser(const QString& name, double time) const;
  // Members other than `avoidName` whose moment is not earlier than `time`; counting stops at 100.
  int getReadCountByThisTime(double time, const QString& avoidName) const;
  // Writes every member (all) or those marked needUpdate; false without group id or members.
  bool inserOrReplaceNeedUpdateToDB(bool all, database::Connection& db) const;

 private:
  void add(const UserReadTimePtr& member);
};
using GroupReadPtr = std::shared_ptr<GroupRead>;
