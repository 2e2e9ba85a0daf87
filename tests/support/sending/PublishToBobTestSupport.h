#pragma once
// The one-to-one publishing tests' fixture: the members an envelope to one person carries, its
// payload opened with the peer's key, and the publishing fixture with bob's room and a bot.
#include <QJsonObject>
#include <QStringList>

#include "PublishCipherTestSupport.h"

namespace sendtest {

// The names of an object's members, sorted.
inline QStringList keysOf(const QJsonObject& object) {
  QStringList keys = object.keys();
  keys.sort();
  return keys;
}

// The members of an envelope to one person, sorted.
inline const QStringList kEnvelopeKeys = [] {
  QStringList keys{"hash_content",
                   "type",
                   "id",
                   "time",
                   "user_id",
                   "display_name",
                   "hash_content_key",
                   "hash_id",
                   "hash_type",
                   "from",
                   "receiver",
                   "send_time",
                   "uuid",
                   "read_to_delete_millisecond",
                   "duplicate_check_mode",
                   "default_key_create_date"};
  keys.sort();
  return keys;
}();

// The payload an envelope carries, decrypted with the key the peer would find for its hash type
// and id.
inline QString decodeEnvelope(const QJsonObject& envelope, const QString& key) {
  return HashKey::decodeStr(envelope.value("hash_content").toString(), envelope.value("hash_content_key").toString(),
                            key, envelope.value("hash_type").toInt());
}

inline double now() {
  return platform::NetworkClock::sharedNetworkClock().now();
}

// The publishing fixture with bob's room, his contact holding key 222.
class BobRoomTest : public SendTest {
 protected:
  void SetUp() override {
    SendTest::SetUp();
    if (HasFatalFailure()) return;
    bob = roomOf(QStringLiteral("bob"));
    ASSERT_TRUE(bob && bob->ownContact);
    bobKey = giveContactKey(bob->ownContact, 222);
  }
  static ChatPtr reread(const ChatPtr& row) { return Chat::read(row->chatId().value_or(0)); }

  ChatRoomPtr bob;
  QString bobKey;
};

// Bob's room and a bot that can receive.
class PublishToBobTest : public BobRoomTest {
 protected:
  // A bot that can receive: an account on the service with a published profile and a key here.
  ChatRoomPtr botRoom() {
    emulator->addAccount(QStringLiteral("@shop"), QStringLiteral("shop-token"), 900);
    emulator->control("contacts.setBot", {{"name", "@shop"}, {"accountId", 9}, {"keyVer", 1}, {"displayName", "Shop"}});
    const ChatRoomPtr room = roomOf(QStringLiteral("@shop"), ChatRoom::kTypeBusiness);
    EXPECT_TRUE(room && room->ownContact);
    if (room && room->ownContact) botKey = giveContactKey(room->ownContact, 111);
    return room;
  }
  QList<QJsonObject> botsEnvelopes() {
    return envelopesIn(QStringLiteral("@shop"), QStringLiteral("bot/@shop/MessageBox"));
  }

  QString botKey;
};

}  // namespace sendtest
