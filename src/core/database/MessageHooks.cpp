/*
 * Keeps one process-wide slot for the hub and one for the due-date list, both guarded by a single
 * mutex. A forwarding call copies the slot through its getter, then calls the object with the
 * mutex released. A call that finds its slot empty is dropped, not queued for a later
 * registration.
 */
#include "core/database/MessageHooks.h"

#include <mutex>

namespace {
std::mutex& hooksMutex() {
  // Built on first use, so registering works even during another file's static initialisation.
  static std::mutex mutex;
  return mutex;
}
std::shared_ptr<MessageUpdateHub>& hubSlot() {
  static std::shared_ptr<MessageUpdateHub> hub;
  return hub;
}
std::shared_ptr<DuedateMessageList>& listSlot() {
  static std::shared_ptr<DuedateMessageList> list;
  return list;
}
}  // namespace

void MessageHooks::setMessageUpdateHub(std::shared_ptr<MessageUpdateHub> hub) {
  std::lock_guard lock(hooksMutex());
  hubSlot() = std::move(hub);
}

std::shared_ptr<MessageUpdateHub> MessageHooks::messageUpdateHub() {
  std::lock_guard lock(hooksMutex());
  // The copy is made before the guard unlocks, so a concurrent setter cannot swap the slot halfway
  // through.
  return hubSlot();
}

void MessageHooks::setDuedateMessageList(std::shared_ptr<DuedateMessageList> list) {
  std::lock_guard lock(hooksMutex());
  listSlot() = std::move(list);
}

std::shared_ptr<DuedateMessageList> MessageHooks::duedateMessageList() {
  std::lock_guard lock(hooksMutex());
  return listSlot();
}

// The calls run outside the lock, so a registered side may register or call back freely.
void MessageHooks::postMessageUpdateNotification(const std::shared_ptr<MessageProtocol>& record, int type) {
  // The local copy keeps the hub alive until the call returns, even if it is unregistered
  // meanwhile; such a call still reaches the old hub.
  if (auto hub = messageUpdateHub()) hub->postMessageUpdateNotification(record, type);
}

void MessageHooks::postAnnounceUpdateNotification(const std::shared_ptr<Announce>& record, int type) {
  if (auto hub = messageUpdateHub()) hub->postAnnounceUpdateNotification(record, type);
}

void MessageHooks::postMessageReadUpdate() {
  if (auto hub = messageUpdateHub()) hub->postMessageReadUpdate();
}

void MessageHooks::pushMessageNeedUpdateInQueue(const std::shared_ptr<MessageProtocol>& record) {
  if (auto hub = messageUpdateHub()) hub->pushMessageNeedUpdateInQueue(record);
}

void MessageHooks::autoDelete_AddDuedateMessage(const std::shared_ptr<MessageProtocol>& record) {
  if (auto list = duedateMessageList()) list->autoDelete_AddDuedateMessage(record);
}
