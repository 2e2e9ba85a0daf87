#include "ui/settings/SettingsLater.h"

namespace settingslater {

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

}  // namespace settingslater
