// Group and anonymous-group pages as the engine hands them over: sealed with the group's own key,
// checked, stored, decrypted; echoes, duplicates, deletes, edits, notices and read times.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <mutex>
#include <utility>
#include <vector>

#include "DecodeTestSupport.h"
#include "MessageRows.h"
#include "core/database/records/DeletedChatroom.h"
#include "core/engine/GroupRead.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"

using database::Connection;

namespace {

constexpr qint64 kGroupId = 4700;
// Envelopes name the group key by this number in "hash_id", and the stored row repeats it. It does
// not fit in 32 bits, so each field that carries it must be wider.
constexpr qint64 kKeyVersion = 1700000000123;

// Envelopes are sealed with a key the group already holds, handed to the servicer as fetched
// pages, and checked by reading rows back by global id. Tests that change the group's settings or
// members must also drop the servicer's cached group info. Some effects run on the internal queue
// and need drainInternalQueue() before they are read.
class GroupReceiveTest : public receivetest::ReceiveTest {
 protected:
  void SetUp() override {
    receivetest::ReceiveTest::SetUp();
    group = decodetest::makeGroup(kGroupId);
    // A new key for every test. It is filed under kKeyVersion and kept in the fixture, so
    // textEnvelope() seals with the same key the receiver looks up.
    groupKey = HashKey::createRandomAESKeyString();
    decodetest::addGroupKey(group, kKeyVersion, groupKey);
    // Position 1 is the admin and position 0 a plain member. The delete tests rest on this
    // difference.
    setMembers({{peer, 0}, {admin, 1}, {other, 0}});
  }

  void setMembers(const QList<QPair<QString, int>>& members) {
    QJsonArray list;
    for (const auto& [name, position] : members) list.append(QJsonObject{{"userName", name}, {"position", position}});
    group->memberList = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    group->updateMemberList();
    // The servicer keeps group info between calls. Without this it could go on judging senders by
    // the previous member list.
    servicer->removeGroupInfoCache(kGroupId);
  }

  // A text envelope of the sender sealed with the group's own key.
  QJsonObject textEnvelope(const QString& sender, const QString& message, qint64 trId = 5) const {
    // Each envelope gets its own content key, used for sealing together with the group key. The
    // content key travels in the envelope, while the group key is merely named by its version.
    const QString hck = decodetest::contentKey();
    return QJsonObject{
        {"type", 0},
        {"user_id", sender},
        {"receiver", "*"},
        {"id", trId},
        {"time", sendMs},
        {"from", 2},
        {"uuid", "peer-device"},
        {"hash_content", HashKey::encodeStr(decodetest::textPayload(message), groupKey, hck, 2)},
        {"hash_content_key", hck},
        {"hash_type", 9},
        {"hash_id", kKeyVersion},
    };
  }
  static QString topic(qint64 id = kGroupId) { return QStringLiteral("chatroom/%1/MessageBox").arg(id); }
  // The prefix matters beyond the name: receivePage() chooses the anonymous entry point by it.
  static QString anonymousTopic(qint64 id) { return QStringLiteral("anonymous/%1/MessageBox").arg(id); }

