// Text-like sending to one peer: the stored pending row, its payload, the room's last message
// and the interface notice, for plain text, quotes, styles, forwards, bot answers, pins and
// reactions.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "ChatTestSupport.h"
#include "core/database/records/Chat.h"
#include "core/engine/IMManager.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/NetworkClock.h"

namespace {

const QString kPeer = QStringLiteral("bob");

QJsonObject json(const QString& text) {
  return QJsonDocument::fromJson(text.toUtf8()).object();
}

class TextSendTest : public chattest::ChatTest {
 protected:
  void SetUp() override {
    // The hub registers itself when first made (publishing makes it): before the fixture's fake.
    IMManager::instance();
    chattest::ChatTest::SetUp();
    ASSERT_TRUE(LoginManager::instance().setLoginUUID(QStringLiteral("device-uuid-1")));
    ASSERT_TRUE(LoginManager::instance().setLoginDisplayName(QStringLiteral("Me Myself")));
    addContact(kPeer, QStringLiteral("Bob B"));
  }
  void TearDown() override {
    // Rows handed on to publishing must be done with before the database goes.
    drain();
    manager().internalQueue()->sync([] {});
    chattest::ChatTest::TearDown();
  }

  static PersistentIMManager& manager() { return PersistentIMManager::instance(); }
  // Every entry point called so far has built its row.
  static void drain() {
    ASSERT_TRUE(manager().immediateQueue()->sync([] {}));
  }

  static ContactPtr addContact(const QString& name, const QString& displayName, bool burn = false,
                               std::optional<qint64> readToDelete = std::nullopt) {
    auto contact = std::make_shared<Contact>();
    contact->accountName = name;
    contact->displayName = displayName;
    contact->burnMsgSwitch = burn;
    contact->readToDeleteTime = readToDelete;
    EXPECT_TRUE(contact->create());
    return contact;
  }

  // The only row stored so far.
  static ChatPtr onlyRow() {
    const QList<ChatPtr> rows = Chat::listAll();
    EXPECT_EQ(rows.size(), 1);
    return rows.isEmpty() ? nullptr : rows.first();
  }
  static std::shared_ptr<ChatRoom> peerRoom(const QString& name = kPeer) {
    return ChatRoom::readByAccountName(name, ChatRoom::kTypePerson);
  }
  std::vector<chattest::FakeHub::Post> posts() const {
    std::lock_guard lock(hub->mutex);
    return hub->posts;
  }
  // A first row to the peer, now the room's last message; its notice is forgotten.
  ChatPtr earlierMessageTo(const QString& peer) {
    manager().sendMessage(QStringLiteral("earlier"), peer);
    drain();
    const ChatPtr earlier = onlyRow();
    std::lock_guard lock(hub->mutex);
    hub->posts.clear();
    return earlier;
  }
};

TEST_F(TextSendTest, APlainTextIsStoredPendingWithEveryFieldAndShownAsTheLastMessage) {
  const double before = platform::NetworkClock::sharedNetworkClock().networkDate();
  manager().sendMessage(QStringLiteral("  hello\n"), kPeer);
  drain();
  const double after = platform::NetworkClock::sharedNetworkClock().networkDate();

  const ChatPtr row = onlyRow();
  ASSERT_TRUE(row);
  const auto room = peerRoom();
  ASSERT_TRUE(room && room->chatRoomId());
  // "msg" keeps the caller's spaces and line break.
  EXPECT_EQ(row->text(), QStringLiteral("{\"msg\":\"  hello\\n\"}"));
  EXPECT_EQ(row->sender, accountName);
  EXPECT_EQ(row->chatroomId, static_cast<int>(*room->chatRoomId()));
  EXPECT_EQ(row->messageType, 0);
  EXPECT_EQ(row->sendStatus, 1);
  EXPECT_EQ(row->readCount, 1);
  EXPECT_EQ(row->show, 1);
  EXPECT_EQ(row->fromDevice, 1);
  EXPECT_EQ(row->hash_type, 1);
  EXPECT_EQ(row->readToDeleteTime, 0);
  EXPECT_EQ(row->fromUUID, QStringLiteral("device-uuid-1"));
  EXPECT_EQ(row->playStatus, 1);
  ASSERT_TRUE(row->time);
  EXPECT_GE(*row->time, before - 0.001);
  EXPECT_LE(*row->time, after + 0.001);
  // Publishing fills these.
  EXPECT_FALSE(row->global_id);
  EXPECT_FALSE(row->server_time);
  EXPECT_FALSE(row->dueDate);
  EXPECT_EQ(row->hashID.value_or(0), 0);  // NULL reads back as 0
  EXPECT_TRUE(row->hashContentKey.isNull());

  EXPECT_EQ(room->lastReceiveMessageId, row->chatId().value_or(-2));
  const auto shown = posts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].type, 0);
  ASSERT_TRUE(shown[0].record);
  EXPECT_EQ(shown[0].record->chatId(), row->chatId());
}

