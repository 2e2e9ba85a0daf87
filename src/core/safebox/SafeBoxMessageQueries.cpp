// The class queries of SafeBoxMessage: lists, look-ups and deletions by keep key, keep id and
// time. Every value is a bound parameter.
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/safebox/SafeBoxMessage.h"
#include "core/safebox/SafeBoxTexts.h"

namespace st = safeboxtexts;

namespace {

constexpr char kUnUploadSQL[] =
    "SELECT * FROM SafeBoxMessage WHERE keep_key IS NULL ORDER BY time ASC, server_time ASC";
// A comparison with NULL is never true, so rows without a status need their own test. Rows at 1 or
// 100 are left out; the kind is not looked at, so text items are listed too.
constexpr char kUnDownloadSQL[] =
    "SELECT * FROM SafeBoxMessage WHERE downloadStatus < 1 OR downloadStatus IS NULL ORDER BY time ASC";
constexpr char kSyncedSQL[] = "SELECT * FROM SafeBoxMessage WHERE create_time IS NOT NULL ORDER BY create_time ASC";
// A row whose global_id is NULL matches no value here; items added in the safe box are found with
// 0.
constexpr char kByIdentifierSQL[] = "SELECT * FROM SafeBoxMessage WHERE id = ? AND global_id = ?";
// In a table without any create time MAX gives NULL, which equals nothing, so no row comes back.
// Several rows can share the highest time.
constexpr char kLastCreateTimeSQL[] =
    "SELECT * FROM SafeBoxMessage WHERE create_time = (SELECT MAX(create_time) FROM SafeBoxMessage WHERE create_time "
    "IS NOT NULL)";
constexpr char kLastKeepIdSQL[] =
    "SELECT * FROM SafeBoxMessage WHERE keep_id = (SELECT MAX(keep_id) FROM SafeBoxMessage WHERE keep_id IS NOT NULL)";
constexpr char kByKeepKeySQL[] = "SELECT * FROM SafeBoxMessage WHERE keep_key = ?";
constexpr char kByKeepIdSQL[] = "SELECT * FROM SafeBoxMessage WHERE keep_id = ?";
// A row that already has a keep key is passed over even when its upload key matches.
constexpr char kUnUploadedByUploadKeySQL[] =
    "SELECT * FROM SafeBoxMessage WHERE upload_key = ? AND (keep_key IS NULL OR keep_key = '')";
constexpr char kByIdSQL[] = "SELECT * FROM SafeBoxMessage WHERE id = ?";
constexpr char kKeepKeyCountSQL[] = "SELECT COUNT(*) FROM SafeBoxMessage WHERE keep_key = ?";
// The bound is inclusive: with 5000, rows at 4000 and 5000 match and 5001 does not. Rows without a
// server time never match.
constexpr char kByServerTimeSQL[] = "SELECT * FROM SafeBoxMessage WHERE server_time IS NOT NULL AND server_time <= ?";
constexpr char kByCreateTimeSQL[] = "SELECT * FROM SafeBoxMessage WHERE create_time IS NOT NULL AND create_time <= ?";
constexpr char kResetSyncedSQL[] =
    "UPDATE SafeBoxMessage SET keep_key = NULL, create_time = NULL WHERE create_time IS NOT NULL OR keep_key IS NOT "
    "NULL";
constexpr char kAllSQL[] = "SELECT * FROM SafeBoxMessage";
constexpr char kListAllSQL[] = "SELECT * FROM SafeBoxMessage WHERE id IS NOT NULL ORDER BY id ASC";

QList<SafeBoxMessagePtr> readList(database::Connection& db, const char* sql, const QVariantList& arguments = {}) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(sql), arguments);
  return records::readAll<SafeBoxMessage>(rs);
}

// Reduces the result to a single item, for statements that may match more than one row.
SafeBoxMessagePtr readLast(database::Connection& db, const char* sql, const QVariantList& arguments = {}) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(sql), arguments);
  return records::readLast<SafeBoxMessage>(rs);
}

