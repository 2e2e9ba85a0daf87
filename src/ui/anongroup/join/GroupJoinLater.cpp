/*
 * Keeps the registered hooks in one uihooks slot, written by setLater, read through later.
 */
#include "ui/anongroup/join/GroupJoinLater.h"

#include "ui/foundation/HookSlot.h"

namespace groupjoinlater {

void setLater(Later later) {
  uihooks::slot<Later>() = std::move(later);
}

const Later& later() {
  return uihooks::slot<Later>();
}

}  // namespace groupjoinlater
