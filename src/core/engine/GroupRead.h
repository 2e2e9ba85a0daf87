#pragma once
// How far each member of a group has read (table GroupRead: group_id, account_name, read_time in
// seconds since 1970). A stored moment only ever moves forward: every writer inserts the row when
// it is new and then raises its moment when the stored one is strictly earlier; only createModels
// overwrites.
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "core/database/records/RecordSupport.h"

namespace database {
class Connection;
}

class UserReadTime {
 public:
  QString account_name;  // the member's name as the server names it; empty = none
  std::optional<double> read_time;
  // Marked to be written by inserOrReplaceNeedUpdateToDB(false, db).
  bool needUpdate = false;

  // Insert, then Raise, on the handle; the Raise statement's outcome (false without name or time).
  bool inserOrReplaceNeedUpdateToGroupID(qint64 groupId, database::Connection& db) const;
};
using UserReadTimePtr = std::shared_ptr<UserReadTime>;

class GroupRead;
using GroupReadPtr = std::shared_ptr<GroupRead>;

class GroupRead : public DNMRModelProtocol {
 public:
  static constexpr char kInsertSQL[] =
      "INSERT or IGNORE INTO GroupRead (group_id, account_name, read_time) VALUES(?,?,?)";
  static constexpr char kRaiseSQL[] =
      "UPDATE GroupRead SET read_time = ? WHERE group_id = ? AND account_name = ? AND read_time < ?";
  static constexpr char kByGroupSQL[] = "SELECT * FROM GroupRead WHERE group_id=?";
  static constexpr char kByGroupAfterSQL[] = "SELECT * FROM GroupRead WHERE group_id=? AND read_time>?";
  static constexpr char kAllSQL[] = "SELECT * FROM GroupRead";
  static constexpr char kOverwriteSQL[] =
      "INSERT or REPLACE INTO GroupRead (group_id, account_name, read_time) VALUES(?,?,?)";

  GroupRead() = default;
  GroupRead(const GroupRead&) = default;
  GroupRead& operator=(const GroupRead&) = default;

  std::optional<qint64> groupID;
  QList<UserReadTimePtr> memberReadStats;
  // Name -> the same members as the list (the last one of a repeated name). Empty means the record
  // has no map (made from a dictionary or by listAll): lookups then go through the list.
  QHash<QString, UserReadTimePtr> memberReadStatsDict;

  // One member per item with a "user_name"; its moment is ("server_time" ms + 1) / 1000 s.
  static GroupReadPtr initWithReadArray(const QJsonArray& reads, qint64 groupId);
  // {"group_id", "member_read_states": [{"user_name", "read_time" in ms as text}]}; no map.
  bool initWithDictionary(const QVariantMap& dict) override;
  QVariantMap toDictionaryWithTemplate(const QVariantMap& tmpl) const override;

  // Stores every member in one transaction of the signed-in account's write queue; false without
  // group id or members, true once it ran.
  [[nodiscard]] bool create() override { return inserOrReplaceToDB(); }
  bool inserOrReplaceToDB() const;
  // Stores every member (all) or those marked needUpdate on the handle; false without group id or
  // members, true once it ran.
  bool inserOrReplaceNeedUpdateToDB(bool all, database::Connection& db) const;

  // The latest member moment (the first of equal ones); none for an empty list.
  std::optional<double> getTheBigestReadTime() const;
  // The one test of "has read the message at `messageTime`", shared by the read counts of the cells,
  // the member test and the reads after a time: the stored moment is strictly later. Moments are
  // one millisecond past the server's moment of reading, so reading up to the message passes it.
  static bool readPast(std::optional<double> readTime, double messageTime) {
    return readTime && *readTime > messageTime;
  }
  // Members other than `avoidName` that have read past `time`; counting stops at 100.
  int getReadCountByThisTime(double time, const QString& avoidName) const;
  // Whether the member has read past `time`; false without name or time.
  bool checkThisUser(const QString& name, std::optional<double> time) const;

  // Stores one moment; false without group id, name or time, else true once it ran.
  static bool inserOrReplaceGroup(std::optional<qint64> groupId, const QString& name, std::optional<double> time,
                                  database::Connection& db);
  // The same in a transaction of the signed-in account's write queue.
  static bool inserOrReplaceGroup(std::optional<qint64> groupId, const QString& name, std::optional<double> time);

  // The group's members in row order, with the map; null without group id or without any member.
  static GroupReadPtr readGroupID(std::optional<qint64> groupId, database::Connection& db);
  // The same on the signed-in account's read-only pool.
  static GroupReadPtr readGroupID(std::optional<qint64> groupId);
  // Only the members whose stored moment is strictly later than `time`, on the read-only pool.
  static GroupReadPtr readGroupID(std::optional<qint64> groupId, double time);

  // Every row, one record per group (rows in order within a group, no map), on the write queue.
  static QList<GroupReadPtr> listAll();
  static QVariantList allConvertToDictionary() { return allConvertToDictionaryWithTemplate({}); }
  // The template is not used: every record's plain dictionary.
  static QVariantList allConvertToDictionaryWithTemplate(const QVariantMap& tmpl);
  // Overwrites the rows of each record with a group id and members, one transaction per record.
  static void createModels(const QList<GroupReadPtr>& models);

 private:
  void add(const UserReadTimePtr& member, bool withMap);
  static GroupReadPtr readRows(std::optional<qint64> groupId, database::ResultSet& rows);
};
