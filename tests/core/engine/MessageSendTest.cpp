// Sending through the web servicer against the emulator: delivery writes the server's id and time
// into the stored row (and weighs a group's last message again by it), failures go to the resend
// queue and are sent again (in the order handed in, later sends to the conversation held back
// behind them), refusals for good remove group rows, and cancelled or duplicate messages are
// never sent.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <cmath>

#include "EngineTestSupport.h"
#include "LogCapture.h"
#include "MessageRows.h"
#include "NetworkDrain.h"
#include "core/database/records/Chat.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "platform/NetworkClock.h"

namespace {

using enginetest::EngineTest;

class MessageSendTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    DNMRIMWebServicer::setNewGetMessageForTesting(false);
    emulator->respond(
        {{"prefix", "/message/have_new_message/"},
         {"times", -1},
         {"json", QJsonObject{{"status", 1}, {"new_messages", QJsonArray()}, {"current_sequence_id", 0}}}});
    servicer = std::make_shared<DNMRIMWebServicer>();
    servicer->setUserName(QStringLiteral("alice"));
    servicer->setToken(tokenOf("alice"));
    servicer->setUser_id(AccountPreferenceManager::instance().getAccountID("alice"));
    servicer->launchSchedule();
  }
  void TearDown() override {
    if (servicer) servicer->terminateSchedule();
    servicer.reset();
    EngineTest::TearDown();
  }

  // A pending one-to-one row of alice's and its envelope.
  std::pair<ChatPtr, QString> pendingChat(const QString& time = QStringLiteral("1700000000000")) {
    const ChatPtr chat = messagerows::chat(1)
                             .sender(QStringLiteral("alice"))
                             .status(0)
                             .time(1700000000)
                             .text(QStringLiteral("{\"msg\":\"hi\"}"))
                             .store();
    const QJsonObject envelope{{"id", static_cast<double>(chat->chatId().value_or(-1))},
                               {"type", 0},
                               {"time", time},
                               {"hash_content", "cipher text"}};
    return {chat, MiscUtil::dictionaryToString(envelope)};
  }
  QJsonObject bobsBox() const { return emulator->control("message.box", {{"account", "bob"}}).toObject(); }
  // A group of alice and bob, on the service and stored here.
  std::shared_ptr<GroupInfo> aliceAndBobsGroup(int id) {
    emulator->control("groups.create", {{"id", id}, {"root", "alice"}, {"members", QJsonArray{"alice", "bob"}}});
    auto group = std::make_shared<GroupInfo>();
    group->groupId = id;
    group->type = 0;
    EXPECT_TRUE(group->create());
    return group;
  }
  // Hands alice's stored group row to the servicer as its envelope.
  void sendToGroup(const GroupChatPtr& chat, const std::shared_ptr<GroupInfo>& group) {
    const QJsonObject e{{"id", static_cast<double>(chat->chatId().value_or(-1))},
                        {"type", chat->messageType.value_or(0)},
                        {"time", MiscUtil::msStringFromDate(chat->time)},
                        {"hash_content", "x"}};
    servicer->message_sendGroupMessageByJsonString(MiscUtil::dictionaryToString(e), group, {});
  }
  // The row ids the group's message box took, in its order.
  QList<qint64> groupArrivals(int id) const {
    QList<qint64> ids;
    const QString topic = QStringLiteral("chatroom/%1/MessageBox").arg(id);
    for (const QJsonValue& m : bobsBox().value("topics").toObject().value(topic).toArray())
      ids << MiscUtil::receiveJson(m.toObject().value("payload").toString()).object().value("id").toInteger(-1);
    return ids;
  }
  int bobsMessages() const {
    return bobsBox().value("topics").toObject().value("user/bob/MessageBox").toArray().size();
  }

  std::shared_ptr<DNMRIMWebServicer> servicer;
};

