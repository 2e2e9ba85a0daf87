// Reminders on a message of the one-to-one chat view: the topic of the peer under which the base
// creates the reminder.
#include "core/rooms/Contact.h"
#include "ui/chat/BaseMessageReminders.h"
#include "ui/im/IMViewController.h"
#include "ui/reminders/ReminderSelectionViewController.h"

namespace {

// The personal hideout's account name begins with this many characters of prefix ("#" and the
// owner's "secretbase_" form).
constexpr int kHideoutPrefixLength = 12;

}  // namespace

QString IMViewController::reminderTopic() const {
  const std::shared_ptr<Contact> peer = peerContact();
  if (!peer || peer->accountName.isEmpty()) return {};
  if (peer->isBotAccount()) return QStringLiteral("bot/%1/MessageBox").arg(peer->accountName);
  if (peer->isSBAccount()) return QStringLiteral("user/%1/SecretBase").arg(peer->accountName.mid(kHideoutPrefixLength));
  return QStringLiteral("user/%1/MessageBox").arg(peer->accountName);
}

void IMViewController::createReminder(std::optional<qint64> duration, std::optional<qint64> frequency) {
  const qint64 type = reminderSelectionVC ? reminderSelectionVC->type() : chatreminders::kRemindMe;
  createReminderWithTopic(reminderTopic(), type, duration, frequency);
}
