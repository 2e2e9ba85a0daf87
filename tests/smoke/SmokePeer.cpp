// The smoke test's peer: a demo account signed in the way the program signs one in (password,
// then the phone's code that opens the key archive, then the connection brings the engine up),
// in a process of its own, that sends one text to the account on the program.
#include <gtest/gtest.h>

#include <QStringList>

#include "SmokeShare.h"
#include "TestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/Chat.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/IMManager.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/sending/ConversationTestSupport.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/signin/PasswordLoginModel.h"
#include "platform/Deployment.h"
#include "platform/Keychain.h"

namespace {

// Runs only as the child of the smoke test, which names the emulator and the account.
TEST(SmokePeer, SignsInAndSendsAText) {
  const QString deployment = qEnvironmentVariable(smoke::kPeerDeploymentVariable);
  if (deployment.isEmpty()) GTEST_SKIP() << "runs only as the peer of the smoke test";
  const QString email = qEnvironmentVariable(smoke::kPeerEmailVariable);
  const QString code = qEnvironmentVariable(smoke::kPeerCodeVariable);
  const QString recipient = qEnvironmentVariable(smoke::kPeerRecipientVariable);
  ASSERT_FALSE(email.isEmpty() || code.isEmpty() || recipient.isEmpty());

  // This process is a computer of its own: its folders come with the test main, the keychain is
  // a file in them.
  platform::Keychain::useFileStoreForTesting(testsupport::freshDir(QStringLiteral("peer-keychain")) +
                                             QStringLiteral("/keychain.json"));
  AccountPreferenceManager::instance().clearCacheForTesting();
  DataBaseManager::instance().resetForTesting();
  ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(deployment));
  api::DomainConfig::instance().clearLastDomain();
  api::DomainConfig::instance().updateWebDomain();

  // What the program starts before anyone signs in.
  LoginManager& session = LoginManager::instance();
  IMManager::instance();
  DNMRIMMessageReceiveServicer::install();
  PersistentIMManager::install();
  LoginManager::registerSessionHooks();
  // The device id the service hands out is a number; the sign-in sends it as one.
  session.setWebLoginDeviceId(QStringLiteral("9281"));

  // The password step asks for the phone's code; the code opens the key archive and signs in.
  QStringList events;
  auto model = PasswordLoginModel::create();
  model->errorAlert = [&](const QString& text) { events << QStringLiteral("error:") + text; };
  model->verifyCodeError = [&] { events << QStringLiteral("verifyCodeError"); };
  model->showVerify = [&] { events << QStringLiteral("showVerify"); };
  model->loginSuccess = [&] { events << QStringLiteral("loginSuccess"); };
  model->doLogin(email, QString::fromLatin1(smoke::kDemoPassword));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !events.isEmpty(); }, 30000));
  ASSERT_EQ(events, QStringList{QStringLiteral("showVerify")});
  events.clear();
  model->doCheckVerifyCode(code);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !events.isEmpty(); }, 30000));
  ASSERT_EQ(events, QStringList{QStringLiteral("loginSuccess")});
  const QString account = session.loginAccountName();
  ASSERT_FALSE(account.isEmpty());

  // Signing in connects: the archive's keys are imported, the contacts fetched, and the engine
  // with its web socket starts.
  const bool connected = testsupport::spinUntil(
      [&] {
        const auto socket =
            std::dynamic_pointer_cast<BVSocketServicer>(DNMRIMSystem::defaultIMSystem().getSocketServicer(account));
        return socket && socket->sessionStatusCode() == BVSocketServicer::kStatusConnected &&
               DNMRIMMessageReceiveServicer::forAccount(account) != nullptr;
      },
      60000);
  ASSERT_TRUE(connected) << account.toStdString() << ": the engine did not come up";

  const QString text = QString::fromLatin1(smoke::kPeerText);
  PersistentIMManager::instance().sendMessage(text, recipient);
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        const auto sent = conversationtest::waitForText(account, text, 1);
        return sent && sent->sendStatus.value_or(0) >= 2;
      },
      60000))
      << "the service took the text";

  model.reset();
  session.disconnectServer();
  conversationtest::bringDown();
  session.setLoginAccountName(QStringLiteral(""));
  platform::Keychain::resetForTesting();
}

}  // namespace
