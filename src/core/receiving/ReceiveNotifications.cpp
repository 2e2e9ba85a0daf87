/*
 * Keeps the registered notification functions in process-wide storage and forwards receiving's
 * calls to them. Registering replaces the stored function under a mutex; a call copies it under
 * the same mutex and runs the copy after letting go. When the function is empty, the call falls
 * back to a neutral result.
 */
#include "core/receiving/ReceiveNotifications.h"

#include <mutex>

namespace receiving {
namespace {

// Function-local statics are built at first use and exactly once, so registration works even
// during static initialisation. The three accessors below hand out bare references, so they are
// used only with this mutex held.
std::mutex& hookMutex() {
  static std::mutex mutex;
  return mutex;
}
ReceiveNotifications::Scheduler& scheduler() {
  static ReceiveNotifications::Scheduler value;
  return value;
}
ReceiveNotifications::ListWriter& listWriter() {
  static ReceiveNotifications::ListWriter value;
  return value;
}

ReceiveNotifications::ListQueries& listQueries() {
  static ReceiveNotifications::ListQueries value;
  return value;
}

}  // namespace

void ReceiveNotifications::setScheduler(Scheduler value) {
  std::lock_guard lock(hookMutex());
  scheduler() = std::move(value);
}

void ReceiveNotifications::setListWriter(ListWriter value) {
  std::lock_guard lock(hookMutex());
  listWriter() = std::move(value);
}

void ReceiveNotifications::scheduleLocalNotificationByReceiveMessage(const ReceivedMessageNotification& note,
                                                                     database::Connection& db) {
  // The copy is run without the lock, so the function may itself register or notify without
  // deadlock. A function replaced meanwhile can therefore still finish a call that began earlier.
  Scheduler call;
  {
    std::lock_guard lock(hookMutex());
    call = scheduler();
  }
  if (call) call(note, db);
}

bool ReceiveNotifications::createNotificaionMessage(const NotificationListEntry& entry, database::Connection& db) {
  ListWriter call;
  {
    std::lock_guard lock(hookMutex());
    call = listWriter();
  }
  if (!call) return false;
  // The writer returns nothing, so true means only that it was called.
  call(entry, db);
  return true;
}

// Replaces all three lookups together; one left empty in the new set falls back to its neutral
// answer.
void ReceiveNotifications::setListQueries(ListQueries queries) {
  std::lock_guard lock(hookMutex());
  listQueries() = std::move(queries);
}

bool ReceiveNotifications::checkExist(int type, qint64 globalId, database::Connection& db) {
  std::function<bool(int, qint64, database::Connection&)> call;
  {
    std::lock_guard lock(hookMutex());
    call = listQueries().checkExist;
  }
  return call ? call(type, globalId, db) : false;
}

std::optional<NotificationListEntry> ReceiveNotifications::readByGlobalID(qint64 globalId, database::Connection& db) {
  std::function<std::optional<NotificationListEntry>(qint64, database::Connection&)> call;
  {
    std::lock_guard lock(hookMutex());
    call = listQueries().readByGlobalID;
  }
  return call ? call(globalId, db) : std::nullopt;
}

void ReceiveNotifications::deleteByGlobalId(qint64 globalId, const QString& sender, database::Connection& db) {
  std::function<void(qint64, const QString&, database::Connection&)> call;
  {
    std::lock_guard lock(hookMutex());
    call = listQueries().deleteByGlobalId;
  }
  if (call) call(globalId, sender, db);
}

}  // namespace receiving
