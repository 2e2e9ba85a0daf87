#include "core/database/records/ProcessedSequenceId.h"

#include <QDateTime>
#include <QtDebug>
#include <algorithm>

#include "core/foundation/DictionaryUtil.h"
#include "platform/Format.h"

namespace {
const QString kSequenceId = QStringLiteral("sequence_id");
const QString kCreateTime = QStringLiteral("create_time");

ProcessedSequenceIdPtr lastRecord(database::ResultSet& rs) {
  ProcessedSequenceIdPtr record;
  while (rs.next()) {
    record = std::make_shared<ProcessedSequenceId>();
    record->setDataWithDBResult(rs);
  }
  rs.close();
  return record;
}
}  // namespace

void ProcessedSequenceId::setDataWithDBResult(const database::ResultSet& rs) {
  create_time = rs.longLongIntForColumn(kCreateTime);
  sequence_id = rs.longLongIntForColumn(kSequenceId);
}

bool ProcessedSequenceId::initWithDictionary(const QVariantMap& dict) {
  create_time = records::longLongFrom(dict, kCreateTime);
  sequence_id = records::longLongFrom(dict, kSequenceId);
  return true;
}

QVariantMap ProcessedSequenceId::toDictionaryWithTemplate(const QVariantMap& tmpl) const {
  QVariantMap dict;
  foundation::setObjectIfExist(dict, kCreateTime, records::bindValue(create_time));
  foundation::setObjectIfExist(dict, kSequenceId, records::bindValue(sequence_id));
  records::mergeTemplate(dict, tmpl);
  return dict;
}

bool ProcessedSequenceId::isEqual(const DNMRModelProtocol& other) const {
  if (this == &other) return true;
  const auto* record = dynamic_cast<const ProcessedSequenceId*>(&other);
  return record && sequence_id && record->sequence_id && *sequence_id == *record->sequence_id;
}

bool ProcessedSequenceId::createWithDB(database::Connection& db) {
  return db.executeUpdate(QString::fromLatin1(kInsertSQL),
                          {records::bindValue(sequence_id), records::bindValue(create_time)});
}

bool ProcessedSequenceId::createManyWithDB(const QList<ProcessedSequenceId>& rows, database::Connection& db) {
  // Two values a row, below the library's limit of 999 bound values per statement.
  constexpr qsizetype kRowsPerStatement = 400;
  for (qsizetype first = 0; first < rows.size(); first += kRowsPerStatement) {
    const qsizetype count = std::min(kRowsPerStatement, rows.size() - first);
    QString sql = QStringLiteral("INSERT INTO ProcessedSequenceId (sequence_id, create_time) VALUES(?, ?)");
    sql.reserve(sql.size() + count * 8);
    for (qsizetype i = 1; i < count; ++i) sql.append(QLatin1String(", (?, ?)"));
    QVariantList values;
    values.reserve(count * 2);
    for (qsizetype i = first; i < first + count; ++i) {
      values.append(records::bindValue(rows.at(i).sequence_id));
      values.append(records::bindValue(rows.at(i).create_time));
    }
    if (!db.executeUpdate(sql, values)) return false;
  }
  return true;
}

bool ProcessedSequenceId::updateWithDB(database::Connection& db) {
  return db.executeUpdate(QString::fromLatin1(kUpdateSQL),
                          {records::bindValue(create_time), records::bindValue(sequence_id)});
}

bool ProcessedSequenceId::deleteWithDB(database::Connection& db) {
  return db.executeUpdate(QString::fromLatin1(kDeleteSQL), {records::bindValue(sequence_id)});
}

bool ProcessedSequenceId::create() {
  return records::fromWriteQueue<bool>([this](database::Connection& db) { return createWithDB(db); }, false);
}

void ProcessedSequenceId::update() {
  const bool ok = records::fromWriteQueue<bool>([this](database::Connection& db) { return updateWithDB(db); }, false);
  qDebug().noquote() << platform::stringWithFormat("update %@", records::outcomeText(ok));
}

bool ProcessedSequenceId::deleteRecord() {
  return records::fromWriteQueue<bool>([this](database::Connection& db) { return deleteWithDB(db); }, false);
}

ProcessedSequenceIdPtr ProcessedSequenceId::readBySequenceId(qint64 sequenceId, database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kReadSQL), {sequenceId});
  return lastRecord(rs);
}

ProcessedSequenceIdPtr ProcessedSequenceId::maxWithDB(database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kMaxSQL));
  return lastRecord(rs);
}

bool ProcessedSequenceId::deleteExpiredWithDB(database::Connection& db) {
  const qint64 limit = QDateTime::currentSecsSinceEpoch() * 1000 - kKeepMilliseconds;
  return db.executeUpdate(QString::fromLatin1(kDeleteExpiredSQL), {limit});
}

std::optional<QList<ProcessedSequenceIdPtr>> ProcessedSequenceId::listAll() {
  return records::fromReadPool<std::optional<QList<ProcessedSequenceIdPtr>>>(
      [](database::Connection& db) -> std::optional<QList<ProcessedSequenceIdPtr>> {
        QList<ProcessedSequenceIdPtr> list;
        database::ResultSet rs = db.executeQuery(QString::fromLatin1(kListAllSQL));
        while (rs.next()) {
          auto record = std::make_shared<ProcessedSequenceId>();
          record->setDataWithDBResult(rs);
          list.append(record);
        }
        rs.close();
        if (list.isEmpty()) return std::nullopt;
        return list;
      });
}

void ProcessedSequenceId::createModels(const QList<ProcessedSequenceIdPtr>& models) {
  records::createEachInOwnTransaction(
      models.size(),
      [&](database::Connection& db, qsizetype i) {
        return db.executeUpdate(QString::fromLatin1(kCreateModelsSQL), {records::bindValue(models[i]->create_time),
                                                                        records::bindValue(models[i]->sequence_id)});
      },
      [&](qsizetype i) {
        DLogDebug("createModels -- create ProcessedSequenceId fail -- %@",
                  records::bindValue(models[i]->sequence_id).toString());
      });
}

QVariantList ProcessedSequenceId::allConvertToDictionaryWithTemplate(const QVariantMap& tmpl) {
  QVariantList list;
  if (const auto all = listAll()) {
    for (const ProcessedSequenceIdPtr& record : *all) list.append(record->toDictionaryWithTemplate(tmpl));
  }
  return list;
}
