#pragma once
// The member permission bits of a group ("adminLevel" on the wire, member_admin_level of the
// group record) as the management window's flags. The window owns bits 0-8, 10 and 11; every
// other bit (bit 9, calls barred, and any bit the service adds later) keeps the value the service
// last answered, so a write never changes what this client does not show.
#include <QtGlobal>

namespace groupmanage {

inline constexpr qint64 kCanChangePhoto = 0x1;
inline constexpr qint64 kCanChangeName = 0x2;
inline constexpr qint64 kCanAddMember = 0x4;
inline constexpr qint64 kCanDeleteMember = 0x8;
inline constexpr qint64 kCanInvite = 0x10;  // joining by invitation link and QR code is open
inline constexpr qint64 kCanPrivateChat = 0x20;
inline constexpr qint64 kCanShowHistory = 0x40;
inline constexpr qint64 kCantAddPost = 0x80;
inline constexpr qint64 kCanReminderOther = 0x100;  // set: members may remind others
inline constexpr qint64 kCallsBarred = 0x200;
inline constexpr qint64 kCanCreateSubGroup = 0x400;
inline constexpr qint64 kCanCreatePrivateSubGroup = 0x800;
// The bits the window's flags stand for.
inline constexpr qint64 kOwnedBits = 0xDFF;

// One flag per owned bit, all clear at start.
struct PermissionFlags {
  bool canChangePhoto = false;
  bool canChangeName = false;
  bool canAddMember = false;
  bool canDeleteMember = false;
  bool canInvite = false;
  bool canPrivateChat = false;
  bool canShowHistory = false;
  bool cantAddPost = false;
  bool canReminderOther = false;
  bool canCreateSubGroup = false;
  bool canCreatePrivateSubGroup = false;

  static PermissionFlags fromValue(qint64 adminLevel);
  // The owned bits of the flags alone.
  qint64 ownedValue() const;
  // What to send: the flags' bits over `serverValue` (the value last read; 0 for a group being
  // created), whose other bits pass unchanged.
  qint64 valueOver(qint64 serverValue) const;

  bool operator==(const PermissionFlags&) const = default;
};

// The one meaning of bit 8 everywhere: members may remind others while it is set.
inline bool membersMayRemindOthers(qint64 adminLevel) {
  return (adminLevel & kCanReminderOther) != 0;
}

}  // namespace groupmanage
