/*
 * A process-wide flag: repeated notes merge into one, and a single take collects them.
 */
#include "core/foundation/LargeRelease.h"

#include <atomic>

namespace largerelease {

namespace {
std::atomic<bool> noted{false};
}  // namespace

void note() {
  noted.store(true, std::memory_order_relaxed);
}

bool take() {
  return noted.exchange(false, std::memory_order_relaxed);
}

}  // namespace largerelease
