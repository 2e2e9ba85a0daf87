/*
 * Opens an encrypted database and reads and inserts message rows straight through the SQLite C
 * API. Queries and inserts get their statement from prepare(), which keeps it for reuse and hands
 * it back without old values; then they bind, step and reset it. For reads, the result columns are
 * matched to message fields once, when the statement is first prepared, and readField() uses those
 * numbers for each row. insertRooms() puts each page into a transaction of its own, while
 * insertRange() and insertAll() begin none. open() has to succeed first; failures leave their text
 * in error_.
 */
#include "BareSqlCipher.h"

#include <sqlite3.h>

#include <QByteArray>
#include <cstring>

#include "core/database/Connection.h"

namespace bench {

namespace {

// PlainMessage fields, filled by column name resolved once per statement.
enum Field {
  // The fields count up from 0, which leaves -1 free for a column that belongs to no field.
  kId,
  kStatus,
  kReadCount,
  kMsg,
  kOwner,
  // Filled from either of two columns, chat_room_id or group_id.
  kRoom,
  kTime,
  kMsgType,
  kDuedate,
  kShow,
  kTrId,
  kTrTime,
  kHashType,
  kHashId,
  kHashContentKey,
  kFromDevice,
  kSendTime,
  kEdited,
  kGlobalId,
  kServerTime,
  kBurnTime,
  kReadToDeleteSecond,
  kFromUuid,
  kPlayStatus,
  kFeedbackRecord,
  kNoteType,
  kUniqueId,
  kTopicSequenceId,
  kReceiver,
  kReceivedMember,
  kReadMember,
};

// Ties a result column's name to the field it fills.
struct ColumnName {
  const char* name;
  Field field;
};
// One table serves one-to-one and group rows alike: a column that a query doesn't return is simply
// not looked up. Two names may share a field, as the two room columns do.
constexpr ColumnName kColumns[] = {
    {"id", kId},
    {"status", kStatus},
    {"read_count", kReadCount},
    {"msg", kMsg},
    {"owner", kOwner},
    {"chat_room_id", kRoom},
    {"group_id", kRoom},
    {"time", kTime},
    {"msg_type", kMsgType},
    {"duedate", kDuedate},
    {"show", kShow},
    {"tr_id", kTrId},
    {"tr_time", kTrTime},
    {"hash_type", kHashType},
    {"hash_id", kHashId},
    {"hash_content_key", kHashContentKey},
    {"from_device", kFromDevice},
    {"send_time", kSendTime},
    {"edited", kEdited},
    {"global_id", kGlobalId},
    {"server_time", kServerTime},
    {"burn_time", kBurnTime},
    {"read_to_delete_second", kReadToDeleteSecond},
    {"from_uuid", kFromUuid},
    {"play_status", kPlayStatus},
    {"feedback_record", kFeedbackRecord},
    {"note_type", kNoteType},
    {"unique_id", kUniqueId},
    {"topic_sequence_id", kTopicSequenceId},
    {"receiver", kReceiver},
    {"received_member", kReceivedMember},
    {"read_member", kReadMember},
};

// A plain search through the table is enough, since prepare() calls it once per column and not
// once per row.
int fieldOf(const char* column) {
  // The comparison ignores ASCII case, so "MSG" finds the same field as "msg".
  for (const ColumnName& c : kColumns)
    if (sqlite3_stricmp(c.name, column) == 0) return c.field;
  return -1;
}

// NULL gives a null QString and '' an empty one that isn't null. bindText() makes the same
// distinction the other way, so the two stay apart over a round trip.
QString text(sqlite3_stmt* s, int i) {
  // The type is asked for first, because sqlite3_column_text may convert the value, after which
  // the type is no longer defined.
  if (sqlite3_column_type(s, i) == SQLITE_NULL) return {};
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
  // The byte count is taken after the text was fetched, so it is the length of the UTF-8 form;
  // with it, a zero byte inside the text doesn't cut it short.
  return QString::fromUtf8(bytes, sqlite3_column_bytes(s, i));
}
// SQLite itself returns 0 for a NULL read as an integer; the test keeps a stored 0 and a missing
// value apart.
std::optional<qint64> integer(sqlite3_stmt* s, int i) {
  if (sqlite3_column_type(s, i) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int64(s, i);
}
std::optional<double> real(sqlite3_stmt* s, int i) {
  if (sqlite3_column_type(s, i) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_double(s, i);
}

// Puts column i of the current row into the field found for it. A column without a field (-1)
// reaches the default case and is ignored.
void readField(PlainMessage& m, int field, sqlite3_stmt* s, int i) {
  switch (field) {
    case kId:
      // Read without a test for NULL, so a NULL id would come out as 0.
      m.id = sqlite3_column_int64(s, i);
      break;
    case kStatus:
      m.status = integer(s, i);
      break;
    case kReadCount:
      m.readCount = integer(s, i);
      break;
    case kMsg:
      m.msg = text(s, i);
      break;
    case kOwner:
      m.owner = text(s, i);
      break;
    case kRoom:
      m.room = integer(s, i);
      break;
    case kTime:
      m.time = real(s, i);
      break;
    case kMsgType:
      m.msgType = integer(s, i);
      break;
    case kDuedate:
      m.duedate = real(s, i);
      break;
    case kShow:
      m.show = integer(s, i);
      break;
    case kTrId:
      m.trId = integer(s, i);
      break;
    case kTrTime:
      m.trTime = real(s, i);
      break;
    case kHashType:
      m.hashType = integer(s, i);
      break;
    case kHashId:
      m.hashId = integer(s, i);
      break;
    case kHashContentKey:
      m.hashContentKey = text(s, i);
      break;
    case kFromDevice:
      m.fromDevice = integer(s, i);
      break;
    case kSendTime:
      m.sendTime = real(s, i);
      break;
    case kEdited:
      m.edited = integer(s, i);
      break;
    case kGlobalId:
      m.globalId = integer(s, i);
      break;
    case kServerTime:
      m.serverTime = real(s, i);
      break;
    case kBurnTime:
      m.burnTime = real(s, i);
      break;
    case kReadToDeleteSecond:
      m.readToDeleteSecond = integer(s, i);
      break;
    case kFromUuid:
      m.fromUuid = text(s, i);
      break;
    case kPlayStatus:
      m.playStatus = integer(s, i);
      break;
    case kFeedbackRecord:
      m.feedbackRecord = text(s, i);
      break;
    case kNoteType:
      m.noteType = integer(s, i);
      break;
    case kUniqueId:
      m.uniqueId = text(s, i);
      break;
    case kTopicSequenceId:
      m.topicSequenceId = integer(s, i);
      break;
    case kReceiver:
      m.receiver = text(s, i);
      break;
    case kReceivedMember:
      m.receivedMember = text(s, i);
      break;
    case kReadMember:
      m.readMember = text(s, i);
      break;
    default:
      break;
  }
}

// Binding helpers with the record's conversions: texts as UTF-8 (NULL for a null text), missing
// values as NULL.
int bindText(sqlite3_stmt* s, int i, const QString& value) {
  if (value.isNull()) return sqlite3_bind_null(s, i);
  const QByteArray bytes = value.toUtf8();
  // `bytes` is gone when this function returns but the statement is stepped later, so SQLite is
  // told to make its own copy.
  return sqlite3_bind_text(s, i, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}
int bindInt(sqlite3_stmt* s, int i, qint64 value) {
  return sqlite3_bind_int64(s, i, value);
}
// The overload for values that may be missing; with it the binding lists below read the same for
// both kinds.
int bindInt(sqlite3_stmt* s, int i, const std::optional<qint64>& value) {
  return value ? sqlite3_bind_int64(s, i, *value) : sqlite3_bind_null(s, i);
}
int bindReal(sqlite3_stmt* s, int i, double value) {
  return sqlite3_bind_double(s, i, value);
}
int bindReal(sqlite3_stmt* s, int i, const std::optional<double>& value) {
  return value ? sqlite3_bind_double(s, i, *value) : sqlite3_bind_null(s, i);
}

// The one-to-one insert, in the record's order of columns.
bool bindMessage(sqlite3_stmt* s, const MessageValues& m) {
  // SQLite numbers its parameters from 1, so i is raised before each use and ends as the number of
  // values bound.
  int i = 0;
  int rc = SQLITE_OK;
  // SQLITE_OK is 0, so the collected value stays 0 only if each call succeeded. After a failure it
  // is a mix of codes and only tells that something went wrong.
  rc |= bindInt(s, ++i, m.status);
  rc |= bindInt(s, ++i, m.readCount);
  rc |= bindText(s, ++i, m.owner);
  rc |= bindText(s, ++i, m.msg);
  rc |= bindInt(s, ++i, m.room);
  rc |= bindReal(s, ++i, m.time);
  rc |= bindInt(s, ++i, m.msgType);
  rc |= bindReal(s, ++i, m.duedate);
  rc |= bindInt(s, ++i, m.trId);
  rc |= bindInt(s, ++i, m.show);
  rc |= bindReal(s, ++i, m.trTime);
  rc |= bindInt(s, ++i, m.hashType);
  rc |= bindInt(s, ++i, m.hashId);
  rc |= bindText(s, ++i, m.hashContentKey);
  rc |= bindInt(s, ++i, m.fromDevice);
  rc |= bindReal(s, ++i, m.sendTime);
  rc |= bindInt(s, ++i, m.edited);
  rc |= bindInt(s, ++i, m.globalId);
  rc |= bindReal(s, ++i, m.serverTime);
  rc |= bindInt(s, ++i, m.readToDeleteSecond);
  rc |= bindReal(s, ++i, m.burnTime);
  rc |= bindText(s, ++i, m.fromUuid);
  rc |= bindInt(s, ++i, m.playStatus);
  rc |= bindText(s, ++i, m.feedbackRecord);
  rc |= bindInt(s, ++i, m.noteType);
  rc |= bindText(s, ++i, m.uniqueId);
  rc |= bindInt(s, ++i, m.topicSequenceId);
  // The statement must have exactly the 27 parameters bound here. The count doesn't notice a
  // changed order: the lines above have to follow the column order of the insert.
  return rc == SQLITE_OK && i == sqlite3_bind_parameter_count(s);
}

// The group insert, in the group record's order of columns (no reaction summary; read_member
// not given).
bool bindGroupMessage(sqlite3_stmt* s, const MessageValues& m) {
  int i = 0;
  int rc = SQLITE_OK;
  rc |= bindInt(s, ++i, m.status);
  rc |= bindInt(s, ++i, m.readCount);
  rc |= bindText(s, ++i, m.owner);
  rc |= bindText(s, ++i, m.msg);
  rc |= bindInt(s, ++i, m.room);
  rc |= bindReal(s, ++i, m.time);
  rc |= bindInt(s, ++i, m.msgType);
  rc |= bindReal(s, ++i, m.duedate);
  rc |= bindInt(s, ++i, m.trId);
  rc |= bindInt(s, ++i, m.show);
  rc |= bindReal(s, ++i, m.trTime);
  rc |= bindText(s, ++i, m.receiver);
  rc |= bindText(s, ++i, m.receivedMember);
  // A null text binds NULL. The line can't be dropped, as the values after it would each move to
  // the parameter before.
  rc |= bindText(s, ++i, QString());
  // The three hash columns come as content key, id, type here, the reverse of bindMessage().
  rc |= bindText(s, ++i, m.hashContentKey);
  rc |= bindInt(s, ++i, m.hashId);
  rc |= bindInt(s, ++i, m.hashType);
  rc |= bindInt(s, ++i, m.fromDevice);
  rc |= bindReal(s, ++i, m.sendTime);
  rc |= bindInt(s, ++i, m.edited);
  rc |= bindInt(s, ++i, m.globalId);
  rc |= bindReal(s, ++i, m.serverTime);
  rc |= bindInt(s, ++i, m.readToDeleteSecond);
  rc |= bindReal(s, ++i, m.burnTime);
  rc |= bindText(s, ++i, m.fromUuid);
  rc |= bindInt(s, ++i, m.playStatus);
  rc |= bindInt(s, ++i, m.noteType);
  rc |= bindText(s, ++i, m.uniqueId);
  rc |= bindInt(s, ++i, m.topicSequenceId);
  // 29 parameters: three more than in bindMessage() for the receiver, the received members and the
  // read members, and one less because no feedback record is bound.
  return rc == SQLITE_OK && i == sqlite3_bind_parameter_count(s);
}

// EXCLUSIVE takes the write lock at the start, so waiting for another connection happens here and
// not in the middle of a page.
const char kBegin[] = "BEGIN EXCLUSIVE TRANSACTION";
const char kCommit[] = "COMMIT TRANSACTION";
const char kRollback[] = "ROLLBACK TRANSACTION";

}  // namespace

BareDatabase::~BareDatabase() {
  close();
}

bool BareDatabase::open(const QString& path, const QByteArray& passPhrase, int flags) {
  // Gives up an earlier connection and the statements prepared on it. The object is therefore
  // closed, not on its old file, when the new open fails.
  close();
  // Refused before the file is touched.
  if (passPhrase.isEmpty()) {
    error_ = "no pass phrase";
    return false;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
    // SQLite normally gives a handle even when opening fails, to carry the message and to be
    // closed; it is null only when there was no memory for it.
    error_ = db ? sqlite3_errmsg(db) : "open failed";
    if (db) sqlite3_close(db);
    return false;
  }
  // The key has to be set before the first statement. Success here doesn't prove the pass phrase
  // right: SQLCipher notices a wrong one only when the file is first read.
  if (sqlite3_key(db, passPhrase.constData(), static_cast<int>(passPhrase.size())) != SQLITE_OK) {
    error_ = sqlite3_errmsg(db);
    sqlite3_close(db);
    return false;
  }
  sqlite3_busy_timeout(db, database::Connection::kBusyTimeoutMs);
  // Stored only once everything worked, so a non-null db_ means opened and keyed, which is what
  // prepare() tests.
  db_ = db;
  return true;
}

void BareDatabase::close() {
  // The statements belong to the connection and are finalized before it is closed. A second
  // close() finds an empty cache and a null db_ and does nothing.
  for (auto& [sql, prepared] : cache_) sqlite3_finalize(prepared.statement);
  cache_.clear();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

// Returns false in every case, so callers can write `return fail(...)` or `ok || fail(...)`. It
// reads the connection's latest message, so it has to follow the failed call before another one
// replaces the text.
bool BareDatabase::fail(const char* what) {
  error_ = std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "not open");
  return false;
}

// Gives a statement ready for binding, or null with error_ set. The cache keeps ownership: callers
// reset the statement but don't finalize it.
BareDatabase::Prepared* BareDatabase::prepare(const char* sql) {
  if (!db_) {
    fail("prepare");
    return nullptr;
  }
  auto it = cache_.find(sql);
  if (it != cache_.end()) {
    // Both calls are needed: a statement can't be bound again before its reset, and a reset alone
    // keeps the old values.
    sqlite3_reset(it->second.statement);
    sqlite3_clear_bindings(it->second.statement);
    return &it->second;
  }
  Prepared prepared;
  if (sqlite3_prepare_v2(db_, sql, static_cast<int>(std::strlen(sql)), &prepared.statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(prepared.statement);
    fail(sql);
    return nullptr;
  }
  const int columns = sqlite3_column_count(prepared.statement);
  // fields[i] belongs to result column i. An insert has no result columns, so its list stays
  // empty.
  for (int i = 0; i < columns; ++i) prepared.fields.push_back(fieldOf(sqlite3_column_name(prepared.statement, i)));
  return &cache_.emplace(sql, prepared).first->second;
}

bool BareDatabase::bind(sqlite3_stmt* statement, const std::vector<BareValue>& values) {
  // SQLite would treat a parameter without a value as NULL and say nothing, so one value for two
  // parameters is refused here.
  if (static_cast<int>(values.size()) != sqlite3_bind_parameter_count(statement)) return fail("bind count");
  int index = 0;
  for (const BareValue& value : values) {
    ++index;
    int rc = SQLITE_OK;
    if (const auto* n = std::get_if<qint64>(&value)) {
      rc = sqlite3_bind_int64(statement, index, *n);
    } else if (const auto* d = std::get_if<double>(&value)) {
      rc = sqlite3_bind_double(statement, index, *d);
    } else if (const auto* t = std::get_if<QString>(&value)) {
      rc = bindText(statement, index, *t);
    } else {
      // What is neither integer, real nor text is bound as NULL.
      rc = sqlite3_bind_null(statement, index);
    }
    if (rc != SQLITE_OK) return fail("bind");
  }
  return true;
}

bool BareDatabase::execute(const char* sql, const std::vector<BareValue>& values) {
  Prepared* p = prepare(sql);
  if (!p || !bind(p->statement, values)) return false;
  int rc = sqlite3_step(p->statement);
  while (rc == SQLITE_ROW) rc = sqlite3_step(p->statement);
  // Reset on success and on failure alike, because a statement left in the middle would hold its
  // lock on the file.
  sqlite3_reset(p->statement);
  return rc == SQLITE_DONE || fail(sql);
}

std::optional<qint64> BareDatabase::scalar(const char* sql, const std::vector<BareValue>& values) {
  Prepared* p = prepare(sql);
  if (!p || !bind(p->statement, values)) return std::nullopt;
  // Stays empty when there is no row, with error_ set. A row whose first column is NULL gives 0
  // instead.
  std::optional<qint64> value;
  if (sqlite3_step(p->statement) == SQLITE_ROW)
    value = sqlite3_column_int64(p->statement, 0);
  else
    fail(sql);
  // Only one row was read, so the reset also ends the query and drops the remaining rows.
  sqlite3_reset(p->statement);
  return value;
}

bool BareDatabase::insertRange(const char* insertSql, const MessageSet& set, bool group, int start, int stop,
                               std::vector<qint64>* ids) {
  // One statement serves the whole range, so preparing is paid for once and each row costs only
  // binding and stepping.
  Prepared* p = prepare(insertSql);
  if (!p) return false;
  sqlite3_stmt* s = p->statement;
  // `stop` is not included; an empty range inserts nothing and succeeds.
  for (int i = start; i < stop; ++i) {
    const MessageValues& m = set.rows[static_cast<size_t>(i)];
    if (!(group ? bindGroupMessage(s, m) : bindMessage(s, m))) return fail("bind insert");
    if (sqlite3_step(s) != SQLITE_DONE) {
      fail("insert");
      sqlite3_reset(s);
      return false;
    }
    // Has to be read right after the step, as the next insert on this connection replaces it.
    if (ids) ids->push_back(sqlite3_last_insert_rowid(db_));
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
  return true;
}

bool BareDatabase::insertRooms(const char* insertSql, const MessageSet& set, bool group, int page,
                               std::vector<qint64>& ids) {
  for (const auto& [first, end] : set.roomRanges) {
    // `page` must be positive, since `start` advances by it.
    for (int start = first; start < end; start += page) {
      // The last page of a room may be shorter: rows 0 to 250 with pages of 100 go in as 0-100,
      // 100-200 and 200-250. A page doesn't reach into the next room.
      const int stop = std::min(end, start + page);
      if (!execute(kBegin)) return false;
      // A failed commit is rolled back like a failed insert, so no transaction is left open for
      // the next BEGIN. Pages committed earlier stay in the file.
      if (!insertRange(insertSql, set, group, start, stop, &ids) || !execute(kCommit)) {
        execute(kRollback);
        return false;
      }
    }
  }
  return true;
}

bool BareDatabase::insertAll(const char* insertSql, const MessageSet& set, bool group) {
  // Neither ids nor a transaction: unless the caller has begun one, SQLite commits each row by
  // itself.
  return insertRange(insertSql, set, group, 0, static_cast<int>(set.rows.size()), nullptr);
}

bool BareDatabase::readMessages(const char* sql, const std::vector<BareValue>& values,
                                std::vector<PlainMessage>& rows) {
  Prepared* p = prepare(sql);
  if (!p || !bind(p->statement, values)) return false;
  sqlite3_stmt* s = p->statement;
  const int columns = static_cast<int>(p->fields.size());
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    // Rows are added behind those already in the list. Fields whose column isn't in the result
    // keep their defaults, and after an error the rows read so far remain.
    PlainMessage& m = rows.emplace_back();
    for (int i = 0; i < columns; ++i) readField(m, p->fields[static_cast<size_t>(i)], s, i);
  }
  sqlite3_reset(s);
  // The loop ends on the last row or on an error, and only SQLITE_DONE tells that all rows were
  // read.
  return rc == SQLITE_DONE || fail(sql);
}

// Expects a key in the first column and a number in the second. Numbers for the same key are added
// up: (5, 2) and (5, 3) give 5 for key 5. What `counts` already holds is added to as well, so
// several queries can fill one map.
bool BareDatabase::readCounts(const char* sql, const std::vector<BareValue>& values, std::map<qint64, qint64>& counts) {
  Prepared* p = prepare(sql);
  if (!p || !bind(p->statement, values)) return false;
  sqlite3_stmt* s = p->statement;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) counts[sqlite3_column_int64(s, 0)] += sqlite3_column_int64(s, 1);
  sqlite3_reset(s);
  return rc == SQLITE_DONE || fail(sql);
}

}  // namespace bench
