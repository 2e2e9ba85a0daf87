// Reminders on a message of the group chat view: who may remind the other members, reminding
// others and the group's topic under which the base creates the reminder.
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "core/shell/FeatureControl.h"
#include "ui/chat/BaseMessageReminders.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/reminders/ReminderSelectionViewController.h"

namespace {

// The group's permission bit: its members may remind the others.
constexpr qint64 kMembersMayRemindOthers = 256;

}  // namespace

QString GroupIMViewController::getReminderKey() const {
  return QStringLiteral("chatroom/%1/reminder").arg(roomInfo_ ? roomInfo_->groupId.value_or(0) : 0);
}

bool GroupIMViewController::canRemindOther() const {
  if (FeatureControl::instance().disableRemindOthers()) return false;
  if (roomInfo_ && (roomInfo_->member_admin_level & kMembersMayRemindOthers)) return true;
  return isAdmin();
}

void GroupIMViewController::remindOthers(const ChatMessageSubject& subject) {
  if (!canRemindOther()) {
    showAlert(foundation::localized(QString::fromUtf8(chatreminders::kNoRightKey)));
    return;
  }
  BaseMessageViewController::remindOthers(subject);
}

void GroupIMViewController::createReminder(std::optional<qint64> duration, std::optional<qint64> frequency) {
  if (!roomInfo_ || !roomInfo_->groupId) return;
  const qint64 type = reminderSelectionVC ? reminderSelectionVC->type() : chatreminders::kRemindMe;
  createReminderWithTopic(QStringLiteral("chatroom/%1/MessageBox").arg(*roomInfo_->groupId), type, duration, frequency);
}
