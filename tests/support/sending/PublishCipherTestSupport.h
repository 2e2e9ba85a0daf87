#pragma once
// Fixture of the publishing and cipher tests: alice signed in with her web servicer running
// against the emulator, bob with a default RSA key on the service (the emulator's test pair, so
// wrapped keys can be unwrapped again), a recording message hub and due-date list, and helpers
// for rows, rooms and the emulator's records.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <atomic>
#include <functional>
#include <mutex>

#include "EngineTestSupport.h"
#include "MessageRows.h"
#include "core/crypto/HashKey.h"
#include "core/crypto/RsaKeyText.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/engine/IMManager.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "platform/NetworkClock.h"

namespace sendtest {

// Records the rows handed to the interface and to the due-date list.
class RecordingHooks : public MessageUpdateHub, public DuedateMessageList {
 public:
  void postMessageUpdateNotification(const std::shared_ptr<MessageProtocol>&, int) override {}
  void postAnnounceUpdateNotification(const std::shared_ptr<Announce>&, int) override {}
  void postMessageReadUpdate() override {}
  void pushMessageNeedUpdateInQueue(const std::shared_ptr<MessageProtocol>& record) override {
    if (!record) return;
    std::lock_guard lock(mutex_);
    updated_ << record->chatId().value_or(-1);
  }
  void autoDelete_AddDuedateMessage(const std::shared_ptr<MessageProtocol>& record) override {
    if (!record) return;
    std::lock_guard lock(mutex_);
    duedate_ << record->chatId().value_or(-1);
  }
  QList<qint64> updated() const {
    std::lock_guard lock(mutex_);
    return updated_;
  }
  QList<qint64> duedate() const {
    std::lock_guard lock(mutex_);
    return duedate_;
  }

 private:
  mutable std::mutex mutex_;
  QList<qint64> updated_;
  QList<qint64> duedate_;
};

class SendTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    // The hub registers itself when made; the recording hooks take its place for the test.
    IMManager::instance();
    previousHub_ = MessageHooks::messageUpdateHub();
    previousList_ = MessageHooks::duedateMessageList();
    MessageHooks::setMessageUpdateHub(hooks);
    MessageHooks::setDuedateMessageList(hooks);

