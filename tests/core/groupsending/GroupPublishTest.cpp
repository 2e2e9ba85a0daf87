// Texts alice sends to a group reach bob's and carol's message boxes as the group envelope,
// encrypted with the group's key; the row finishes with its due date once the service took it.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "GroupSendTestSupport.h"
#include "core/rooms/Contact.h"
#include "core/settings/InAppSettingManager.h"

namespace {

using groupsendtest::GroupSendTest;
using groupsendtest::wireMilliseconds;

// The fixture stores this value as the group's key and the test decrypts with it again, so both
// sides must use the same constant.
const QString kGroupKey = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
// Too large for a 32-bit int, which is why hash_id is read with toInteger(); toInt() would fall
// back to its default.
constexpr qint64 kKeyVer = 1700000000123;

class GroupPublish : public GroupSendTest {};

TEST_F(GroupPublish, TextReachesOtherMembersAsEnvelopeUnderTheGroupKey) {
  storeGroup({.id = 42, .encryptMode = "GROUP_ENCRYPT", .keyVer = kKeyVer, .key = kGroupKey});
  // Taken before the send, so it is a lower bound for the moment the service took the message and
  // thus for the due date checked at the end.
  const double before = platform::NetworkClock::sharedNetworkClock().now();
  groups().sendMessage(QStringLiteral("hello group"), 42);

  const GroupChatPtr row = waitForRow(42, 1, 2);
  ASSERT_TRUE(row) << "the row is finished once the service took it";
  const QList<QJsonObject> envelopes = waitForEnvelopes(topicOf(42), 1);
  ASSERT_EQ(envelopes.size(), 1);
  // Looked at only after bob's copy has arrived, so the empty box is not just a look taken too
  // early.
  EXPECT_TRUE(envelopesIn(QStringLiteral("alice"), topicOf(42)).isEmpty()) << "the sender's own box gets nothing";

  const QJsonObject e = envelopes.first();
  // A text has type 0, which is also what toInt() answers for a missing field; the default of -1
  // tells the two apart. The read-to-delete check below does the same.
  EXPECT_EQ(e.value("type").toInt(-1), 0);
  EXPECT_EQ(e.value("id").toInteger(), row->chatId().value_or(-1));
  EXPECT_EQ(e.value("time").toString(), wireMilliseconds(row->time));
  EXPECT_EQ(e.value("receiver").toString(), QStringLiteral("*"));
  // 9 goes with a group that has GROUP_ENCRYPT and a stored key, and hash_id then carries the key
  // version. The group in the next test has neither and gets 6 with hash_id 0.
  EXPECT_EQ(e.value("hash_type").toInt(), 9);
  EXPECT_EQ(e.value("hash_id").toInteger(), kKeyVer);
  // The test cannot know the value, so it checks the shape only; decrypt() then uses the field
  // together with the group key to open the content.
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^[0-9a-f]{40}$")).match(e.value("hash_content_key").toString()).hasMatch());
  EXPECT_EQ(e.value("from").toInt(), 1);
  EXPECT_TRUE(e.value("send_time").isString());
  EXPECT_EQ(e.value("uuid").toString(), uuidOf(QStringLiteral("alice")));
  EXPECT_EQ(e.value("read_to_delete_millisecond").toDouble(-1), 0);
  EXPECT_EQ(e.value("duplicate_check_mode").toInt(), 1);
  EXPECT_EQ(e.value("user_id").toString(), QStringLiteral("alice"));
  EXPECT_EQ(e.value("display_name").toString(), QStringLiteral("alice")) << "no display name: the account name";
  EXPECT_FALSE(e.contains("mention"));
  EXPECT_FALSE(e.contains("feedback_msg_owner"));
  EXPECT_EQ(decrypt(e, kGroupKey), (QJsonObject{{"msg", "hello group"}}));
  // A wrong key yields no JSON object, so decrypt() answers an empty one. This shows that the
  // group's own key was really used.
  EXPECT_TRUE(decrypt(e, tableKey(42)).isEmpty()) << "not the key-table key";

  // The stored row as the creation and the delivery left it.
  EXPECT_EQ(row->sender, QStringLiteral("alice"));
  EXPECT_EQ(row->receiver, QStringLiteral("*"));
  EXPECT_EQ(row->hash_type, 9);
  EXPECT_EQ(row->readCount, 1);
  EXPECT_EQ(row->show, 1);
  EXPECT_EQ(row->fromDevice, 1);
  EXPECT_EQ(row->playStatus, 1);
  EXPECT_EQ(row->fromUUID, uuidOf(QStringLiteral("alice")));
  EXPECT_TRUE(row->global_id.has_value());
  const double lifetime = static_cast<double>(InAppSettingManager::getDefaultDeleteMsgCountTime());
  ASSERT_TRUE(row->dueDate.has_value());
  // The group sets no lifetime of its own, so the default one counts. The due date must lie
  // between the time before the send and the present, each plus that lifetime, with one second of
  // slack at both ends.
  EXPECT_GE(*row->dueDate, before + lifetime - 1);
  EXPECT_LE(*row->dueDate, platform::NetworkClock::sharedNetworkClock().now() + lifetime + 1);
  // The due date is handed to the deletion list right after it is written.
  EXPECT_TRUE(testsupport::spinUntil([&] { return hooks->duedate().contains(row->chatId().value_or(-1)); }));
  EXPECT_EQ(GroupInfo::readByGroupID(42)->lastReceiveMessageId, row->chatId()) << "the group's last message";
}

TEST_F(GroupPublish, GroupWithoutOwnKeyUsesTheKeyTableKeyAndShorterGroupLifetime) {
  storeGroup({.id = 107, .msgDeleteTime = 3600, .sendToDeleteTime = 600});
  groups().sendMessage(QStringLiteral("table key"), 107);
  const GroupChatPtr row = waitForRow(107, 1, 2);
  ASSERT_TRUE(row);
  const QList<QJsonObject> envelopes = waitForEnvelopes(topicOf(107), 1);
  ASSERT_EQ(envelopes.size(), 1);
  EXPECT_EQ(envelopes[0].value("hash_type").toInt(), 6);
  EXPECT_EQ(envelopes[0].value("hash_id").toInteger(-1), 0);
  // The id is above 99 so that the table index wraps: 107 % 100 picks entry 7, while the full id
  // 107 is still appended before hashing.
  EXPECT_EQ(decrypt(envelopes[0], tableKey(107)).value("msg").toString(), QStringLiteral("table key"));
  EXPECT_EQ(row->hash_type, 6);
  ASSERT_TRUE(row->dueDate.has_value());
  EXPECT_LE(*row->dueDate, platform::NetworkClock::sharedNetworkClock().now() + 600 + 1) << "the shortest lifetime";
}

TEST_F(GroupPublish, AnonymousGroupSendsUnderTheAnonymousNameAndHidesForwardSources) {
  storeGroup({.id = 43, .type = 1, .anonymousName = "ghost-7"});
  // Set so that the missing display_name below means something: with no name set, a plain group's
  // envelope would still carry the account name.
  LoginManager::instance().setLoginDisplayName(QStringLiteral("Alice A."));
  groups().sendMessageForwardFrom(QStringLiteral("forwarded"), 43, std::nullopt, std::nullopt, QStringLiteral("alice"));

  const GroupChatPtr row = waitForRow(43, 1, 2);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->sender, QStringLiteral("ghost-7"));
  // The source is already masked in alice's own row, not only in what goes out; she forwarded her
  // own text, yet neither place names her.
  const QJsonObject stored = row->txtDict().value_or(QJsonObject());
  EXPECT_EQ(stored.value("forward_from").toString(), QStringLiteral("*"));
  EXPECT_FALSE(stored.contains("forward_from_display_name"));