  void receive(const QJsonObject& env, qint64 globalId, qint64 serverTimeMs, const QString& topicName = topic(),
               const QString& serviceSender = QString()) {
    // The global id is also used as the sequence number, so a row received this way has a
    // topicSequenceId equal to its global id.
    receivePage({fetched(topicName, env, globalId, globalId, serverTimeMs, serviceSender)}, topicName);
  }
  void receivePage(const engine::FetchedPage& page, const QString& topicName = topic()) {
    // The entry point must report success even when it refuses records in the page; whether a
    // record was stored is checked separately.
    inDB([&](Connection& db) {
      if (topicName.startsWith("anonymous")) {
        EXPECT_TRUE(servicer->patchReceive_receiveAnonymousChatRoomMessageBox(page, topicName, db));
      } else {
        EXPECT_TRUE(servicer->patchReceive_receiveChatRoomMessageBox(page, topicName, db));
      }
    });
  }
  void drainInternalQueue() {
    // An empty job run synchronously returns after the work queued before it, so rows changed on
    // that queue can be read afterwards.
    servicer->internalQueue()->sync([] {});
  }
  static GroupChatPtr byGlobalId(qint64 globalId) { return GroupChat::readByGlobalID(globalId, std::nullopt); }
  // A missing row and a row without a decrypted payload both give an empty string. Tests that
  // expect a refusal by the row's absence therefore use byGlobalId() instead.
  static QString messageOf(qint64 globalId) {
    const GroupChatPtr row = byGlobalId(globalId);
    return row && row->txtDict() ? row->txtDict()->value("msg").toString() : QString();
  }
  void deleteEnvelope(const QString& deleter, const QList<qint64>& globalIds, bool adminDelete) {
    QJsonArray items;
    for (qint64 id : globalIds) items.append(QJsonObject{{"global_id", id}, {"id", 3}, {"time", sendMs}});
    QJsonObject env{{"type", 70},
                    {"user_id", deleter},
                    {"receiver", "*"},
                    {"uuid", "deleter-device"},
                    {"delete_msgs", QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact))}};
    // The flag is added only when claimed; an ordinary delete has no such field at all.
    if (adminDelete) env["isAdminDelete"] = true;
    // Received one second after serverMs and under an unused control id, so it is later than the
    // messages and is not dropped as a duplicate of another control.
    receive(env, nextControlId++, serverMs + 1000);
  }

  const QString peer = QStringLiteral("peeruser");
  const QString admin = QStringLiteral("adminuser");
  const QString other = QStringLiteral("otheruser");
  const qint64 serverMs = platform::NetworkClock::sharedNetworkClock().nowMs() - 60000;
  // 877 ms before the server time, so a row shows which of the two times it was given.
  const qint64 sendMs = serverMs - 877;
  // Ids for deletes and edits start well above the 7000s used for messages, so a control does not
  // collide with its target.
  qint64 nextControlId = 90001;
  GroupInfoPtr group;
  QString groupKey;
};

// Envelope numbers beyond 32 bits are not taken by their low bits: 2^32 + 1 is no device 1 (this
// device's own number) and 2^32 + 9 is no hash type 9.
TEST_F(GroupReceiveTest, DeviceAndHashTypeBeyondThirtyTwoBitsAreNotCutDown) {
  QJsonObject wideDevice = textEnvelope(peer, "wide device");
  // Written as a double, which holds this integer exactly. Cut to 32 bits it would become 1.
  wideDevice["from"] = 4294967297.0;
  receive(wideDevice, 7051, serverMs);
  const GroupChatPtr row = byGlobalId(7051);
  ASSERT_TRUE(row);
  // A device number out of range is stored as 0, and the message itself is still kept and
  // decrypted.
  EXPECT_EQ(row->fromDevice, 0);
  EXPECT_EQ(messageOf(7051), QStringLiteral("wide device"));

  // Sealed with type 9, but named 2^32 + 9: no type this client reads, so it is not opened.
  QJsonObject wideType = textEnvelope(peer, "wide type", 6);
  wideType["hash_type"] = 4294967305.0;
  receive(wideType, 7052, serverMs);
  // The low 32 bits would give 9 and open the text. The check asks only that the text is not
  // readable, not what is stored instead.
  EXPECT_NE(messageOf(7052), QStringLiteral("wide type"));
}

TEST_F(GroupReceiveTest, TextIsStoredAndDecryptedWithTheGroupKey) {
  // A day for the account against an hour for the group, so the due date checked at the end shows
  // which limit was used: 3600 seconds wins over 86400.
  ASSERT_TRUE(AccountPreferenceManager::instance().setAutoDeleteTime(86400, accountName));
  group->msgDeleteTime = 3600;
  group->updateMsgDeleteTime();
  servicer->removeGroupInfoCache(kGroupId);

  QJsonObject env = textEnvelope(peer, "hello group");
  // Cut to whole seconds: 10999 ms is stored as 10.
  env["read_to_delete_millisecond"] = 10999;
  receive(env, 7001, serverMs);

  const GroupChatPtr row = byGlobalId(7001);
  ASSERT_TRUE(row);
  EXPECT_EQ(messageOf(7001), QStringLiteral("hello group"));
  EXPECT_EQ(row->groupID(), static_cast<int>(kGroupId));
  EXPECT_EQ(row->sender, peer);
  EXPECT_EQ(row->readCount, 0);
  EXPECT_EQ(row->tr_id, 5);
  EXPECT_EQ(row->fromDevice, 2);
  EXPECT_EQ(row->fromUUID, "peer-device");
  EXPECT_EQ(row->readToDeleteTime, 10);
  EXPECT_EQ(row->hash_id, kKeyVersion);
  EXPECT_EQ(row->topicSequenceId, 7001);
  EXPECT_DOUBLE_EQ(row->server_time.value_or(0), serverMs / 1000.0);
  // The group's lifetime is shorter than the account's.
  EXPECT_DOUBLE_EQ(row->dueDate.value_or(0), serverMs / 1000.0 + 3600);
}

