#pragma once
// The stores a test's account starts from: a keychain file of the test's own (test processes run
// side by side, and the Secret Service is shared by them), no preferences of an earlier test
// cached, no account database left open, and the account signed in.
#include <QFile>
#include <QString>

#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"

namespace accounttest {

// Points the keychain at a fresh file of the test's own; answers the file's path.
inline QString useOwnKeychain(const QString& hint = QStringLiteral("keychain")) {
  const QString file = testsupport::freshDir(hint) + QStringLiteral("/keychain.json");
  platform::Keychain::useFileStoreForTesting(file);
  return file;
}

// The own keychain with nothing of the keychain before it cached in the preferences; answers the
// keychain file's path.
inline QString freshKeychain() {
  const QString file = useOwnKeychain();
  AccountPreferenceManager::instance().clearCacheForTesting();
  return file;
}

// A fresh keychain and no account database open: the next database asked for is the signed-in
// account's, opened anew. Answers the keychain file's path.
inline QString freshStores() {
  const QString file = freshKeychain();
  DataBaseManager::instance().resetForTesting();
  return file;
}

// Fresh stores with `account` signed in; answers whether the keychain took the name.
inline bool signInFresh(const QString& account) {
  freshStores();
  return LoginManager::instance().setLoginAccountName(account);
}

// The account's database files of an earlier test of this process (keyed by another keychain,
// they would not open) go.
inline void removeDatabaseOf(const QString& account) {
  const QString path = DataBaseManager::databasePathForAccount(account);
  for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
    QFile::remove(path + suffix);
}

}  // namespace accounttest
