#include "core/database/records/ReminderMessage.h"

#include "core/foundation/DictionaryUtil.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"

namespace {
const QString kId = QStringLiteral("id");
const QString kGlobalId = QStringLiteral("global_id");
const QString kMessageType = QStringLiteral("message_type");
const QString kMsg = QStringLiteral("msg");
const QString kOwner = QStringLiteral("owner");
const QString kCreateTime = QStringLiteral("create_time");
const QString kTriggerTime = QStringLiteral("trigger_time");
const QString kIsGroup = QStringLiteral("is_group");
}  // namespace

void ReminderMessage::setDataWithDBResult(const database::ResultSet& rs) {
  messageId = rs.longLongIntForColumn(kId);
  global_id = rs.longLongIntForColumn(kGlobalId);
  create_time = rs.longLongIntForColumn(kCreateTime);
  trigger_time = rs.longLongIntForColumn(kTriggerTime);
  message_type = rs.intForColumn(kMessageType);
  chatroom_id = rs.intForColumn(DBChatroomIDName());
  msg = rs.stringForColumn(kMsg);
  owner = rs.stringForColumn(kOwner);
  isGroup = rs.boolForColumn(kIsGroup);
}

bool ReminderMessage::initWithDictionary(const QVariantMap& dict) {
  messageId = records::longLongFrom(dict, kId);
  global_id = records::longLongFrom(dict, kGlobalId);
  message_type = records::intFrom(dict, kMessageType);
  msg = records::textFrom(dict, kMsg);
  owner = records::textFrom(dict, kOwner);
  create_time = records::longLongFrom(dict, kCreateTime);
  trigger_time = records::longLongFrom(dict, kTriggerTime);
  chatroom_id = records::intFrom(dict, DBChatroomIDName());
  isGroup = records::boolFrom(dict, kIsGroup);
  return true;
}

QVariantMap ReminderMessage::toDictionaryWithTemplate(const QVariantMap& tmpl) const {
  QVariantMap dict;
  foundation::setObjectIfExist(dict, kId, records::bindValue(messageId));
  foundation::setObjectIfExist(dict, kGlobalId, records::bindValue(global_id));
  foundation::setObjectIfExist(dict, kMessageType, records::bindValue(message_type));
  foundation::setObjectIfExist(dict, kMsg, records::bindValue(msg));
  foundation::setObjectIfExist(dict, kOwner, records::bindValue(owner));
  foundation::setObjectIfExist(dict, kCreateTime, records::bindValue(create_time));
  foundation::setObjectIfExist(dict, kTriggerTime, records::bindValue(trigger_time));
  foundation::setObjectIfExist(dict, DBChatroomIDName(), records::bindValue(chatroom_id));
  dict.insert(kIsGroup, isGroup);
  records::mergeTemplate(dict, tmpl);
  return dict;
}

bool ReminderMessage::isEqual(const DNMRModelProtocol& other) const {
  if (this == &other) return true;
  const auto* reminder = dynamic_cast<const ReminderMessage*>(&other);
  return reminder && messageId && reminder->messageId && *messageId == *reminder->messageId;
}

bool ReminderMessage::createWithDB(database::Connection& db) {
  const bool ok =
      db.executeUpdate(platform::stringWithFormat(kInsertFormat, DBTableName(), DBChatroomIDName()),
                       {records::bindValue(chatroom_id), records::bindValue(global_id),
                        records::bindValue(message_type), records::bindValue(msg), records::bindValue(owner),
                        records::bindValue(trigger_time), records::bindValue(create_time), isGroup ? 1 : 0});
  DNMR_LOG_DB_WRITE(records::kCreateLog, DBTableName(), ok);
  if (ok) messageId = db.lastInsertRowId();
  return ok;
}

