/*
 * Settles how long a confirmed message lives and when a read-to-delete row burns. The contact can
 * be read again from storage first, so that the lifetime follows its present value. The burn timer
 * writes through the signed-in account's database queue, then passes rows that are not yet due to
 * a message hook.
 */
#include "core/sending/SendDelivery.h"

#include <algorithm>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/InAppSettingManager.h"
#include "platform/NetworkClock.h"

namespace delivery {

// With a default of 3600, a contact value of 600 gives 600; 7200, 0 or no contact leaves 3600.
double messageLifetime(const std::shared_ptr<Contact>& contact) {
  double lifetime = static_cast<double>(InAppSettingManager::getDefaultDeleteMsgCountTime());
  const qint64 contactLifetime = contact ? contact->msgDeleteTime.value_or(0) : 0;
  if (contactLifetime != 0) lifetime = std::min(lifetime, static_cast<double>(contactLifetime));
  return lifetime;
}

std::shared_ptr<Contact> currentContact(const std::shared_ptr<Contact>& contact) {
  if (!contact) return contact;
  const std::shared_ptr<Contact> stored = Contact::readByAccountName(contact->accountName);
  return stored ? stored : contact;
}

void startBurnTimer(const std::shared_ptr<Chat>& row) {
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(LoginManager::instance().loginAccountName());
  if (!queue) return;
  bool handOver = false;
  queue->inDatabase([&](database::Connection& db) {
    const double now = platform::NetworkClock::sharedNetworkClock().now();
    row->burnTime = now + static_cast<double>(row->readToDeleteTime.value_or(0));
    // The due date only moves earlier: at time 1000 with 30 to burn, a due date of 1020 stays,
    // while 1050 or none becomes 1030.
    if (!row->dueDate || *row->burnTime < *row->dueDate) row->dueDate = row->burnTime;
    row->updateDuedateAndBurnTimeWithDB(db);
    if (*row->dueDate <= now)
      row->hideNoNotifyWithDB(db);
    else
      handOver = true;
  });
  // Called after the database block has ended, so the hook does not run inside the queue's work.
  if (handOver) MessageHooks::autoDelete_AddDuedateMessage(row);
}

}  // namespace delivery