TEST_F(MessageSendTest, ADeliveredMessageGetsTheServersIdAndTimeAndItsCompletion) {
  auto [chat, envelope] = pendingChat();
  std::atomic<int> completions{0};
  std::atomic<int> code{-1};
  servicer->message_send1v1Message(envelope, QStringLiteral("bob"), [&](int c) {
    code = c;
    ++completions;
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return completions.load() == 1; }));
  EXPECT_EQ(code.load(), 0);
  const auto stored = Chat::read(*chat->chatId());
  ASSERT_TRUE(stored);
  ASSERT_TRUE(stored->global_id.has_value());
  EXPECT_GT(*stored->global_id, 0);
  ASSERT_TRUE(stored->server_time.has_value());
  EXPECT_NEAR(*stored->server_time, QDateTime::currentSecsSinceEpoch(), 60);

  // Bob's box holds it under his message box, from alice, with the envelope unchanged.
  const QJsonArray box = bobsBox().value("topics").toObject().value("user/bob/MessageBox").toArray();
  ASSERT_EQ(box.size(), 1);
  EXPECT_EQ(box[0].toObject().value("sender").toString(), "alice");
  EXPECT_EQ(box[0].toObject().value("payload").toString(), envelope);
  EXPECT_EQ(box[0].toObject().value("global_id").toDouble(), static_cast<double>(*stored->global_id));
  EXPECT_EQ(servicer->publishAckCacheCount(), 0);
  EXPECT_TRUE(servicer->messageResendQueue().isEmpty());

  // The same message again is refused before it reaches the service.
  servicer->message_send1v1Message(envelope, QStringLiteral("bob"), [&](int) { ++completions; });
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(bobsMessages(), 1);
  EXPECT_EQ(completions.load(), 1);
}

// Alice logs out and her data is deleted while a send is on its way: the delivery report reaches a
// stopped servicer and is dropped, so no database of hers comes back to take the server's id.
TEST_F(MessageSendTest, ADeliveryAfterALogoutThatDeletedTheDataIsDropped) {
  auto [chat, envelope] = pendingChat();
  const QString file = DataBaseManager::databasePathForAccount(QStringLiteral("alice"));
  emulator->respond({{"prefix", "/message/send_message/"}, {"hold", "send"}});
  testlog::LogCapture log;
  std::atomic<int> completions{0};
  servicer->message_send1v1Message(envelope, QStringLiteral("bob"), [&](int) { ++completions; });
  ASSERT_TRUE(emulator->waitForRequests(QStringLiteral("/message/send_message/alice"), 1));

  servicer->terminateSchedule();
  DataBaseManager::instance().deleteDBByAccountName(QStringLiteral("alice"));
  emulator->control("release", {{"name", "send"}});
  const QString dropped = QStringLiteral("[alice] web servicer terminated, reply dropped");
  ASSERT_TRUE(testsupport::spinUntil([&] { return log.contains(dropped) || QFileInfo::exists(file); }));
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_EQ(completions.load(), 0);
  EXPECT_EQ(bobsMessages(), 1) << "the message itself reached the service";
}

TEST_F(MessageSendTest, AFailedRequestIsSentAgainWithAGrowingDelayUntilDelivered) {
  emulator->respond({{"prefix", "/message/send_message/"},
                     {"times", 3},
                     {"status", 503},
                     {"json", QJsonObject{{"status", 0}, {"message", "busy"}}}});
  auto [chat, envelope] = pendingChat();
  std::atomic<int> completions{0};
  servicer->message_send1v1Message(envelope, QStringLiteral("bob"), [&](int) { ++completions; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return servicer->messageResendQueue().size() == 1; }));
  // Two more failures double the wait (2 s, then 4 s), then the queue's input is delivered.
  ASSERT_TRUE(testsupport::spinUntil([&] { return completions.load() == 1; }, 20000));
  EXPECT_TRUE(servicer->messageResendQueue().isEmpty());
  // The batch's answer sets the wait back after the message's own completion has run.
  EXPECT_TRUE(testsupport::spinUntil([&] {
    return servicer->messageResendTimeInterval() == DNMRIMWebServicer::minSendRetryTimeInterval();
  })) << "the wait after the delivery is "
      << servicer->messageResendTimeInterval();
  EXPECT_EQ(bobsMessages(), 1);
  const QJsonArray sends = emulator->requests(QStringLiteral("/message/send_message/alice"));
  ASSERT_EQ(sends.size(), 4);
  const auto at = [&](int i) { return sends[i].toObject().value("time").toDouble(); };
  // The third try waited about twice as long as the second (times are the emulator's).
  EXPECT_GT(at(3) - at(2), 1.5 * (at(2) - at(1)));
  const auto delivered = Chat::read(*chat->chatId());
  ASSERT_TRUE(delivered);
  EXPECT_TRUE(delivered->global_id.has_value());
}

