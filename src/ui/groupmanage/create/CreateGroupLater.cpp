/*
 * Keeps the hooks in one shared slot: setLater replaces the whole set at once.
 */
#include "ui/groupmanage/create/CreateGroupLater.h"

#include "ui/foundation/HookSlot.h"

namespace creategrouplater {

void setLater(Later later) {
  uihooks::slot<Later>() = std::move(later);
}

const Later& later() {
  return uihooks::slot<Later>();
}

}  // namespace creategrouplater
