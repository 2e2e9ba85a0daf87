// Reminders and unread reminders arriving in the account's message box: notification-list
// entries, the reminder keys of the chat views and desktop notifications.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "NotificationListTestSupport.h"
#include "core/foundation/NotificationNames.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/NotificationCenter.h"

namespace {

using namespace notificationlisttest;

class ReminderTest : public NotificationListTest {
 protected:
  void SetUp() override {
    NotificationListTest::SetUp();
    if (HasFatalFailure()) return;
    // The callback captures this and writes to reloads, so the observer has to be removed before
    // the fixture is destroyed. The notification's object is the name of the account whose list
    // changed.
    reloadObserver = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kReloadNotificationListNotification, QVariant(), nullptr, [this](const platform::Notification& n) {
          // The callback may run on the thread that posts the notification, hence the lock shared
          // with reloadObjects.
          std::lock_guard lock(mutex);
          reloads.append(n.object.toString());
        });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(reloadObserver);
    NotificationListTest::TearDown();
  }

  // One record of the message box, stored as the engine hands it over.
  void receive(const QJsonObject& envelope, qint64 globalId, qint64 serverTimeMs) {
    // Wraps the envelope in a page of one record. Each call takes a new sequence id, so an
    // envelope sent twice with one global id counts as a repeat by its global id, not by its
    // sequence.
    engine::FetchedPage page{fetched(messageBoxTopic(), envelope, globalId, nextSequence++, serverTimeMs)};
    inDB([&](Connection& db) { servicer->patchReceive_receiveMessageBox(page, messageBoxTopic(), db); });
  }
  QJsonObject reminder(const QString& sender, const QJsonValue& self, const QString& topic,
                       std::optional<qint64> messageId = std::nullopt) {
    QJsonObject envelope{{"type", 400}, {"user_id", sender}, {"topic", topic}};
    // An undefined value leaves the field out altogether, which differs from sending it as 0. The
    // message id is likewise added just when there is one.
    if (!self.isUndefined()) envelope.insert("self", self);
    if (messageId) envelope.insert("messageId", *messageId);
    return envelope;
  }
  static QString hashContent(const QString& sender, const QString& topic) {
    // Two layers: the inner object is written as JSON text into msg, and the outer object is then
    // encoded as Base64. A reader has to undo the Base64, parse the outer object and parse msg
    // once more; the malformed cases further down break these steps one at a time.
    const QJsonObject inner{{"user_id", sender}, {"topic", topic}};
    const QJsonObject outer{{"msg", QString::fromUtf8(QJsonDocument(inner).toJson(QJsonDocument::Compact))}};
    return QString::fromLatin1(QJsonDocument(outer).toJson(QJsonDocument::Compact).toBase64());
  }
  QJsonObject unreadReminder(const QString& hash, std::optional<qint64> messageId, std::optional<qint64> sendTime) {
    // The envelope comes from the peer, while the hash carries a user_id of its own. Tests use two
    // different names to see which of them ends up in the entry.
    QJsonObject envelope{{"type", 401}, {"user_id", peer}, {"hash_content", hash}};
    if (messageId) envelope.insert("messageId", *messageId);
    if (sendTime) envelope.insert("send_time", *sendTime);
    return envelope;
  }
  // A shown text row with the global id, in the person room or the group.
  std::shared_ptr<MessageProtocol> shownRow(bool group, qint64 globalId) {
    // The group branch is cast to the base pointer explicitly, because the two branches of the
    // conditional have unrelated pointer types and would not compile together otherwise.
    std::shared_ptr<MessageProtocol> row =
        group ? std::shared_ptr<MessageProtocol>(receivedGroupChat(0, peer)) : receivedChat(0);
    // The global id is what a reminder's messageId refers to, so tests pick it to match or to
    // miss.
    row->global_id = globalId;
    row->show = 1;
    row->sendStatus = 2;
    row->setText(QStringLiteral("{\"msg\":\"lunch at noon\"}"));
    inDB([&](Connection& db) {
      // The update is called through the concrete type. A row is either a Chat or a GroupChat, so
      // one of the two casts succeeds; the row must be saved because the servicer looks it up in
      // the database.
      if (const auto chat = std::dynamic_pointer_cast<Chat>(row)) {
        EXPECT_TRUE(chat->updateWithDB(db));
      }
      if (const auto groupChat = std::dynamic_pointer_cast<GroupChat>(row)) {
        EXPECT_TRUE(groupChat->updateWithDB(db));
      }
    });
    return row;
  }
  QStringList reloadObjects() {
    std::lock_guard lock(mutex);
    return reloads;
  }

  platform::NotificationCenter::ObserverToken reloadObserver;
  QStringList reloads;
  qint64 nextSequence = 500;
};