TEST_F(MessageSendTest, ACancelledRowIsNotSentAgain) {
  emulator->respond(
      {{"prefix", "/message/send_message/"}, {"times", 1}, {"status", 503}, {"json", QJsonObject{{"status", 0}}}});
  auto [chat, envelope] = pendingChat();
  servicer->message_send1v1Message(envelope, QStringLiteral("bob"), {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return servicer->messageResendQueue().size() == 1; }));
  servicer->message_removeResendById(QVariant::fromValue(*chat->chatId()), false, false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return servicer->messageResendQueue().isEmpty(); }, 5000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(emulator->requests(QStringLiteral("/message/send_message/alice")).size(), 1);
  EXPECT_EQ(bobsMessages(), 0);
}

TEST_F(MessageSendTest, ARefusalForGoodRemovesTheGroupRowAndQueuesNothing) {
  const GroupChatPtr row =
      messagerows::group(77).sender(QStringLiteral("alice")).status(0).show(std::nullopt).time(1700000000).build();
  ASSERT_TRUE(row->create());
  const qint64 id = *row->chatId();
  auto group = std::make_shared<GroupInfo>();
  group->groupId = 77;
  group->type = 0;
  emulator->respond({{"prefix", "/message/send_message/"}, {"json", QJsonObject{{"status", 702}}}});
  const QString envelope = MiscUtil::dictionaryToString(
      QJsonObject{{"id", static_cast<double>(id)}, {"type", 0}, {"time", "1700000000001"}});
  std::atomic<bool> done{false};
  std::atomic<bool> refused{false};
  const auto input = DNMRWebApi_SendMessage_Input::initWithPayload(envelope, servicer->createMessageTopic({}, group));
  ASSERT_TRUE(input);
  servicer->sendMessages({input}, [&](bool success, bool refusedForGood, const auto&) {
    refused = refusedForGood && !success;
    done = true;
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return done.load(); }));
  EXPECT_TRUE(refused.load());
  EXPECT_FALSE(GroupChat::readEvenHide(id));
  EXPECT_TRUE(servicer->messageResendQueue().isEmpty());
}

TEST_F(MessageSendTest, ABatchReportsItsRequestAndEachLaterDelivery) {
  emulator->respond({{"prefix", "/message/send_message/"},
                     {"times", 1},
                     {"json", QJsonObject{{"status", 1}, {"results", QJsonArray()}}}});
  auto [first, one] = pendingChat(QStringLiteral("1700000000010"));
  auto [second, two] = pendingChat(QStringLiteral("1700000000011"));
  std::mutex mutex;
  QList<int> codes;
  servicer->message_send1v1Messages(QVariantList{QVariantMap{{"JSONString", one}, {"AlbumMedia", false}},
                                                 QVariantMap{{"JSONString", two}, {"AlbumMedia", false}},
                                                 QVariantMap{{"JSONString", "not json"}, {"AlbumMedia", false}}},
                                    QStringLiteral("bob"), [&](int code) {
                                      std::lock_guard lock(mutex);
                                      codes << code;
                                    });
  // The request was taken, but the reply answered for no message: nothing confirmed or queued.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    std::lock_guard lock(mutex);
    return codes.size() == 1;
  }));
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(codes, QList<int>{1});
  }
  EXPECT_EQ(servicer->publishAckCacheCount(), 2);
  // A delivery reported later (as the socket does) completes each message with 0.
  for (const auto& chat : {first, second}) {
    servicer->onDelivered(QVariantMap{{"topic", "user/bob/MessageBox"},
                                      {"echo", DNMRIMWebServicer::createEchoWithChatId(*chat->chatId())},
                                      {"global_id", 9000 + *chat->chatId()},
                                      {"server_time", 1700000001000LL}});
  }
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(codes, (QList<int>{1, 0, 0}));
  }
  const auto stored = Chat::read(*second->chatId());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->global_id.value_or(0), 9000 + *second->chatId());
  EXPECT_DOUBLE_EQ(stored->server_time.value_or(0), 1700000001.0);
}

