#include "ui/groupsettings/window/GroupSettingsLater.h"

#include "ui/foundation/HookSlot.h"

namespace groupsettingslater {

void setLater(Later later) {
  uihooks::slot<Later>() = std::move(later);
}

const Later& later() {
  return uihooks::slot<Later>();
}

}  // namespace groupsettingslater
