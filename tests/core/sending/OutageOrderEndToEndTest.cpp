// What alice sends while the service is away, through the manager's entry points with her whole
// client in this process (engine, web socket, transfer hub, and the session's handling of socket
// reports as the application wires it): photos and texts in turn. Once the service is back and her
// socket has reconnected on its own, however soon after her last connect, the reconnect pass
// uploads the photos, and bob's message box on the service gets everything in the order she sent
// it, across kinds; also when her client was stopped during the outage and started again.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "ApiTestSupport.h"
#include "ConversationTestSupport.h"
#include "MediaEndToEndSupport.h"
#include "NetworkDrain.h"
#include "OutageSteps.h"
#include "PeerProcessTestSupport.h"
#include "TestSupport.h"
#include "core/database/records/Chat.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/Keychain.h"
#include "platform/NotificationCenter.h"

namespace {

using namespace mediatest;
using conversationtest::Identity;

class OutageOrder : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    alice = Identity::make(QStringLiteral("alice"), 801, 1);
    bob = Identity::make(QStringLiteral("bob"), 802, 2);
    QJsonObject people;
    for (const Identity* person : {&alice, &bob}) {
      conversationtest::seedOnService(*emulator, *person);
      people.insert(person->name, person->toJson());
    }
    const peertest::Share share = peertest::Share::write(emulator->deploymentFile(), people, &sharePath);
    ASSERT_FALSE(sharePath.isEmpty());
    peertest::removeDatabaseOf(QStringLiteral("alice"));
    installMedia();
    // The session hears the socket's reports as the application has it do, from the first connect.
    socketReports = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kMQTTConnectStatusNotification, {}, nullptr,
        [](const platform::Notification& n) { LoginManager::instance().mqttStatusNotif(n.userInfo); });
    aliceKeychain = share.keychainOf(QStringLiteral("alice"));
    ASSERT_TRUE(conversationtest::bringUp(alice, aliceKeychain));
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(socketReports);
    if (const auto hub = Hub::hubHandler()) hub->internalQueue()->sync([] {});
    conversationtest::bringDown();
    DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kDownloadFileServicer),
                                                            nullptr);
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    apitest::EmulatorTest::TearDown();
    platform::Keychain::resetForTesting();
  }

  std::shared_ptr<BVSocketServicer> socket() const {
    return std::dynamic_pointer_cast<BVSocketServicer>(
        DNMRIMSystem::defaultIMSystem().getSocketServicer(QStringLiteral("alice")));
  }
  // The row ids of what bob's message box holds from alice, in the order it took them.
  QList<qint64> bobsBox() const {
    QList<qint64> out;
    const QJsonObject box = emulator->control("message.box", {{"account", "bob"}}).toObject();
    for (const QJsonValue& m : box.value("topics").toObject().value("user/bob/MessageBox").toArray()) {
      const QJsonObject envelope = MiscUtil::receiveJson(m.toObject().value("payload").toString()).object();
      out << envelope.value("id").toInteger(-1);
    }
    return out;
  }
  static QList<ChatPtr> ownRows() {
    QList<ChatPtr> rows;
    for (const ChatPtr& row : Chat::listAll())
      if (row->sender == QStringLiteral("alice") && row->show.value_or(0) == 1) rows << row;
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a->chatId() < b->chatId(); });
    return rows;
  }

  // The service goes away: alice's socket is cut and refused, and every call finds nobody.
  void serviceGoes() { outagetest::serviceGoes(*emulator, socket()); }
  void serviceComesBack() { outagetest::serviceComesBack(*emulator); }
  // Alice has written to bob before: his keys are known here.
  void firstHello() {
    PersistentIMManager::instance().sendMessage(QStringLiteral("hello bob"), QStringLiteral("bob"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return bobsBox().size() == 1; }, 30000));
  }
  // Photos ("P") and texts ("T") in the order given, each handed to the manager as the user
  // would; answers once all rows are stored and the failed first attempts have ended.
  QList<ChatPtr> sendDuringTheOutage(const QString& order) {
    auto& sender = PersistentIMManager::instance();
    const qsizetype before = ownRows().size();
    int n = 0;
    for (const QChar kind : order) {
      const QString text = QStringLiteral("%1 %2").arg(kind).arg(++n);
      if (kind == QLatin1Char('P'))
        sender.sendPhoto(picture(320, 240, QColor(20 * n, 120, 30)), QStringLiteral("bob"), text);
      else
        sender.sendMessage(text, QStringLiteral("bob"));
      // Each is stored before the next is made, as a user's sends are.
      EXPECT_TRUE(testsupport::spinUntil([&] { return ownRows().size() == before + n; }, 30000));
    }
    EXPECT_TRUE(testsupport::drainWithNetwork(30000));
    return ownRows().mid(before);
  }
  // Bob's box holds everything of alice's rows, in their order.
  void expectArrivedInOrder(const QList<ChatPtr>& rows) {
    QList<qint64> sent;
    for (const ChatPtr& row : rows) sent << row->chatId().value_or(-1);
    outagetest::expectArrivedInOrder(
        sent, [&] { return bobsBox(); }, "bob's box took alice's messages in another order than she sent them");
  }

  Identity alice, bob;
  QString sharePath, aliceKeychain;
  platform::NotificationCenter::ObserverToken socketReports{};
};

TEST_F(OutageOrder, PhotosAndTextsSentDuringAShortOutageReachThePeerInTheOrderSent) {
  firstHello();
  ASSERT_FALSE(HasFatalFailure());
  const QList<ChatPtr> hello = ownRows();
  serviceGoes();
  ASSERT_FALSE(HasFatalFailure());
  // A photo first, texts behind it, and a second photo between texts; the photos' first uploads
  // find no service.
  const QList<ChatPtr> made = sendDuringTheOutage(QStringLiteral("PTTPT"));
  ASSERT_EQ(made.size(), 5);
  for (const int photo : {0, 3}) EXPECT_EQ(made.at(photo)->messageType, Chat::kTypeImage);

  // Back well within a minute of the last connect; the socket reconnects on its own.
  serviceComesBack();
  expectArrivedInOrder(hello + made);
}

TEST_F(OutageOrder, MessagesHeldAcrossARestartReachThePeerInTheOrderSent) {
  firstHello();
  ASSERT_FALSE(HasFatalFailure());
  const QList<ChatPtr> hello = ownRows();
  serviceGoes();
  ASSERT_FALSE(HasFatalFailure());
  const QList<ChatPtr> made = sendDuringTheOutage(QStringLiteral("PTT"));
  ASSERT_EQ(made.size(), 3);

  // Alice's client stops with everything unsent, and starts again once the service is back:
  // nothing of the old run's queues or retries is left, only the stored rows.
  conversationtest::bringDown();
  if (const auto hub = Hub::hubHandler()) {
    hub->internalQueue()->sync([] {});
    hub->clearUploadTimoutRetryCache();
  }
  serviceComesBack();
  ASSERT_TRUE(conversationtest::bringUp(alice, aliceKeychain));
  expectArrivedInOrder(hello + made);
}

}  // namespace