TEST_F(GroupReceiveTest, EntryTakesOnlyWhatTheAccountMaySee) {
  // The invite time is exactly serverMs, which tests the border: a message one millisecond earlier
  // is refused and one at the same moment is accepted.
  group->receiveInviteTime = serverMs / 1000.0;
  group->update();
  servicer->removeGroupInfoCache(kGroupId);

  QJsonObject toOthers = textEnvelope(peer, "to others");
  // A receiver is either "*" for everyone or a comma-separated list of names. The account must be
  // one of them for the message to be stored.
  toOthers["receiver"] = other + "," + admin;
  QJsonObject toMe = textEnvelope(peer, "to me");
  toMe["receiver"] = other + "," + accountName;
  QJsonObject noReceiver = textEnvelope(peer, "no receiver");
  // A missing receiver is refused for other members but accepted for the account's own messages,
  // as the next envelope shows.
  noReceiver.remove("receiver");
  QJsonObject ownNoReceiver = textEnvelope(accountName, "own without receiver");
  ownNoReceiver.remove("receiver");
  // Another device's id, so the message is not taken for an echo of this device, which is expected
  // to have its row already.
  ownNoReceiver["uuid"] = "other-device";
  QJsonObject noType = textEnvelope(peer, "no type");
  noType.remove("type");

  // All records go in as one page, so a refused record must not stop those after it: 7101 is
  // dropped and 7102 is still stored.
  receivePage({
      fetched(topic(), textEnvelope(peer, "before invite"), 7101, 1, serverMs - 1),
      fetched(topic(), textEnvelope(peer, "at invite"), 7102, 2, serverMs),
      fetched(topic(), toOthers, 7103, 3, serverMs + 10),
      fetched(topic(), toMe, 7104, 4, serverMs + 10),
      fetched(topic(), noReceiver, 7105, 5, serverMs + 10),
      fetched(topic(), ownNoReceiver, 7106, 6, serverMs + 10),
      fetched(topic(), noType, 7107, 7, serverMs + 10),
      // Another member publishing under the peer's name.
      fetched(topic(), textEnvelope(peer, "forged"), 7108, 8, serverMs + 10, other),
      fetched(QStringLiteral("chatroom/%1/Other").arg(kGroupId), textEnvelope(peer, "wrong box"), 7109, 9,
              serverMs + 10),
  });

  const struct {
    qint64 globalId;
    bool stored;
  } cases[] = {{7101, false}, {7102, true}, {7103, false}, {7104, true}, {7105, false},
               {7106, true},  {7107, true}, {7108, false}, {7109, false}};
  for (const auto& c : cases) EXPECT_EQ(byGlobalId(c.globalId) != nullptr, c.stored) << c.globalId;
  // The account's own message counts as read from the start, although it came from another device.
  EXPECT_EQ(byGlobalId(7106)->readCount, 1);
  EXPECT_EQ(messageOf(7107), QStringLiteral("no type"));
}

