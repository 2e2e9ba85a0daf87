#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"

using platform::Keychain;

TEST(LoginManager, AccountNameIsKeptAndStoredInTheKeychain) {
  Keychain::useFileStoreForTesting(testsupport::freshDir(QStringLiteral("kc")) + QStringLiteral("/kc.json"));
  LoginManager& login = LoginManager::instance();
  const QString account = QString::fromLatin1(LoginManager::kLoginAccountKeychainAccount);

  EXPECT_TRUE(login.setLoginAccountName(QStringLiteral("alice")));
  EXPECT_EQ(login.loginAccountName(), QStringLiteral("alice"));
  EXPECT_EQ(Keychain::readPassword(Keychain::getServiceName(), account).secret, QByteArray("alice"));

  AccountPreferenceManager::instance().setUUID(QStringLiteral("DEVICE-1"), QStringLiteral("alice"));
  EXPECT_EQ(login.loginUUID(), QStringLiteral("DEVICE-1"));

  EXPECT_TRUE(login.setLoginAccountName(QString()));
  EXPECT_TRUE(login.loginAccountName().isEmpty());
  EXPECT_EQ(Keychain::readPassword(Keychain::getServiceName(), account).status, Keychain::Status::NotFound);
  EXPECT_EQ(login.loginUUID(), QStringLiteral(""));
  Keychain::resetForTesting();
}
