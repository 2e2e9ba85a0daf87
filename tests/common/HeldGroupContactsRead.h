#pragma once
// The read of a group's member and bot contacts held on its pool thread until the test lets it
// go (counted, and noted whether it ran off the GUI thread), then read from the pool.
#include "HeldPoolRead.h"
#include "core/groups/GroupContactsRead.h"

namespace testsupport {

struct HeldGroupContactsRead : HeldPoolRead {
  groupcontacts::Read read() {
    return [this](const QString& memberList, const QString& botIds) {
      enter();
      return groupcontacts::readFromPool(memberList, botIds);
    };
  }
};

}  // namespace testsupport
