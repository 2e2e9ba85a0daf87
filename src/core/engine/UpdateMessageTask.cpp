/*
 * Keeps the work list of a fetch cycle in a database row and edits that list in memory. The list
 * has two forms, JSON text and parsed items: reading a row or copying a record fills in the text,
 * and the items are parsed from it when first asked for. Setting the items renews both forms, and
 * the insert and update statements bind the text. Adding or removing items leaves the row
 * unchanged until the record is written again.
 */
#include "core/engine/UpdateMessageTask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/database/records/RecordSupport.h"
#include "core/engine/EngineKeys.h"
#include "core/foundation/JsonText.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"

namespace {
const QString kType = QStringLiteral("type");
const QString kTime = QStringLiteral("time");
const QString kNewMessages = QStringLiteral("new_messages");
const QString kCurrentSequenceId = QStringLiteral("current_sequence_id");

// The "topic" text of a work item; null when the item is not a dictionary or has no text topic,
// so such items match nothing.
QString topicOf(const QVariant& item) {
  QVariant topic;
  if (item.typeId() == QMetaType::QVariantMap) {
    topic = item.toMap().value(engine::key::kTopic);
  } else if (item.typeId() == QMetaType::QJsonObject) {
    // Items parsed by messages() are QVariantMaps, since toVariantList converts JSON objects; this
    // branch takes items a caller passes as QJsonObject.
    topic = item.toJsonObject().value(engine::key::kTopic).toVariant();
  }
  // A number is not turned into text: a topic of 5 gives null, not "5".
  return topic.typeId() == QMetaType::QString ? topic.toString() : QString();
}

// The topics of the items that have one.
QList<QString> topicsOf(const QVariantList& items) {
  QList<QString> topics;
  for (const QVariant& item : items) {
    const QString topic = topicOf(item);
    if (!topic.isNull()) topics.append(topic);
  }
  return topics;
}

bool matchesAny(const QVariant& item, const QList<QString>& topics) {
  const QString topic = topicOf(item);
  // Qt treats a null and an empty QString as equal, so without the null test an item with no topic
  // would match a given item whose topic is "".
  return !topic.isNull() && topics.contains(topic);
}
}  // namespace

UpdateMessageTaskPtr UpdateMessageTask::initWithType(int type, qint64 time, qint64 current_sequence_id,
                                                     const std::optional<QVariantList>& messages) {
  auto task = std::make_shared<UpdateMessageTask>();
  task->type = type;
  task->time = time;
  task->current_sequence_id = current_sequence_id;
  // Goes through the setter because that also builds the text, which is what createWithDB stores;
  // nullopt becomes an empty JSON array.
  task->setMessages(messages);
  return task;
}

void UpdateMessageTask::setDataWithDBResult(const database::ResultSet& rs) {
  type = static_cast<int>(rs.longLongIntForColumn(kType));
  time = rs.longLongIntForColumn(kTime);
  current_sequence_id = rs.longLongIntForColumn(kCurrentSequenceId);
  setMessagesString(rs.stringForColumn(kNewMessages));
}

UpdateMessageTaskPtr UpdateMessageTask::copy() const {
  auto task = std::make_shared<UpdateMessageTask>();
  task->type = type;
  task->time = time;
  task->current_sequence_id = current_sequence_id;
  task->setMessagesString(messagesString_);
  return task;
}

bool UpdateMessageTask::isEqual(const UpdateMessageTask& other) const {
  return this == &other || type == other.type;
}

std::optional<QVariantList> UpdateMessageTask::messages() {
  if (!messages_) {
    const QJsonDocument document = MiscUtil::receiveJson(messagesString_);
    // Text that is not an array leaves nothing held, so the next call parses it again. The caller
    // gets a copy and must pass a changed list to setMessages() for the record to take it.
    if (document.isArray()) messages_ = document.array().toVariantList();
  }
  return messages_;
}

void UpdateMessageTask::setMessages(const std::optional<QVariantList>& messages) {
  messages_ = messages.value_or(QVariantList());
  messagesString_ = foundation::jsonText(QJsonArray::fromVariantList(*messages_));
}

