/*
 * Keeps the one registered set of hooks; setLater() replaces the whole set.
 */
#include "ui/contacts/profile/EditContactLater.h"

#include "ui/foundation/HookSlot.h"

namespace editcontactlater {

void setLater(Later later) {
  uihooks::slot<Later>() = std::move(later);
}

Later later() {
  return uihooks::slot<Later>();
}

}  // namespace editcontactlater
