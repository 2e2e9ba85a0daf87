#pragma once
// Shared pieces of the decoding and retry tests: received rows sealed with the real cipher, a
// recorder of desktop notifications, and two fixtures: a signed-in account on its own, and the
// emulator's "alice" (signed in) with her contact "bob", for the key fetches.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QHostAddress>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QUuid>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "EngineTestSupport.h"
#include "MessageRows.h"
#include "ReceivingTestSupport.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/Chat.h"
#include "core/engine/IMManager.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveNotifications.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/NetworkClock.h"

namespace decodetest {

inline QString newSn() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
// A message's 40-character content key.
inline QString contentKey() {
  return HashKey::createRandomAESKeyString().left(40);
}
inline QString textPayload(const QString& message) {
  return MiscUtil::dictionaryToString(QJsonObject{{"msg", message}});
}
// The stored envelope of a received message; without cipher text it has no "hash_content".
inline QString envelope(const QString& cipher) {
  QJsonObject object{{"type", 0}};
  if (!cipher.isNull()) object.insert("hash_content", cipher);
  return MiscUtil::dictionaryToString(object);
}
inline double networkNow() {
  return platform::NetworkClock::sharedNetworkClock().now();
}

// Moves the shared network clock away from the system clock while an instance lives: a small SNTP
// server on loopback (answering while the main loop spins) tells it the offset; the end puts the
// clock back on the system time.
class ShiftedNetworkClock {
 public:
  explicit ShiftedNetworkClock(double offsetSeconds) {
    socket_.bind(QHostAddress(QHostAddress::LocalHost), 0);
    QObject::connect(&socket_, &QUdpSocket::readyRead, [this] { answer(); });
    auto& clock = platform::NetworkClock::sharedNetworkClock();
    clock.stop();
    clock.setServers({QStringLiteral("127.0.0.1:%1").arg(socket_.localPort())});
    clock.setQueryTimeout(2000);
    clock.setPollInterval(60 * 60 * 1000);
    poll(offsetSeconds);
  }
  ~ShiftedNetworkClock() {
    poll(0);
    auto& clock = platform::NetworkClock::sharedNetworkClock();
    clock.stop();
    clock.setServers(platform::NetworkClock::serversFromConfiguration());
    clock.start();
  }
  bool shifted() const { return ok_; }

 private:
  void poll(double offsetSeconds) {
    offset_ = offsetSeconds;
    auto& clock = platform::NetworkClock::sharedNetworkClock();
    clock.stop();
    const int before = clock.pollRounds();
    clock.start();
    ok_ = testsupport::spinUntil([&] { return clock.pollRounds() > before; }, 10000) &&
          std::fabs(clock.offset() - offsetSeconds) < 1.0;
  }
  static quint64 ntpAt(double unixSeconds) {
    const double ntp = unixSeconds + 2208988800.0;
    const double whole = std::floor(ntp);
    return ((static_cast<quint64>(whole) & 0xffffffffULL) << 32) | static_cast<quint64>((ntp - whole) * 4294967296.0);
  }
  static void put(QByteArray& packet, int at, quint64 value) {
    for (int i = 7; i >= 0; --i, value >>= 8) packet[at + i] = static_cast<char>(value & 0xff);
  }
  void answer() {
    while (socket_.hasPendingDatagrams()) {
      const QNetworkDatagram request = socket_.receiveDatagram();
      if (request.data().size() < 48) continue;
      QByteArray reply(48, '\0');
      reply[0] = static_cast<char>((4 << 3) | 4);  // version 4, server
      reply[1] = 2;                                // stratum
      reply.replace(24, 8, request.data().mid(40, 8));
      const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 + offset_;
      put(reply, 32, ntpAt(now));
      put(reply, 40, ntpAt(now));
      socket_.writeDatagram(reply, request.senderAddress(), static_cast<quint16>(request.senderPort()));
    }
  }