// A reminder with self 1 has to come from the account, and one with self absent or 0 from somebody
// else. The other combinations leave the list empty.
TEST_F(ReminderTest, ReminderIsTakenOnlyWhenItsSelfFlagMatchesItsSender) {
  struct Case {
    const char* name;
    bool fromAccount;
    QJsonValue self;
    bool taken;
  };
  const std::vector<Case> cases = {
      {"own reminder from the account", true, 1, true},
      {"own reminder from a peer", false, 1, false},
      {"peer reminder from the peer", false, QJsonValue::Undefined, true},
      {"peer reminder from the account", true, QJsonValue::Undefined, false},
      {"self 0 from the peer", false, 0, true},
  };
  qint64 globalId = 70000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the list between cases, so the size checked below belongs to this case alone.
    clearRecords();
    const QString sender = c.fromAccount ? accountName : peer;
    const QJsonObject envelope = reminder(sender, c.self, QStringLiteral("user/%1/MessageBox").arg(peer));
    // A new global id for each case keeps it from being taken for a repeat of the one before.
    receive(envelope, ++globalId, 1700000500000LL);
    const auto list = listEntries();
    ASSERT_EQ(list.size(), c.taken ? 1u : 0u);
    if (!c.taken) continue;
    EXPECT_EQ(list[0].type, 400);
    EXPECT_EQ(list[0].sender, sender);
    EXPECT_EQ(list[0].globalId, globalId);
    // The topic is a person's box, so the entry belongs to no group.
    EXPECT_EQ(list[0].groupId, 0);
    // The server time arrives in milliseconds and is stored in seconds: 1700000500000 becomes
    // 1700000500.0.
    EXPECT_EQ(list[0].time, 1700000500.0);
    // The whole envelope is kept as the content. Parsed objects are compared, so the order of
    // fields and the spacing do not matter.
    EXPECT_EQ(QJsonDocument::fromJson(list[0].content.toUtf8()).object(), envelope);
    EXPECT_EQ(list[0].dbAccountName, accountName);
  }
}

TEST_F(ReminderTest, RepeatedReminderKeepsTheEarliestEntryAndFlagsTheListAsNew) {
  const QJsonObject envelope = reminder(peer, QJsonValue::Undefined, QStringLiteral("user/x/MessageBox"));
  AccountPreferenceManager::instance().setNotificationMessageNew(0, accountName);

  receive(envelope, 81000, 1700000500000LL);
  ASSERT_EQ(listEntries().size(), 1u);
  // The first delivery adds the entry and leaves the flag at 0.
  EXPECT_EQ(AccountPreferenceManager::instance().getNotificationMessageNew(accountName), 0);

  // The same record with the same time adds no second entry, but it sets the flag to 1.
  receive(envelope, 81000, 1700000500000LL);
  ASSERT_EQ(listEntries().size(), 1u);
  EXPECT_EQ(AccountPreferenceManager::instance().getNotificationMessageNew(accountName), 1);

  AccountPreferenceManager::instance().setNotificationMessageNew(0, accountName);
  // A copy 100 seconds earlier moves the entry back to its own time, 1700000400, and this time the
  // flag stays at 0. The flag was reset just before, so the value checked comes from this
  // delivery.
  receive(envelope, 81000, 1700000400000LL);
  ASSERT_EQ(listEntries().size(), 1u);
  EXPECT_EQ(listEntries()[0].time, 1700000400.0);
  EXPECT_EQ(AccountPreferenceManager::instance().getNotificationMessageNew(accountName), 0);

  // Each of the three deliveries announced a reload, including the two that added no entry.
  EXPECT_EQ(reloadObjects().size(), 3);
}

// Two reminders with different global ids about the same chat give one key, formed from the topic
// by putting reminder in place of MessageBox. The third, about a group but delivered through the
// account's own box, adds none.
TEST_F(ReminderTest, PeerReminderInAOneToOneChatAddsItsKeyOnce) {
  receive(reminder(peer, QJsonValue::Undefined, QStringLiteral("user/%1/MessageBox").arg(peer)), 82001,
          1700000500000LL);
  receive(reminder(peer, QJsonValue::Undefined, QStringLiteral("user/%1/MessageBox").arg(peer)), 82002,
          1700000600000LL);
  receive(reminder(QStringLiteral("dave"), QJsonValue::Undefined, QStringLiteral("chatroom/77/MessageBox")), 82003,
          1700000600000LL);
  EXPECT_EQ(servicer->remindOthersArray(), QStringList{QStringLiteral("user/carol/reminder")});
}

