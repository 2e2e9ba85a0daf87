#include "core/engine/MessageState.h"

#include "core/database/records/RecordSupport.h"

namespace {
const QString kTopic = QStringLiteral("topic");
const QString kSequenceId = QStringLiteral("sequence_id");
const QString kTargetSequenceId = QStringLiteral("target_sequence_id");
const QString kPriority = QStringLiteral("priority");
}  // namespace

void MessageState::setDataWithDBResult(const database::ResultSet& rs) {
  topic = rs.stringForColumn(kTopic);
  sequenceId = rs.longLongIntForColumn(kSequenceId);
  targetSequenceId = rs.longLongIntForColumn(kTargetSequenceId);
  priority = rs.longLongIntForColumn(kPriority);
}

void MessageState::loadFirstRow(database::ResultSet& rs) {
  if (rs.next()) setDataWithDBResult(rs);
  rs.close();
}

void MessageState::getMessageStateWithTopic(const QString& lookupTopic, database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kSelectByTopicSQL), {records::bindValue(lookupTopic)});
  loadFirstRow(rs);
}

void MessageState::getMessageStateWithTopic(const QString& lookupTopic) {
  records::inWriteQueue([&](database::Connection& db) { getMessageStateWithTopic(lookupTopic, db); });
}

void MessageState::getUnProcessMessageStateWithDb(database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kSelectUnProcessSQL));
  loadFirstRow(rs);
}

void MessageState::getUnProcessMessageState() {
  records::inWriteQueue([this](database::Connection& db) { getUnProcessMessageStateWithDb(db); });
}

bool MessageState::insertMessageStateWithDb(database::Connection& db) {
  if (topic.isEmpty()) return false;
  return db.executeUpdate(QString::fromLatin1(kInsertSQL), {topic, sequenceId, targetSequenceId, priority});
}

bool MessageState::insertMessageState() {
  if (topic.isEmpty()) return false;
  return records::fromWriteQueue<bool>([this](database::Connection& db) { return insertMessageStateWithDb(db); });
}

bool MessageState::updateMessageStateWithDb(database::Connection& db) {
  return db.executeUpdate(QString::fromLatin1(kUpdateSQL),
                          {sequenceId, targetSequenceId, priority, records::bindValue(topic)});
}

bool MessageState::updateMessageState() {
  return records::fromWriteQueue<bool>([this](database::Connection& db) { return updateMessageStateWithDb(db); });
}

void MessageState::deleteMessageStateWithDb(database::Connection& db) {
  if (topic.isEmpty()) return;
  db.executeUpdate(QString::fromLatin1(kDeleteSQL), {topic});
}

void MessageState::deleteMessageState() {
  if (topic.isEmpty()) return;
  records::inWriteQueue([this](database::Connection& db) { deleteMessageStateWithDb(db); });
}

bool MessageState::checkIsProcessedWithCreateTime(qint64 createTime, database::Connection& db) {
  return db.executeUpdate(QString::fromLatin1(kInsertProcessedSQL),
                          {records::bindValue(topic), sequenceId, createTime});
}
