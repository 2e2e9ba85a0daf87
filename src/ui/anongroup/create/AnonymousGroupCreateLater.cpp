#include "ui/anongroup/create/AnonymousGroupCreateLater.h"

#include "ui/foundation/HookSlot.h"

namespace anongroupcreatelater {

void setLater(Later later) {
  uihooks::slot<Later>() = std::move(later);
}

const Later& later() {
  return uihooks::slot<Later>();
}

}  // namespace anongroupcreatelater
