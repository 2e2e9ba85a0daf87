#pragma once
// Start-up repair of contacts stored under an account name with capital letters: the service
// names accounts in lower case only, so such a row is re-keyed to the lower-case name.
#include <QString>

namespace app {

// Runs on the signed-in account's write queue and blocks until done; does nothing when nobody
// is signed in. Not from inside that queue.
void fixUpcaseContactDBIssue();

}  // namespace app