TEST_F(ReminderTest, ReminderNotifiesOnlyForAShownMessage) {
  const auto row = shownRow(false, 83500);
  receive(reminder(peer, QJsonValue::Undefined, QStringLiteral("user/x/MessageBox"), 83500), 83001, 1700000500000LL);
  // No message 83999 is stored, so this reminder has nothing to show: it is listed but raises no
  // notification.
  receive(reminder(peer, QJsonValue::Undefined, QStringLiteral("user/x/MessageBox"), 83999), 83002, 1700000500000LL);
  const auto notes = notifications();
  ASSERT_EQ(notes.size(), 1u);
  // The topic names x, yet the room is the peer's, so the room key does not come from the topic's
  // text.
  EXPECT_EQ(notes[0].roomKey, peer);
  EXPECT_EQ(notes[0].msgType, 400);
  EXPECT_EQ(notes[0].message, row->getMessageString());
  EXPECT_EQ(notes[0].sender, peer);
  // The id of the reminder itself, not 83500, the id of the message it is about.
  EXPECT_EQ(notes[0].globalId, 83001);
  EXPECT_EQ(notes[0].serverTime, 1700000500.0);
  EXPECT_EQ(notes[0].checkAccount, accountName);
  EXPECT_EQ(listEntries().size(), 2u);
}

// A reminder the account set for itself comes from the account: its notification names and opens
// the conversation of the message, not the account's own name.
TEST_F(ReminderTest, OwnReminderNotifiesInTheConversationOfItsMessage) {
  const auto row = shownRow(false, 83600);
  // With self 1 and the account as sender, taking the room from the sender would open the
  // account's own name. The room key below has to be the peer.
  receive(reminder(accountName, 1, QStringLiteral("user/%1/MessageBox").arg(peer), 83600), 83011, 1700000500000LL);
  const auto notes = notifications();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].roomKey, peer);
  EXPECT_EQ(notes[0].sender, accountName);
  EXPECT_EQ(notes[0].message, row->getMessageString());
}

TEST_F(ReminderTest, UnreadReminderMakesOneEntryAndNotifiesByItsTopic) {
  const auto groupRow = shownRow(true, 84500);
  const auto personRow = shownRow(false, 84600);
  const QString groupHash = hashContent(QStringLiteral("dave"), QStringLiteral("chatroom/77/MessageBox"));
  receive(unreadReminder(groupHash, 84500, 1700000700000LL), 84001, 1700000800000LL);
  // The exact repeat must bring neither a second entry nor a second notification.
  receive(unreadReminder(groupHash, 84500, 1700000700000LL), 84001, 1700000800000LL);
  const QString personHash = hashContent(peer, QStringLiteral("user/carol/MessageBox"));
  receive(unreadReminder(personHash, 84600, 1700000700000LL), 84002, 1700000800000LL);
  // A message that is not stored: the notification has no text.
  receive(unreadReminder(personHash, 84999, 1700000700000LL), 84003, 1700000800000LL);

  const auto list = listEntries();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].type, 401);
  // The sender comes from inside the hash; the envelope itself names the peer.
  EXPECT_EQ(list[0].sender, QStringLiteral("dave"));
  EXPECT_EQ(list[0].globalId, 84001);
  // The time is the envelope's send_time, not the server time, which is 100 seconds later.
  EXPECT_EQ(list[0].time, 1700000700.0);
  // Unlike a reminder of type 400, which keeps its whole envelope, this entry keeps the encoded
  // hash as it came.
  EXPECT_EQ(list[0].content, groupHash);
  const auto notes = notifications();
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].roomKey, GroupInfo::readByGroupID(kGroupId)->getServerChatroomFormat());
  EXPECT_EQ(notes[0].msgType, 401);
  EXPECT_EQ(notes[0].message, groupRow->getMessageString());
  EXPECT_EQ(notes[0].sender, QStringLiteral("dave"));
  EXPECT_EQ(notes[1].roomKey, peer);
  EXPECT_EQ(notes[1].message, personRow->getMessageString());
  EXPECT_TRUE(notes[2].message.isNull());
  // Four deliveries but three reloads: a repeated unread reminder announces nothing, whereas a
  // repeated reminder of type 400 does.
  EXPECT_EQ(reloadObjects(), QStringList(3, accountName));
}