    DNMRIMWebServicer::setNewGetMessageForTesting(false);
    emulator->respond(
        {{"prefix", "/message/have_new_message/"},
         {"times", -1},
         {"json", QJsonObject{{"status", 1}, {"new_messages", QJsonArray()}, {"current_sequence_id", 0}}}});
    DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("alice"));
    ASSERT_TRUE(DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(QStringLiteral("alice")));

    rsaPublicKey = DNMRRSACryptorKeyPair::clearFormatePublicKey(emulator->control("keys.rsaPublicKey").toString());
    ASSERT_FALSE(rsaPublicKey.isEmpty());
    emulator->control("keys.setDefaultKey", {{"account", "bob"}, {"defaultKey", rsaPublicKey}});
    DataBaseManager::instance().setDefaultRSAPublickey(rsaPublicKey);
  }

  void TearDown() override {
    // Work queued on the manager's queues, and the post-quantum exchange that a message to bob
    // starts in the background, end while the emulator still answers and before the databases go.
    runOn(manager().internalQueue(), [] {});
    EXPECT_TRUE(testsupport::spinUntil([] { return !manager().isPQExchangeRunning(QStringLiteral("bob")); }, 30000));
    MessageHooks::setMessageUpdateHub(previousHub_);
    MessageHooks::setDuedateMessageList(previousList_);
    EngineTest::TearDown();
  }

  static PersistentIMManager& manager() { return PersistentIMManager::instance(); }

  // Runs the work on the queue and keeps the main event loop turning until it returned.
  static void runOn(const platform::DispatchQueue::Ptr& queue, const std::function<void()>& work) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    queue->async([work, done] {
      work();
      done->store(true);
    });
    ASSERT_TRUE(testsupport::spinUntil([&] { return done->load(); }, 60000));
  }
  // getChiperInfo as the publishers call it: on the manager's internal queue.
  static std::optional<QJsonObject> encrypt(const QString& payload, const ChatRoomPtr& room) {
    std::optional<QJsonObject> result;
    runOn(manager().internalQueue(), [&] { result = manager().getChiperInfo(payload, room); });
    return result;
  }
  static std::optional<QJsonObject> encrypt(const QString& payload, const ChatRoomPtr& room, int encodeType) {
    std::optional<QJsonObject> result;
    runOn(manager().internalQueue(), [&] { result = manager().getChiperInfo(payload, room, encodeType); });
    return result;
  }

  // The peer's room with its contact, created when missing.
  static ChatRoomPtr roomOf(const QString& peer, qint64 type = ChatRoom::kTypePerson) {
    const ChatRoomPtr made = ChatRoom::getOrCreateChatRoomByAccountName(peer, type);
    return made ? ChatRoom::readByID(made->chatRoomId()) : nullptr;
  }
  // Gives the contact a stored sending key (key type 1) and names it as its current one.
  static QString giveContactKey(const ContactPtr& contact, qint64 keyId) {
    const QString key = HashKey::createRandomAESKeyString();
    EXPECT_TRUE(HashKey::setHashKeyToKeyTable(key, HashKey::kRoleEncode, keyId, contact->contactId(),
                                              platform::NetworkClock::sharedNetworkClock().now(), nullptr));
    contact->encodeHashID = keyId;
    contact->updateEncdeHashID();
    return key;
  }
  static HashKeyPtr storedKey(const ContactPtr& contact, qint64 keyId) {
    return HashKey::getHashKeyFromKeyTableByType(HashKey::kRoleEncode, keyId, contact->contactId(), nullptr);
  }

  // A row of alice's written on this device, stored.
  static ChatPtr ownRow(const ChatRoomPtr& room, int kind, int status, const QJsonObject& text,
                        std::optional<double> time = std::nullopt) {
    return messagerows::chat(static_cast<int>(room->chatRoomId().value_or(0)))
        .sender(QStringLiteral("alice"))
        .kind(kind)
        .status(status)
        .readCount(1)
        .fromDevice(1)
        .fromUUID(uuidOf(QStringLiteral("alice")))
        .readToDeleteTime(0)
        .time(time.value_or(platform::NetworkClock::sharedNetworkClock().now()))
        .text(MiscUtil::dictionaryToString(text))
        .store();
  }

  // The envelopes that reached the account's message box under the topic, oldest first.
  QList<QJsonObject> envelopesIn(const QString& account, const QString& topic) {
    QList<QJsonObject> out;
    const QJsonObject box = emulator->control("message.box", {{"account", account}}).toObject();
    for (const QJsonValue& entry : box.value("topics").toObject().value(topic).toArray())
      out << QJsonDocument::fromJson(entry.toObject().value("payload").toString().toUtf8()).object();
    return out;
  }
  QList<QJsonObject> bobsEnvelopes() {
    return envelopesIn(QStringLiteral("bob"), QStringLiteral("user/bob/MessageBox"));
  }

  // The chat keys deposited on the service: {key, keyVer, keyId, owner, addressee}.
  QJsonArray chatKeys() { return emulator->control("keys.state").toObject().value("chatKeys").toArray(); }
  // A key wrapped for the emulator's test pair, unwrapped again.
  QString unwrap(const QString& wrapped) {
    return emulator->control("keys.rsaUnwrap", {{"wrapped", wrapped}}).toString();
  }

  std::shared_ptr<RecordingHooks> hooks = std::make_shared<RecordingHooks>();
  QString rsaPublicKey;

 private:
  std::shared_ptr<MessageUpdateHub> previousHub_;
  std::shared_ptr<DuedateMessageList> previousList_;
};

}  // namespace sendtest