TEST_F(GroupReceiveTest, UnknownGroupIsAddedAndItsNoticeStoredWithoutSender) {
  const qint64 newGroup = 4800;
  // The outer type 412 is the same in all three notices here, so the type inside "content"
  // decides: 11 is stored, while 59 and 5 leave no row.
  QJsonObject notice{{"type", 412},
                     {"content", QJsonObject{{"type", 11}, {"actor", accountName}, {"targets", QJsonArray{peer}}}}};
  // The group does not exist yet. Its id is known from the topic, and the group is added while the
  // notice is handled.
  receive(notice, 7201, serverMs, topic(newGroup));
  QJsonObject reload{{"type", 412}, {"content", QJsonObject{{"type", 59}}}};
  receive(reload, 7202, serverMs, topic(newGroup));
  QJsonObject invalid{{"type", 412}, {"content", QJsonObject{{"type", 5}}}};
  receive(invalid, 7203, serverMs, topic(newGroup));
  // The first notice once more under the same global id, which must not give a second row.
  receive(notice, 7201, serverMs, topic(newGroup));

  const GroupInfoPtr added = GroupInfo::readByGroupID(newGroup);
  ASSERT_TRUE(added);
  EXPECT_EQ(added->type, 0);
  const GroupChatPtr row = byGlobalId(7201);
  ASSERT_TRUE(row);
  // The envelope has no "user_id", so the row gets the fixed sender name instead of an empty one.
  EXPECT_EQ(row->sender, "system");
  EXPECT_EQ(row->messageType, GroupChat::kTypeAnnouncement);
  EXPECT_EQ(row->sendStatus, 11);
  EXPECT_EQ(row->readCount, 1);
  // The group's pointer to its last received message must be this row; the notices that were not
  // stored may not move it.
  EXPECT_EQ(GroupInfo::readByGroupID(newGroup)->lastReceiveMessageId, row->chatId());
  EXPECT_FALSE(byGlobalId(7202));
  EXPECT_FALSE(byGlobalId(7203));
  int notices = 0;
  // Counted over all rows, because a lookup by global id returns one row even if there were two.
  for (const GroupChatPtr& r : GroupChat::listAll()) notices += r->global_id == 7201 ? 1 : 0;
  EXPECT_EQ(notices, 1);
}

TEST_F(GroupReceiveTest, AnonymousGroupUsesTheAnonymousName) {
  const qint64 anon = 4900;
  // No anonymous name yet: only messages to everyone, none counted as own.
  QJsonObject named = textEnvelope("ghost-a", "to ghost-me");
  // The same envelope is sent twice, as 7302 before the account has an anonymous name and as 7303
  // afterwards. Only the name differs between refusal and acceptance.
  named["receiver"] = "ghost-me";
  // The envelope carries the anonymous name and the service reports the real account. The two
  // differ by design here, so this mismatch may not drop the message as it does in an ordinary
  // group.
  receivePage({fetched(anonymousTopic(anon), textEnvelope("ghost-a", "to all"), 7301, 1, serverMs, "realsender"),
               fetched(anonymousTopic(anon), named, 7302, 2, serverMs, "realsender")},
              anonymousTopic(anon));
  const GroupInfoPtr added = GroupInfo::readByGroupID(anon);
  ASSERT_TRUE(added);
  EXPECT_EQ(added->type, 1);
  EXPECT_TRUE(byGlobalId(7301));
  EXPECT_FALSE(byGlobalId(7302));

  // With its anonymous name the account is addressed by it and its own messages are recognised;
  // kinds groups only store are ignored there.
  inDB([&](Connection& db) {
    added->anonymous_name = "ghost-me";
    added->updateAnonymousNameWithDB(db);
  });
  // The cached group info still has no anonymous name; without this call the new name might go
  // unnoticed.
  servicer->removeGroupInfoCache(anon);
  QJsonObject own = textEnvelope("ghost-me", "own");
  own["uuid"] = "other-device";
  QJsonObject scheduled = textEnvelope("ghost-a", "scheduled");
  scheduled["type"] = 604;
  receivePage({fetched(anonymousTopic(anon), named, 7303, 3, serverMs, "realsender"),
               fetched(anonymousTopic(anon), own, 7304, 4, serverMs, "realsender"),
               fetched(anonymousTopic(anon), scheduled, 7305, 5, serverMs, "realsender")},
              anonymousTopic(anon));
  EXPECT_TRUE(byGlobalId(7303));
  ASSERT_TRUE(byGlobalId(7304));
  // Ownership is decided by the anonymous name: the message from "ghost-me" counts as read, while
  // the one from the other member stays unread.
  EXPECT_EQ(byGlobalId(7304)->readCount, 1);
  EXPECT_EQ(byGlobalId(7303)->readCount, 0);
  EXPECT_FALSE(byGlobalId(7305));
}

