#include "ui/groupmanage/members/GroupMembersLater.h"

namespace groupmemberslater {

namespace {
Later& current() {
  static Later later;
  return later;
}
}  // namespace

void setLater(Later later) {
  current() = std::move(later);
}

const Later& later() {
  return current();
}

}  // namespace groupmemberslater