// Three texts fail while the service is away and wait in the resend queue; once it is back, a
// photo handed over after them (its upload done) must not overtake them: bob's box and the
// group's members get them in the order handed in, one-to-one and in a group alike.
TEST_F(MessageSendTest, MessagesQueuedDuringAnOutageArriveInTheOrderTheyWereSent) {
  emulator->control("groups.create", {{"id", 82}, {"root", "alice"}, {"members", QJsonArray{"alice", "bob"}}});
  auto group = std::make_shared<GroupInfo>();
  group->groupId = 82;
  group->type = 0;
  ASSERT_TRUE(group->create());
  struct Conversation {
    QString topic;
    std::function<void(const QString&)> send;
  };
  const std::vector<Conversation> conversations = {
      {"user/bob/MessageBox", [&](const QString& e) { servicer->message_send1v1Message(e, "bob", {}); }},
      {"chatroom/82/MessageBox",
       [&](const QString& e) { servicer->message_sendGroupMessageByJsonString(e, group, {}); }},
  };
  for (const Conversation& c : conversations) {
    SCOPED_TRACE(c.topic.toStdString());
    emulator->clearRequests();
    emulator->respond({{"prefix", "/message/send_message/"}, {"times", -1}, {"drop", true}});
    QStringList sent;
    const auto envelope = [&](const QString& kind, int type) {
      sent << QStringLiteral("%1 %2").arg(c.topic, kind);
      const QJsonObject e{{"id", 7000 + sent.size()},
                          {"type", type},
                          {"time", QString::number(1700000000100LL + sent.size())},
                          {"echo", sent.last()},
                          {"hash_content", sent.last()}};
      return MiscUtil::dictionaryToString(e);
    };
    for (const char* text : {"text 1", "text 2", "text 3"}) c.send(envelope(text, 0));
    ASSERT_TRUE(testsupport::spinUntil([&] { return servicer->messageResendQueue().size() == 3; }, 15000));
    // The service is back; the photo's upload is done and it is handed over.
    emulator->control("clearResponses");
    c.send(envelope("photo", 2));
    QStringList arrived;
    ASSERT_TRUE(testsupport::spinUntil(
        [&] {
          arrived.clear();
          for (const QJsonValue& m : bobsBox().value("topics").toObject().value(c.topic).toArray())
            arrived
                << MiscUtil::receiveJson(m.toObject().value("payload").toString()).object().value("echo").toString();
          return arrived.size() >= 4;
        },
        40000))
        << qPrintable(arrived.join(", "));
    EXPECT_EQ(arrived, sent);
    EXPECT_TRUE(testsupport::spinUntil([&] { return servicer->deferredSendCount() == 0; }));
  }
}

// A photo whose upload met no service keeps its place in its conversation: what was sent after it
// waits until the photo itself is handed in, and the photo goes first; a hold dropped (its upload
// failed otherwise) lets what waited go at once.
TEST_F(MessageSendTest, AHeldUploadKeepsItsPlaceUntilItIsHandedInOrDropped) {
  const std::shared_ptr<GroupInfo> group = aliceAndBobsGroup(83);
  ASSERT_FALSE(HasFailure());
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  const auto row = [&](int kind, double time) {
    return messagerows::group(83).sender(QStringLiteral("alice")).kind(kind).status(0).time(time).store();
  };
  const auto send = [&](const GroupChatPtr& chat) { sendToGroup(chat, group); };
  const auto arrived = [&] { return groupArrivals(83); };

  const GroupChatPtr photo = row(GroupChat::kTypeImage, now);
  servicer->holdForUpload(photo);
  const GroupChatPtr first = row(GroupChat::kTypeText, now + 1);
  const GroupChatPtr second = row(GroupChat::kTypeText, now + 2);
  send(first);
  send(second);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(servicer->deferredSendCount(), 2);
  EXPECT_TRUE(arrived().isEmpty()) << "the texts waited for the photo";
  // Its upload is done: handed in after the texts, it goes out before them.
  send(photo);
  ASSERT_TRUE(testsupport::spinUntil([&] { return arrived().size() == 3; }, 30000));
  EXPECT_EQ(arrived(), (QList<qint64>{*photo->chatId(), *first->chatId(), *second->chatId()}));

  const GroupChatPtr failed = row(GroupChat::kTypeImage, now + 10);
  servicer->holdForUpload(failed);
  const GroupChatPtr third = row(GroupChat::kTypeText, now + 11);
  send(third);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(arrived().size(), 3);
  servicer->dropUploadHold(failed);
  ASSERT_TRUE(testsupport::spinUntil([&] { return arrived().size() == 4; }, 30000));
  EXPECT_EQ(arrived().last(), *third->chatId());
  EXPECT_EQ(servicer->uploadHoldCount(), 0);
}