  QUdpSocket socket_;
  double offset_ = 0;
  bool ok_ = false;
};

// A group the account belongs to.
inline GroupInfoPtr makeGroup(qint64 id) {
  auto group = std::make_shared<GroupInfo>();
  group->groupId = id;
  group->type = 0;
  group->relation = 1;
  group->groupName = QStringLiteral("group %1").arg(id);
  EXPECT_TRUE(group->create());
  return group;
}
// Stores the group's own key of a version.
inline void addGroupKey(const GroupInfoPtr& group, qint64 version, const QString& key) {
  group->keyVer = version;
  group->addGroupEncrypt(key);
}
// A received group row as the group processing stores it: sealed, status -2, not shown.
inline GroupChatPtr receivedGroupRow(qint64 groupId, const QString& sender, int code, const QString& cipher,
                                     const QString& hck, std::optional<qint64> keyVersion, qint64 globalId) {
  return messagerows::group(static_cast<int>(groupId))
      .sender(sender)
      .receiver(QStringLiteral("*"))
      .status(-2)
      .readCount(0)
      .show(0)
      .fromDevice(1)
      .time(networkNow())
      .serverTime(networkNow())
      .globalId(globalId)
      .hashType(code)
      .hashId(keyVersion)
      .hashContentKey(hck)
      .readToDeleteTime(0)
      .edited(0)
      .text(envelope(cipher))
      .store();
}
inline QString storedGroupMessage(const GroupChatPtr& row) {
  const GroupChatPtr chat = GroupChat::readEvenHide(row->chatId());
  return chat && chat->txtDict() ? chat->txtDict()->value("msg").toString() : QString();
}
inline bool groupRowWaiting(const GroupChatPtr& row) {
  const GroupChatPtr chat = GroupChat::readEvenHide(row->chatId());
  return chat && chat->sendStatus == -2 && chat->text() == row->text();
}

// Desktop notifications handed to the notifications subsystem while an instance lives.
class NotificationRecorder {
 public:
  NotificationRecorder() {
    auto state = state_;
    receiving::ReceiveNotifications::setScheduler(
        [state](const receiving::ReceivedMessageNotification& note, database::Connection&) {
          std::lock_guard lock(state->mutex);
          state->notes.push_back(note);
        });
  }
  ~NotificationRecorder() { receiving::ReceiveNotifications::setScheduler({}); }
  std::vector<receiving::ReceivedMessageNotification> all() const {
    std::lock_guard lock(state_->mutex);
    return state_->notes;
  }
  // The ones of rows that cannot be shown decrypted: no message text.
  std::vector<receiving::ReceivedMessageNotification> notDecoded() const {
    std::vector<receiving::ReceivedMessageNotification> out;
    for (const auto& note : all()) {
      if (note.message.isNull()) out.push_back(note);
    }
    return out;
  }
  void clear() {
    std::lock_guard lock(state_->mutex);
    state_->notes.clear();
  }

 private:
  struct State {
    std::mutex mutex;
    std::vector<receiving::ReceivedMessageNotification> notes;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Rows of one room of the signed-in account, decoded by one servicer.
class Rows {
 public:
  QString account;  // the servicer's and database's account
  ChatRoomPtr room;
  std::shared_ptr<DNMRIMMessageReceiveServicer> servicer;
  qint64 nextGlobalId = 5001;

  ContactPtr contact() const { return room->ownContact; }
  QString peer() const { return room->ownContact->accountName; }

  // A received row as envelope processing stores it: sealed, status -2, not shown.
  ChatPtr received(qint64 hashType, const QString& cipher, std::optional<qint64> keyId, const QString& hck,
                   const QString& sender, std::optional<double> serverTime, int kind = Chat::kTypeText) {
    return messagerows::chat(static_cast<int>(*room->chatRoomId()))
        .sender(sender)
        .kind(kind)
        .status(-2)
        .readCount(0)
        .show(0)
        .fromDevice(1)
        .time(networkNow())
        .serverTime(serverTime)
        .globalId(nextGlobalId++)
        .hashType(hashType)
        .hashId(keyId)
        .hashContentKey(hck)
        .readToDeleteTime(0)
        .edited(0)
        .text(envelope(cipher))
        .store();
  }
  ChatPtr received(qint64 hashType, const QString& cipher, std::optional<qint64> keyId, const QString& hck) {
    return received(hashType, cipher, keyId, hck, peer(), networkNow());
  }

  void inDB(const std::function<void(database::Connection&)>& block) const {
    const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
    ASSERT_TRUE(queue);
    ASSERT_TRUE(queue->inDatabase(block));
  }
  void decode(const ChatPtr& row, const QString& sn, bool skipGetChatKey) const {
    inDB([&](database::Connection& db) { servicer->decode_decodeChat(row, true, db, sn, skipGetChatKey); });
  }
  void decode(const ChatPtr& row) const { decode(row, newSn(), true); }

  // A ContactKey row of the room's contact.
  void storeKey(int kind, qint64 keyId, const QString& key) const {
    ASSERT_TRUE(HashKey::setHashKeyToKeyTable(key, kind, keyId, contact()->contactId(), networkNow(), nullptr));
  }
  HashKeyPtr storedKey(int kind, qint64 keyId) const {
    return HashKey::getHashKeyFromKeyTableByType(kind, keyId, contact()->contactId(), nullptr);
  }

