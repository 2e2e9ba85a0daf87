#include "core/groupmanage/GroupManagementBits.h"

namespace groupmanage {

PermissionFlags PermissionFlags::fromValue(qint64 adminLevel) {
  PermissionFlags flags;
  flags.canChangePhoto = adminLevel & kCanChangePhoto;
  flags.canChangeName = adminLevel & kCanChangeName;
  flags.canAddMember = adminLevel & kCanAddMember;
  flags.canDeleteMember = adminLevel & kCanDeleteMember;
  flags.canInvite = adminLevel & kCanInvite;
  flags.canPrivateChat = adminLevel & kCanPrivateChat;
  flags.canShowHistory = adminLevel & kCanShowHistory;
  flags.cantAddPost = adminLevel & kCantAddPost;
  flags.canReminderOther = adminLevel & kCanReminderOther;
  flags.canCreateSubGroup = adminLevel & kCanCreateSubGroup;
  flags.canCreatePrivateSubGroup = adminLevel & kCanCreatePrivateSubGroup;
  return flags;
}

qint64 PermissionFlags::ownedValue() const {
  qint64 value = 0;
  if (canChangePhoto) value |= kCanChangePhoto;
  if (canChangeName) value |= kCanChangeName;
  if (canAddMember) value |= kCanAddMember;
  if (canDeleteMember) value |= kCanDeleteMember;
  if (canInvite) value |= kCanInvite;
  if (canPrivateChat) value |= kCanPrivateChat;
  if (canShowHistory) value |= kCanShowHistory;
  if (cantAddPost) value |= kCantAddPost;
  if (canReminderOther) value |= kCanReminderOther;
  if (canCreateSubGroup) value |= kCanCreateSubGroup;
  if (canCreatePrivateSubGroup) value |= kCanCreatePrivateSubGroup;
  return value;
}

qint64 PermissionFlags::valueOver(qint64 serverValue) const {
  return (serverValue & ~kOwnedBits) | ownedValue();
}

}  // namespace groupmanage