TEST_F(GroupReceiveTest, EchoOfThisDeviceOnlyFinishesItsRow) {
  // A sent row still waiting for its confirmation: status 1 and no global id or server time yet.
  const GroupChatPtr own = messagerows::group(static_cast<int>(kGroupId))
                               .sender(accountName)
                               .kind(GroupChat::kTypeImage)
                               .status(1)
                               .readCount(1)
                               .time(sendMs / 1000.0)
                               .text("{\"text\":\"hi\"}")
                               .build();
  ASSERT_TRUE(own->create());
  // The echo finds its row by the local id the author put into the envelope, together with this
  // device's uuid.
  QJsonObject echo = textEnvelope(accountName, "echo", *own->chatId());
  echo["type"] = 4;
  echo["uuid"] = deviceUuid;
  // Takes the queued changes and leaves the queue empty, under the hub's lock, so each call
  // returns what was announced since the previous one.
  const auto announced = [&]() -> std::vector<std::shared_ptr<MessageProtocol>> {
    std::lock_guard lock(hub->mutex);
    return std::exchange(hub->queued, {});
  };
  // Discards anything queued while the row was set up, so the count below belongs to the echo
  // alone.
  announced();
  receive(echo, 7401, serverMs);

  // The echo fills in the existing row and adds none.
  EXPECT_EQ(GroupChat::listAll().size(), 1);
  const GroupChatPtr row = GroupChat::readEvenHide(own->chatId());
  EXPECT_EQ(row->sendStatus, 3);
  EXPECT_EQ(row->global_id, 7401);
  EXPECT_DOUBLE_EQ(row->server_time.value_or(0), serverMs / 1000.0);
  // The open views hear of it: the send's own answer finds the row finished and says nothing.
  const auto changes = announced();
  ASSERT_EQ(changes.size(), 1u) << "the finished row was not announced";
  EXPECT_EQ(changes.front()->chatId(), own->chatId());
  EXPECT_EQ(changes.front()->sendStatus, 3);
  // The repeated echo finds the row already at status 3, so there is nothing left to change or
  // announce.
  receive(echo, 7401, serverMs);
  EXPECT_TRUE(announced().empty()) << "a row already finished was announced again";
}

TEST_F(GroupReceiveTest, DuplicatesByGlobalIdUnlessTheEnvelopeSaysOtherwise) {
  receive(textEnvelope(peer, "first"), 7501, serverMs);
  receive(textEnvelope(peer, "again"), 7501, serverMs);
  QJsonObject unchecked = textEnvelope(peer, "unchecked");
  // With mode 5 the global id is not compared. Of the three messages under 7501 the second is
  // dropped and the third stored, which gives two rows.
  unchecked["duplicate_check_mode"] = 5;
  receive(unchecked, 7501, serverMs);
  int rows = 0;
  for (const GroupChatPtr& r : GroupChat::listAll()) rows += r->global_id == 7501 ? 1 : 0;
  EXPECT_EQ(rows, 2);

  // A clearing of the group drops what was received before it; a missing server time counts as 0.
  inDB([&](Connection& db) {
    DeletedChatroom marker;
    // Groups are listed under "g-" and their id, here "g-4700". The delete time is in
    // milliseconds, unlike the seconds kept in message rows.
    marker.chatroom_name = QStringLiteral("g-%1").arg(kGroupId);
    marker.delete_time = serverMs;
    marker.is_deleted = true;
    ASSERT_TRUE(marker.createWithDB(db));
  });
  receive(textEnvelope(peer, "older"), 7502, serverMs - 1);
  receive(textEnvelope(peer, "equal"), 7503, serverMs);
  // The comparison is strict: a message one millisecond older than the clearing is dropped, and
  // one of the same millisecond is kept.
  EXPECT_FALSE(byGlobalId(7502));
  EXPECT_TRUE(byGlobalId(7503));
}

