// People talk through the client on the emulator, each in a process of their own with its own
// keychain, preferences, database, engine and web socket: alice (this process) and bob (a child)
// text both ways, first under the per-peer key while the post-quantum exchange runs, then under
// the hybrid post-quantum cipher; bob quotes, reacts and pins; bob's replies mark alice's texts
// read. carol has no post-quantum keys: her texts use the per-peer key, and a text whose key the
// service does not hand out yet waits and is decoded once it does. A receiving process killed
// in the middle of a page loses nothing and stores nothing twice.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <csignal>
#include <cstdio>

#include "ApiTestSupport.h"
#include "ConversationTestSupport.h"
#include "PeerProcessTestSupport.h"
#include "TestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/Chat.h"
#include "core/engine/IMManager.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveNotifications.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/Deployment.h"
#include "platform/Keychain.h"

namespace {

using conversationtest::Identity;

const char kShareVariable[] = "DNMR_CONVERSATION_SHARE";
const char kKillLine[] = "killing the receiver inside its page";
constexpr int kBurst = 20;

using peertest::Share;

// The child's side of the set-up: the person's folders and keychain, the parent's emulator.
bool bringUpChild(const Share& share, const QString& name) {
  return peertest::childBringUp(share, name);
}

// The hash type of every one-to-one envelope the sender published to the receiver so far.
QList<int> publishedHashTypes(testsupport::ServiceEmulator& emulator, const QString& sender, const QString& receiver) {
  QList<int> types;
  for (const QJsonValue& request : emulator.requests(QStringLiteral("/message/send_message/") + sender)) {
    const QJsonArray messages = request.toObject().value("json").toObject().value("messages").toArray();
    for (const QJsonValue& message : messages) {
      const QJsonObject m = message.toObject();
      if (m.value("topic").toString() != QStringLiteral("user/%1/MessageBox").arg(receiver)) continue;
      const QJsonObject envelope = QJsonDocument::fromJson(m.value("payload").toString().toUtf8()).object();
      types << envelope.value("hash_type").toInt(-1);
    }
  }
  return types;
}

class Conversation : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    alice = Identity::make(QStringLiteral("alice"), 701, 1);
    bob = Identity::make(QStringLiteral("bob"), 702, 2);
    carol = Identity::make(QStringLiteral("carol"), 703, 0);
    QJsonObject people;
    for (const Identity* person : {&alice, &bob, &carol}) {
      conversationtest::seedOnService(*emulator, *person);
      people.insert(person->name, person->toJson());
    }
    const peertest::Share share = peertest::Share::write(emulator->deploymentFile(), people, &sharePath);
    ASSERT_FALSE(sharePath.isEmpty());
    marks = share.marks;
    aliceKeychain = share.keychainOf(QStringLiteral("alice"));
    peertest::removeDatabaseOf(QStringLiteral("alice"));
    ASSERT_TRUE(conversationtest::bringUp(alice, aliceKeychain));
  }
  void TearDown() override {
    conversationtest::bringDown();
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    apitest::EmulatorTest::TearDown();
    platform::Keychain::resetForTesting();
  }

  using ChildResult = peertest::ChildResult;
  // Runs the child test of `filter` to its end, keeping this process's event loop (and engine)
  // running meanwhile.
  ChildResult runPeer(const QString& filter, int timeoutMs = 90000) {
    const auto child = startPeer(filter);
    return finishPeer(*child, timeoutMs);
  }
  static void expectPassed(const ChildResult& result) { peertest::expectPassed(result); }
  // Starts a child in the background; its end is collected by finishPeer.
  std::unique_ptr<QProcess> startPeer(const QString& filter) {
    return peertest::startPeer(kShareVariable, sharePath, filter);
  }
  static ChildResult finishPeer(QProcess& child, int timeoutMs = 90000) {
    return peertest::finishPeer(child, timeoutMs);
  }
  void mark(const QString& name) const {
    QFile file(marks + QLatin1Char('/') + name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  }
  bool waitForMark(const QString& name, int timeoutMs = 60000) const {
    return testsupport::spinUntil([&] { return QFile::exists(marks + QLatin1Char('/') + name); }, timeoutMs);
  }
  // The own row of a text sent to `peer`, once the service took it.
  static std::shared_ptr<Chat> waitForSent(const QString& text) {
    std::shared_ptr<Chat> row;
    testsupport::spinUntil(
        [&] {
          row = conversationtest::waitForText(LoginManager::instance().loginAccountName(), text, 1);
          return row && row->sendStatus.value_or(0) >= 2;
        },
        30000);
    return row;
  }

  Identity alice, bob, carol;
  QString marks, sharePath, aliceKeychain;
};

}  // namespace

