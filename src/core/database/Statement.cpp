/*
 * Wraps one prepared statement through its cycle of binding, stepping and reset, and finds its
 * columns by name. Texts and blobs are bound without a copy, so bound_ owns their bytes until
 * reset() or destruction. The column names and the learnt reading order outlive reset(), as they
 * belong to the SQL and not to one run; a reused statement therefore starts with both.
 */
#include "core/database/Statement.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QVariant>

namespace database {

Connection::Statement::Statement(sqlite3_stmt* statement) : handle(statement) {}

Connection::Statement::~Statement() {
  sqlite3_finalize(handle);
}

bool Connection::Statement::bind(const QVariantList& arguments) {
  // A wrong number of arguments is refused before anything is bound; SQLite would otherwise take
  // an unbound parameter as NULL.
  if (arguments.size() != sqlite3_bind_parameter_count(handle)) return false;
  int index = 1;
  for (const QVariant& value : arguments) {
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
      rc = sqlite3_bind_null(handle, index);
    } else {
      switch (value.typeId()) {
        // The records bind these kinds for nearly every column: read as they are held.
        case QMetaType::LongLong:
          rc = sqlite3_bind_int64(handle, index, *static_cast<const qlonglong*>(value.constData()));
          break;
        case QMetaType::Int:
          rc = sqlite3_bind_int64(handle, index, *static_cast<const int*>(value.constData()));
          break;
        case QMetaType::Bool:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
          rc = sqlite3_bind_int64(handle, index, value.toLongLong());
          break;
        case QMetaType::ULong:
        case QMetaType::ULongLong:
          // SQLite integers are signed: a value above 2^63 - 1 keeps its bits and is stored
          // negative, so 2^64 - 1 becomes -1.
          rc = sqlite3_bind_int64(handle, index, static_cast<sqlite3_int64>(value.toULongLong()));
          break;
        case QMetaType::Double:
          rc = sqlite3_bind_double(handle, index, *static_cast<const double*>(value.constData()));
          break;
        case QMetaType::Float:
          rc = sqlite3_bind_double(handle, index, value.toDouble());
          break;
        case QMetaType::QByteArray: {
          const QByteArray& bytes = bound_.emplace_back(value.toByteArray());
          // SQLITE_STATIC makes SQLite keep this pointer. It stays good when bound_ grows, since
          // moving a QByteArray leaves its bytes where they are.
          rc = sqlite3_bind_blob(handle, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_STATIC);
          break;
        }
        case QMetaType::QString: {
          const QByteArray& text = bound_.emplace_back(static_cast<const QString*>(value.constData())->toUtf8());
          rc = sqlite3_bind_text(handle, index, text.constData(), static_cast<int>(text.size()), SQLITE_STATIC);
          break;
        }
        default: {
          const QByteArray& text = bound_.emplace_back(value.toString().toUtf8());
          rc = sqlite3_bind_text(handle, index, text.constData(), static_cast<int>(text.size()), SQLITE_STATIC);
          break;
        }
      }
    }
    if (rc != SQLITE_OK) return false;
    ++index;
  }
  return true;
}

void Connection::Statement::reset() {
  // The order matters: a statement that has been stepped takes no new bindings until it is reset,
  // and the pointers must be cleared before bound_ frees the bytes behind them.
  sqlite3_reset(handle);
  sqlite3_clear_bindings(handle);
  bound_.clear();
}

namespace {
// A record reads at most this many columns by name in its order.
constexpr qsizetype kLearntColumns = 64;
}  // namespace

int Connection::Statement::columnIndex(const QString& name) {
  if (!columnsRead_) {
    const int count = sqlite3_column_count(handle);
    for (int i = 0; i < count; ++i) {
      const QString column = QString::fromUtf8(sqlite3_column_name(handle, i));
      // The first of several columns with the same name wins, here and in the folded table.
      if (!exact_.contains(column)) exact_.insert(column, i);
      if (!folded_.contains(column.toLower())) folded_.insert(column.toLower(), i);
    }
    columnsRead_ = true;
  }
  // For a record reading account, then hash_id, the first row stores both and leaves next_ at 2.
  // On the next row account matches the first entry below and sets next_ to 1, and hash_id then
  // matches here without hashing. A name out of turn leaves next_ alone and is looked up in the
  // tables.
  if (next_ < order_.size() && order_[next_].name == name) return order_[next_++].index;
  if (!order_.isEmpty() && order_.first().name == name) {
    orderLearnt_ = true;  // the next row began
    next_ = 1;
    return order_.first().index;
  }
  // Callers name columns as the statement does; the case-folded look-up is the slow path.
  const auto it = exact_.constFind(name);
  const int index = it != exact_.constEnd() ? *it : folded_.value(name.toLower(), -1);
  // Learning ends when the first name comes round again. A missing column is learnt too, with its
  // -1.
  if (!orderLearnt_ && order_.size() < kLearntColumns) {
    order_.append({name, index});
    next_ = order_.size();
  }
  return index;
}

}  // namespace database
