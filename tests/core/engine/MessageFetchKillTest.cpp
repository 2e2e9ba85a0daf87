// A process killed outright between two fetched pages: the page whose unit of work committed is
// kept with its position, the one in flight leaves nothing, and the next start fetches the rest,
// so every message is stored exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>

#include "EngineTestSupport.h"
#include "TestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/database/records/SequenceId.h"
#include "core/engine/UpdateMessageTask.h"
#include "platform/Deployment.h"
#include "platform/UserDefaults.h"

namespace {

using enginetest::EngineTest;

constexpr int kMessages = 2500;  // three pages of at most 1,000
const char kTopic[] = "user/bob/MessageBox";
// What the child prints right before it kills itself, so the parent knows where it died.
const char kKillLine[] = "killing the fetch in its second page";

// The parent's installation, handed to the child: its folders, keychain file and deployment
// settings (which point at the parent's emulator).
const char kVariablePrefix[] = "DNMR_FETCH_KILL_";
const char* const kFolderVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};
const char kKeychainVariable[] = "DNMR_FETCH_KILL_KEYCHAIN";
const char kDeploymentVariable[] = "DNMR_FETCH_KILL_DEPLOYMENT";

QString prefixed(const char* name) {
  return QString::fromLatin1(kVariablePrefix) + QString::fromLatin1(name);
}

class MessageFetchKillTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    fetchByNewMessageCheckAs(QStringLiteral("bob"));
  }

  // Starts bob's engine and waits until its cycle is over, which `over` tells from the stored rows
  // (the cycle may not have begun when the engine starts).
  static void startBobUntil(const std::function<bool()>& over) {
    DNMRIMSystem::defaultIMSystem().start();
    DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("bob"));
    const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(QStringLiteral("bob"));
    ASSERT_TRUE(web);
    ASSERT_TRUE(testsupport::spinUntil([&] { return over() && !web->isMessageUpdating(); }, 30000));
  }

  // The topic's stored fetch position; -1 when it has none.
  static qint64 position() {
    const auto stored = SequenceId::readTopic(QString::fromLatin1(kTopic));
    return stored ? stored->sequence_id.value_or(0) : -1;
  }

  // The stored sequence ids, sorted, duplicates kept.
  static QList<qint64> storedIds() {
    QList<qint64> ids;
    for (const auto& [topic, id] : enginetest::RecordingReceiver::stored(QStringLiteral("bob"))) {
      EXPECT_EQ(topic, QString::fromLatin1(kTopic));
      ids << id;
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  static QList<qint64> range(qint64 first, qint64 last) {
    QList<qint64> ids;
    for (qint64 id = first; id <= last; ++id) ids << id;
    return ids;
  }

  QMap<QString, QString> childEnvironment() const {
    QMap<QString, QString> env;
    for (const char* name : kFolderVariables) env.insert(prefixed(name), qEnvironmentVariable(name));
    env.insert(QString::fromLatin1(kKeychainVariable), platform::Keychain::fileStorePath());
    env.insert(QString::fromLatin1(kDeploymentVariable), emulator->deploymentFile());
    return env;
  }
};

}  // namespace

TEST_F(MessageFetchKillTest, AProcessKilledBetweenTwoPagesStoresEveryMessageExactlyOnce) {
  // The device checked once while the box was empty, so the next cycle fetches what arrives.
  startBobUntil([] { return UpdateMessageTask::readType(UpdateMessageTask::kTypeFinished) != nullptr; });
  if (HasFatalFailure()) return;
  DNMRIMSystem::defaultIMSystem().clear();
  const QJsonObject delivered =
      emulator
          ->control(
              "message.deliverMany",
              {{"account", "bob"}, {"topic", kTopic}, {"sender", "alice"}, {"count", kMessages}, {"payloadSize", 64}})
          .toObject();
  ASSERT_EQ(delivered.value("last").toInteger(), kMessages);

  // The child works on the same files; this process lets go of them first.
  DataBaseManager::instance().resetForTesting();
  ASSERT_TRUE(platform::UserDefaults::standard().synchronize());
  const QString output =
      testsupport::runChildTestUntilKilled(QStringLiteral("MessageFetchKillChild.*"), childEnvironment());
  ASSERT_TRUE(output.contains(QString::fromLatin1(kKillLine))) << qPrintable(output);

  // What the killed process left: the first page with its position, nothing of the second.
  signIn(QStringLiteral("bob"));
  EXPECT_EQ(storedIds(), range(1, 1000));
  EXPECT_EQ(position(), 1000);
  const auto interrupted = UpdateMessageTask::readType(UpdateMessageTask::kTypeUnfinished);
  ASSERT_TRUE(interrupted);
  EXPECT_EQ(interrupted->current_sequence_id, kMessages);

  // The next start resumes the interrupted cycle and fetches the rest, none of it twice.
  startBobUntil([] { return !UpdateMessageTask::readType(UpdateMessageTask::kTypeUnfinished); });
  if (HasFatalFailure()) return;
  EXPECT_EQ(storedIds(), range(1, kMessages));
  EXPECT_EQ(position(), kMessages);
  EXPECT_FALSE(UpdateMessageTask::readType(UpdateMessageTask::kTypeUnfinished));
  const auto finished = UpdateMessageTask::readType(UpdateMessageTask::kTypeFinished);
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->current_sequence_id, kMessages);
}

// Runs only as the child of the test above: bob's engine on the parent's files and emulator,
// with a receiver that kills the process inside the second page's unit of work.
TEST(MessageFetchKillChild, FetchUntilKilledInTheSecondPage) {
  if (qEnvironmentVariable(kDeploymentVariable).isEmpty())
    GTEST_SKIP() << "runs only as the child of MessageFetchKillTest";
  for (const char* name : kFolderVariables) qputenv(name, qgetenv(qPrintable(prefixed(name))));
  platform::Keychain::useFileStoreForTesting(qEnvironmentVariable(kKeychainVariable));
  ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(qEnvironmentVariable(kDeploymentVariable)));
  api::DomainConfig::instance().clearLastDomain();
  api::DomainConfig::instance().updateWebDomain();
  DNMRIMWebServicer::setNewGetMessageForTesting(false);

  auto journal = std::make_shared<enginetest::Journal>();
  DNMRIMSystem::defaultIMSystem().registerServicerFactory(
      QString::fromLatin1(DNMRIMSystem::kMessageReceiveServicer), [journal] {
        auto receiver = std::make_shared<enginetest::RecordingReceiver>(journal);
        auto pages = std::make_shared<std::atomic<int>>(0);
        receiver->beforeRecord = [pages](const engine::FetchedPage&) {
          if (++*pages < 2) return;
          std::printf("%s\n", kKillLine);
          std::fflush(stdout);
          std::raise(SIGKILL);
        };
        return receiver;
      });
  LoginManager::instance().setLoginAccountName(QStringLiteral("bob"));
  ASSERT_TRUE(DataBaseManager::instance().getDBQueue());
  DNMRIMSystem::defaultIMSystem().start();
  DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("bob"));

  // The kill ends this process; coming back from the wait means the second page never came.
  testsupport::spinUntil([] { return false; }, 30000);
  ADD_FAILURE() << "the fetch never reached its second page; pages: " << journal->entries().join(", ").toStdString();
}