TEST_F(Conversation, TwoPeopleTextBothWaysWithQuoteReactionPinAndReadReceipts) {
  auto& sender = PersistentIMManager::instance();
  auto bobProcess = startPeer(QStringLiteral("ConversationPeer.Bob"));

  // The first text goes out while the post-quantum exchange with bob runs; the next under it.
  sender.sendMessage(QStringLiteral("hello bob"), QStringLiteral("bob"));
  const auto hello = waitForSent(QStringLiteral("hello bob"));
  ASSERT_TRUE(hello);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !sender.isPQExchangeRunning(QStringLiteral("bob")); }, 20000));
  sender.sendMessage(QStringLiteral("second hello"), QStringLiteral("bob"));
  const auto second = waitForSent(QStringLiteral("second hello"));
  ASSERT_TRUE(second);
  const QList<int> toBob = publishedHashTypes(*emulator, QStringLiteral("alice"), QStringLiteral("bob"));
  ASSERT_EQ(toBob.size(), 2);
  EXPECT_TRUE(toBob[0] == 10 || toBob[0] == 2) << toBob[0];
  EXPECT_EQ(toBob[1], 10) << "the hybrid post-quantum cipher once the exchange is stored";

  // Bob answers: a quote of the second text, a reaction, a pin, then a text under the hybrid cipher.
  const auto reply = conversationtest::waitForText(QStringLiteral("bob"), QStringLiteral("hi alice"), 60000);
  ASSERT_TRUE(reply) << "bob's quote arrived and was decoded";
  EXPECT_EQ(reply->getQuoteGlobalID(), second->global_id);
  const auto tenFromBob =
      conversationtest::waitForText(QStringLiteral("bob"), QStringLiteral("code ten from bob"), 60000);
  ASSERT_TRUE(tenFromBob);
  EXPECT_EQ(tenFromBob->hash_type, 10);
  EXPECT_TRUE(testsupport::spinUntil(
      [] {
        return conversationtest::countMessages(QStringLiteral("owner = ? AND msg_type = 30 AND status = 0"),
                                               {QStringLiteral("bob")}) == 1;
      },
      30000))
      << "bob's pin is shown";
  // Bob's reaction becomes the reaction summary of alice's first text; its carrier row goes.
  EXPECT_TRUE(
      testsupport::spinUntil([&] { return !conversationtest::reload(hello)->feedback_record().isEmpty(); }, 30000))
      << "bob's reaction is summed up on the text he reacted to";
  EXPECT_EQ(conversationtest::countMessages(QStringLiteral("owner = ? AND msg_type = 200"), {QStringLiteral("bob")}),
            0);

  // Bob's texts carry his reading: alice's texts before them count as read.
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        return conversationtest::reload(hello)->sendStatus == 4 && conversationtest::reload(second)->sendStatus == 4;
      },
      30000));

  sender.sendMessage(QStringLiteral("bye bob"), QStringLiteral("bob"));
  expectPassed(finishPeer(*bobProcess));
}