// Two messages made in the same millisecond keep the order they were stored in: a text queued
// behind a held photo of its own time waits for it, and the photo, handed in after the service
// came back, still goes first.
TEST_F(MessageSendTest, AHeldPhotoGoesBeforeATextMadeInTheSameMillisecond) {
  const std::shared_ptr<GroupInfo> group = aliceAndBobsGroup(84);
  ASSERT_FALSE(HasFailure());
  // Whole milliseconds, so that both envelopes carry the very same time.
  const double now = std::floor(platform::NetworkClock::sharedNetworkClock().networkDate() * 1000) / 1000;
  const auto row = [&](int kind) {
    return messagerows::group(84).sender(QStringLiteral("alice")).kind(kind).status(0).time(now).store();
  };
  const auto send = [&](const GroupChatPtr& chat) { sendToGroup(chat, group); };
  const auto arrived = [&] { return groupArrivals(84); };

  emulator->respond({{"prefix", "/message/send_message/"}, {"times", -1}, {"drop", true}});
  const GroupChatPtr photo = row(GroupChat::kTypeImage);
  const GroupChatPtr text = row(GroupChat::kTypeText);
  ASSERT_EQ(MiscUtil::msStringFromDate(photo->time), MiscUtil::msStringFromDate(text->time));
  servicer->holdForUpload(photo);
  send(text);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  emulator->control("clearResponses");
  send(photo);
  ASSERT_TRUE(testsupport::spinUntil([&] { return arrived().size() == 2; }, 30000));
  EXPECT_EQ(arrived(), (QList<qint64>{*photo->chatId(), *text->chatId()}));
}

// A message the service answered for but did not deliver (no receiver) is resent, but holds back
// nothing: later messages of its conversation go out at once.
TEST_F(MessageSendTest, AMessageTheServiceDidNotDeliverHoldsBackNothing) {
  const auto envelope = [](int n) {
    return MiscUtil::dictionaryToString(QJsonObject{
        {"id", 7100 + n}, {"type", 0}, {"time", QString::number(1700000000200LL + n)}, {"hash_content", "x"}});
  };
  servicer->message_send1v1Message(envelope(1), QStringLiteral("nobody"), {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return servicer->messageResendQueue().size() == 1; }));
  servicer->message_send1v1Message(envelope(2), QStringLiteral("nobody"), {});
  // Held back, it would wait for the first one to expire (five minutes).
  EXPECT_TRUE(testsupport::spinUntil([&] {
    for (const QJsonValue& r : emulator->requests(QStringLiteral("/message/send_message/alice")))
      if (r.toObject().value("body").toString().contains(QStringLiteral("7102"))) return true;
    return false;
  }));
  EXPECT_EQ(servicer->deferredSendCount(), 0);
}

// A batch held back behind a queued message keeps its completion: it reports the request's outcome
// once it goes out, after the earlier message.
TEST_F(MessageSendTest, AHeldBackBatchReportsItsRequestWhenItGoesOut) {
  emulator->respond({{"prefix", "/message/send_message/"}, {"times", -1}, {"drop", true}});
  auto [queued, first] = pendingChat(QStringLiteral("1700000000300"));
  servicer->message_send1v1Message(first, QStringLiteral("bob"), {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return servicer->messageResendQueue().size() == 1; }, 15000));
  auto [one, two] = pendingChat(QStringLiteral("1700000000301"));
  std::mutex mutex;
  QList<int> codes;
  servicer->message_send1v1Messages(QVariantList{QVariantMap{{"JSONString", two}, {"AlbumMedia", false}}},
                                    QStringLiteral("bob"), [&](int code) {
                                      std::lock_guard lock(mutex);
                                      codes << code;
                                    });
  EXPECT_EQ(servicer->deferredSendCount(), 1);
  emulator->control("clearResponses");
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        std::lock_guard lock(mutex);
        return codes.size() == 1;
      },
      20000));
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(codes, QList<int>{1});
  }
  const QJsonArray box = bobsBox().value("topics").toObject().value("user/bob/MessageBox").toArray();
  ASSERT_EQ(box.size(), 2);
  EXPECT_EQ(box[0].toObject().value("payload").toString(), first);
  EXPECT_EQ(box[1].toObject().value("payload").toString(), two);
  (void)queued;
  (void)one;
}

