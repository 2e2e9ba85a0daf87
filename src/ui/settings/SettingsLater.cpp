#include "ui/settings/SettingsLater.h"

#include "ui/foundation/HookSlot.h"

namespace settingslater {

void setLater(Later later) {
  uihooks::slot<Later>() = std::move(later);
}

const Later& later() {
  return uihooks::slot<Later>();
}

}  // namespace settingslater
