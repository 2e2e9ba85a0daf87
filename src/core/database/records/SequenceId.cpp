#include "core/database/records/SequenceId.h"

#include <QtDebug>

#include "core/foundation/DictionaryUtil.h"
#include "platform/Format.h"

namespace {
const QString kTopic = QStringLiteral("topic");
const QString kSequenceId = QStringLiteral("sequence_id");
const QString kServerTime = QStringLiteral("server_time");

SequenceIdPtr lastRecord(database::ResultSet& rs) {
  SequenceIdPtr record;
  while (rs.next()) {
    record = std::make_shared<SequenceId>();
    record->setDataWithDBResult(rs);
  }
  rs.close();
  return record;
}
}  // namespace

void SequenceId::setDataWithDBResult(const database::ResultSet& rs) {
  topic = rs.stringForColumn(kTopic);
  sequence_id = rs.longLongIntForColumn(kSequenceId);
  server_time = static_cast<quint64>(rs.longLongIntForColumn(kServerTime));
}

bool SequenceId::initWithDictionary(const QVariantMap& dict) {
  topic = records::textFrom(dict, kTopic);
  sequence_id = records::longLongFrom(dict, kSequenceId);
  return true;
}

QVariantMap SequenceId::toDictionaryWithTemplate(const QVariantMap& tmpl) const {
  QVariantMap dict;
  foundation::setObjectIfExist(dict, kTopic, records::bindValue(topic));
  foundation::setObjectIfExist(dict, kSequenceId, records::bindValue(sequence_id));
  records::mergeTemplate(dict, tmpl);
  return dict;
}

bool SequenceId::isEqual(const DNMRModelProtocol& other) const {
  if (this == &other) return true;
  const auto* record = dynamic_cast<const SequenceId*>(&other);
  if (!record || topic.isNull() || record->topic.isNull()) return false;
  return topic == record->topic;
}

bool SequenceId::createWithDB(database::Connection& db) {
  return db.executeUpdate(QString::fromLatin1(kInsertSQL), {records::bindValue(topic), records::bindValue(sequence_id),
                                                            records::bindValue(server_time)});
}

bool SequenceId::updateWithDB(database::Connection& db) {
  const bool ok =
      db.executeUpdate(QString::fromLatin1(kUpdateSQL),
                       {records::bindValue(sequence_id), records::bindValue(server_time), records::bindValue(topic)});
  qDebug().noquote() << platform::stringWithFormat("update %@", records::outcomeText(ok));
  return ok;
}

bool SequenceId::create() {
  return records::fromWriteQueue<bool>([this](database::Connection& db) { return createWithDB(db); }, false);
}

void SequenceId::update() {
  records::updateInWriteQueue(QStringLiteral("SequenceId"),
                              [this](database::Connection& db) { return updateWithDB(db); });
}

bool SequenceId::deleteRecord() {
  return records::fromWriteQueue<bool>(
      [this](database::Connection& db) {
        return db.executeUpdate(QString::fromLatin1(kDeleteSQL), {records::bindValue(topic)});
      },
      false);
}

SequenceIdPtr SequenceId::readTopic(const QString& topic, database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kReadTopicSQL), {records::bindValue(topic)});
  return lastRecord(rs);
}

SequenceIdPtr SequenceId::readTopic(const QString& topic) {
  return records::fromWriteQueue<SequenceIdPtr>([&](database::Connection& db) { return readTopic(topic, db); });
}

SequenceIdPtr SequenceId::maxWithDB(database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kMaxSQL));
  return lastRecord(rs);
}

SequenceIdPtr SequenceId::max() {
  return records::fromWriteQueue<SequenceIdPtr>([](database::Connection& db) { return maxWithDB(db); });
}

quint64 SequenceId::getServerTimeByTopic(const QString& topic, database::Connection& db) {
  quint64 serverTime = 0;
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kServerTimeSQL), {records::bindValue(topic)});
  while (rs.next()) serverTime = static_cast<quint64>(rs.longLongIntForColumn(kServerTime));
  rs.close();
  return serverTime;
}

std::optional<QList<SequenceIdPtr>> SequenceId::listAll() {
  return records::fromWriteQueue<std::optional<QList<SequenceIdPtr>>>(
      [](database::Connection& db) -> std::optional<QList<SequenceIdPtr>> {
        QList<SequenceIdPtr> list;
        database::ResultSet rs = db.executeQuery(QString::fromLatin1(kListAllSQL));
        while (rs.next()) {
          auto record = std::make_shared<SequenceId>();
          record->setDataWithDBResult(rs);
          list.append(record);
        }
        rs.close();
        if (list.isEmpty()) return std::nullopt;
        return list;
      });
}

void SequenceId::createModels(const QList<SequenceIdPtr>& models) {
  records::createEachInOwnTransaction(
      models.size(),
      [&](database::Connection& db, qsizetype i) {
        return db.executeUpdate(QString::fromLatin1(kCreateModelsSQL),
                                {records::bindValue(models[i]->topic), records::bindValue(models[i]->sequence_id)});
      },
      [&](qsizetype i) { DLogDebug("createModels -- create SequenceId fail -- %@", models[i]->topic); });
}

QVariantList SequenceId::allConvertToDictionaryWithTemplate(const QVariantMap& tmpl) {
  QVariantList list;
  if (const auto all = listAll()) {
    for (const SequenceIdPtr& record : *all) list.append(record->toDictionaryWithTemplate(tmpl));
  }
  return list;
}
