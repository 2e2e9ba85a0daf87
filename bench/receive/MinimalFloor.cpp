/*
 * Prepares the file for the minimal floor, reads stored rows back from either side and reports the
 * comparison and the speeds. openMinimalFile has to succeed first; the bare connection it opens is
 * the one whose handle bareRows queries. programRows goes through the program's own database queue
 * instead, and both turn a row into one string so that compareRows can match them by position.
 * Failures to open and differing rows go to the caller's problem list.
 */
#include "MinimalFloor.h"

#include <sqlite3.h>

#include <QVariant>
#include <cstdio>

#include "ReceiveSupport.h"
#include "core/database/Connection.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"

namespace receivebench {
namespace {

// The indexes the program's schema step adds to the message tables and the room list beyond the
// stored schema's: read indexes that every received row also enters.
constexpr const char* kProgramReadIndexes[] = {
    "message_unread_idx",
    "group_message_unread_idx",
    "message_unsent_idx",
    "group_message_unsent_idx",
    "chatroom_last_update_time_idx",
    "message_page_idx",
    "group_message_page_idx",
    "message_first_unread_idx",
    "group_message_first_unread_idx",
    "group_message_burn_pending_idx",
    "message_pins_idx",
    "group_message_pins_idx",
};

// Gives a bare column the text that programRows gets from QVariant::toString. A real goes through
// QVariant for that reason: another number format would report equal values as different.
QString columnText(sqlite3_stmt* stmt, int c) {
  switch (sqlite3_column_type(stmt, c)) {
    case SQLITE_INTEGER:
      return QString::number(sqlite3_column_int64(stmt, c));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(stmt, c)).toString();
    case SQLITE_TEXT:
      return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                               sqlite3_column_bytes(stmt, c));
    // NULL becomes an empty string, so it compares equal to an empty text; a blob's bytes are not
    // shown either.
    default:
      return QString();
  }
}

}  // namespace

bool openMinimalFile(const QString& account, bench::BareDatabase& db, bool seeded, QStringList& problems) {
  if (!seeded) {
    problems.append(QStringLiteral("minimal floor: %1 was not made and seeded").arg(account));
    return false;
  }
  settleBareIndex(account, problems);
  if (!db.open(DataBaseManager::databasePathForAccount(account), DataBaseManager::getSecureUUID().toUtf8(),
               database::Connection::kOpenReadWrite | database::Connection::kOpenCreate)) {
    problems.append(
        QStringLiteral("minimal floor: the database did not open: %1").arg(QString::fromStdString(db.error())));
    return false;
  }
  for (const char* name : kProgramReadIndexes) {
    // Not through execute(), whose statement cache is keyed by the text's address.
    const std::string drop = std::string("DROP INDEX ") + name;
    // A plain DROP INDEX fails on an absent name, so a second run over the same file stops at the
    // first one. Each drop commits by itself: after a false return the earlier indexes are already
    // gone.
    if (sqlite3_exec(db.handle(), drop.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      problems.append(QStringLiteral("minimal floor: index %1 was not dropped: %2")
                          .arg(QLatin1String(name), QString::fromUtf8(sqlite3_errmsg(db.handle()))));
      return false;
    }
  }
  return true;
}

QStringList programRows(const char* sql) {
  QStringList rows;
  // The lambda fills the local list by reference, so the rows are complete only once inDatabase
  // has run it.
  DataBaseManager::instance().getDBQueue()->inDatabase([&](database::Connection& db) {
    auto rs = db.executeQuery(QString::fromLatin1(sql));
    while (rs.next()) {
      QStringList columns;
      for (int c = 0; c < rs.columnCount(); ++c) columns << rs.objectForColumn(c).toString();
      rows << columns.join(QLatin1Char('|'));
    }
  });
  return rows;
}

QStringList bareRows(bench::BareDatabase& db, const char* sql) {
  QStringList rows;
  sqlite3_stmt* stmt = nullptr;
  // A query that does not prepare gives an empty list, which compareRows reports as a difference
  // only if the other side has rows.
  if (sqlite3_prepare_v2(db.handle(), sql, -1, &stmt, nullptr) != SQLITE_OK) return rows;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    QStringList columns;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) columns << columnText(stmt, c);
    rows << columns.join(QLatin1Char('|'));
  }
  sqlite3_finalize(stmt);
  return rows;
}

void compareRows(const QString& what, const QStringList& program, const QStringList& other, QStringList& problems) {
  // Runs to the longer list; value() gives an empty string past the end. With 3 and 2 rows, index
  // 2 compares the third row with an empty one.
  for (qsizetype i = 0; i < std::max(program.size(), other.size()); ++i) {
    if (program.value(i) != other.value(i)) {
      // Both rows go in through one arg() call, so a percent sign and digit inside stored text is
      // not taken for a placeholder.
      problems.append(QStringLiteral("%1 stored row %2 differently (%3 and %4 rows):\n    program %5\n    other   %6")
                          .arg(what)
                          .arg(i)
                          .arg(program.size())
                          .arg(other.size())
                          .arg(program.value(i), other.value(i)));
      return;
    }
  }
}

void printMinimal(int count, double programSeconds, double minimalSeconds) {
  std::printf("  %-10s %12.3f %14.0f   (the floor's work on the stored schema's indexes only)\n", "minimal",
              minimalSeconds, count / minimalSeconds);
  // The count cancels out of the two speeds, leaving the times inverted: 2.0 s for the program and
  // 1.5 s for the floor print 0.75.
  std::printf("  program speed / minimal floor speed = %.2f (aim: 0.80)\n", minimalSeconds / programSeconds);
}

}  // namespace receivebench
