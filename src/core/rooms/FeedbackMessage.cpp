/*
 * Keeps message reactions for one-to-one rooms and for groups with a single set of statements. The
 * %@ places of each SQL text take the table and, where needed, the room column, while values go in
 * through the ? places. Writes on one record ask its virtual hooks for those names; the static
 * reads get them from the calling class together with a factory. Rows read become records through
 * that factory and setDataWithDBResult. The write forms without a handle wrap the handle forms and
 * run them in the write queue.
 */
#include "core/rooms/FeedbackMessage.h"

#include <algorithm>

#include "core/foundation/DictionaryUtil.h"
#include "platform/Format.h"

namespace {
// These names serve both as result columns and as dictionary keys, so a changed spelling affects
// reading rows and the dictionary form alike. The SQL texts below spell the columns out again and
// have to agree with them.
const QString kGlobalId = QStringLiteral("global_id");
const QString kFeedbackType = QStringLiteral("feedback_type");
const QString kFeedbackValue = QStringLiteral("feedback_value");
const QString kFeedbackComment = QStringLiteral("feedback_comment");
const QString kFeedbackGlobalId = QStringLiteral("feedback_global_id");
const QString kSeverTime = QStringLiteral("sever_time");
const QString kOwner = QStringLiteral("owner");
const QString kDuedate = QStringLiteral("duedate");
const QString kChatroomId = QStringLiteral("chatroom_id");
const QString kGroupId = QStringLiteral("group_id");

// Table and column names below come from the record classes' own constants, never from input.
const char kInsertFormat[] =
    "INSERT INTO %@ (%@, global_id, feedback_type, feedback_value, feedback_comment, feedback_global_id, "
    "sever_time, owner, duedate) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)";
// The room column comes first here as in the insert, but global_id moves from second place to last
// because it selects the row. The bound values in updateWithDB follow this order.
const char kUpdateFormat[] =
    "UPDATE %@ SET %@ = ?, feedback_type = ?, feedback_value = ?, feedback_comment = ?, feedback_global_id = ?, "
    "sever_time = ?, owner = ?, duedate = ? WHERE global_id = ?";
const char kDeleteFormat[] = "DELETE FROM %@ WHERE global_id = ?";
const char kReadByRoomFormat[] = "SELECT * FROM %@ WHERE %@ = ? ORDER BY sever_time DESC";
const char kReadByFeedbackGlobalIdFormat[] = "SELECT * FROM %@ WHERE feedback_global_id = ? ORDER BY sever_time DESC";
// Rows with equal sever_time have no defined order, so which of them LIMIT 1 keeps is left to the
// database.
const char kReadLastFormat[] =
    "SELECT * FROM %@ WHERE feedback_global_id = ? AND owner = ? ORDER BY sever_time DESC LIMIT 1";
const char kListAllFormat[] = "SELECT * FROM %@ ORDER BY global_id ASC";

// Keeps "no value" apart from zero: a missing key, a null or text that is no number gives nullopt,
// while 0 stays 0. For example, the text "12.5" gives 12.5 and "abc" gives nullopt.
std::optional<double> doubleFrom(const QVariantMap& dict, const QString& key) {
  const QVariant value = dict.value(key);
  if (!value.isValid() || value.isNull()) return std::nullopt;
  bool ok = false;
  const double number = value.toDouble(&ok);
  return ok ? std::optional<double>(number) : std::nullopt;
}

// Each row gets an object of its own from the factory, so the virtual isGroup() already answers
// for the right class when the row is read. The rows are fully copied into records before the
// result set is closed, so the list doesn't depend on it.
QList<FeedbackMessagePtr> readRecords(database::ResultSet& rs, FeedbackMessagePtr (*make)()) {
  QList<FeedbackMessagePtr> list;
  while (rs.next()) {
    FeedbackMessagePtr record = make();
    record->setDataWithDBResult(rs);
    list.append(std::move(record));
  }
  rs.close();
  return list;
}
}  // namespace