TEST(ConversationPeer, Bob) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the conversation tests";
  ASSERT_TRUE(bringUpChild(share, QStringLiteral("bob")));
  auto& sender = PersistentIMManager::instance();

  const auto hello = conversationtest::waitForText(QStringLiteral("alice"), QStringLiteral("hello bob"), 60000);
  ASSERT_TRUE(hello);
  const auto second = conversationtest::waitForText(QStringLiteral("alice"), QStringLiteral("second hello"), 60000);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->hash_type, 10);
  EXPECT_EQ(second->sendStatus, 2);

  sender.sendMessage(QStringLiteral("hi alice"), QStringLiteral("alice"), second, std::nullopt);
  sender.sendMessageFeedbackInfo(
      QString(), QStringLiteral("alice"),
      IMManager::feedbackInfoWithGlobalID(hello->global_id, QStringLiteral("alice"), 1, 2, QStringLiteral("")));
  sender.sendMessagePinInfo(hello->getMessageString(), QStringLiteral("alice"),
                            QJsonObject{{"global_id", hello->global_id.value_or(0)}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return !sender.isPQExchangeRunning(QStringLiteral("alice")); }, 20000));
  sender.sendMessage(QStringLiteral("code ten from bob"), QStringLiteral("alice"));

  EXPECT_TRUE(conversationtest::waitForText(QStringLiteral("alice"), QStringLiteral("bye bob"), 60000));
  conversationtest::bringDown();
}

TEST_F(Conversation, AContactWithoutPostQuantumKeysAndAKeyThatArrivesLate) {
  auto& sender = PersistentIMManager::instance();
  // The service does not hand carol her key yet.
  emulator->respond({{"method", "GET"},
                     {"prefix", QStringLiteral("/brisvane/user/%1/chatkey").arg(carol.userId)},
                     {"status", 503},
                     {"json", QJsonObject{{"status", 0}}},
                     {"times", -1}});
  sender.sendMessage(QStringLiteral("hello carol"), QStringLiteral("carol"));
  ASSERT_TRUE(waitForSent(QStringLiteral("hello carol")));
  EXPECT_EQ(publishedHashTypes(*emulator, QStringLiteral("alice"), QStringLiteral("carol")), QList<int>{2});

  auto carolProcess = startPeer(QStringLiteral("ConversationPeer.Carol"));
  ASSERT_TRUE(waitForMark(QStringLiteral("carol-waiting")));
  emulator->control(QStringLiteral("clearResponses"));
  mark(QStringLiteral("key-released"));

  const auto thanks = conversationtest::waitForText(QStringLiteral("carol"), QStringLiteral("thanks alice"), 60000);
  ASSERT_TRUE(thanks);
  EXPECT_EQ(thanks->hash_type, 2);
  expectPassed(finishPeer(*carolProcess));
}

TEST(ConversationPeer, Carol) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the conversation tests";
  ASSERT_TRUE(bringUpChild(share, QStringLiteral("carol")));

  // The text is stored but cannot be read while its key is missing.
  ASSERT_TRUE(testsupport::spinUntil(
      [] {
        return conversationtest::countMessages(QStringLiteral("owner = ? AND status = -2"),
                                               {QStringLiteral("alice")}) == 1;
      },
      60000));
  share.mark(QStringLiteral("carol-waiting"));
  ASSERT_TRUE(share.waitForMark(QStringLiteral("key-released")));

  // The next reconnect retries it, and this time the key comes.
  const auto redo = LoginManager::reconnectRedoHandlers().redoMessageReceive;
  ASSERT_TRUE(redo) << "receiving registered its redo with the session";
  redo(QStringLiteral("carol"));
  const auto hello = conversationtest::waitForText(QStringLiteral("alice"), QStringLiteral("hello carol"), 60000);
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->hash_type, 2);
  PersistentIMManager::instance().sendMessage(QStringLiteral("thanks alice"), QStringLiteral("alice"));
  std::shared_ptr<Chat> sent;
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        sent = conversationtest::waitForText(QStringLiteral("carol"), QStringLiteral("thanks alice"), 1);
        return sent && sent->sendStatus.value_or(0) >= 2;
      },
      30000));
  conversationtest::bringDown();
}