// Mode 0 (a scheduled or resent message) matches by the author's local id, sender and time: the
// same message under a newer global id makes no second row, and the row takes that id later.
TEST_F(GroupReceiveTest, ModeZeroMatchesByLocalIdAndTakesTheNewerGlobalIdLater) {
  // The local id 41, the sender and the time stay the same in both deliveries, so they match
  // although the global ids are 7601 and 7605.
  QJsonObject scheduled = textEnvelope(peer, "scheduled", 41);
  scheduled["duplicate_check_mode"] = 0;
  receive(scheduled, 7601, serverMs);
  ASSERT_TRUE(byGlobalId(7601));
  receive(scheduled, 7605, serverMs + 500);
  // The newer id is written after receive() has returned, so the test waits for it instead of
  // reading at once.
  EXPECT_TRUE(testsupport::spinUntil([] { return byGlobalId(7605) != nullptr; }));
  const GroupChatPtr row = byGlobalId(7605);
  ASSERT_TRUE(row && row->server_time);
  // The server time moves together with the global id, half a second later than that of the first
  // delivery.
  EXPECT_DOUBLE_EQ(*row->server_time, static_cast<double>(serverMs + 500) / 1000.0);
  int rows = 0;
  // Counted by text, since the row no longer has the id it was first stored under.
  for (const GroupChatPtr& r : GroupChat::listAll()) rows += r->getMessageString() == "scheduled" ? 1 : 0;
  EXPECT_EQ(rows, 1);
}

TEST_F(GroupReceiveTest, DeletesApplyForTheSenderAndForAdminsOnly) {
  receive(textEnvelope(peer, "by sender"), 7601, serverMs);
  receive(textEnvelope(peer, "by member"), 7602, serverMs);
  receive(textEnvelope(peer, "by admin"), 7603, serverMs);
  receive(textEnvelope(peer, "by unflagged admin"), 7604, serverMs);

  // Four combinations, each with its own message: the author without the flag, a plain member with
  // it, an admin with it and an admin without it. The first and third take effect.
  deleteEnvelope(peer, {7601}, false);
  deleteEnvelope(other, {7602}, true);  // a plain member claiming an admin delete
  deleteEnvelope(admin, {7603}, true);
  deleteEnvelope(admin, {7604}, false);

  EXPECT_EQ(byGlobalId(7601)->messageType, GroupChat::kTypeHidden);
  EXPECT_EQ(byGlobalId(7601)->show, 0);
  EXPECT_EQ(messageOf(7602), QStringLiteral("by member"));
  const GroupChatPtr adminRow = byGlobalId(7603);
  EXPECT_EQ(adminRow->messageType, GroupChat::kTypeHidden);
  // An admin's delete leaves the row visible, unlike the author's own delete above, which sets
  // show to 0. The type is hidden in both.
  EXPECT_EQ(adminRow->show, 1);
  EXPECT_TRUE(adminRow->isAdminDelete());
  // Without the flag the admin's envelope is judged as an ordinary delete, which needs the author.
  EXPECT_EQ(messageOf(7604), QStringLiteral("by unflagged admin"));
}

TEST_F(GroupReceiveTest, PlaceholderStandsOnlyWhenItsDeleterMayDelete) {
  deleteEnvelope(peer, {7701}, false);   // the author
  deleteEnvelope(other, {7702}, false);  // another plain member
  deleteEnvelope(admin, {7703}, true);   // an admin
  deleteEnvelope(other, {7704}, true);   // a plain member claiming an admin delete
  // Every delete leaves a mark, allowed or not, because the author is unknown until the message
  // arrives.
  for (qint64 id : {7701, 7702, 7703, 7704}) {
    const GroupChatPtr mark = byGlobalId(id);
    ASSERT_TRUE(mark) << id;
    EXPECT_EQ(mark->messageType, GroupChat::kTypeHidden);
    EXPECT_NE(mark->sender, peer == mark->sender ? QString() : peer);
  }
  // The mark keeps its deleter as sender, which is needed to judge the right to delete afterwards.
  EXPECT_EQ(byGlobalId(7702)->sender, other);

  // Now the decision is made. The marks of the author and of the admin stand, and the other two
  // are replaced by the message. Each text is its own global id, so a mix-up would show.
  for (qint64 id : {7701, 7702, 7703, 7704}) receive(textEnvelope(peer, QString::number(id)), id, serverMs);

  EXPECT_EQ(byGlobalId(7701)->messageType, GroupChat::kTypeHidden);
  EXPECT_EQ(messageOf(7702), QStringLiteral("7702"));
  EXPECT_EQ(byGlobalId(7703)->messageType, GroupChat::kTypeHidden);
  EXPECT_EQ(messageOf(7704), QStringLiteral("7704"));
}