// Both times go through an integer read and are always set afterwards. A record that was just
// loaded can therefore differ from the one that was stored: an empty duedate comes back as 0.
void FeedbackMessagePotocol::setDataWithDBResult(const database::ResultSet& rs) {
  global_id = rs.longLongIntForColumn(kGlobalId);
  feedback_global_id = rs.longLongIntForColumn(kFeedbackGlobalId);
  sever_time = static_cast<double>(rs.longLongIntForColumn(kSeverTime));
  duedate = static_cast<double>(rs.longLongIntForColumn(kDuedate));
  feedback_type = rs.intForColumn(kFeedbackType);
  feedback_value = rs.intForColumn(kFeedbackValue);
  // The two tables name this column differently, so isGroup() has to agree with the class's
  // DBChatroomIDName(). A class that answered them differently would write one column and read
  // another.
  chatroom_id = rs.intForColumn(isGroup() ? kGroupId : kChatroomId);
  feedback_comment = rs.stringForColumn(kFeedbackComment);
  owner = rs.stringForColumn(kOwner);
}

// Assigns all nine properties, so values held before are replaced even where the dictionary lacks
// the key. The answer is true for an empty dictionary too; a caller that needs certain properties
// has to check them itself.
bool FeedbackMessagePotocol::initWithDictionary(const QVariantMap& dict) {
  global_id = records::longLongFrom(dict, kGlobalId);
  feedback_type = records::intFrom(dict, kFeedbackType);
  feedback_value = records::intFrom(dict, kFeedbackValue);
  feedback_comment = records::textFrom(dict, kFeedbackComment);
  feedback_global_id = records::longLongFrom(dict, kFeedbackGlobalId);
  sever_time = doubleFrom(dict, kSeverTime);
  owner = records::textFrom(dict, kOwner);
  duedate = doubleFrom(dict, kDuedate);
  // A group record looks for "group_id" here, so a dictionary that carries only "chatroom_id"
  // leaves its room empty.
  chatroom_id = records::intFrom(dict, classChatroomIDName());
  return true;
}

QVariantMap FeedbackMessagePotocol::toDictionaryWithTemplate(const QVariantMap& tmpl) const {
  QVariantMap dict;
  foundation::setObjectIfExist(dict, kGlobalId, records::bindValue(global_id));
  foundation::setObjectIfExist(dict, kFeedbackType, records::bindValue(feedback_type));
  foundation::setObjectIfExist(dict, kFeedbackValue, records::bindValue(feedback_value));
  foundation::setObjectIfExist(dict, kFeedbackComment, records::bindValue(feedback_comment));
  foundation::setObjectIfExist(dict, kFeedbackGlobalId, records::bindValue(feedback_global_id));
  foundation::setObjectIfExist(dict, kSeverTime, records::bindValue(sever_time));
  foundation::setObjectIfExist(dict, kOwner, records::bindValue(owner));
  foundation::setObjectIfExist(dict, kDuedate, records::bindValue(duedate));
  foundation::setObjectIfExist(dict, classChatroomIDName(), records::bindValue(chatroom_id));
  // The template is merged last, when the record's own entries are already in the dictionary.
  records::mergeTemplate(dict, tmpl);
  return dict;
}

// For a group reaction the text becomes "INSERT INTO FeedbackGroupMessge (group_id, global_id,
// ...". The nine values are matched by position alone, so a new column needs a change in the
// format, its ? places and this list together.
bool FeedbackMessagePotocol::createWithDB(database::Connection& db) {
  const QString table = classTableName();
  const bool ok = db.executeUpdate(
      platform::stringWithFormat(kInsertFormat, table, classChatroomIDName()),
      {records::bindValue(chatroom_id), records::bindValue(global_id), records::bindValue(feedback_type),
       records::bindValue(feedback_value), records::bindValue(feedback_comment), records::bindValue(feedback_global_id),
       records::bindValue(sever_time), records::bindValue(owner), records::bindValue(duedate)});
  DNMR_LOG_DB_WRITE(records::kCreateLog, table, ok);
  return ok;
}

// Writes every column except the key. The row is found by the current global_id, so changing that
// property after loading aims the update at a different row.
bool FeedbackMessagePotocol::updateWithDB(database::Connection& db) {
  const QString table = classTableName();
  const bool ok = db.executeUpdate(
      platform::stringWithFormat(kUpdateFormat, table, classChatroomIDName()),
      {records::bindValue(chatroom_id), records::bindValue(feedback_type), records::bindValue(feedback_value),
       records::bindValue(feedback_comment), records::bindValue(feedback_global_id), records::bindValue(sever_time),
       records::bindValue(owner), records::bindValue(duedate), records::bindValue(global_id)});
  DNMR_LOG_DB_WRITE(records::kUpdateLog, table, ok);
  return ok;
}

