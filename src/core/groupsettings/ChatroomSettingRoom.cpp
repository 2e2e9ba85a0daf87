/*
 * Wraps either a shared group record or a shared contact record and answers questions about the
 * conversation from whichever pointer is set. Each record constructor fills one pointer and leaves
 * the other null; wrapping a null pointer gives the same state as the default constructor. Packing
 * into a QVariant and back shares the record instead of copying it, so both sides see later
 * changes to it.
 */
#include "core/groupsettings/ChatroomSettingRoom.h"

#include <QJsonValue>

#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/Numbers.h"

ChatroomSettingRoom::ChatroomSettingRoom(std::shared_ptr<GroupInfo> group) : group_(std::move(group)) {}
ChatroomSettingRoom::ChatroomSettingRoom(std::shared_ptr<Contact> contact) : contact_(std::move(contact)) {}

ChatroomSettingRoom ChatroomSettingRoom::fromVariant(const QVariant& value) {
  // A variant can hold the right pointer type and still be null, so each branch tests both; a null
  // group falls through and ends as none.
  if (value.canConvert<std::shared_ptr<GroupInfo>>())
    if (auto group = value.value<std::shared_ptr<GroupInfo>>()) return ChatroomSettingRoom(std::move(group));
  if (value.canConvert<std::shared_ptr<Contact>>())
    if (auto contact = value.value<std::shared_ptr<Contact>>()) return ChatroomSettingRoom(std::move(contact));
  return {};
}

QVariant ChatroomSettingRoom::toVariant() const {
  if (group_) return QVariant::fromValue(group_);
  if (contact_) return QVariant::fromValue(contact_);
  return {};
}

ChatroomSettingRoom::Kind ChatroomSettingRoom::kind() const {
  if (group_) return group_->type.value_or(0) == 1 ? Kind::AnonymousGroup : Kind::Group;
  if (contact_) return Kind::Chat;
  return Kind::None;
}

bool ChatroomSettingRoom::isPersonalHideout() const {
  return contact_ && contact_->isSBAccount();
}

std::optional<qint64> ChatroomSettingRoom::roomId() const {
  if (group_) return group_->groupId;
  if (contact_) return contact_->contactId();
  return std::nullopt;
}

bool ChatroomSettingRoom::isManager() const {
  if (!group_) return false;
  const QString self =
      group_->type.value_or(0) == 1 ? group_->anonymous_name : LoginManager::instance().loginAccountName();
  if (self.isEmpty()) return false;
  const QJsonValue position = group_->memberPositionWithUserName(self);
  // A position that is missing or not a usable integer leaves the optional empty, which counts as
  // not a manager.
  const std::optional<qint64> value = platform::checkedInt64(position);
  return value && (*value == 9 || *value == 10 || *value == 11);
}