  const QList<QJsonObject> envelopes = waitForEnvelopes(topicOf(43, true), 1);
  ASSERT_EQ(envelopes.size(), 1);
  EXPECT_EQ(envelopes[0].value("user_id").toString(), QStringLiteral("ghost-7"));
  EXPECT_FALSE(envelopes[0].contains("display_name"));
  const QJsonObject payload = decrypt(envelopes[0], tableKey(43));
  EXPECT_EQ(payload.value("forward_from").toString(), QStringLiteral("*"));
  EXPECT_FALSE(payload.contains("forward_from_display_name"));
}

TEST_F(GroupPublish, AnonymousGroupWithoutAnonymousNameStoresNothing) {
  storeGroup({.id = 44, .type = 1});
  groups().sendMessage(QStringLiteral("nobody"), 44);
  // That nothing happens cannot be polled for, so both queues are run empty first. The immediate
  // queue comes first, so work it passes to the internal one is waited for too.
  runOn(groups().immediateQueue(), [] {});
  runOn(groups().internalQueue(), [] {});
  EXPECT_TRUE(rowsOf(44).isEmpty());
}

TEST_F(GroupPublish, GroupNoLongerStoredDeletesThePendingRow) {
  // The service still knows the group, alice's computer does not.
  emulator->control("groups.create", {{"id", 45}, {"root", "alice"}, {"members", QJsonArray{"bob"}}});
  groups().sendMessage(QStringLiteral("into the void"), 45);
  runOn(groups().immediateQueue(), [] {});
  runOn(groups().internalQueue(), [] {});
  EXPECT_TRUE(rowsOf(45).isEmpty()) << "the publisher deleted the row (group close)";
  EXPECT_TRUE(envelopesIn(QStringLiteral("bob"), topicOf(45)).isEmpty());
}

}  // namespace
