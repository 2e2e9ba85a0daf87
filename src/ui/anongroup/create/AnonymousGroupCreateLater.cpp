#include "ui/anongroup/create/AnonymousGroupCreateLater.h"

namespace anongroupcreatelater {

namespace {
Later& stored() {
  static Later value;
  return value;
}
}  // namespace

void setLater(Later later) {
  stored() = std::move(later);
}

const Later& later() {
  return stored();
}

}  // namespace anongroupcreatelater
