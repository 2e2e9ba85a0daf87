#pragma once
// Work that must not hold up the GUI thread (a database read, a file, a decode) runs on the global
// queue; what it returns is handed to `done` on the GUI thread. `done` checks for itself whether
// its receiver is still there.
#include <utility>

#include "platform/DispatchQueue.h"

namespace foundation {

template <typename Work, typename Done>
void runOffGuiThread(Work work, Done done) {
  platform::DispatchQueue::global()->async([work = std::move(work), done = std::move(done)]() mutable {
    auto result = work();
    platform::DispatchQueue::main()->async(
        [done = std::move(done), result = std::move(result)]() mutable { done(std::as_const(result)); });
  });
}

}  // namespace foundation
