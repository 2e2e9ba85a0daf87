/*
 * Keeps one process-wide set of callbacks behind a mutex; setting replaces the whole set, and
 * reading returns a copy that callers use after the lock is released.
 */
#include "ui/notifications/NotificationListServices.h"

#include <mutex>

namespace notificationlist {

namespace {
std::mutex& servicesMutex() {
  static std::mutex mutex;
  return mutex;
}
Services& registered() {
  static Services value;
  return value;
}
}  // namespace

void setServices(Services value) {
  std::lock_guard lock(servicesMutex());
  registered() = std::move(value);
}

Services services() {
  std::lock_guard lock(servicesMutex());
  return registered();
}

}  // namespace notificationlist
