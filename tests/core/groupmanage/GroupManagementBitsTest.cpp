// The member permission bits as the management window's flags: each bit its own flag, and a write
// keeps every bit the window does not own as the service holds it.
#include <gtest/gtest.h>

#include "core/groupmanage/GroupManagementBits.h"

using namespace groupmanage;

TEST(GroupManagementBitsTest, EachOwnedBitIsItsOwnFlag) {
  struct Case {
    qint64 bit;
    bool PermissionFlags::*flag;
  };
  const Case cases[] = {
      {0x1, &PermissionFlags::canChangePhoto},
      {0x2, &PermissionFlags::canChangeName},
      {0x4, &PermissionFlags::canAddMember},
      {0x8, &PermissionFlags::canDeleteMember},
      {0x10, &PermissionFlags::canInvite},
      {0x20, &PermissionFlags::canPrivateChat},
      {0x40, &PermissionFlags::canShowHistory},
      {0x80, &PermissionFlags::cantAddPost},
      {0x100, &PermissionFlags::canReminderOther},
      {0x400, &PermissionFlags::canCreateSubGroup},
      {0x800, &PermissionFlags::canCreatePrivateSubGroup},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bit);
    const PermissionFlags flags = PermissionFlags::fromValue(c.bit);
    EXPECT_TRUE(flags.*c.flag);
    PermissionFlags only;
    only.*c.flag = true;
    EXPECT_EQ(flags, only) << "no other flag is set";
    EXPECT_EQ(only.ownedValue(), c.bit);
  }
  EXPECT_EQ(PermissionFlags::fromValue(kOwnedBits).ownedValue(), kOwnedBits);
  EXPECT_EQ(PermissionFlags().ownedValue(), 0);
}

TEST(GroupManagementBitsTest, BitsTheWindowDoesNotOwnKeepTheServiceValue) {
  struct Case {
    qint64 server;
    qint64 flagsFrom;
    qint64 sent;
  };
  const Case cases[] = {
      {0, 0x10, 0x10},
      // Calls barred stays set when the window turns invitation off...
      {0x210, 0x0, 0x200},
      // ... and stays clear when every owned bit goes on.
      {0x0, kOwnedBits, kOwnedBits},
      // Bits the service adds later pass as they are.
      {0x10000 | 0x200 | 0x1, 0x2, 0x10000 | 0x200 | 0x2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    EXPECT_EQ(PermissionFlags::fromValue(c.flagsFrom).valueOver(c.server), c.sent);
  }
  // Reading a value with unknown bits drops them from the flags only.
  EXPECT_EQ(PermissionFlags::fromValue(0xFFFFF).ownedValue(), kOwnedBits);
}

TEST(GroupManagementBitsTest, RemindOthersMeansBitEightSet) {
  EXPECT_FALSE(membersMayRemindOthers(0));
  EXPECT_TRUE(membersMayRemindOthers(0x100));
  EXPECT_FALSE(membersMayRemindOthers(kOwnedBits & ~kCanReminderOther));
}
