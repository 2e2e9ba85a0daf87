// The text family of group sending: what each kind stores, sends and leaves alone (last message,
// read-to-delete, wire type), quotes, styles, mentions and forwarded texts.
#include <gtest/gtest.h>

#include "GroupSendTestSupport.h"
#include "MessageRows.h"
#include "core/rooms/Contact.h"

namespace {

using groupsendtest::GroupSendTest;

// A row's chatId is also the id of its envelope. The tests use this to join what alice stored with
// what bob received, whatever order the envelopes arrive in.
class GroupTextSend : public GroupSendTest {
 protected:
  // Each of bob's envelopes of the topic with its decrypted payload, by envelope id.
  QMap<qint64, QPair<QJsonObject, QJsonObject>> receivedById(qint64 groupId, int count) {
    // Keyed by id, so a message delivered twice counts once. After a timeout the map holds fewer
    // entries than asked for, which is why callers check its size before looking anything up.
    QMap<qint64, QPair<QJsonObject, QJsonObject>> out;
    // Opening with the key-table key works because the groups in these tests are stored without a
    // key of their own.
    for (const QJsonObject& e : waitForEnvelopes(topicOf(groupId), count))
      out.insert(e.value("id").toInteger(), {e, decrypt(e, tableKey(groupId))});
    return out;
  }
  // Answers the first match, or null when there is none, so it suits kinds that occur once in the
  // group.
  static GroupChatPtr rowOfKind(qint64 groupId, int kind) {
    for (const GroupChatPtr& row : rowsOf(groupId))
      if (row->messageType == kind) return row;
    return nullptr;
  }
  // Sends are queued, so rows are counted only after this has run. The immediate queue goes first,
  // so that what it hands on to the internal queue is finished as well.
  void drain() {
    runOn(groups().immediateQueue(), [] {});
    runOn(groups().internalQueue(), [] {});
  }
  // A stored message of dave's in the group, known to the service by the global id.
  static void storeDavesMessage(qint64 groupId, qint64 globalId, const QString& text) {
    const GroupChatPtr row = messagerows::group(static_cast<int>(groupId))
                                 .sender(QStringLiteral("dave"))
                                 .status(0)
                                 .fromDevice(0)
                                 .globalId(globalId)
                                 .time(platform::NetworkClock::sharedNetworkClock().now() - 60)
                                 .text(MiscUtil::dictionaryToString(QJsonObject{{"msg", text}}))
                                 .build();
    // A fatal failure ends only this helper and not the test, so the caller reads the message back
    // and checks it before use.
    ASSERT_TRUE(row->create());
  }
  // dave as alice knows him: his public name, and a nickname only alice sees.
  static void storeDave() {
    // The two names differ so that a payload shows which of them was taken.
    auto dave = std::make_shared<Contact>();
    dave->accountName = QStringLiteral("dave");
    dave->displayName = QStringLiteral("Dave Public");
    dave->editDisplayName = QStringLiteral("my nickname for dave");
    ASSERT_TRUE(dave->create());
  }
};

TEST_F(GroupTextSend, EachKindStoresAndSendsWhatItShould) {
  // Read-to-delete is switched on here, so the zeros expected for pins, reactions and conference
  // notices are a choice by kind and not the group's default.
  storeGroup({.id = 50, .burnMsgSwitch = true, .readToDeleteTime = 30});
  const QJsonObject reaction{{"global_id", 77}, {"feedback_msg_owner", "bob"}, {"feedback_value", "1"}};
  groups().sendMessagePinInfo(QStringLiteral("pinned"), 50, QJsonObject{{"global_id", 77}});
  groups().sendMessageFeedbackInfo(QStringLiteral("ignored"), 50, reaction);
  drain();
  // Checked before any text is sent, because a text would move the last message on. -1 is the
  // value storeGroup() wrote.
  EXPECT_EQ(GroupInfo::readByGroupID(50)->lastReceiveMessageId, -1) << "pins and reactions are no last message";

  // Of the eight sends from here on, three leave a row: the two conference notices, whose blank
  // text is allowed, and the mention text at the end. With the pin and the reaction above that
  // makes five.
  groups().sendMessage(QStringLiteral(" \n\t "), 50);
  groups().sendMessage(QStringLiteral("  "), 50, GroupChat::kTypeConference, std::nullopt, std::nullopt);
  groups().sendMessageConferenceCallInfo(QStringLiteral(""), 50, QJsonObject{{"room_id", "r-1"}});
  groups().sendMessagePinInfo(QStringLiteral("no info"), 50, std::nullopt);
  groups().sendMessageFeedbackInfo(QString(), 50, std::nullopt);
  groups().sendMessagePostbackInfo(QStringLiteral("button"), 50, QJsonValue());
  // The info alone is not enough for a postback: a text of blanks stops it, just as the missing
  // info stops the one before.
  groups().sendMessagePostbackInfo(QStringLiteral("   "), 50, QJsonValue(QStringLiteral("answer")));
  groups().sendMessageQuoteInfo(QStringLiteral("hi @bob"), 50, std::nullopt, QStringList{QStringLiteral("bob")},
                                std::nullopt);
  drain();

  // pin, reaction, the two conference calls and the mention text; blanks and missing info sent nothing.
  ASSERT_EQ(rowsOf(50).size(), 5);
  const auto received = receivedById(50, 5);
  ASSERT_EQ(received.size(), 5);
  const GroupChatPtr pin = rowOfKind(50, GroupChat::kTypePin);
  const GroupChatPtr text = rowOfKind(50, GroupChat::kTypeText);
  const GroupChatPtr react = rowOfKind(50, 200);
  ASSERT_TRUE(pin && text && react);

  struct Case {
    const char* what;
    GroupChatPtr row;
    int wireType;
    // The envelope counts in milliseconds and the row in seconds, so the group's 30 is stored as
    // 30 and travels as 30000.
    double readToDeleteMs;
    qint64 storedReadToDelete;
  };
  for (const Case& c :
       {Case{"pin", pin, 30, 0, 0}, Case{"reaction", react, 200, 0, 0}, Case{"text", text, 0, 30000, 30}}) {
    SCOPED_TRACE(c.what);
    // An id that was not received gives a pair of empty objects; the defaults of -1 below then
    // fail the checks instead of passing as zero.
    const auto& [envelope, payload] = received.value(c.row->chatId().value_or(-1));
    EXPECT_EQ(envelope.value("type").toInt(-1), c.wireType);
    EXPECT_EQ(envelope.value("read_to_delete_millisecond").toDouble(-1), c.readToDeleteMs);
    EXPECT_EQ(c.row->readToDeleteTime, c.storedReadToDelete);
    EXPECT_EQ(c.row->receiver, QStringLiteral("*"));
  }
  // The pin's text is merged into its info object as msg. The reaction's text, "ignored", appears
  // nowhere in its payload.
  EXPECT_EQ(received.value(pin->chatId().value_or(-1)).second, (QJsonObject{{"global_id", 77}, {"msg", "pinned"}}));
  EXPECT_EQ(received.value(react->chatId().value_or(-1)).second, reaction) << "a reaction goes out as given";
  // The owner stands in the envelope itself as well as in the encrypted payload, so it can be read
  // without the group key. The mention list of the text is also found there.
  EXPECT_EQ(received.value(react->chatId().value_or(-1)).first.value("feedback_msg_owner").toString(),
            QStringLiteral("bob"));
  EXPECT_FALSE(received.value(text->chatId().value_or(-1)).first.contains("feedback_msg_owner"));
  EXPECT_EQ(received.value(text->chatId().value_or(-1)).first.value("mention").toArray(), QJsonArray{"bob"});

  int conferences = 0;
  for (const GroupChatPtr& row : rowsOf(50)) {
    if (row->messageType != GroupChat::kTypeConference) continue;
    // Counted so that the checks in this loop cannot pass merely because no conference row was
    // found.
    ++conferences;
    EXPECT_EQ(row->readToDeleteTime, 0);
    EXPECT_EQ(received.value(row->chatId().value_or(-1)).first.value("type").toInt(), 130);
  }
  EXPECT_EQ(conferences, 2) << "conference notices go out with a blank text";
  // The newest listed row is the last message; the service may stamp the separate sends in
  // either order, so it is the text or a conference notice, never the pin or the reaction.
  const GroupChatPtr last = GroupChat::readEvenHide(GroupInfo::readByGroupID(50)->lastReceiveMessageId);
  ASSERT_TRUE(last);
  EXPECT_TRUE(last->messageType == GroupChat::kTypeText || last->messageType == GroupChat::kTypeConference);
}

TEST_F(GroupTextSend, QuotesCarryTheQuotedSendersPublicName) {
  storeGroup({.id = 51});
  storeDave();
  storeDavesMessage(51, 9001, QStringLiteral("original words"));
  const GroupChatPtr quoted = GroupChat::readByGlobalID(9001, 1);
  ASSERT_TRUE(quoted);
  // Copies, so that changing the global id leaves the quoted message itself as it was stored.
  auto notYetSent = quoted->copy();
  notYetSent->global_id.reset();
  auto zeroId = quoted->copy();
  zeroId->global_id = 0;

  groups().sendMessage(QStringLiteral("quoting dave"), 51, quoted, std::nullopt, std::nullopt);
  groups().sendMessage(QStringLiteral("quoting a message not yet sent"), 51, notYetSent, std::nullopt, std::nullopt);
  groups().sendMessage(QStringLiteral("quoting id zero"), 51, zeroId, std::nullopt, std::nullopt);
  // No row has global id 9002, so there is no sender or text to fill in and the quote goes out
  // with the id alone.
  groups().sendMessageQuoteInfo(QStringLiteral("quoting the unknown"), 51, QJsonObject{{"global_id", 9002}},
                                std::nullopt, std::nullopt);
  drain();
  // Four and not five: dave's message was only written to alice's table and never went through the
  // service in this test.
  const auto received = receivedById(51, 4);
  ASSERT_EQ(received.size(), 4);
  QMap<QString, QPair<QJsonObject, QJsonObject>> byText;  // msg -> (stored, sent)
  for (const GroupChatPtr& row : rowsOf(51)) {
    // Dave's planted row lies in the same group and was not sent by alice, so it has no envelope
    // to pair with.
    if (row->sender != QStringLiteral("alice")) continue;
    byText.insert(row->getMessageString(),
                  {row->txtDict().value_or(QJsonObject()), received.value(row->chatId().value_or(-1)).second});
  }

  // The sender's name and the text are filled in from the quoted message, so a receiver can show
  // the quote without having the original.
  EXPECT_EQ(byText.value("quoting dave").second.value("quote").toObject(), (QJsonObject{{"global_id", 9001},
                                                                                        {"account_name", "dave"},
                                                                                        {"display_name", "Dave Public"},
                                                                                        {"content", "original words"}}))
      << "the public name, never alice's nickname for dave";
  EXPECT_FALSE(byText.value("quoting a message not yet sent").first.contains("quote"));
  EXPECT_EQ(byText.value("quoting id zero").first.value("quote").toObject(), QJsonObject());
  EXPECT_FALSE(byText.value("quoting id zero").second.contains("quote")) << "no quoted id above 0 goes out";
  EXPECT_EQ(byText.value("quoting the unknown").second.value("quote").toObject(), (QJsonObject{{"global_id", 9002}}));
}

TEST_F(GroupTextSend, StylesAndForwardedNamesTravelInThePayload) {
  storeGroup({.id = 52});
  storeDave();
  // Differs from the account name, so the payload forwarded from alice shows which one was used.
  // SetUp clears it again for the next test.
  LoginManager::instance().setLoginDisplayName(QStringLiteral("Alice A."));
  const QJsonObject style{{"parse_mode", "CUSTOM_STYLE"}, {"CUSTOM_STYLE_FONTSIZE", 18}};
  // The typed null selects the overload that takes a quoted message, here without one. The style's
  // entries end up beside msg in the payload, not nested under a key.
  groups().sendMessage(QStringLiteral("styled"), 52, std::shared_ptr<MessageProtocol>(), std::nullopt, style);
  groups().sendMessageForwardFrom(QStringLiteral("from dave"), 52, std::nullopt, std::nullopt, QStringLiteral("dave"));
  groups().sendMessageForwardFrom(QStringLiteral("from me"), 52, std::nullopt, std::nullopt, QStringLiteral("alice"));
  // Erin is neither a stored contact nor alice herself, so no display name can be found and the
  // field is left out, while the account name still goes along.
  groups().sendMessageForwardFrom(QStringLiteral("from a stranger"), 52, std::nullopt, std::nullopt,
                                  QStringLiteral("erin"));
  drain();
  const auto received = receivedById(52, 4);
  ASSERT_EQ(received.size(), 4);
  QMap<QString, QJsonObject> sent;
  for (const GroupChatPtr& row : rowsOf(52))
    sent.insert(row->getMessageString(), received.value(*row->chatId()).second);

  EXPECT_EQ(sent.value("styled"),
            (QJsonObject{{"msg", "styled"}, {"parse_mode", "CUSTOM_STYLE"}, {"CUSTOM_STYLE_FONTSIZE", 18}}));
  EXPECT_EQ(
      sent.value("from dave"),
      (QJsonObject{{"msg", "from dave"}, {"forward_from", "dave"}, {"forward_from_display_name", "Dave Public"}}));
  EXPECT_EQ(sent.value("from me"),
            (QJsonObject{{"msg", "from me"}, {"forward_from", "alice"}, {"forward_from_display_name", "Alice A."}}));
  EXPECT_EQ(sent.value("from a stranger"), (QJsonObject{{"msg", "from a stranger"}, {"forward_from", "erin"}}));
}

TEST_F(GroupTextSend, QuickSendsAreStoredInCallOrder) {
  storeGroup({.id = 53});
  for (int i = 0; i < 6; ++i) {
    // Even numbers go through sendMessage and odd ones through the forwarding call, so the order
    // must hold across both entry points and not just within one.
    if (i % 2)
      groups().sendMessageForwardFrom(QString::number(i), 53, std::nullopt, std::nullopt, QStringLiteral("dave"));
    else
      groups().sendMessage(QString::number(i), 53);
  }
  drain();
  QStringList texts;
  for (const GroupChatPtr& row : rowsOf(53)) texts << row->getMessageString();
  // This is the order of storing only, so no envelopes are waited for; the service may stamp
  // separate sends in another order.
  EXPECT_EQ(texts, (QStringList{"0", "1", "2", "3", "4", "5"}));
}

}  // namespace
