#pragma once
// Who asks for database work: tests watch the thread each pool read and queue block is asked from
// (the GUI thread must never wait for one). The watch costs one atomic load while none is set.
#include <functional>

namespace database::callers {

// Called on the asking thread before each pool read or queue block; empty: no watch.
void setObserverForTesting(std::function<void()> observer);
void noteCall();

}  // namespace database::callers
