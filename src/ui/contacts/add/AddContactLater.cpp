/*
 * Keeps the hooks in the slot for Later; setLater replaces all of them at once.
 */
#include "ui/contacts/add/AddContactLater.h"

#include "ui/foundation/HookSlot.h"

namespace addcontactlater {

void setLater(Later later) {
  uihooks::slot<Later>() = std::move(later);
}

const Later& later() {
  return uihooks::slot<Later>();
}

}  // namespace addcontactlater
