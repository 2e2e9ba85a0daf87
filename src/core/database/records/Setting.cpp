#include "core/database/records/Setting.h"

#include "core/foundation/DictionaryUtil.h"

namespace {
const QString kKeyColumn = QStringLiteral("setting_key");
const QString kValueColumn = QStringLiteral("setting_value");
}  // namespace

void Setting::setDataWithDBResult(const database::ResultSet& rs) {
  setting_key = rs.stringForColumn(kKeyColumn);
  setting_value = rs.stringForColumn(kValueColumn);
}

bool Setting::initWithDictionary(const QVariantMap& dict) {
  setting_key = records::textFrom(dict, kKeyColumn);
  setting_value = records::textFrom(dict, kValueColumn);
  return true;
}

QVariantMap Setting::toDictionaryWithTemplate(const QVariantMap& tmpl) const {
  QVariantMap dict;
  foundation::setObjectIfExist(dict, kKeyColumn, records::bindValue(setting_key));
  foundation::setObjectIfExist(dict, kValueColumn, records::bindValue(setting_value));
  records::mergeTemplate(dict, tmpl);
  return dict;
}

bool Setting::isEqual(const DNMRModelProtocol& other) const {
  if (this == &other) return true;
  const auto* setting = dynamic_cast<const Setting*>(&other);
  if (!setting || setting_key.isNull() || setting->setting_key.isNull()) return false;
  return setting_key == setting->setting_key;
}

bool Setting::createWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kInsertSQL),
                                   {records::bindValue(setting_key), records::bindValue(setting_value)});
  DNMR_LOG_DB_WRITE(records::kDBCreateLog, kTableName, ok);
  return ok;
}

bool Setting::updateWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kUpdateSQL),
                                   {records::bindValue(setting_value), records::bindValue(setting_key)});
  DNMR_LOG_DB_WRITE(records::kDBUpdateLog, kTableName, ok);
  return ok;
}

bool Setting::deleteWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kDeleteSQL), {records::bindValue(setting_key)});
  DNMR_LOG_DB_WRITE(records::kDBDeleteLog, kTableName, ok);
  return ok;
}

void Setting::deleteAllWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kDeleteAllSQL));
  DNMR_LOG_DB_WRITE(records::kDBDeleteAllLog, kTableName, ok);
}

QList<SettingPtr> Setting::listAllWithDB(database::Connection& db) {
  QList<SettingPtr> list;
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kListAllSQL));
  while (rs.next()) {
    auto setting = std::make_shared<Setting>();
    setting->setDataWithDBResult(rs);
    list.append(setting);
  }
  rs.close();
  return list;
}

SettingPtr Setting::loadBySettingKey(const QString& key, database::Connection& db) {
  SettingPtr setting;
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kLoadByKeySQL), {records::bindValue(key)});
  while (rs.next()) {
    setting = std::make_shared<Setting>();
    setting->setDataWithDBResult(rs);
  }
  rs.close();
  return setting;
}