// The search's second step: the text under "msg" (texts) or "file_name" (every other kind).
bool matchesSearch(const SafeBoxMessage& item, const QString& upperKey) {
  // A text that is no JSON object never matches, so an unreadable item appears in the full list
  // but not in a search.
  const QJsonDocument document = MiscUtil::receiveJson(item.text);
  if (!document.isObject()) return false;
  // An item without a kind is searched as a text.
  const QString field = item.messageType.value_or(0) == SafeBoxMessage::kKindText ? st::kMsg : st::kFileName;
  const QJsonValue value = document.object().value(field);
  if (!value.isString()) return false;
  // Only the value is put in upper case here, so the caller must pass a key that already is.
  return value.toString().toUpper().contains(upperKey);
}

}  // namespace

QList<SafeBoxMessagePtr> SafeBoxMessage::loadAllSafeBoxItemWithType(const QList<int>& types, const QString& searchKey) {
  // The list is returned by value, so the work is done before this call ends and the captured
  // references stay valid.
  return records::fromWriteQueue<QList<SafeBoxMessagePtr>>(
      [&](database::Connection& db) { return loadAllSafeBoxItemWithType(types, searchKey, db); });
}

// Types {2, 6} with the key "cat" give "WHERE msg_type IN (?, ?) AND UPPER(msg) LIKE ?" and the
// arguments 2, 6, "%CAT%". The arguments must be added in the order of their question marks. Empty
// types mean every kind, and an empty key means no search.
QList<SafeBoxMessagePtr> SafeBoxMessage::loadAllSafeBoxItemWithType(const QList<int>& types, const QString& searchKey,
                                                                    database::Connection& db) {
  QString sql = QStringLiteral("SELECT * FROM ") + DBTableName();
  QVariantList arguments;
  QStringList conditions;
  if (!types.isEmpty()) {
    QStringList marks;
    for (int type : types) {
      marks << QStringLiteral("?");
      arguments << type;
    }
    conditions << QStringLiteral("msg_type IN (%1)").arg(marks.join(QStringLiteral(", ")));
  }
  const QString upperKey = searchKey.toUpper();
  if (!searchKey.isEmpty()) {
    conditions << (types.isEmpty() ? QStringLiteral("msg LIKE ?") : QStringLiteral("UPPER(msg) LIKE ?"));
    arguments << QStringLiteral("%") + upperKey + QStringLiteral("%");
  }
  if (!conditions.isEmpty()) sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
  // Descending puts the rows without a create time last.
  sql += QStringLiteral(" ORDER BY create_time DESC");
  database::ResultSet rs = db.executeQuery(sql, arguments);
  QList<SafeBoxMessagePtr> items = records::readAll<SafeBoxMessage>(rs);
  if (searchKey.isEmpty()) return items;
  QList<SafeBoxMessagePtr> kept;
  for (const SafeBoxMessagePtr& item : items) {
    // The statement searched the whole JSON text, so "file" also hits the key "file_name", and "%"
    // or "_" in the search key act as wildcards. This step keeps only items whose own text or file
    // name really contains the key.
    if (matchesSearch(*item, upperKey)) kept.append(item);
  }
  return kept;
}

QList<SafeBoxMessagePtr> SafeBoxMessage::loadUnUploadMessagesWithDB(database::Connection& db) {
  return readList(db, kUnUploadSQL);
}

QList<SafeBoxMessagePtr> SafeBoxMessage::loadUnDownloadMessagesWithDB(database::Connection& db) {
  return readList(db, kUnDownloadSQL);
}

QList<SafeBoxMessagePtr> SafeBoxMessage::loadSyncedMessageWithDB(database::Connection& db) {
  return readList(db, kSyncedSQL);
}

QList<SafeBoxMessagePtr> SafeBoxMessage::loadMessagesWithIdentifier(qint64 identifier, qint64 globalId) {
  return records::fromWriteQueue<QList<SafeBoxMessagePtr>>([&](database::Connection& db) {
    return readList(db, kByIdentifierSQL, {identifier, globalId});
  });
}

SafeBoxMessagePtr SafeBoxMessage::getLastCreateTimeWithDB(database::Connection& db) {
  return readLast(db, kLastCreateTimeSQL);
}

SafeBoxMessagePtr SafeBoxMessage::getLastKeepIDWithDB(database::Connection& db) {
  return readLast(db, kLastKeepIdSQL);
}

SafeBoxMessagePtr SafeBoxMessage::getMessagesWithKeepKey(const QString& keepKey, database::Connection& db) {
  return readLast(db, kByKeepKeySQL, {keepKey});
}

