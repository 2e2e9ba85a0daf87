#include "core/receiving/ReceiveNotifications.h"

#include <mutex>

namespace receiving {
namespace {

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
  Scheduler call;
  {
    std::lock_guard lock(hookMutex());
    call = scheduler();
  }
  if (call) call(note, db);
}

void ReceiveNotifications::createNotificaionMessage(const NotificationListEntry& entry, database::Connection& db) {
  ListWriter call;
  {
    std::lock_guard lock(hookMutex());
    call = listWriter();
  }
  if (call) call(entry, db);
}

}  // namespace receiving