bool ReminderMessage::updateWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(
      QString::fromLatin1(kUpdateSQL),
      {records::bindValue(chatroom_id), records::bindValue(global_id), records::bindValue(message_type),
       records::bindValue(msg), records::bindValue(owner), records::bindValue(trigger_time),
       records::bindValue(create_time), isGroup ? 1 : 0, records::bindValue(messageId)});
  DNMR_LOG_DB_WRITE(records::kUpdateLog, DBTableName(), ok);
  return ok;
}

bool ReminderMessage::deleteWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kDeleteSQL), {records::bindValue(messageId)});
  DNMR_LOG_DB_WRITE(records::kDeleteLog, DBTableName(), ok);
  return ok;
}

bool ReminderMessage::create() {
  return records::fromWriteQueue<bool>([this](database::Connection& db) { return createWithDB(db); }, false);
}

void ReminderMessage::update() {
  records::updateInWriteQueue(QStringLiteral("ReminderMessage"),
                              [this](database::Connection& db) { return updateWithDB(db); });
}

bool ReminderMessage::deleteRecord() {
  return records::fromWriteQueue<bool>([this](database::Connection& db) { return deleteWithDB(db); }, false);
}

bool ReminderMessage::deleteAllReminderMsg() {
  return records::fromWriteQueue<bool>(
      [](database::Connection& db) { return db.executeUpdate(QString::fromLatin1(kDeleteAllSQL)); }, false);
}

QList<ReminderMessagePtr> ReminderMessage::readWithDB(database::Connection& db, int limit) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kReadLimitSQL), {limit});
  return records::readAll<ReminderMessage>(rs);
}

std::optional<QList<ReminderMessagePtr>> ReminderMessage::loadReminderMessageWithDB(database::Connection& db,
                                                                                    double fromCreateTime,
                                                                                    uint upperCount, uint lowerCount) {
  if (upperCount == 0 && lowerCount == 0) return std::nullopt;
  QList<ReminderMessagePtr> page;
  if (upperCount != 0) {
    database::ResultSet rs = db.executeQuery(QString::fromLatin1(kPageBeforeSQL), {fromCreateTime, upperCount});
    // Newest first from the query; the page runs oldest to newest.
    for (const ReminderMessagePtr& reminder : records::readAll<ReminderMessage>(rs)) page.prepend(reminder);
  } else {
    database::ResultSet rs = db.executeQuery(QString::fromLatin1(kPageAfterSQL), {fromCreateTime, lowerCount});
    page = records::readAll<ReminderMessage>(rs);
  }
  return page;
}

std::optional<QList<ReminderMessagePtr>> ReminderMessage::listAll() {
  return records::fromWriteQueue<std::optional<QList<ReminderMessagePtr>>>(
      [](database::Connection& db) -> std::optional<QList<ReminderMessagePtr>> {
        database::ResultSet rs = db.executeQuery(QString::fromLatin1(kListAllSQL));
        QList<ReminderMessagePtr> list = records::readAll<ReminderMessage>(rs);
        if (list.isEmpty()) return std::nullopt;
        return list;
      });
}

QVariantList ReminderMessage::allConvertToDictionaryWithTemplate(const QVariantMap& tmpl) {
  QVariantList list;
  if (const auto all = listAll()) {
    for (const ReminderMessagePtr& reminder : *all) list.append(reminder->toDictionaryWithTemplate(tmpl));
  }
  return list;
}

void ReminderMessage::createModels(const QList<ReminderMessagePtr>& models) {
  records::createEachInOwnTransaction(
      models.size(), [&](database::Connection& db, qsizetype i) { return models[i]->createWithDB(db); },
      [](qsizetype) {});
}

QString ReminderMessage::getReminderMessageNotificationUUID() const {
  return platform::stringWithFormat(kNotificationUUIDFormat, LoginManager::instance().loginAccountName(),
                                    static_cast<int>(messageId.value_or(0)));
}

QString ReminderMessage::getReminderMessageUUIDPrefix() {
  return platform::stringWithFormat(kNotificationUUIDPrefixFormat, LoginManager::instance().loginAccountName());
}