  static ChatPtr stored(const ChatPtr& row) { return Chat::readEvenHide(row->chatId()); }
  static QString storedMessage(const ChatPtr& row) {
    const ChatPtr chat = stored(row);
    return chat && chat->txtDict() ? chat->txtDict()->value("msg").toString() : QString();
  }
  // Still waiting for its key.
  static bool waiting(const ChatPtr& row) {
    const ChatPtr chat = stored(row);
    return chat && chat->sendStatus == -2 && chat->messageType == row->messageType && chat->text() == row->text();
  }
  // Marked as never to be decrypted.
  static bool undecodable(const ChatPtr& row) {
    const ChatPtr chat = stored(row);
    return chat && chat->messageType == Chat::kTypeDecodeFailed && chat->text() == QStringLiteral("") &&
           chat->show == 1 && chat->sendStatus == 0;
  }
  // Lets every task queued on the servicer's internal queue so far run.
  void drainInternalQueue() const {
    if (const auto queue = servicer->internalQueue()) queue->sync([] {});
  }
};

// A signed-in account with a person room of "carol" and its receive servicer; no service.
class LocalDecodeTest : public receivetest::ReceiveTest {
 protected:
  void SetUp() override {
    // Made first: making the hub registers it, and the fixture's fake hub must win.
    IMManager::instance();
    receivetest::ReceiveTest::SetUp();
    rows.account = accountName;
    rows.servicer = servicer;
    rows.room = ChatRoom::getOrCreateChatRoomByAccountName(QStringLiteral("carol"), ChatRoom::kTypePerson);
    ASSERT_TRUE(rows.room && rows.room->chatRoomId() && rows.room->ownContact);
    // Key fetches would reach for a service: these tests give the servicer no credentials.
    servicer->setToken(QString());
    servicer->setUser_id(-1);
  }
  void TearDown() override {
    rows.servicer.reset();
    receivetest::ReceiveTest::TearDown();
  }

  NotificationRecorder notes;
  Rows rows;
};

// The emulator's accounts "alice" (signed in, with a receive servicer) and "bob", and bob's
// person room in alice's database.
class ServiceDecodeTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    IMManager::instance();
    enginetest::EngineTest::SetUp();
    if (HasFatalFailure()) return;
    servicer = std::make_shared<DNMRIMMessageReceiveServicer>();
    servicer->setUserName(QStringLiteral("alice"));
    servicer->setToken(tokenOf(QStringLiteral("alice")));
    servicer->setUuid(uuidOf(QStringLiteral("alice")));
    servicer->setUser_id(AccountPreferenceManager::instance().getAccountID(QStringLiteral("alice")));
    rows.account = QStringLiteral("alice");
    rows.servicer = servicer;
    rows.room = ChatRoom::getOrCreateChatRoomByAccountName(QStringLiteral("bob"), ChatRoom::kTypePerson);
    ASSERT_TRUE(rows.room && rows.room->chatRoomId() && rows.room->ownContact);
  }
  void TearDown() override {
    // Key fetches started by the test's rows must end before the databases go.
    if (servicer) {
      if (const auto queue = servicer->internalQueue()) queue->sync([] {});
      servicer->terminateSchedule();
    }
    rows.servicer.reset();
    servicer.reset();
    enginetest::EngineTest::TearDown();
  }
  QString userPath(const QString& tail) const {
    return QStringLiteral("/brisvane/user/%1/%2").arg(servicer->user_id()).arg(tail);
  }
  // Key fetches and requests alice made so far for the key id.
  int chatKeyFetches(qint64 keyId) {
    int count = 0;
    for (const QJsonValue& request : emulator->requests(userPath(QStringLiteral("chatkey")))) {
      const QJsonObject r = request.toObject();
      if (r.value("method").toString() == QStringLiteral("GET") &&
          r.value("query").toObject().value("key").toString() == QString::number(keyId))
        ++count;
    }
    return count;
  }
  int askKeyRequests(qint64 keyId) {
    int count = 0;
    for (const QJsonValue& request : emulator->requests(userPath(QStringLiteral("ask_key")))) {
      if (request.toObject().value("json").toObject().value("keyId").toInteger() == keyId) ++count;
    }
    return count;
  }

  std::shared_ptr<DNMRIMMessageReceiveServicer> servicer;
  NotificationRecorder notes;
  Rows rows;
};

}  // namespace decodetest