// Each case spoils one thing and keeps the rest usable. The last one carries a good hash, so the
// missing send time alone accounts for its being ignored.
TEST_F(ReminderTest, MalformedUnreadReminderIsIgnored) {
  // The Base64 and the outer object are valid here; parsing msg is what fails.
  const QString badMsg = QString::fromLatin1(QByteArray(R"({"msg":"not json"})").toBase64());
  const QString notObject = QString::fromLatin1(QByteArray("[1,2]").toBase64());
  const QString good = hashContent(peer, QStringLiteral("user/carol/MessageBox"));
  // Both layers parse, but the inner object has a user_id and no topic, so there is no
  // conversation to notify in.
  const QString noTopic = QString::fromLatin1(QByteArray(R"({"msg":"{\"user_id\":\"carol\"}"})").toBase64());
  struct Case {
    const char* name;
    QJsonObject envelope;
  };
  const std::vector<Case> cases = {
      {"not Base64", unreadReminder(QStringLiteral("%%%not base64"), 1, 1700000700000LL)},
      {"msg not JSON", unreadReminder(badMsg, 1, 1700000700000LL)},
      {"outer not an object", unreadReminder(notObject, 1, 1700000700000LL)},
      {"no topic", unreadReminder(noTopic, 1, 1700000700000LL)},
      {"no send time", unreadReminder(good, 1, std::nullopt)},
  };
  qint64 globalId = 85000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    receive(c.envelope, ++globalId, 1700000800000LL);
    // Nothing is cleared between cases, as every one must leave both lists empty.
    EXPECT_TRUE(listEntries().empty());
    EXPECT_TRUE(notifications().empty());
  }
}

}  // namespace

// In contrast to the account's own box, reminders that come through a group's box do add a key for
// the group.
TEST_F(ReminderTest, GroupReminderFromTheGroupBoxNotifiesInTheGroupAndAddsItsKey) {
  const auto row = shownRow(true, 85500);
  const QString topic = QStringLiteral("chatroom/%1/MessageBox").arg(kGroupId);
  // Addressed to every member, as a reminder for the others is.
  auto receiveInGroup = [&](QJsonObject envelope, qint64 globalId) {
    // The envelope is taken by value, so adding the receiver does not change the caller's object.
    envelope.insert("receiver", "*");
    engine::FetchedPage page{fetched(topic, envelope, globalId, nextSequence++, 1700000900000LL)};
    inDB([&](Connection& db) { EXPECT_TRUE(servicer->patchReceive_receiveChatRoomMessageBox(page, topic, db)); });
  };
  receiveInGroup(reminder(peer, QJsonValue::Undefined, topic, 85500), 85001);
  // A reminder about a group that is not stored is listed, not notified.
  receiveInGroup(reminder(peer, QJsonValue::Undefined, QStringLiteral("chatroom/9999/MessageBox"), 85500), 85002);

  // The unknown group 9999 gets its key too; a stored group is needed for the notification, not
  // for the key or the list entry.
  EXPECT_EQ(servicer->remindOthersArray(), (QStringList{QStringLiteral("chatroom/%1/reminder").arg(kGroupId),
                                                        QStringLiteral("chatroom/9999/reminder")}));
  const auto notes = notifications();
  ASSERT_EQ(notes.size(), 1u);
  // The room key is written with a # and differs from the slash form used in topics and reminder
  // keys.
  EXPECT_EQ(notes[0].roomKey, QStringLiteral("chatroom#%1").arg(kGroupId));
  EXPECT_EQ(notes[0].msgType, 400);
  EXPECT_EQ(notes[0].message, row->getMessageString());
  EXPECT_EQ(notes[0].sender, peer);
  EXPECT_EQ(notes[0].globalId, 85001);
  EXPECT_EQ(listEntries().size(), 2u);
}

TEST_F(ReminderTest, ReminderDeliveredTwiceIsListedAndNotifiedOnce) {
  // A reminder due while the program was closed comes with the next fetch; the same envelope may
  // come again (the page asked again, or pushed and fetched), and must not notify twice.
  shownRow(false, 86500);
  const auto groupRow = shownRow(true, 86600);
  const QString groupTopic = QStringLiteral("chatroom/%1/MessageBox").arg(kGroupId);
  const QJsonObject personal = reminder(peer, QJsonValue::Undefined, QStringLiteral("user/x/MessageBox"), 86500);
  QJsonObject inGroup = reminder(peer, QJsonValue::Undefined, groupTopic, 86600);
  inGroup.insert("receiver", "*");
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    // Global id and sequence id are fixed here, unlike in receive, so the second round delivers
    // exactly the same records through both boxes.
    engine::FetchedPage page{fetched(messageBoxTopic(), personal, 86001, 600, 1700000500000LL)};
    inDB([&](Connection& db) { servicer->patchReceive_receiveMessageBox(page, messageBoxTopic(), db); });
    engine::FetchedPage groupPage{fetched(groupTopic, inGroup, 86002, 601, 1700000500000LL)};
    inDB([&](Connection& db) { servicer->patchReceive_receiveChatRoomMessageBox(groupPage, groupTopic, db); });
  }
  // Four deliveries leave two entries, one for each global id.
  EXPECT_EQ(listEntries().size(), 2u);
  const auto notes = notifications();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].globalId, 86001);
  EXPECT_EQ(notes[1].globalId, 86002);
  EXPECT_EQ(notes[1].message, groupRow->getMessageString());
}
