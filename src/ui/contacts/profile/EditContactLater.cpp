#include "ui/contacts/profile/EditContactLater.h"

namespace editcontactlater {

namespace {
Later& registered() {
  static Later hooks;
  return hooks;
}
}  // namespace

void setLater(Later later) {
  registered() = std::move(later);
}

Later later() {
  return registered();
}

}  // namespace editcontactlater
