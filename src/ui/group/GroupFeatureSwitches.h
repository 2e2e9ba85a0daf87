#pragma once
// Which features the group chat view offers for a group: computed afresh from the group record
// and the edition at every question (nothing is cached), so a refreshed group answers at once.
// Other parts of the view ask these; they never work them out themselves.
#include <QString>

class FeatureControl;
class GroupInfo;

namespace groupfeatures {

// Bits of the group's function control.
inline constexpr qint64 kCallsBarredBit = 1;
inline constexpr qint64 kBoardBarredBit = 2;
inline constexpr qint64 kSuspendedBit = 4;
// Bit of the permissions the group grants its ordinary members: calls barred.
inline constexpr qint64 kMemberCallsBarredBit = 512;

struct Switches {
  bool disableCall = false;
  bool disableBoard = false;
  bool disableContactShare = false;
  bool disableShowMemberCard = false;
  bool disableSaveToSafeBox = false;
  bool disablePost = false;
  bool disableReminder = false;
  bool disableSchedule = false;
  bool showBubbleColor = false;
  bool groupSupsend = false;
};

Switches switchesFor(const GroupInfo& group, const FeatureControl& edition);
// For the running edition.
Switches switchesFor(const GroupInfo& group);

// The join bar's line: who invited the user, by their name in this group.
QString inviteJoinGroupMessage(GroupInfo& group);

}  // namespace groupfeatures
