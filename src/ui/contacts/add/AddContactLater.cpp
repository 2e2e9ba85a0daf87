#include "ui/contacts/add/AddContactLater.h"

namespace addcontactlater {

namespace {
Later& registered() {
  static Later hooks;
  return hooks;
}
}  // namespace

void setLater(Later later) {
  registered() = std::move(later);
}

const Later& later() {
  return registered();
}

}  // namespace addcontactlater
