#pragma once
// Log lines promised but not yet handed to the logger: work that builds a long line off the path
// it describes (a large reply masked beside its use) holds a token until it has logged, so that
// waiting for the log to be written also waits for those lines.
#include <chrono>
#include <memory>

namespace logpending {

// Held while a promised line is being built; the line counts as written once the token goes.
using Token = std::shared_ptr<void>;
Token promise();

// Waits until no promised line is outstanding, at most `timeout`; false on time-out.
bool waitUntilNone(std::chrono::milliseconds timeout);

}  // namespace logpending