SafeBoxMessagePtr SafeBoxMessage::getMessagesWithKeepID(qint64 keepId, database::Connection& db) {
  return readLast(db, kByKeepIdSQL, {keepId});
}

SafeBoxMessagePtr SafeBoxMessage::getUnUploadedMessageWithUploadKey(const QString& uploadKey,
                                                                    database::Connection& db) {
  // An empty key stands for no upload, so rows that have not chosen one are never returned for it.
  if (uploadKey.isEmpty()) return nullptr;
  return readLast(db, kUnUploadedByUploadKeySQL, {uploadKey});
}

SafeBoxMessagePtr SafeBoxMessage::getMessageWithIdentifier(qint64 identifier, database::Connection& db) {
  return readLast(db, kByIdSQL, {identifier});
}

bool SafeBoxMessage::isKeepKeyAlreadyExist(const QString& keepKey, database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kKeepKeyCountSQL), {keepKey});
  // COUNT(*) yields a row even when nothing matches, so the number decides, not the presence of a
  // row. It is read before the result set is closed.
  const bool exists = rs.next() && rs.longLongIntForColumn(0) > 0;
  rs.close();
  return exists;
}

void SafeBoxMessage::deleteEach(database::Connection& db, const QString& sql, const QVariantList& arguments) {
  database::ResultSet rs = db.executeQuery(sql, arguments);
  // All rows are read before the first one is deleted, so the table does not change under an open
  // result. Each deletion's answer is ignored, and a row that fails does not stop the rest.
  const QList<SafeBoxMessagePtr> items = records::readAll<SafeBoxMessage>(rs);
  for (const SafeBoxMessagePtr& item : items) item->deleteWithDB(db);
}

void SafeBoxMessage::deleteAllKeep(database::Connection& db, qint64 serverTimeMs) {
  deleteEach(db, QString::fromLatin1(kByServerTimeSQL), {serverTimeMs});
}

void SafeBoxMessage::deleteCreateTimeLessThanOrEqualTo(qint64 createTimeMs, database::Connection& db) {
  deleteEach(db, QString::fromLatin1(kByCreateTimeSQL), {createTimeMs});
}

// Afterwards no row counts as synchronised: loadSyncedMessageWithDB finds nothing and
// loadUnUploadMessagesWithDB lists every row. The rows themselves, their keep_id and their
// upload_key stay; forgetUploadKeysWithDB is the separate step for the last.
bool SafeBoxMessage::resetSyncedStatusDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kResetSyncedSQL));
  DNMR_LOG_DB_WRITE(records::kUpdateLog, DBTableName(), ok);
  return ok;
}

// Code that already holds a connection calls deleteAllWithDB instead.
void SafeBoxMessage::deleteAll() {
  records::inWriteQueue([](database::Connection& db) { deleteAllWithDB(db); });
}

void SafeBoxMessage::deleteAllWithDB(database::Connection& db) {
  deleteEach(db, QString::fromLatin1(kAllSQL), {});
}

QList<SafeBoxMessagePtr> SafeBoxMessage::listAll() {
  // Oldest identifier first; a row without an identifier is left out.
  return records::fromWriteQueue<QList<SafeBoxMessagePtr>>(
      [](database::Connection& db) { return readList(db, kListAllSQL); });
}

QVariantList SafeBoxMessage::allConvertToDictionaryWithTemplate(const QVariantMap& tmpl) {
  QVariantList list;
  // listAll() has finished its query by now, so the conversion runs on the calling thread, outside
  // the write queue.
  for (const SafeBoxMessagePtr& item : listAll()) list.append(item->toDictionaryWithTemplate(tmpl));
  return list;
}

// The list must hold no null pointer, since each entry is dereferenced. The answer of createWithDB
// tells the helper whether an item was stored, and the second function logs the position of one
// that was not.
void SafeBoxMessage::createModels(const QList<SafeBoxMessagePtr>& models) {
  records::createEachInOwnTransaction(
      models.size(), [&](database::Connection& db, qsizetype i) { return models[i]->createWithDB(db); },
      [&](qsizetype i) { DLogWarn("createModels SafeBoxMessage - fail at %@", QString::number(i)); });
}
