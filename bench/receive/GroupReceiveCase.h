#pragma once
// The group case of the receive benchmark: group envelopes fetched from the groups' message boxes,
// handed to the receive servicer's group entry, against the bare library calls doing the same work.
#include <QStringList>

namespace receivebench {

// Runs both sides over `count` envelopes and prints the case's line. Call after the one-to-one
// case: it signs its own account in. What went wrong is appended to `problems`.
void runGroupCase(int count, QStringList& problems);

}  // namespace receivebench
