#include "ui/contacts/ContactListLater.h"

#include <mutex>

namespace contactlistlater {

namespace {
std::mutex& laterMutex() {
  static std::mutex mutex;
  return mutex;
}
Later& registered() {
  static Later hooks;
  return hooks;
}
}  // namespace

// The suggested-friend hook is read on the loader's queue: guarded.
void setLater(Later later) {
  std::lock_guard lock(laterMutex());
  registered() = std::move(later);
}

Later later() {
  std::lock_guard lock(laterMutex());
  return registered();
}

}  // namespace contactlistlater