TEST_F(Conversation, AReceiverKilledInsideItsPageLosesNothingAndStoresNothingTwice) {
  auto& sender = PersistentIMManager::instance();
  // Bob has talked with alice before, so he holds the keys of what follows.
  sender.sendMessage(QStringLiteral("warm up"), QStringLiteral("bob"));
  ASSERT_TRUE(waitForSent(QStringLiteral("warm up")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !sender.isPQExchangeRunning(QStringLiteral("bob")); }, 20000));
  sender.sendMessage(QStringLiteral("warm up ten"), QStringLiteral("bob"));
  ASSERT_TRUE(waitForSent(QStringLiteral("warm up ten")));
  expectPassed(runPeer(QStringLiteral("ConversationPeer.BobWarmUp")));

  // While bob is away, a burst arrives in his box.
  for (int i = 1; i <= kBurst; ++i) sender.sendMessage(QStringLiteral("burst %1").arg(i), QStringLiteral("bob"));
  ASSERT_TRUE(waitForSent(QStringLiteral("burst %1").arg(kBurst)));
  ASSERT_TRUE(testsupport::spinUntil(
      [] { return conversationtest::countMessages(QStringLiteral("owner = 'alice' AND status < 2")) == 0; }, 30000));
  EXPECT_EQ(publishedHashTypes(*emulator, QStringLiteral("alice"), QStringLiteral("bob")).mid(1),
            QList<int>(kBurst + 1, 10));

  const ChildResult killed = runPeer(QStringLiteral("ConversationPeer.BobKilled"));
  EXPECT_EQ(killed.status, QProcess::CrashExit) << qPrintable(killed.output);
  EXPECT_TRUE(killed.output.contains(QString::fromLatin1(kKillLine))) << qPrintable(killed.output);
  expectPassed(runPeer(QStringLiteral("ConversationPeer.BobAfterKill")));
}

TEST(ConversationPeer, BobWarmUp) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the conversation tests";
  ASSERT_TRUE(bringUpChild(share, QStringLiteral("bob")));
  EXPECT_TRUE(conversationtest::waitForText(QStringLiteral("alice"), QStringLiteral("warm up"), 60000));
  const auto ten = conversationtest::waitForText(QStringLiteral("alice"), QStringLiteral("warm up ten"), 60000);
  ASSERT_TRUE(ten);
  EXPECT_EQ(ten->hash_type, 10);
  conversationtest::bringDown();
}

TEST(ConversationPeer, BobKilled) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the conversation tests";
  // Bob's client dies in the middle of storing the page: at the fifth text it shows.
  auto shown = std::make_shared<std::atomic<int>>(0);
  receiving::ReceiveNotifications::setScheduler(
      [shown](const receiving::ReceivedMessageNotification&, database::Connection&) {
        if (++*shown < 5) return;
        std::printf("%s\n", kKillLine);
        std::fflush(stdout);
        std::raise(SIGKILL);
      });
  ASSERT_TRUE(bringUpChild(share, QStringLiteral("bob")));
  testsupport::spinUntil([] { return false; }, 60000);
  ADD_FAILURE() << "the receiver never showed five texts";
}

TEST(ConversationPeer, BobAfterKill) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the conversation tests";
  auto shown = std::make_shared<std::atomic<int>>(0);
  receiving::ReceiveNotifications::setScheduler(
      [shown](const receiving::ReceivedMessageNotification&, database::Connection&) { ++*shown; });
  ASSERT_TRUE(bringUpChild(share, QStringLiteral("bob")));
  for (int i = 1; i <= kBurst; ++i) {
    const QString text = QStringLiteral("burst %1").arg(i);
    ASSERT_TRUE(conversationtest::waitForText(QStringLiteral("alice"), text, 60000)) << text.toStdString();
  }
  // Every text is stored once, decoded, and was shown once.
  EXPECT_EQ(conversationtest::countMessages(QStringLiteral("owner = 'alice' AND msg LIKE '%burst%'")), kBurst);
  EXPECT_EQ(conversationtest::countMessages(QStringLiteral("owner = 'alice' AND status = 2")), kBurst + 2);
  EXPECT_EQ(shown->load(), kBurst);
  conversationtest::bringDown();
}
