/*
 * Holds one challenge runner behind a mutex and passes solve requests to it.
 */
#include "core/contacts/HCaptcha.h"

#include <mutex>

#include "core/foundation/Log.h"

namespace contacthcaptcha {

namespace {

std::mutex& runnerMutex() {
  static std::mutex mutex;
  return mutex;
}

Runner& runnerSlot() {
  static Runner runner;
  return runner;
}

}  // namespace

void setRunner(Runner runner) {
  std::lock_guard lock(runnerMutex());
  runnerSlot() = std::move(runner);
}

bool run(Solved solved) {
  Runner runner;
  {
    std::lock_guard lock(runnerMutex());
    // Copied so that the lock is released before the call: a runner that called setRunner under it
    // would deadlock.
    runner = runnerSlot();
  }
  if (!runner) {
    DLogDebug("the hCaptcha page is not available");
    return false;
  }
  runner(std::move(solved));
  return true;
}

}  // namespace contacthcaptcha