void UpdateMessageTask::setMessagesString(const QString& text) {
  messagesString_ = text;
  // Without the reset messages() would go on returning the old list, as it parses only when none
  // is held.
  messages_.reset();
}

void UpdateMessageTask::messagesAddObjectsFromArray(const QVariantList& items) {
  const QList<QString> topics = topicsOf(items);
  // With topics A, B held and B, C given, the result is B, C, A: the given B replaces the old one.
  // Old items without a topic stay, and duplicates among the given items are kept.
  QVariantList list = items;
  for (const QVariant& old : messages().value_or(QVariantList())) {
    if (!matchesAny(old, topics)) list.append(old);
  }
  setMessages(list);
}

void UpdateMessageTask::messagesRemoveObjectsFromArray(const QVariantList& items) {
  const QList<QString> topics = topicsOf(items);
  // With A, B, C held and B given, A and C remain; no field but the topic is compared. An emptied
  // list does not delete the row.
  QVariantList list;
  for (const QVariant& old : messages().value_or(QVariantList())) {
    if (!matchesAny(old, topics)) list.append(old);
  }
  setMessages(list);
}

bool UpdateMessageTask::createWithDB(database::Connection& db) {
  return db.executeUpdate(QString::fromLatin1(kInsertSQL),
                          {type, time, current_sequence_id, records::bindValue(messagesString_)});
}

bool UpdateMessageTask::create() {
  return records::fromWriteQueue<bool>([this](database::Connection& db) { return createWithDB(db); }, false);
}

bool UpdateMessageTask::updateWithDB(database::Connection& db) {
  // The values follow the order of the placeholders, so type comes last, for the WHERE clause. It
  // selects the row and is not itself changed.
  const bool ok = db.executeUpdate(QString::fromLatin1(kUpdateSQL),
                                   {time, current_sequence_id, records::bindValue(messagesString_), type});
  DLogInfo(kUpdateLog, records::outcomeText(ok));
  return ok;
}

void UpdateMessageTask::update() {
  records::updateInWriteQueue(QStringLiteral("UpdateMessageTask"),
                              [this](database::Connection& db) { return updateWithDB(db); });
}

bool UpdateMessageTask::deleteWithDB(database::Connection& db) {
  // The type alone selects the row, so this works on an object that was never read from the
  // database.
  return db.executeUpdate(QString::fromLatin1(kDeleteSQL), {type});
}

bool UpdateMessageTask::deleteRecord() {
  return records::fromWriteQueue<bool>([this](database::Connection& db) { return deleteWithDB(db); }, false);
}

UpdateMessageTaskPtr UpdateMessageTask::readType(int type, database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kReadTypeSQL), {type});
  return records::readLast<UpdateMessageTask>(rs);
}

UpdateMessageTaskPtr UpdateMessageTask::readType(int type) {
  return records::fromReadPool<UpdateMessageTaskPtr>([type](database::Connection& db) { return readType(type, db); });
}

UpdateMessageTaskPtr UpdateMessageTask::readByCurrentSequenceId(qint64 current_sequence_id, database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kReadByCurrentSequenceIdSQL), {current_sequence_id});
  return records::readLast<UpdateMessageTask>(rs);
}

bool UpdateMessageTask::deleteType(int type) {
  return records::fromWriteQueue<bool>(
      [type](database::Connection& db) { return db.executeUpdate(QString::fromLatin1(kDeleteSQL), {type}); }, false);
}

std::optional<QList<UpdateMessageTaskPtr>> UpdateMessageTask::listAll() {
  return records::fromReadPool<std::optional<QList<UpdateMessageTaskPtr>>>(
      [](database::Connection& db) -> std::optional<QList<UpdateMessageTaskPtr>> {
        database::ResultSet rs = db.executeQuery(QString::fromLatin1(kListAllSQL));
        QList<UpdateMessageTaskPtr> list = records::readAll<UpdateMessageTask>(rs);
        if (list.isEmpty()) return std::nullopt;
        return list;
      });
}

bool UpdateMessageTask::deleteTableWithDB(database::Connection& db) {
  // Removes the rows but leaves the table, so records can be created again afterwards.
  return db.executeUpdate(QString::fromLatin1(kDeleteTableSQL));
}