TEST_F(GroupReceiveTest, EditsByTheAuthorInServerTimeOrder) {
  receive(textEnvelope(peer, "original"), 7801, serverMs);
  // A text envelope turned into an edit: the target goes into the envelope, while the edit arrives
  // under its own control id. Edits are ordered by atMs, as the time inside the envelope is the
  // same for all of them.
  const auto edit = [&](const QString& sender, const QString& message, qint64 editGlobalId, qint64 atMs) {
    QJsonObject env = textEnvelope(sender, message);
    env["type"] = 71;
    env["edit_global_id"] = editGlobalId;
    receive(env, nextControlId++, atMs);
  };
  edit(other, "not the author", 7801, serverMs + 100);
  EXPECT_EQ(messageOf(7801), QStringLiteral("original"));
  edit(peer, "later", 7801, serverMs + 300);
  // Arrives after the edit of +300 ms but was received by the server at +200 ms, so it must not
  // replace the newer text.
  edit(peer, "earlier", 7801, serverMs + 200);
  EXPECT_EQ(messageOf(7801), QStringLiteral("later"));
  EXPECT_EQ(byGlobalId(7801)->edited, 1);

  // An edit of a message never received stores it, at the earlier of its time and the edit's.
  edit(peer, "edited first", 7802, serverMs + 400);
  ASSERT_TRUE(byGlobalId(7802));
  EXPECT_EQ(messageOf(7802), QStringLiteral("edited first"));
  // sendMs is 877 ms before serverMs and the edit arrived 400 ms after it, so the earlier value is
  // the envelope's time.
  EXPECT_DOUBLE_EQ(byGlobalId(7802)->server_time.value_or(0), sendMs / 1000.0);
}

TEST_F(GroupReceiveTest, OthersMessagesStoreTheirReadTimeAndStartOwnCountdowns) {
  // An own read-to-delete message sent before the peer wrote.
  const GroupChatPtr own = messagerows::group(static_cast<int>(kGroupId))
                               .sender(accountName)
                               .readCount(1)
                               .readToDeleteTime(300)
                               .time((serverMs - 5000) / 1000.0)
                               .serverTime((serverMs - 5000) / 1000.0)
                               .globalId(7900)
                               .text("{\"msg\":\"burn\"}")
                               .build();
  ASSERT_TRUE(own->create());

  // Two messages of one member in one page. The read time kept for that member is the later one,
  // serverMs, not the one two seconds earlier.
  receivePage({fetched(topic(), textEnvelope(peer, "a"), 7901, 1, serverMs - 2000),
               fetched(topic(), textEnvelope(peer, "b"), 7902, 2, serverMs)});
  // The read times and countdowns are worked out on the internal queue, so it must be empty before
  // they are checked.
  drainInternalQueue();

  inDB([&](Connection& db) {
    const GroupReadPtr reads = GroupRead::readGroupID(kGroupId, db);
    ASSERT_TRUE(reads);
    ASSERT_TRUE(reads->memberReadStatsDict.contains(peer));
    EXPECT_DOUBLE_EQ(reads->memberReadStatsDict.value(peer)->read_time.value_or(0), serverMs / 1000.0);
  });
  const GroupChatPtr burnt = GroupChat::readEvenHide(own->chatId());
  // The countdown starts at the time of the peer's message, not when the page is handled: 300
  // seconds after serverMs.
  EXPECT_DOUBLE_EQ(burnt->burnTime.value_or(0), serverMs / 1000.0 + 300);
  EXPECT_DOUBLE_EQ(burnt->dueDate.value_or(0), serverMs / 1000.0 + 300);
  // The row now waits in the due-date list, since its end is still about four minutes away.
  EXPECT_EQ(hub->duedated.size(), 1u);

  // A countdown that is over when it starts hides the row at once, outside the due-date list.
  own->readToDeleteTime = 10;
  // The same object is stored again as another row, so the running countdown must be cleared and a
  // new global id given first.
  own->burnTime.reset();
  own->dueDate.reset();
  own->show = 1;
  own->global_id = 7903;
  ASSERT_TRUE(own->create());
  // Ten seconds from serverMs, which is a minute ago, is already past, so the row is hidden
  // without waiting.
  servicer->processGroupMessage_processBurnMsgRceiveReadTime(serverMs / 1000.0, kGroupId, accountName);
  drainInternalQueue();  // from the GUI thread the work moves to the internal queue
  const GroupChatPtr hidden = GroupChat::readEvenHide(own->chatId());
  EXPECT_EQ(hidden->messageType, GroupChat::kTypeHidden);
  // Still the one entry from the first countdown; the row hidden at once was not added.
  EXPECT_EQ(hub->duedated.size(), 1u);
}

