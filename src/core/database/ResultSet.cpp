/*
 * Steps a prepared statement row by row and converts the current row's columns to Qt values. While
 * state_ is set the statement is held; close(), the destructor or a move away empties it, and then
 * next() is false and the reads give null, zero or -1. next() has to return true before a column
 * is read, since it puts the statement on a row. Reads by name find an index through the statement
 * and go on to the reads by index, so both treat NULL alike.
 */
#include "core/database/ResultSet.h"

#include <sqlite3.h>

#include "core/database/Statement.h"

namespace database {

ResultSet::ResultSet(std::unique_ptr<State> state) : state_(std::move(state)) {}

// The failure flag travels with the state, so an error met before the move can still be asked for.
// The source is left without a statement, and its destructor gives nothing back.
ResultSet::ResultSet(ResultSet&& other) noexcept : state_(std::move(other.state_)), failed_(other.failed_) {}

ResultSet& ResultSet::operator=(ResultSet&& other) noexcept {
  if (this != &other) {
    // The statement held so far must go back before state_ is overwritten, or release() would not
    // be called for it.
    close();
    state_ = std::move(other.state_);
    failed_ = other.failed_;
  }
  return *this;
}

ResultSet::~ResultSet() {
  close();
}

void ResultSet::close() {
  if (!state_) return;
  // release() needs both parts of the state, so it comes before the reset. failed_ is left as it
  // is: failed() still answers after close().
  state_->connection->release(state_->statement);
  state_.reset();
}

bool ResultSet::next() {
  if (!state_) return false;
  const int rc = sqlite3_step(state_->statement->handle);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) {
    failed_ = true;
    // Copied at once, because a later call on the same database handle can replace the message.
    state_->connection->lastError_ = rc;
    state_->connection->lastMessage_ = QString::fromUtf8(sqlite3_errmsg(state_->connection->db_));
  }
  return false;
}

int ResultSet::columnCount() const {
  return state_ ? sqlite3_column_count(state_->statement->handle) : 0;
}

int ResultSet::columnIndexForName(const QString& name) const {
  return state_ ? state_->statement->columnIndex(name) : -1;
}

QString ResultSet::columnNameForIndex(int index) const {
  if (!state_ || index < 0 || index >= columnCount()) return {};
  return QString::fromUtf8(sqlite3_column_name(state_->statement->handle, index));
}

bool ResultSet::columnIsNull(int index) const {
  // A negative index counts as NULL, so a name without a column (-1) reads as null, 0 or false.
  if (!state_ || index < 0) return true;
  return sqlite3_column_type(state_->statement->handle, index) == SQLITE_NULL;
}

QString ResultSet::stringForColumn(int index) const {
  if (columnIsNull(index)) return {};
  sqlite3_stmt* s = state_->statement->handle;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
  // The length is asked for after the text: sqlite3_column_text may convert the value, and the
  // byte count must be that of the UTF-8 form.
  return QString::fromUtf8(text, sqlite3_column_bytes(s, index));
}

QByteArrayView ResultSet::utf8ForColumn(int index) const {
  if (columnIsNull(index)) return {};
  sqlite3_stmt* s = state_->statement->handle;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
  return QByteArrayView(text, sqlite3_column_bytes(s, index));
}

qint64 ResultSet::longLongIntForColumn(int index) const {
  if (columnIsNull(index)) return 0;
  return sqlite3_column_int64(state_->statement->handle, index);
}

double ResultSet::doubleForColumn(int index) const {
  if (columnIsNull(index)) return 0.0;
  return sqlite3_column_double(state_->statement->handle, index);
}

QByteArray ResultSet::dataForColumn(int index) const {
  if (columnIsNull(index)) return {};
  sqlite3_stmt* s = state_->statement->handle;
  const void* blob = sqlite3_column_blob(s, index);
  const int size = sqlite3_column_bytes(s, index);
  // SQLite gives a null pointer for a blob of zero length; the empty but non-null array keeps it
  // apart from NULL.
  return blob ? QByteArray(static_cast<const char*>(blob), size) : QByteArray("", 0);
}

QVariant ResultSet::objectForColumn(int index) const {
  if (columnIsNull(index)) return {};
  switch (sqlite3_column_type(state_->statement->handle, index)) {
    case SQLITE_INTEGER:
      return QVariant::fromValue<qlonglong>(longLongIntForColumn(index));
    case SQLITE_FLOAT:
      return doubleForColumn(index);
    case SQLITE_BLOB:
      return dataForColumn(index);
    default:
      return stringForColumn(index);
  }
}

bool ResultSet::columnIsNull(const QString& name) const {
  return columnIsNull(columnIndexForName(name));
}
QString ResultSet::stringForColumn(const QString& name) const {
  return stringForColumn(columnIndexForName(name));
}
int ResultSet::intForColumn(const QString& name) const {
  return static_cast<int>(longLongIntForColumn(columnIndexForName(name)));
}
qint64 ResultSet::longLongIntForColumn(const QString& name) const {
  return longLongIntForColumn(columnIndexForName(name));
}
bool ResultSet::boolForColumn(const QString& name) const {
  return longLongIntForColumn(name) != 0;
}
double ResultSet::doubleForColumn(const QString& name) const {
  return doubleForColumn(columnIndexForName(name));
}
QByteArray ResultSet::dataForColumn(const QString& name) const {
  return dataForColumn(columnIndexForName(name));
}
QVariant ResultSet::objectForColumn(const QString& name) const {
  return objectForColumn(columnIndexForName(name));
}

QVariantMap ResultSet::resultDictionary() const {
  QVariantMap row;
  const int count = columnCount();
  for (int i = 0; i < count; ++i) {
    // With two columns of one name the later non-NULL value replaces the earlier: for id = 1 and
    // id = 2 the map holds 2, while a read by name gives 1.
    if (!columnIsNull(i)) row.insert(columnNameForIndex(i), objectForColumn(i));
  }
  return row;
}

}  // namespace database
