#include "ui/groupsettings/window/GroupSettingsLater.h"

namespace groupsettingslater {

namespace {
Later& current() {
  static Later hooks;
  return hooks;
}
}  // namespace

void setLater(Later later) {
  current() = std::move(later);
}

const Later& later() {
  return current();
}

}  // namespace groupsettingslater
