#pragma once
// The secrets of the signed-in account that no log archive may carry, for the log manager's scan
// (DNMRLogManager::setSecretProvider): its login and service tokens, its stored private keys, the
// database pass phrase, the pass phrases the session keeps, and the texts of its most recent
// messages. Everything comes through the services that own it (the sign-in manager, the
// preference store's keychain items, the database manager and the account's read-only pool).
// Blocks on the keychain and the database: call it off the GUI thread.
#include <QList>
#include <QString>

#include "core/foundation/LogArchiveScan.h"

namespace logsecrets {

// How many of the newest one-to-one and of the newest group messages are read.
inline constexpr int kRecentMessageCount = 200;

// Nothing while nobody is signed in.
QList<logscan::Secret> accountSecrets();
// The texts of the account's newest text messages (one-to-one and group), newest first.
QStringList recentMessageTexts(int count);

}  // namespace logsecrets
