// What alice sends while the service is away, through the manager's entry points with her whole
// client in this process (engine, web socket, transfer hub): three texts and then a photo. Once
// the service is back and her socket has reconnected, the reconnect pass uploads the photo, and
// bob's message box on the service gets the four in the order she sent them.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "ApiTestSupport.h"
#include "ConversationTestSupport.h"
#include "MediaEndToEndSupport.h"
#include "PeerProcessTestSupport.h"
#include "TestSupport.h"
#include "core/database/records/Chat.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/MiscUtil.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/Keychain.h"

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
    ASSERT_TRUE(conversationtest::bringUp(alice, share.keychainOf(QStringLiteral("alice"))));
  }
  void TearDown() override {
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

  Identity alice, bob;
  QString sharePath;
};

TEST_F(OutageOrder, TextsAndAPhotoSentDuringAnOutageReachThePeerInTheOrderSent) {
  auto& sender = PersistentIMManager::instance();
  const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(QStringLiteral("alice"));
  ASSERT_TRUE(web);
  // Alice has written to bob before: his keys are known here.
  sender.sendMessage(QStringLiteral("hello bob"), QStringLiteral("bob"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return bobsBox().size() == 1; }, 30000));

  // The service goes away: the socket is cut and refused, and every call finds nobody.
  const auto live = socket();
  ASSERT_TRUE(live);
  emulator->control("ws.refuse", {{"account", "alice"}, {"times", -1}});
  emulator->respond({{"prefix", "/"}, {"times", -1}, {"drop", true}});
  emulator->control("ws.drop", {{"account", "alice"}, {"hard", true}});
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return live->sessionStatusCode() != BVSocketServicer::kStatusConnected; }, 20000));

  for (const char* text : {"first", "second", "third"})
    sender.sendMessage(QString::fromLatin1(text), QStringLiteral("bob"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return web->messageResendQueue().size() == 3; }, 30000))
      << "the texts wait for the service";
  sender.sendPhoto(picture(640, 480, QColor(200, 120, 30)), QStringLiteral("bob"), QStringLiteral("after the texts"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return ownRows().size() == 5; }, 30000));
  const QList<ChatPtr> made = ownRows();

  // The service is back; the socket reconnects and, as the sign-in manager does then, the
  // reconnect pass drives the unfinished photo on.
  emulator->control("clearResponses");
  emulator->control("ws.refuse", {{"account", "alice"}, {"times", 0}});
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return live->sessionStatusCode() == BVSocketServicer::kStatusConnected; }, 30000));
  const auto reprocess = LoginManager::reconnectRedoHandlers().reprocessPersistentMessages;
  ASSERT_TRUE(reprocess);
  reprocess();

  QList<qint64> arrived;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        arrived = bobsBox();
        return arrived.size() >= 5;
      },
      90000))
      << arrived.size() << " of five arrived";
  QList<qint64> sent;
  for (const ChatPtr& row : made) sent << row->chatId().value_or(-1);
  EXPECT_EQ(made.last()->messageType, Chat::kTypeImage);
  EXPECT_EQ(arrived, sent) << "bob's box took alice's messages in another order than she sent them";
}

}  // namespace
