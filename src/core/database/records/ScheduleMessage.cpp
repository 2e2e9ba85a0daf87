#include "core/database/records/ScheduleMessage.h"

#include <QDateTime>

#include "core/database/records/RecordSupport.h"
#include "platform/Format.h"

namespace {
const QString kTaskId = QStringLiteral("task_id");

// Table and column names below come from the record classes' own constants, never from input.
const char kInsertFormat[] =
    "INSERT INTO %@ (%@, task_id, message_type, msg, create_time, trigger_time ) VALUES(?, ?, ?, ?, ?, ?)";
const char kUpdateTriggerTimeFormat[] = "UPDATE %@ SET trigger_time = ? WHERE task_id = ?";
const char kDeleteFormat[] = "DELETE FROM %@ WHERE task_id = ?";
const char kReadByTaskIdFormat[] = "SELECT * FROM %@ WHERE task_id = ?";
const char kReadByRoomFormat[] = "SELECT * FROM %@ WHERE %@ = ? AND trigger_time > ? ORDER BY trigger_time ASC";
const char kReadByRoomLimitFormat[] =
    "SELECT * FROM %@ WHERE %@ = ? AND trigger_time > ? ORDER BY trigger_time ASC LIMIT ?";
const char kDeleteByRoomFormat[] = "DELETE FROM %@ WHERE %@ = ?";
}  // namespace

void ScheduleMessageBase::setDataWithDBResult(const database::ResultSet& rs) {
  task_id = rs.stringForColumn(kTaskId);
  msg = rs.stringForColumn(QStringLiteral("msg"));
  message_type = rs.intForColumn(QStringLiteral("message_type"));
  create_time = rs.longLongIntForColumn(QStringLiteral("create_time"));
  trigger_time = rs.longLongIntForColumn(QStringLiteral("trigger_time"));
  chatroom_id = rs.intForColumn(classChatroomIDName());
}

bool ScheduleMessageBase::createWithDB(database::Connection& db) {
  const QString table = classTableName();
  const bool ok =
      db.executeUpdate(platform::stringWithFormat(kInsertFormat, table, classChatroomIDName()),
                       {records::bindValue(chatroom_id), records::bindValue(task_id), records::bindValue(message_type),
                        records::bindValue(msg), records::bindValue(create_time), records::bindValue(trigger_time)});
  DNMR_LOG_DB_WRITE(records::kCreateLog, table, ok);
  return ok;
}

bool ScheduleMessageBase::updateTriggerTimeWithDB(database::Connection& db) {
  const QString table = classTableName();
  const bool ok = db.executeUpdate(platform::stringWithFormat(kUpdateTriggerTimeFormat, table),
                                   {records::bindValue(trigger_time), records::bindValue(task_id)});
  DNMR_LOG_DB_WRITE(records::kUpdateLog, table, ok);
  return ok;
}

bool ScheduleMessageBase::deleteWithDB(database::Connection& db) {
  const QString table = classTableName();
  const bool ok = db.executeUpdate(platform::stringWithFormat(kDeleteFormat, table), {records::bindValue(task_id)});
  DNMR_LOG_DB_WRITE(records::kDeleteLog, table, ok);
  return ok;
}

bool ScheduleMessageBase::create() {
  return records::fromWriteQueue<bool>([this](database::Connection& db) { return createWithDB(db); }, false);
}

void ScheduleMessageBase::update() {
  records::inWriteQueue([this](database::Connection& db) { updateTriggerTimeWithDB(db); });
}

bool ScheduleMessageBase::deleteRecord() {
  return records::fromWriteQueue<bool>([this](database::Connection& db) { return deleteWithDB(db); }, false);
}

ScheduleMessagePtr ScheduleMessageBase::readByTaskIdIn(const QString& table, Factory make, const QString& taskId,
                                                       database::Connection& db) {
  ScheduleMessagePtr record;
  database::ResultSet rs =
      db.executeQuery(platform::stringWithFormat(kReadByTaskIdFormat, table), {records::bindValue(taskId)});
  while (rs.next()) {
    record = make();
    record->setDataWithDBResult(rs);
  }
  rs.close();
  return record;
}

ScheduleMessagePtr ScheduleMessageBase::readByTaskIdIn(const QString& table, Factory make, const QString& taskId) {
  return records::fromReadPool<ScheduleMessagePtr>(
      [&](database::Connection& db) { return readByTaskIdIn(table, make, taskId, db); });
}

QList<ScheduleMessagePtr> ScheduleMessageBase::readRoomIn(const QString& table, const QString& column, Factory make,
                                                          database::Connection& db, int chatroomID,
                                                          std::optional<int> limit) {
  // The device's own clock with its fraction: the server, not the network clock, triggers.
  const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
  database::ResultSet rs =
      limit ? db.executeQuery(platform::stringWithFormat(kReadByRoomLimitFormat, table, column),
                              {chatroomID, now, *limit})
            : db.executeQuery(platform::stringWithFormat(kReadByRoomFormat, table, column), {chatroomID, now});
  QList<ScheduleMessagePtr> list;
  while (rs.next()) {
    ScheduleMessagePtr record = make();
    record->setDataWithDBResult(rs);
    list.append(record);
  }
  rs.close();
  return list;
}

bool ScheduleMessageBase::deleteRoomIn(const QString& table, const QString& column, database::Connection& db,
                                       int chatroomID) {
  const bool ok = db.executeUpdate(platform::stringWithFormat(kDeleteByRoomFormat, table, column), {chatroomID});
  DLogDebug("delete %@ by chatroomID %@ - %@", table, chatroomID, records::outcomeText(ok));
  return ok;
}