TEST_F(TextSendTest, TextsOfWhiteSpaceOnlyCreateNothing) {
  for (const QString& text : {QString(), QStringLiteral(""), QStringLiteral("   "), QStringLiteral("\n\t \r\n"),
                              QStringLiteral("\u00a0\u2003")}) {
    manager().sendMessage(text, kPeer);
    manager().sendMessagePinInfo(text, kPeer, QJsonObject{{"global_id", 5}});
    manager().sendMessage(text, kPeer, 0, QJsonObject{{"msg", "from extra"}});
  }
  drain();
  EXPECT_TRUE(Chat::listAll().isEmpty());
  EXPECT_TRUE(posts().empty());
}

TEST_F(TextSendTest, RowsAreStoredInCallOrder) {
  const QStringList texts{"one", "two", "three", "four", "five"};
  for (const QString& text : texts) manager().sendMessage(text, kPeer);
  drain();
  QStringList stored;
  for (const ChatPtr& row : Chat::listAll()) stored << row->getMessageString();
  EXPECT_EQ(stored, texts);
}

TEST_F(TextSendTest, AQuoteNamesTheQuotedSenderAndItsMessage) {
  addContact(QStringLiteral("carol"), QStringLiteral("Carol C"));
  addContact(QStringLiteral("nameless"), QString());
  struct Case {
    const char* name;
    QString sender;
    std::optional<qint64> globalId;
    QString payload;
    QJsonObject expected;  // empty: no quote
  };
  const QList<Case> cases = {
      {"own message", accountName, 55, "{\"msg\":\"mine\"}",
       QJsonObject{
           {"display_name", "Me Myself"}, {"content", "mine"}, {"account_name", accountName}, {"global_id", 55}}},
      {"contact's message without global id", "carol", std::nullopt, "{\"msg\":\"hers\"}",
       QJsonObject{{"display_name", "Carol C"}, {"content", "hers"}, {"account_name", "carol"}}},
      {"global id 0", "carol", 0, "{\"msg\":\"zero\"}",
       QJsonObject{{"display_name", "Carol C"}, {"content", "zero"}, {"account_name", "carol"}}},
      {"sender not a contact", "stranger", 9, "{\"msg\":\"who\"}", QJsonObject()},
      {"contact without a name", "nameless", 9, "{\"msg\":\"who\"}", QJsonObject()},
      {"message without list text", "carol", 9, "{\"other\":1}", QJsonObject()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto quoted = std::make_shared<Chat>();
    quoted->sender = c.sender;
    quoted->messageType = 0;
    quoted->global_id = c.globalId;
    quoted->setText(c.payload);
    manager().sendMessage(QStringLiteral("reply"), kPeer, quoted, std::nullopt);
    drain();
    const QList<ChatPtr> rows = Chat::listAll();
    ASSERT_FALSE(rows.isEmpty());
    const QJsonObject payload = json(rows.last()->text());
    EXPECT_EQ(payload.value("msg").toString(), QStringLiteral("reply"));
    if (c.expected.isEmpty()) {
      EXPECT_FALSE(payload.contains("quote"));
      EXPECT_EQ(payload.size(), 1);
    } else {
      EXPECT_EQ(payload.value("quote").toObject(), c.expected);
    }
  }
}

TEST_F(TextSendTest, AGroupMessageCanBeQuoted) {
  auto quoted = std::make_shared<GroupChat>();
  quoted->sender = QStringLiteral("bob");
  quoted->messageType = 0;
  quoted->global_id = 801;
  quoted->setText(QStringLiteral("{\"msg\":\"in the group\"}"));
  manager().sendMessage(QStringLiteral("ok"), kPeer, quoted, std::nullopt);
  drain();
  const ChatPtr row = onlyRow();
  ASSERT_TRUE(row);
  EXPECT_EQ(json(row->text()).value("quote").toObject(),
            (QJsonObject{
                {"display_name", "Bob B"}, {"content", "in the group"}, {"account_name", "bob"}, {"global_id", 801}}));
}

TEST_F(TextSendTest, StyleKeysAreCopiedButNeverReplaceTheText) {
  const QJsonObject style{{"parse_mode", "CUSTOM_STYLE"}, {"CUSTOM_STYLE_FONTSIZE", 18}, {"msg", "from style"}};
  manager().sendMessage(QStringLiteral("typed"), kPeer, nullptr, style);
  // A style key of the quote's name wins over the quote.
  manager().sendMessageQuoteInfo(QStringLiteral("typed"), kPeer, QJsonObject{{"content", "q"}},
                                 QJsonObject{{"quote", "styled"}});
  drain();
  const QList<ChatPtr> rows = Chat::listAll();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(json(rows[0]->text()),
            (QJsonObject{{"parse_mode", "CUSTOM_STYLE"}, {"CUSTOM_STYLE_FONTSIZE", 18}, {"msg", "typed"}}));
  EXPECT_EQ(json(rows[1]->text()), (QJsonObject{{"quote", "styled"}, {"msg", "typed"}}));
}

TEST_F(TextSendTest, ForwardedTextNamesItsSenderWhenKnown) {
  struct Case {
    const char* name;
    QString forwardFrom;
    QJsonObject expected;
  };
  const QList<Case> cases = {
      {"contact", "bob", QJsonObject{{"msg", "fwd"}, {"forward_from", "bob"}, {"forward_from_display_name", "Bob B"}}},
      {"own message", accountName,
       QJsonObject{{"msg", "fwd"}, {"forward_from", accountName}, {"forward_from_display_name", "Me Myself"}}},
      {"not a contact", "stranger", QJsonObject{{"msg", "fwd"}, {"forward_from", "stranger"}}},
      {"hidden source", "*", QJsonObject{{"msg", "fwd"}, {"forward_from", "*"}}},
      {"no source", QString(), QJsonObject{{"msg", "fwd"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager().sendMessageQuoteInfo(QStringLiteral("fwd"), kPeer, std::nullopt, std::nullopt, c.forwardFrom);
    drain();
    const QList<ChatPtr> rows = Chat::listAll();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(json(rows.last()->text()), c.expected);
    EXPECT_EQ(rows.last()->messageType, 0);
  }
}

TEST_F(TextSendTest, ABotButtonAnswerCarriesItsPostback) {
  manager().sendMessagePostbackInfo(QStringLiteral("Yes"), QStringLiteral("@helper"), std::nullopt);
  drain();
  EXPECT_TRUE(Chat::listAll().isEmpty());

  const QJsonObject postback{{"data", "answer=yes"}, {"title", "Yes"}};
  manager().sendMessagePostbackInfo(QStringLiteral("Yes"), QStringLiteral("@helper"), postback);
  drain();
  const ChatPtr row = onlyRow();
  ASSERT_TRUE(row);
  EXPECT_EQ(json(row->text()), (QJsonObject{{"postback", postback}, {"msg", "Yes"}}));
  EXPECT_EQ(row->messageType, 0);
  // A business account's room is made with its own room type.
  const auto room = ChatRoom::readByAccountName(QStringLiteral("@helper"), ChatRoom::kTypeBusiness);
  ASSERT_TRUE(room);
  EXPECT_EQ(row->chatroomId, static_cast<int>(room->chatRoomId().value_or(-1)));
}

TEST_F(TextSendTest, APinNoticeIsShownButLeavesTheLastMessageAndHasNoReadToDelete) {
  addContact(QStringLiteral("dave"), QStringLiteral("Dave"), true, 30);
  const ChatPtr earlier = earlierMessageTo(QStringLiteral("dave"));
  ASSERT_TRUE(earlier);

  manager().sendMessagePinInfo(QStringLiteral("pinned text"), QStringLiteral("dave"), std::nullopt);
  manager().sendMessagePinInfo(QStringLiteral("pinned text"), QStringLiteral("dave"), QJsonObject{{"global_id", 4711}});
  drain();
  const QList<ChatPtr> rows = Chat::listAll();
  ASSERT_EQ(rows.size(), 2);
  const ChatPtr pin = rows[1];
  EXPECT_EQ(pin->messageType, 30);
  EXPECT_EQ(pin->readToDeleteTime, 0);
  EXPECT_EQ(pin->sendStatus, 1);
  EXPECT_EQ(json(pin->text()), (QJsonObject{{"global_id", 4711}, {"msg", "pinned text"}}));
  EXPECT_EQ(peerRoom(QStringLiteral("dave"))->lastReceiveMessageId, earlier->chatId().value_or(-2));
  const auto shown = posts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].type, 0);
  EXPECT_EQ(shown[0].record->chatId(), pin->chatId());
}

TEST_F(TextSendTest, AReactionStoresOnlyItsDictionaryAndIsNotShown) {
  addContact(QStringLiteral("dave"), QStringLiteral("Dave"), true, 30);
  const ChatPtr earlier = earlierMessageTo(QStringLiteral("dave"));
  ASSERT_TRUE(earlier);

  manager().sendMessageFeedbackInfo(QStringLiteral("ignored"), QStringLiteral("dave"), std::nullopt);
  const QJsonObject reaction =
      IMManager::feedbackInfoWithGlobalID(900, QStringLiteral("dave"), 1, 2, QStringLiteral("nice"));
  ASSERT_FALSE(reaction.isEmpty());
  // The text of a reaction is not used, blank or not.
  manager().sendMessageFeedbackInfo(QStringLiteral(" "), QStringLiteral("dave"), reaction);
  drain();
  const QList<ChatPtr> rows = Chat::listAll();
  ASSERT_EQ(rows.size(), 2);
  const ChatPtr row = rows[1];
  EXPECT_EQ(row->messageType, 200);
  EXPECT_EQ(json(row->text()), reaction);
  EXPECT_FALSE(json(row->text()).contains("msg"));
  EXPECT_EQ(row->readToDeleteTime, 0);
  EXPECT_EQ(row->sendStatus, 1);
  EXPECT_EQ(row->sender, accountName);
  EXPECT_EQ(peerRoom(QStringLiteral("dave"))->lastReceiveMessageId, earlier->chatId().value_or(-2));
  EXPECT_TRUE(posts().empty());
}

TEST_F(TextSendTest, NewRowsTakeThePeersReadToDeletePeriodOnlyWhileItsSwitchIsOn) {
  addContact(QStringLiteral("burner"), QStringLiteral("Burner"), true, 45);
  addContact(QStringLiteral("keeper"), QStringLiteral("Keeper"), false, 30);
  manager().sendMessage(QStringLiteral("gone soon"), QStringLiteral("burner"));
  manager().sendMessage(QStringLiteral("stays"), QStringLiteral("keeper"));
  drain();
  const QList<ChatPtr> rows = Chat::listAll();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0]->readToDeleteTime, 45);
  EXPECT_EQ(rows[1]->readToDeleteTime, 0);
}

TEST_F(TextSendTest, TheGenericFormSetsTheKindAndLetsTheTextWin) {
  manager().sendMessage(QStringLiteral("the text"), kPeer, 0,
                        QJsonObject{{"msg", "extra msg"}, {"location_info", QJsonObject{{"lat", 1.5}}}});
  drain();
  const ChatPtr row = onlyRow();
  ASSERT_TRUE(row);
  EXPECT_EQ(json(row->text()), (QJsonObject{{"msg", "the text"}, {"location_info", QJsonObject{{"lat", 1.5}}}}));
}

}  // namespace
