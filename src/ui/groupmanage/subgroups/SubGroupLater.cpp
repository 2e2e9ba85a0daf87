/*
 * Keeps the registered hooks in one slot; setting them replaces the whole set.
 */
#include "ui/groupmanage/subgroups/SubGroupLater.h"

#include "ui/foundation/HookSlot.h"

namespace subgrouplater {

void setLater(Later later) {
  uihooks::slot<Later>() = std::move(later);
}

const Later& later() {
  return uihooks::slot<Later>();
}

}  // namespace subgrouplater
