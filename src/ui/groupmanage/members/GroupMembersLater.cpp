/*
 * Keeps one hook set in the slot for its type; setting again replaces it whole.
 */
#include "ui/groupmanage/members/GroupMembersLater.h"

#include "ui/foundation/HookSlot.h"

namespace groupmemberslater {

void setLater(Later later) {
  uihooks::slot<Later>() = std::move(later);
}

const Later& later() {
  return uihooks::slot<Later>();
}

}  // namespace groupmemberslater