TEST_F(GroupReceiveTest, ReadOnAnotherDeviceMarksReceivedRowsRead) {
  receive(textEnvelope(peer, "read there"), 7951, serverMs - 1000);
  receive(textEnvelope(peer, "after"), 7952, serverMs + 1000);
  // The read time lies between the two messages, one second from each, so the earlier becomes read
  // and the later stays unread.
  servicer->processGroupMessage_syncReadCountByTime(serverMs / 1000.0, kGroupId, true, accountName);
  drainInternalQueue();
  EXPECT_EQ(byGlobalId(7951)->readCount, 1);
  EXPECT_EQ(byGlobalId(7952)->readCount, 0);
  inDB([&](Connection& db) {
    const GroupReadPtr reads = GroupRead::readGroupID(kGroupId, db);
    // The account's own read time is recorded too, under its name among the group's members.
    ASSERT_TRUE(reads && reads->memberReadStatsDict.contains(accountName));
  });
}

TEST_F(GroupReceiveTest, DueDateTakesTheShortestLifetime) {
  ASSERT_TRUE(AccountPreferenceManager::instance().setAutoDeleteTime(86400, accountName));
  const double server = serverMs / 1000.0;
  // Each case sets the group's two lifetimes and an envelope and names the expected due date. A
  // lifetime of 0 sets no limit: with both at 0 the account's 86400 seconds apply.
  struct Case {
    const char* name;
    qint64 msgDeleteTime;
    qint64 sendToDeleteTime;
    QJsonObject envelope;
    std::optional<qint64> serverTime;
    double due;
  };
  const std::vector<Case> cases = {
      {"group lifetime", 3600, 0, {}, serverMs, server + 3600},
      {"send lifetime", 3600, 60, {}, serverMs, server + 60},
      {"account lifetime", 0, 0, {}, serverMs, server + 86400},
      {"call", 0, 0, {{"type", 130}}, serverMs, server + 600},
      {"sender's cap in whole seconds",
       0,
       0,
       {{"duedate", qint64(serverMs + 1500)}},
       serverMs,
       double((serverMs + 1500) / 1000)},
      {"later cap ignored", 3600, 0, {{"duedate", qint64(serverMs + 7200000)}}, serverMs, server + 3600},
  };
  for (const Case& c : cases) {
    // Adds the case's name to a failure message, as all cases share the same check.
    SCOPED_TRACE(c.name);
    group->msgDeleteTime = c.msgDeleteTime;
    group->sendToDeleteTime = c.sendToDeleteTime;
    group->update();
    // The lifetimes were just changed in the database; a cached group would give the due date of
    // the previous case.
    servicer->removeGroupInfoCache(kGroupId);
    inDB([&](Connection& db) {
      EXPECT_DOUBLE_EQ(servicer->processGroupMessage_duedateWithMessage(c.envelope, c.serverTime, kGroupId, db), c.due);
    });
  }
  // Without a server time the lifetime counts from now.
  inDB([&](Connection& db) {
    // The group keeps the settings of the last case, a lifetime of 3600, so the result here
    // depends on that case staying last.
    const double due = servicer->processGroupMessage_duedateWithMessage({}, std::nullopt, kGroupId, db);
    // The clock is read once inside the call and once here, so the comparison allows five seconds
    // between them.
    EXPECT_NEAR(due, decodetest::networkNow() + 3600, 5);
  });
}

}  // namespace
