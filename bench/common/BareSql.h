#pragma once
// The bare SQLite calls the benchmarks' account writers share.
#include <sqlite3.h>

#include <QByteArray>
#include <QString>

#include "core/database/Connection.h"

namespace bench {

// Runs a statement; on failure `error` names it with SQLite's message.
inline bool sqlExec(sqlite3* db, const char* sql, QString& error) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  error = QStringLiteral("%1: %2").arg(QString::fromLatin1(sql), QString::fromUtf8(sqlite3_errmsg(db)));
  return false;
}

// The first column of the first row as a number; -1 when the statement gives none.
inline qint64 sqlScalar(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  qint64 n = -1;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    n = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  return n;
}

inline void sqlBindText(sqlite3_stmt* s, int index, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  sqlite3_bind_text(s, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

// Steps a prepared statement to its end and makes it ready for the next values; on failure
// `error` holds SQLite's message.
inline bool sqlStepOnce(sqlite3* db, sqlite3_stmt* s, QString& error) {
  const bool done = sqlite3_step(s) == SQLITE_DONE;
  if (!done) error = QString::fromUtf8(sqlite3_errmsg(db));
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return done;
}

// Opens an encrypted file for writing with its pass phrase, as the program's connections do;
// null (and `error` set) when it cannot be opened or keyed.
inline sqlite3* sqlOpenKeyed(const QString& path, const QByteArray& passPhrase, QString& error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, database::Connection::kOpenReadWrite, nullptr) != SQLITE_OK ||
      sqlite3_key(db, passPhrase.constData(), static_cast<int>(passPhrase.size())) != SQLITE_OK) {
    error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("open failed");
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, database::Connection::kBusyTimeoutMs);
  return db;
}

}  // namespace bench
