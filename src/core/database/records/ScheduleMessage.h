#pragma once
// The local record of a message the server sends later, table ScheduleMessage (one-to-one rooms)
// or, through the subclass ScheduleGroupMessage, table ScheduleGroupMessage (groups). Every
// statement takes its table and room column from the hooks of the record's class, so the group
// twin inherits them all.
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "core/database/Connection.h"
#include "core/database/ResultSet.h"

class ScheduleMessage;
using ScheduleMessagePtr = std::shared_ptr<ScheduleMessage>;

// What the two classes share: the row's properties and the statements on one record.
class ScheduleMessageBase {
 public:
  virtual ~ScheduleMessageBase() = default;

  QString task_id;                 // id of the server's task; null = nil
  std::optional<int> chatroom_id;  // the room's or the group's id (the class's room column)
  std::optional<int> message_type;
  QString msg;  // null = nil
  std::optional<qint64> create_time;
  std::optional<qint64> trigger_time;  // seconds since 1970

  virtual bool isGroup() const = 0;
  // A new record of the same class with every property copied.
  virtual ScheduleMessagePtr copy() const = 0;
  // Same object, or the other is of this class (or a subclass) with an equal task id.
  virtual bool isEqual(const ScheduleMessageBase& other) const = 0;

  void setDataWithDBResult(const database::ResultSet& rs);
  [[nodiscard]] bool createWithDB(database::Connection& db);
  bool updateTriggerTimeWithDB(database::Connection& db);
  bool deleteWithDB(database::Connection& db);
  // The same statements in the signed-in account's write queue.
  [[nodiscard]] bool create();
  void update();  // the trigger time
  bool deleteRecord();

 protected:
  ScheduleMessageBase() = default;
  ScheduleMessageBase(const ScheduleMessageBase&) = default;
  ScheduleMessageBase& operator=(const ScheduleMessageBase&) = default;
  virtual QString classTableName() const = 0;
  virtual QString classChatroomIDName() const = 0;

  // The class operations, for the table and room column given.
  using Factory = ScheduleMessagePtr (*)();
  static ScheduleMessagePtr readByTaskIdIn(const QString& table, Factory make, const QString& taskId,
                                           database::Connection& db);
  static ScheduleMessagePtr readByTaskIdIn(const QString& table, Factory make, const QString& taskId);
  static QList<ScheduleMessagePtr> readRoomIn(const QString& table, const QString& column, Factory make,
                                              database::Connection& db, int chatroomID, std::optional<int> limit);
  static bool deleteRoomIn(const QString& table, const QString& column, database::Connection& db, int chatroomID);
};

// The class operations of one record class, with that class's table, column and records.
template <class Self, class Base>
class ScheduleMessageClass : public Base {
 public:
  ScheduleMessagePtr copy() const override { return std::make_shared<Self>(static_cast<const Self&>(*this)); }
  bool isEqual(const ScheduleMessageBase& other) const override {
    if (this == &other) return true;
    const auto* record = dynamic_cast<const Self*>(&other);
    return record && !this->task_id.isNull() && !record->task_id.isNull() && this->task_id == record->task_id;
  }

  // The row of the task, or nullptr; the second form reads in the read-only pool.
  static ScheduleMessagePtr readByTaskId(const QString& taskId, database::Connection& db) {
    return ScheduleMessageBase::readByTaskIdIn(Self::DBTableName(), &make, taskId, db);
  }
  static ScheduleMessagePtr readByTaskId(const QString& taskId) {
    return ScheduleMessageBase::readByTaskIdIn(Self::DBTableName(), &make, taskId);
  }
  // The room's rows still to trigger (trigger time after now on the device clock), soonest first.
  static QList<ScheduleMessagePtr> readWithDB(database::Connection& db, int chatroomID) {
    return ScheduleMessageBase::readRoomIn(Self::DBTableName(), Self::DBChatroomIDName(), &make, db, chatroomID,
                                           std::nullopt);
  }
  static QList<ScheduleMessagePtr> readWithDB(database::Connection& db, int chatroomID, int limit) {
    return ScheduleMessageBase::readRoomIn(Self::DBTableName(), Self::DBChatroomIDName(), &make, db, chatroomID, limit);
  }
  // Removes every row of the room (a room being deleted).
  static bool deleteWithDB(database::Connection& db, int chatroomID) {
    return ScheduleMessageBase::deleteRoomIn(Self::DBTableName(), Self::DBChatroomIDName(), db, chatroomID);
  }
  using ScheduleMessageBase::deleteWithDB;

 protected:
  QString classTableName() const override { return Self::DBTableName(); }
  QString classChatroomIDName() const override { return Self::DBChatroomIDName(); }

 private:
  static ScheduleMessagePtr make() { return std::make_shared<Self>(); }
};

class ScheduleMessage : public ScheduleMessageClass<ScheduleMessage, ScheduleMessageBase> {
 public:
  static QString DBTableName() { return QStringLiteral("ScheduleMessage"); }
  static QString DBChatroomIDName() { return QStringLiteral("chatroom_id"); }
  bool isGroup() const override { return false; }
};