TEST(MessageTopicTest, EveryReceiverHasItsTopic) {
  DNMRIMWebServicer servicer;
  auto group = [](qint64 id, qint64 type) {
    auto g = std::make_shared<GroupInfo>();
    g->groupId = id;
    g->type = type;
    return g;
  };
  struct Case {
    QString user;
    std::shared_ptr<GroupInfo> group;
    QString topic;
  };
  const std::vector<Case> cases = {
      {"bob", nullptr, "user/bob/MessageBox"},
      {"@helper", nullptr, "bot/@helper/MessageBox"},
      {"#secretbase_alice", nullptr, "user/alice/SecretBase"},
      {"", group(12, 0), "chatroom/12/MessageBox"},
      {"", group(13, 1), "anonymous/13/MessageBox"},
      {"", group(14, 2), QString()},
      {"", nullptr, QString()},
  };
  for (const auto& c : cases) EXPECT_EQ(servicer.createMessageTopic(c.user, c.group), c.topic) << c.user.toStdString();
}

TEST(MessageEchoRowTest, AnEchoNamesItsRowOrNothing) {
  for (const char* echo : {"k#123", "p#", "p#12x", "nohash", "q#5", ""}) {
    EXPECT_FALSE(DNMRIMWebServicer::getChatWithEcho(QString::fromLatin1(echo))) << echo;
  }
}

}  // namespace

// Two sends publish on their own, so the service may stamp the later-made one first: once both
// are delivered, the group's last message is the one the service stamped later. A pin never
// becomes the last message, however late it is stamped.
TEST_F(MessageSendTest, DeliveriesWeighTheGroupsLastMessageByTheServicesTime) {
  auto group = std::make_shared<GroupInfo>();
  group->groupId = 81;
  group->type = 0;
  ASSERT_TRUE(group->create());
  const auto sent = [&](double time, int kind) {
    const GroupChatPtr row =
        messagerows::group(81).sender(QStringLiteral("alice")).status(1).time(time).kind(kind).store();
    if (kind != GroupChat::kTypePin) GroupInfo::readByGroupID(81)->updateLastMessageID(row);
    return row;
  };
  const GroupChatPtr first = sent(1700000000.001, GroupChat::kTypeText);
  const GroupChatPtr second = sent(1700000000.009, GroupChat::kTypeText);
  const GroupChatPtr pin = sent(1700000000.010, GroupChat::kTypePin);
  ASSERT_EQ(GroupInfo::readByGroupID(81)->lastReceiveMessageId, second->chatId());
  const auto deliver = [&](const GroupChatPtr& row, qint64 serverTime) {
    servicer->onDelivered(QVariantMap{{"topic", "chatroom/81"},
                                      {"echo", DNMRIMWebServicer::createEchoWithGroupChatId(*row->chatId())},
                                      {"global_id", 9100 + *row->chatId()},
                                      {"server_time", serverTime}});
  };
  deliver(second, 1700000001000LL);
  EXPECT_EQ(GroupInfo::readByGroupID(81)->lastReceiveMessageId, second->chatId());
  deliver(first, 1700000002000LL);
  EXPECT_EQ(GroupInfo::readByGroupID(81)->lastReceiveMessageId, first->chatId());
  deliver(pin, 1700000003000LL);
  EXPECT_EQ(GroupInfo::readByGroupID(81)->lastReceiveMessageId, first->chatId());
  // In the other order the later stamp stays the last message.
  deliver(second, 1700000001000LL);
  EXPECT_EQ(GroupInfo::readByGroupID(81)->lastReceiveMessageId, first->chatId());
}
