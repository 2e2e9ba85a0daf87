// What alice sends to her group while the service is away, through the group manager with her
// whole client in this process (engine, web socket, transfer hub, and the session's handling of
// socket reports as the application wires it): photos and texts in turn. Once the service is back
// and her socket has reconnected on its own, the group's box at bob gets everything in the order
// she sent it, across kinds; also when her client was stopped during the outage and started again.
#include <QFile>

#include "GroupConversationTestSupport.h"
#include "MediaEndToEndSupport.h"
#include "NetworkDrain.h"
#include "OutageSteps.h"
#include "core/engine/BVSocketServicer.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"

using namespace grouptest;
using namespace mediatest;

namespace {

class GroupOutageOrder : public GroupConversation {
 protected:
  void SetUp() override {
    installMedia();
    GroupIMManager::install();
    // The session hears the socket's reports as the application has it do, from the first connect.
    socketReports = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kMQTTConnectStatusNotification, {}, nullptr,
        [](const platform::Notification& n) { LoginManager::instance().mqttStatusNotif(n.userInfo); });
    GroupConversation::SetUp();
    if (HasFatalFailure()) return;
    createGroup({"bob"});
    ASSERT_TRUE(waitForGroupWithKey());
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(socketReports);
    if (const auto hub = Hub::hubHandler()) hub->internalQueue()->sync([] {});
    GroupConversation::TearDown();
    DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kDownloadFileServicer),
                                                            nullptr);
  }

  std::shared_ptr<BVSocketServicer> socket() const {
    return std::dynamic_pointer_cast<BVSocketServicer>(
        DNMRIMSystem::defaultIMSystem().getSocketServicer(QStringLiteral("alice")));
  }
  QString aliceKeychain() const {
    QFile file(sharePath);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    const QJsonObject folders = QJsonDocument::fromJson(file.readAll()).object().value("folders").toObject();
    return folders.value("alice").toObject().value("keychain").toString();
  }
  // The row ids of alice's group messages in bob's box, in the order it took them.
  QList<qint64> bobsBox() const {
    QList<qint64> out;
    const QJsonObject box = emulator->control("message.box", {{"account", "bob"}}).toObject();
    const QString topic = QStringLiteral("chatroom/%1/MessageBox").arg(kGroupId);
    for (const QJsonValue& m : box.value("topics").toObject().value(topic).toArray()) {
      const QJsonObject envelope = MiscUtil::receiveJson(m.toObject().value("payload").toString()).object();
      out << envelope.value("id").toInteger(-1);
    }
    return out;
  }
  static QList<GroupChatPtr> ownRows() {
    QList<GroupChatPtr> rows;
    for (const GroupChatPtr& row : GroupChat::listAll())
      if (row->sender == QStringLiteral("alice") && row->groupID() == kGroupId && row->show.value_or(0) == 1 &&
          (row->messageType == GroupChat::kTypeText || row->messageType == GroupChat::kTypeImage))
        rows << row;
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a->chatId() < b->chatId(); });
    return rows;
  }

  void firstHello() {
    GroupIMManager::instance().sendMessage(QStringLiteral("hello crew"), kGroupId);
    ASSERT_TRUE(testsupport::spinUntil([&] { return bobsBox().size() == 1; }, 30000));
  }
  // The service goes away: alice's socket is cut and refused, and every call finds nobody.
  void serviceGoes() { outagetest::serviceGoes(*emulator, socket()); }
  void serviceComesBack() { outagetest::serviceComesBack(*emulator); }
  // Photos ("P") and texts ("T") in the order given, each stored before the next is made.
  QList<GroupChatPtr> sendDuringTheOutage(const QString& order) {
    auto& sender = GroupIMManager::instance();
    const qsizetype before = ownRows().size();
    int n = 0;
    for (const QChar kind : order) {
      const QString text = QStringLiteral("%1 %2").arg(kind).arg(++n);
      if (kind == QLatin1Char('P'))
        sender.sendPhoto(picture(320, 240, QColor(20 * n, 60, 130)), kGroupId, text);
      else
        sender.sendMessage(text, kGroupId);
      EXPECT_TRUE(testsupport::spinUntil([&] { return ownRows().size() == before + n; }, 30000));
    }
    EXPECT_TRUE(testsupport::drainWithNetwork(30000));
    return ownRows().mid(before);
  }
  void expectArrivedInOrder(const QList<GroupChatPtr>& rows) {
    QList<qint64> sent;
    for (const GroupChatPtr& row : rows) sent << row->chatId().value_or(-1);
    outagetest::expectArrivedInOrder(
        sent, [&] { return bobsBox(); }, "the group got alice's messages in another order than she sent them");
  }

  platform::NotificationCenter::ObserverToken socketReports{};
};

TEST_F(GroupOutageOrder, PhotosAndTextsSentDuringAShortOutageReachTheGroupInTheOrderSent) {
  firstHello();
  ASSERT_FALSE(HasFatalFailure());
  const QList<GroupChatPtr> hello = ownRows();
  serviceGoes();
  ASSERT_FALSE(HasFatalFailure());
  const QList<GroupChatPtr> made = sendDuringTheOutage(QStringLiteral("PTTPT"));
  ASSERT_EQ(made.size(), 5);
  serviceComesBack();
  expectArrivedInOrder(hello + made);
}

TEST_F(GroupOutageOrder, MessagesHeldAcrossARestartReachTheGroupInTheOrderSent) {
  firstHello();
  ASSERT_FALSE(HasFatalFailure());
  const QList<GroupChatPtr> hello = ownRows();
  serviceGoes();
  ASSERT_FALSE(HasFatalFailure());
  const QList<GroupChatPtr> made = sendDuringTheOutage(QStringLiteral("PTT"));
  ASSERT_EQ(made.size(), 3);

  // Alice's client stops with everything unsent, and starts again once the service is back.
  conversationtest::bringDown();
  if (const auto hub = Hub::hubHandler()) {
    hub->internalQueue()->sync([] {});
    hub->clearUploadTimoutRetryCache();
  }
  serviceComesBack();
  ASSERT_TRUE(conversationtest::bringUp(alice, aliceKeychain()));
  expectArrivedInOrder(hello + made);
}

}  // namespace