bool FeedbackMessagePotocol::deleteWithDB(database::Connection& db) {
  const QString table = classTableName();
  const bool ok = db.executeUpdate(platform::stringWithFormat(kDeleteFormat, table), {records::bindValue(global_id)});
  DNMR_LOG_DB_WRITE(records::kDeleteLog, table, ok);
  return ok;
}

// The insert's own result comes back through the queue; false is the fallback value handed to it.
bool FeedbackMessagePotocol::create() {
  return records::fromWriteQueue<bool>([this](database::Connection& db) { return createWithDB(db); }, false);
}

// The block holds a plain pointer to this record, so the record has to stay alive until the block
// has run. The outcome is not passed back to the caller.
void FeedbackMessagePotocol::update() {
  records::updateInWriteQueue(classTableName(), [this](database::Connection& db) { return updateWithDB(db); });
}

bool FeedbackMessagePotocol::deleteRecord() {
  return records::fromWriteQueue<bool>([this](database::Connection& db) { return deleteWithDB(db); }, false);
}

// Table, column and factory must belong to the same class. One-to-one records made from rows of
// the group table would look for chatroom_id, which is not the column that table uses.
QList<FeedbackMessagePtr> FeedbackMessagePotocol::readByChatroomIDIn(const QString& table, const QString& column,
                                                                     Factory make, database::Connection& db,
                                                                     int chatroomID) {
  database::ResultSet rs = db.executeQuery(platform::stringWithFormat(kReadByRoomFormat, table, column), {chatroomID});
  return readRecords(rs, make);
}

QList<FeedbackMessagePtr> FeedbackMessagePotocol::readByFeedbackGlobalIDIn(const QString& table, Factory make,
                                                                           database::Connection& db,
                                                                           qint64 feedbackGlobalID,
                                                                           bool duplicateOwner) {
  database::ResultSet rs =
      db.executeQuery(platform::stringWithFormat(kReadByFeedbackGlobalIdFormat, table), {feedbackGlobalID});
  const QList<FeedbackMessagePtr> rows = readRecords(rs, make);
  // With true, the member's older reactions stay in the list as well.
  if (duplicateOwner) return rows;
  // Rows come newest first, so the first row of each member is that member's newest.
  QList<FeedbackMessagePtr> newest;
  // Rows A at 30, B at 20 and A at 10 leave A at 30 and B at 20, still newest first. Null owners
  // compare equal, so rows without an owner shrink to one too.
  for (const FeedbackMessagePtr& row : rows) {
    const bool seen = std::any_of(newest.cbegin(), newest.cend(),
                                  [&](const FeedbackMessagePtr& kept) { return kept->owner == row->owner; });
    if (!seen) newest.append(row);
  }
  return newest;
}

FeedbackMessagePtr FeedbackMessagePotocol::readLastIn(const QString& table, Factory make, database::Connection& db,
                                                      qint64 feedbackGlobalID, const QString& owner) {
  database::ResultSet rs = db.executeQuery(platform::stringWithFormat(kReadLastFormat, table),
                                           {feedbackGlobalID, records::bindValue(owner)});
  const QList<FeedbackMessagePtr> rows = readRecords(rs, make);
  // The query returns one row at most, so last() is the newest. Without LIMIT 1 it would be the
  // oldest, as the order is descending.
  return rows.isEmpty() ? nullptr : rows.last();
}

// The rows are turned into records inside the block, while the pool's handle is still in use, and
// only finished records leave it.
QList<FeedbackMessagePtr> FeedbackMessagePotocol::listAllIn(const QString& table, Factory make) {
  return records::fromReadPool<QList<FeedbackMessagePtr>>([&](database::Connection& db) {
    database::ResultSet rs = db.executeQuery(platform::stringWithFormat(kListAllFormat, table));
    return readRecords(rs, make);
  });
}

QVariantList FeedbackMessagePotocol::allConvertToDictionaryIn(const QString& table, Factory make,
                                                              const QVariantMap& tmpl) {
  QVariantList list;
  for (const FeedbackMessagePtr& record : listAllIn(table, make)) list.append(record->toDictionaryWithTemplate(tmpl));
  return list;
}

// createWithDB is virtual, so each model goes into the table of its own class, whichever class the
// call was made on. A failed insert can't undo the others, since each has its own transaction. The
// list must hold no null pointers.
void FeedbackMessagePotocol::createModelsIn(const QList<FeedbackMessagePtr>& models) {
  records::createEachInOwnTransaction(
      models.size(), [&](database::Connection& db, qsizetype i) { return models[i]->createWithDB(db); },
      [](qsizetype) {});
}
