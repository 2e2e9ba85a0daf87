#include "core/calendarevents/EventTable.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "core/calendarevents/EventKitConstants.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Setting.h"

namespace calendarevents {

EventTable readEventTable(database::Connection& db) {
  EventTable table;
  const SettingPtr row = Setting::loadBySettingKey(kEventTableKey, db);
  if (!row) return table;
  const QJsonDocument document = QJsonDocument::fromJson(row->setting_value.toUtf8());
  if (!document.isObject()) return table;
  const QJsonObject object = document.object();
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!it.value().isString()) return {};
    table.insert(it.key(), it.value().toString());
  }
  return table;
}

bool storeEventTableEntry(const QString& eventKey, const QString& identifier, database::Connection& db) {
  EventTable table = readEventTable(db);
  if (identifier.isEmpty())
    table.remove(eventKey);
  else
    table.insert(eventKey, identifier);
  QJsonObject object;
  for (auto it = table.cbegin(); it != table.cend(); ++it) object.insert(it.key(), it.value());
  const QString text = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
  if (SettingPtr row = Setting::loadBySettingKey(kEventTableKey, db)) {
    row->setting_value = text;
    return row->updateWithDB(db);
  }
  return Setting(kEventTableKey, text).createWithDB(db);
}

bool storeEventTableEntry(const QString& account, const QString& eventKey, const QString& identifier) {
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
  if (!queue) return false;
  bool stored = false;
  const bool ran =
      queue->inDatabase([&](database::Connection& db) { stored = storeEventTableEntry(eventKey, identifier, db); });
  return ran && stored;
}

QString eventIdentifierForKey(const QString& account, const QString& eventKey) {
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
  if (!queue) return {};
  QString identifier;
  queue->inDatabase([&](database::Connection& db) { identifier = readEventTable(db).value(eventKey); });
  return identifier;
}

}  // namespace calendarevents
