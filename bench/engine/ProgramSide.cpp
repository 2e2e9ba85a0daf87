/*
 * Runs the engine's half of the fetch comparison on one account: it puts the account's file back
 * to the state of an empty box, starts the engine, waits on the calling thread until the update
 * cycle stops, and reads back the stored rows. The receiver log supplies the counts that steer the
 * wait, while the rows come from the account's database. The receiver's table must exist before a
 * reset, which deletes from it, so the order is prepare once, then a reset before each fetch.
 */
#include "ProgramSide.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QThread>

#include "core/database/Connection.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/ResultSet.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/UpdateMessageTask.h"

namespace bench {

ProgramSide::ProgramSide(QString account, std::shared_ptr<ReceiverLog> log)
    : account_(std::move(account)), log_(std::move(log)) {}

// The benchmark destroys this object before the recording engine and before it resets the database
// manager, so the account is cleared while both still exist.
ProgramSide::~ProgramSide() {
  DNMRIMSystem::defaultIMSystem().clearWithAccountName(account_);
}

bool ProgramSide::prepare(QString& error) {
  return prepareReceiverTable(account_, false, error);
}

bool ProgramSide::reset(QString& error) {
  DNMRIMSystem::defaultIMSystem().clearWithAccountName(account_);
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account_);
  bool ok = false;
  if (queue) {
    queue->inTransaction([&](database::Connection& db, bool& rollback) {
      // Position 0 marks a finished cycle that found nothing. The row must be created after the
      // task table is emptied, or that delete would remove it.
      const auto finished = UpdateMessageTask::initWithType(UpdateMessageTask::kTypeFinished,
                                                            QDateTime::currentSecsSinceEpoch(), 0, QVariantList());
      // The first failing statement skips the rest, and the rollback undoes the earlier ones, so
      // the file is either fully reset or unchanged.
      ok = db.executeUpdate(QString::fromLatin1(sql::kClearReceived)) &&
           db.executeUpdate(QString::fromLatin1(sql::kClearPositions)) &&
           db.executeUpdate(QString::fromLatin1(sql::kClearTasks)) && finished->createWithDB(db);
      rollback = !ok;
    });
  }
  // Without this, 3000 envelopes counted in the previous repetition would satisfy the wait in
  // fetch before the new cycle was seen running.
  log_->reset(account_);
  if (!ok) error = QStringLiteral("program side: the account database could not be reset");
  return ok;
}

bool ProgramSide::fetch(qint64 expected, int timeoutMs, QString& error) {
  DNMRIMSystem::defaultIMSystem().startWithAccountName(account_);
  const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account_);
  if (!web) {
    error = QStringLiteral("program side: the engine made no web servicer");
    return false;
  }
  // The cycle is over once it was seen running and stopped, or once everything is stored and it
  // stopped (a cycle too quick to be seen running).
  QDeadlineTimer deadline(timeoutMs);
  bool sawRunning = false;
  for (;;) {
    const bool running = web->isMessageUpdating();
    sawRunning = sawRunning || running;
    // Not running with 0 of 3000 stored means the cycle may not have begun yet, so the wait goes
    // on. This test precedes the deadline check, so a cycle found finished on the last pass still
    // counts.
    if (!running && (sawRunning || log_->stored(account_) >= expected)) break;
    if (deadline.hasExpired()) {
      error = QStringLiteral("program side: the fetch did not end in time (%1 of %2 stored)")
                  .arg(log_->stored(account_))
                  .arg(expected);
      return false;
    }
    // Events of this thread are handled here because the caller is blocked in this loop. The pause
    // of 200 microseconds limits the polling and is part of the measured time.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QThread::usleep(200);
  }
  // A cycle seen running ends the wait whatever the count, so the count is checked here; 2999 or
  // 3001 of 3000 both fail.
  if (log_->failed(account_) || log_->stored(account_) != expected) {
    error = QStringLiteral("program side: the cycle ended with %1 of %2 envelopes stored%3")
                .arg(log_->stored(account_))
                .arg(expected)
                .arg(log_->failed(account_) ? QStringLiteral(" (the receiver failed to write)") : QString());
    return false;
  }
  return true;
}

bool ProgramSide::snapshot(Snapshot& out, QString& error) const {
  return readStored(account_, out, error);
}

// Existing rows survive unless `empty` is true. A missing queue leaves `ok` false and is reported
// like a failed statement.
bool prepareReceiverTable(const QString& account, bool empty, QString& error) {
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
  bool ok = false;
  if (queue) {
    queue->inDatabase([&](database::Connection& db) {
      ok = db.executeUpdate(QString::fromLatin1(sql::kCreateReceived)) &&
           (!empty || db.executeUpdate(QString::fromLatin1(sql::kClearReceived)));
    });
  }
  if (!ok) error = QStringLiteral("program side: the database of %1 did not take the receiver's table").arg(account);
  return ok;
}

// Rows are appended to `out`, so the caller passes an empty snapshot; after a failure it may be
// partly filled.
bool readStored(const QString& account, Snapshot& out, QString& error) {
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
  bool ok = false;
  if (queue) {
    queue->inDatabase([&](database::Connection& db) {
      database::ResultSet rows = db.executeQuery(QString::fromLatin1(sql::kAllReceived));
      while (rows.next()) {
        out.rows.push_back({rows.stringForColumn(0), rows.longLongIntForColumn(1), rows.longLongIntForColumn(2),
                            rows.stringForColumn(3), rows.longLongIntForColumn(4), rows.stringForColumn(5)});
      }
      database::ResultSet positions = db.executeQuery(QString::fromLatin1(sql::kAllPositions));
      while (positions.next()) {
        out.positions.push_back(
            {positions.stringForColumn(0), positions.longLongIntForColumn(1), positions.longLongIntForColumn(2)});
      }
      database::ResultSet tasks = db.executeQuery(QString::fromLatin1(sql::kAllTasks));
      while (tasks.next()) out.tasks.push_back({tasks.longLongIntForColumn(0), tasks.longLongIntForColumn(1)});
      ok = !rows.failed() && !positions.failed() && !tasks.failed();
    });
  }
  if (!ok) error = QStringLiteral("program side: the stored rows of %1 could not be read").arg(account);
  return ok;
}

}  // namespace bench
