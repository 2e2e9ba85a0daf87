/*
 * Derives a plain set of switches from a group record and an edition, and builds the line shown to
 * an invited user. The one-argument form only supplies the running edition; the two-argument form
 * does the whole computation and changes neither input. A missing type, parent id or control value
 * counts as zero, so it bars nothing by itself.
 */
#include "ui/group/GroupFeatureSwitches.h"

#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "core/shell/FeatureControl.h"
#include "platform/Format.h"

namespace groupfeatures {

namespace {

const QString kInvitedKey = QStringLiteral("%@ has invited you to the group. Join the group and start chatting!");

bool hasBit(const std::optional<qint64>& value, qint64 bit) {
  return value && (*value & bit) != 0;
}

}  // namespace

Switches switchesFor(const GroupInfo& group, const FeatureControl& edition) {
  const bool anonymous = group.type.value_or(0) == 1;
  const bool subGroup = group.mainGroupId.value_or(0) > 0;
  // The control value is a bit set: 5 is 1 + 4, so calls are barred and the group is suspended,
  // while the board bit (2) stays clear.
  const std::optional<qint64>& control = group.chatroom_function_control;
  Switches s;
  s.disableCall = edition.disableGroupCall() || subGroup || hasBit(control, kCallsBarredBit) || anonymous ||
                  (group.member_admin_level & kMemberCallsBarredBit) != 0;
  s.disableBoard = edition.disableBoard() || subGroup || hasBit(control, kBoardBarredBit) || anonymous;
  s.disableContactShare = anonymous;
  s.disableShowMemberCard = anonymous;
  s.disableSaveToSafeBox = anonymous;
  s.disablePost = anonymous || subGroup;
  s.disableReminder = anonymous;
  s.disableSchedule = anonymous;
  s.showBubbleColor = !anonymous;
  s.groupSupsend = hasBit(control, kSuspendedBit);
  return s;
}

Switches switchesFor(const GroupInfo& group) {
  return switchesFor(group, FeatureControl::instance());
}

QString inviteJoinGroupMessage(GroupInfo& group) {
  QString inviter = group.inviter.isEmpty() ? QString() : group.getMemberDisplayName(group.inviter);
  // No inviter is an empty name, never the "(null)" a missing text would print.
  if (inviter.isNull()) inviter = QStringLiteral("");
  QString text = platform::stringWithFormat(foundation::localized(kInvitedKey), inviter);
  // With no inviter, the key's leading "%@" leaves " has invited you...", so that one space is
  // dropped.
  if (text.startsWith(QLatin1Char(' '))) text.remove(0, 1);
  return text;
}

}  // namespace groupfeatures
