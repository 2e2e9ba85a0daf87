// Decrypted payloads: dispatch by kind, the unsupported kind, text, pin and contact-card rows of
// one-to-one and group conversations, against the account's real database.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <mutex>
#include <set>
#include <vector>

#include "MessageRows.h"
#include "ReceivingTestSupport.h"
#include "core/database/records/Chat.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/IMManager.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/BVIMMessageReceiveServicerEmojiInfo.h"
#include "core/receiving/ReceiveNotifications.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/rooms/FeedbackMessage.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/NotificationCenter.h"

namespace {

using database::Connection;
using receiving::NotificationListEntry;
using receiving::ReceivedMessageNotification;
using receiving::ReceiveNotifications;

// A web servicer that keeps its read cache but never reaches the network.
class QuietWebServicer : public DNMRIMWebServicer {
 public:
  // Both overrides are empty, so whatever the base class does when its schedule starts or ends is
  // left out. The rest of the servicer stays real, which is why tests can fill its sync read
  // cache.
  void launchSchedule() override {}
  void terminateSchedule() override {}
};

QString json(const QJsonObject& object) {
  return MiscUtil::dictionaryToString(object);
}
// Text that holds no JSON object comes back as an empty object, not as an error. Comparing with a
// non-empty expected object therefore fails on unreadable text, while comparing with an empty one
// would pass.
QJsonObject parsed(const QString& text) {
  return QJsonDocument::fromJson(text.toUtf8()).object();
}
// A null label leaves the key out of the entry, while an empty but non-null string would still
// insert it. The text cases use the first form for an action without a label.
QJsonObject action(const QString& type, const QString& valueKey, const QString& value, const QString& label) {
  QJsonObject entry{{"type", type}, {valueKey, value}};
  if (!label.isNull()) entry.insert("label", label);
  return entry;
}

// Runs the servicer's payload step on rows the fixture stores itself and records the side effects.
// Scheduled notifications, list entries and announced rows each land in their own container,
// filled by two static hooks and one observer under one mutex. Tests compare these containers with
// the row as read back from the database.
class DecodeSuccessTest : public receivetest::ReceiveTest {
 protected:
  // The factories are swapped before the account starts, so the web servicer fetched afterwards is
  // the quiet one. The room and the groups follow once the account is running. A failed ASSERT
  // leaves the method at that point; the test body is then skipped, but TearDown still runs.
  void SetUp() override {
    // Made first: making the hub registers it, and the fake hub of the fixture must win.
    IMManager::instance();
    receivetest::ReceiveTest::SetUp();

    auto& system = DNMRIMSystem::defaultIMSystem();
    system.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kSocketServicer), {});
    system.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kIMWebServicer),
                                   [] { return std::make_shared<QuietWebServicer>(); });
    system.startWithAccountName(accountName);
    web = system.getIMWebServicerWithAccountName(accountName);
    ASSERT_TRUE(web);

    ReceiveNotifications::setScheduler([this](const ReceivedMessageNotification& note, Connection&) {
      std::lock_guard lock(mutex);
      notes.push_back(note);
    });
    ReceiveNotifications::setListWriter([this](const NotificationListEntry& entry, Connection&) {
      std::lock_guard lock(mutex);
      entries.push_back(entry);
    });
    incomingObserver = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kMessageIncomingMultiNotification, QVariant(), nullptr, [this](const platform::Notification& n) {
          std::lock_guard lock(mutex);
          for (const QVariant& chat : n.userInfo.value(engine::hub::kChatsKey).toList()) {
            // A list entry of another type converts to a null pointer and is skipped, as is a row
            // without an id. The ids go into a set, so a row announced several times counts once.
            if (const auto row = chat.value<std::shared_ptr<MessageProtocol>>(); row && row->chatId())
              incoming.insert(*row->chatId());
          }
        });

    room = ChatRoom::getOrCreateChatRoomByAccountName(peer, ChatRoom::kTypePerson);
    ASSERT_TRUE(room && room->chatRoomId());
    makeGroup(kGroupId, 0, QString());
    makeGroup(kAnonymousGroupId, 1, QStringLiteral("nightowl"));
  }

  // The observer and the two hooks go first, because their lambdas hold a pointer to this fixture
  // and could otherwise run on a destroyed object. The account is cleared next, and then the real
  // factories return: the registrations outlive the test, so later tests in the same process would
  // otherwise start with the quiet servicer and no socket factory. The base fixture goes last.
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(incomingObserver);
    ReceiveNotifications::setScheduler({});
    ReceiveNotifications::setListWriter({});
    auto& system = DNMRIMSystem::defaultIMSystem();
    system.clearWithAccountName(accountName);
    web.reset();
    system.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kIMWebServicer),
                                   [] { return std::make_shared<DNMRIMWebServicer>(); });
    system.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kSocketServicer),
                                   [] { return std::make_shared<BVSocketServicer>(); });
    receivetest::ReceiveTest::TearDown();
  }

  // The ASSERT returns from this helper alone, so SetUp carries on after a failed create; the
  // recorded fatal failure still keeps the test body from running. A null nickname leaves
  // anonymous_name unset instead of storing an empty string.
  static void makeGroup(qint64 id, qint64 type, const QString& anonymousName) {
    auto group = std::make_shared<GroupInfo>();
    group->groupId = id;
    group->type = type;
    group->relation = 1;
    group->groupName = QStringLiteral("group %1").arg(id);
    if (!anonymousName.isNull()) group->anonymous_name = anonymousName;
    ASSERT_TRUE(group->create());
  }

  // A received row as envelope processing stores it: still encrypted, status -2, hidden.
  ChatPtr receivedChat(int kind, const QString& sender) {
    // The tests enter after decryption, so hashType 10 is stored but no key is needed for it. Zero
    // for readToDeleteTime and edited is the neutral start; a test about a burning or edited
    // message changes the field on the returned row.
    return sealed<Chat>(static_cast<int>(*room->chatRoomId()), sender, kind)
        .readToDeleteTime(0)
        .edited(0)
        .hashType(10)
        .store();
  }
  // An overload instead of a default argument, because a default argument cannot use the
  // non-static member peer. The group variant can default to kGroupId since that one is static.
  ChatPtr receivedChat(int kind) { return receivedChat(kind, peer); }
  GroupChatPtr receivedGroupChat(int kind, const QString& sender, qint64 groupId = kGroupId) {
    return sealed<GroupChat>(static_cast<int>(groupId), sender, kind)
        .receiver(QStringLiteral("*"))
        .readToDeleteTime(0)
        .edited(0)
        .hashType(9)
        .store();
  }
  // What every received row here shares: still encrypted, status -2, hidden.
  template <typename Record>
  messagerows::MessageRow<Record> sealed(int room, const QString& sender, int kind) {
    return messagerows::sealed<Record>(room, sender, kind, nextGlobalId++);
  }

  // Enters where decryption has just ended, with the payload as plain text. The servicer gets the
  // very object the test holds, so a field changed in hand without an update still reaches it,
  // even while the database holds another value.
  void decoded(const std::shared_ptr<MessageProtocol>& row, const QString& payload) {
    inDB([&](Connection& db) { servicer->decodeSuccess_chatDecodeSuccess(row, payload, db); });
  }
  void decoded(const std::shared_ptr<MessageProtocol>& row, const QJsonObject& payload) { decoded(row, json(payload)); }

  // The account read the topic on another device after the rows' server time.
  void readElsewhere(const QString& topic) { web->setSyncReadCache({{topic, 1700000200.0}}); }

  std::vector<ReceivedMessageNotification> notifications() {
    std::lock_guard lock(mutex);
    return notes;
  }
  std::vector<NotificationListEntry> listEntries() {
    std::lock_guard lock(mutex);
    return entries;
  }
  // Flushes the hub until the row was announced as arrived.
  bool announcedIncoming(const std::shared_ptr<MessageProtocol>& row) {
    // The hub is flushed before the lock is taken. The observer locks the same non-recursive
    // mutex, so flushing while holding it would deadlock if the notification were delivered on
    // this thread. Each polling round flushes again.
    return testsupport::spinUntil([&] {
      IMManager::instance().processNotify();
      std::lock_guard lock(mutex);
      return incoming.count(*row->chatId()) > 0;
    });
  }
  // Looks into the queue of the fake hub, which has its own mutex, and not into the announced set.
  // A new text is expected in the set alone, an edited one in both.
  bool queuedAsChanged(const std::shared_ptr<MessageProtocol>& row) {
    std::lock_guard lock(hub->mutex);
    for (const auto& queued : hub->queued) {
      if (queued && queued->chatId() == row->chatId()) return true;
    }
    return false;
  }

  // The number also stands inside literal strings of the tests, such as chatroom#77 and
  // chatroom/77/MessageBox, so changing it here means changing those too. The same goes for 78 in
  // chatroom#78.
  static constexpr qint64 kGroupId = 77;
  static constexpr qint64 kAnonymousGroupId = 78;
  const QString peer = QStringLiteral("carol");
  ChatRoomPtr room;
  std::shared_ptr<DNMRIMWebServicer> web;
  qint64 nextGlobalId = 9001;

  std::mutex mutex;
  std::vector<ReceivedMessageNotification> notes;
  std::vector<NotificationListEntry> entries;
  std::set<qint64> incoming;
  platform::NotificationCenter::ObserverToken incomingObserver = 0;
};

// ---- dispatch ----

TEST_F(DecodeSuccessTest, PayloadThatIsNoObjectDeletesTheRow) {
  // An array, text that does not parse and a null string have in common that no JSON object comes
  // out of them. The lookup below also finds hidden rows, so a null result means that the row is
  // gone and not just invisible.
  for (const QString& payload : {QStringLiteral("[{\"msg\":\"hi\"}]"), QStringLiteral("not json"), QString()}) {
    SCOPED_TRACE(payload.toStdString());
    const ChatPtr chat = receivedChat(Chat::kTypeText);
    decoded(chat, payload);
    EXPECT_FALSE(Chat::readEvenHide(chat->chatId()));
  }
}

TEST_F(DecodeSuccessTest, AlbumNoticeKindsReachTheOneRegisteredHandler) {
  struct Call {
    qint64 chatId;
    int kind;
    QString note;
  };
  // The handler captures this vector by reference while its registration is static. It has to be
  // unregistered before the vector leaves scope, or a later decode of these kinds would write
  // through a dangling reference.
  std::vector<Call> calls;
  const DNMRIMMessageReceiveServicer::PayloadHandler handler = [&calls](DNMRIMMessageReceiveServicer&,
                                                                        const DNMRIMMessageReceiveServicer::RowPtr& row,
                                                                        const QJsonObject& info, Connection&) {
    calls.push_back({*row->chatId(), *row->messageType, info.value("note").toString()});
  };
  for (int kind : {712, 713, 714, 715}) DNMRIMMessageReceiveServicer::registerPayloadHandler(kind, handler);

  std::vector<qint64> ids;
  for (int kind : {712, 713, 714, 715}) {
    const ChatPtr chat = receivedChat(kind);
    ids.push_back(*chat->chatId());
    decoded(chat, QJsonObject{{"note", QStringLiteral("n%1").arg(kind)}});
  }
  // Stands before the first ASSERT, since a failing one returns at once and would leave the
  // handler registered.
  for (int kind : {712, 713, 714, 715}) DNMRIMMessageReceiveServicer::registerPayloadHandler(kind, {});

  ASSERT_EQ(calls.size(), 4u);
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].chatId, ids[i]);
    EXPECT_EQ(calls[i].kind, 712 + static_cast<int>(i));
    EXPECT_EQ(calls[i].note, QStringLiteral("n%1").arg(712 + i));
  }

  // Unregistered again: the row stays as stored.
  const ChatPtr later = receivedChat(713);
  decoded(later, QJsonObject{{"note", "x"}});
  EXPECT_EQ(calls.size(), 4u);
  ASSERT_TRUE(Chat::readEvenHide(later->chatId()));
}

TEST_F(DecodeSuccessTest, KindsWithoutHandlerStayUndecoded) {
  // The payload would do as a text message, so it is the kind that keeps these rows as they were.
  // Finding the text "sealed" again shows that the payload was not written over it.
  for (int kind : {1, 4, 9, 401}) {
    SCOPED_TRACE(kind);
    const ChatPtr chat = receivedChat(kind);
    decoded(chat, QJsonObject{{"msg", "hello"}});
    const ChatPtr stored = Chat::readEvenHide(chat->chatId());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->messageType, kind);
    EXPECT_EQ(stored->sendStatus, -2);
    EXPECT_EQ(stored->text(), QStringLiteral("sealed"));
    EXPECT_EQ(stored->show, 0);
  }
}

TEST_F(DecodeSuccessTest, TransferPointBecomesUnsupportedWithItsStatusKept) {
  const QString hidden = foundation::localized(QStringLiteral("msg_other_hide"));
  ASSERT_FALSE(hidden.isEmpty());
  // Rules out a lookup that merely hands back its key. Without this check, strings that were not
  // loaded could let the comparisons below pass on the key itself.
  ASSERT_NE(hidden, QStringLiteral("msg_other_hide"));

  // The payload's points are dropped: kind 800 turns into 507, the text becomes the localised one
  // and the row becomes visible. The status stays at -2, where a decoded text ends at 2.
  const ChatPtr chat = receivedChat(800);
  decoded(chat, QJsonObject{{"points", 5}});
  const ChatPtr stored = Chat::readEvenHide(chat->chatId());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->messageType, 507);
  EXPECT_EQ(stored->text(), hidden);
  EXPECT_EQ(stored->show, 1);
  EXPECT_EQ(stored->sendStatus, -2);

  const GroupChatPtr groupChat = receivedGroupChat(800, peer);
  decoded(groupChat, QJsonObject{{"points", 5}});
  const GroupChatPtr storedGroup = GroupChat::readEvenHide(groupChat->chatId());
  ASSERT_TRUE(storedGroup);
  EXPECT_EQ(storedGroup->messageType, 507);
  EXPECT_EQ(storedGroup->text(), hidden);
  EXPECT_EQ(storedGroup->show, 1);
  EXPECT_EQ(storedGroup->sendStatus, -2);
}

// ---- text ----

TEST_F(DecodeSuccessTest, TextIsStoredInItsOwnForm) {
  QJsonArray sixWithOneUnlabelled;
  for (int i = 0; i < 5; ++i) sixWithOneUnlabelled.append(action("postback", "data", QString::number(i), "b"));
  // Goes in at index 2, so the array reads 0, 1, unlabelled, 2, 3, 4. The expected fiveTaken is 0
  // to 4 in order: the entry without a label is left out and the others keep their sequence.
  sixWithOneUnlabelled.insert(2, action("uri", "uri", "https://example.org/x", QString()));
  QJsonArray fiveTaken;
  for (int i = 0; i < 5; ++i) fiveTaken.append(action("postback", "data", QString::number(i), "b"));
  QJsonArray sevenValid;
  for (int i = 0; i < 7; ++i) sevenValid.append(action("open_text_input", "data", "d", "l"));
  const QJsonObject markupOfSix{{"type", "button"}, {"actions", sixWithOneUnlabelled}};

  struct Case {
    const char* name;
    QJsonObject payload;
    QJsonObject expected;
  };
  // Known keys are picked out, so one such as extra is lost. In a quote qoute_global_id comes
  // first: 11 beside global_id 22 is stored as global_id 11, and an unusable "abc" gives an empty
  // quote instead of falling back to 22. A quote also displaces the reply markup, and seven
  // actions drop the markup whole instead of being cut. Numbers sent as strings do not count: a
  // font size of "18" loses the style, a longitude of "121.5" the location.
  const std::vector<Case> cases = {
      {"plain", {{"msg", "hi"}, {"extra", 1}}, {{"msg", "hi"}}},
      {"html", {{"msg", "<b>x</b>"}, {"parse_mode", "HTML"}}, {{"msg", "<b>x</b>"}, {"parse_mode", "HTML"}}},
      {"unknown parse mode", {{"msg", "x"}, {"parse_mode", "MARKDOWN"}}, {{"msg", "x"}}},
      {"custom style with size",
       {{"msg", "x"}, {"parse_mode", "CUSTOM_STYLE"}, {"CUSTOM_STYLE_FONTSIZE", 18}},
       {{"msg", "x"}, {"parse_mode", "CUSTOM_STYLE"}, {"CUSTOM_STYLE_FONTSIZE", 18}}},
      {"custom style without size",
       {{"msg", "x"}, {"parse_mode", "CUSTOM_STYLE"}, {"CUSTOM_STYLE_FONTSIZE", "18"}},
       {{"msg", "x"}}},
      {"quote names both ids",
       {{"msg", "x"}, {"quote", QJsonObject{{"qoute_global_id", 11}, {"global_id", 22}, {"content", "c"}}}},
       {{"msg", "x"}, {"quote", QJsonObject{{"global_id", 11}}}}},
      {"quote by global id",
       {{"msg", "x"}, {"quote", QJsonObject{{"global_id", 22}}}},
       {{"msg", "x"}, {"quote", QJsonObject{{"global_id", 22}}}}},
      {"quote naming nothing",
       {{"msg", "x"}, {"quote", QJsonObject{{"qoute_global_id", "abc"}, {"global_id", 22}}}},
       {{"msg", "x"}, {"quote", QJsonObject{}}}},
      {"quote with buttons",
       {{"msg", "x"}, {"quote", QJsonObject{{"global_id", 22}}}, {"reply_markup", markupOfSix}},
       {{"msg", "x"}, {"quote", QJsonObject{{"global_id", 22}}}}},
      {"six actions, one without label",
       {{"msg", "x"}, {"reply_markup", markupOfSix}},
       {{"msg", "x"}, {"reply_markup", QJsonObject{{"type", "button"}, {"actions", fiveTaken}}}}},
      {"seven actions",
       {{"msg", "x"}, {"reply_markup", QJsonObject{{"type", "button"}, {"actions", sevenValid}}}},
       {{"msg", "x"}}},
      {"markup of another type",
       {{"msg", "x"}, {"reply_markup", QJsonObject{{"type", "menu"}, {"actions", fiveTaken}}}},
       {{"msg", "x"}}},
      {"location",
       {{"msg", "x"}, {"location_info", QJsonObject{{"longitude", 121.5}, {"latitude", 25.0}, {"name", "n"}}}},
       {{"msg", "x"}, {"location_info", QJsonObject{{"longitude", 121.5}, {"latitude", 25.0}, {"name", "n"}}}}},
      {"location without numbers",
       {{"msg", "x"}, {"location_info", QJsonObject{{"longitude", "121.5"}, {"latitude", 25.0}}}},
       {{"msg", "x"}}},
      {"message that is no text", {{"msg", 42}}, {{"msg", 42}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChatPtr chat = receivedChat(Chat::kTypeText);
    decoded(chat, c.payload);
    const ChatPtr stored = Chat::readEvenHide(chat->chatId());
    ASSERT_TRUE(stored);
    // Compared as parsed objects, so key order and spacing do not matter, while a missing or
    // surplus key still fails.
    EXPECT_EQ(parsed(stored->text()), c.expected);
    EXPECT_EQ(stored->sendStatus, 2);
    EXPECT_EQ(stored->show, 1);
  }
}

TEST_F(DecodeSuccessTest, TextWithoutMessageIsDeleted) {
  // The key is either absent or JSON null, and both count as no message. This is not a check for
  // text, because the number 42 is accepted as a message in the cases above.
  for (const QJsonObject& payload : {QJsonObject{{"parse_mode", "HTML"}}, QJsonObject{{"msg", QJsonValue::Null}}}) {
    const ChatPtr chat = receivedChat(Chat::kTypeText);
    decoded(chat, payload);
    EXPECT_FALSE(Chat::readEvenHide(chat->chatId()));
    const GroupChatPtr groupChat = receivedGroupChat(GroupChat::kTypeText, peer);
    decoded(groupChat, payload);
    EXPECT_FALSE(GroupChat::readEvenHide(groupChat->chatId()));
  }
  EXPECT_TRUE(notifications().empty());
}

TEST_F(DecodeSuccessTest, PeerTextIsFinishedNotifiedAndHandedOver) {
  const ChatPtr chat = receivedChat(Chat::kTypeText);
  decoded(chat, QJsonObject{{"msg", "hello there"}});

  const ChatPtr stored = Chat::readEvenHide(chat->chatId());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->readCount, 0);
  EXPECT_EQ(ChatRoom::readByID(room->chatRoomId())->lastReceiveMessageId, *chat->chatId());

  const auto notes = notifications();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].roomKey, peer);
  EXPECT_EQ(notes[0].msgType, 0);
  EXPECT_FALSE(notes[0].isPrivate);
  EXPECT_EQ(notes[0].message, QStringLiteral("hello there"));
  EXPECT_EQ(notes[0].sender, peer);
  EXPECT_EQ(notes[0].globalId, chat->global_id);
  EXPECT_EQ(notes[0].serverTime, chat->server_time);
  EXPECT_FALSE(notes[0].addReplied);
  EXPECT_FALSE(notes[0].skipDistrub);
  EXPECT_EQ(notes[0].checkAccount, accountName);
  EXPECT_TRUE(announcedIncoming(chat));
  EXPECT_FALSE(queuedAsChanged(chat));
}

TEST_F(DecodeSuccessTest, TextReadOnAnotherDeviceIsStoredReadWithoutNotification) {
  // The topic names the conversation partner, and the cached time 1700000200 lies after the server
  // time of the rows. The new row therefore counts as read, which sets readCount to 1 and keeps
  // the notification away.
  readElsewhere(QStringLiteral("user/%1/MessageBox").arg(peer));
  const ChatPtr chat = receivedChat(Chat::kTypeText);
  decoded(chat, QJsonObject{{"msg", "seen"}});
  EXPECT_EQ(Chat::readEvenHide(chat->chatId())->readCount, 1);
  EXPECT_TRUE(notifications().empty());

  // A read-to-delete message is never taken as read elsewhere.
  const ChatPtr burning = receivedChat(Chat::kTypeText);
  // Set on the object without an update, so the servicer has to take it from the row in hand. The
  // single notification counted below belongs to this row, as the first one gave none.
  burning->readToDeleteTime = 30;
  decoded(burning, QJsonObject{{"msg", "burn"}});
  EXPECT_EQ(Chat::readEvenHide(burning->chatId())->readCount, 0);
  EXPECT_EQ(notifications().size(), 1u);
}

TEST_F(DecodeSuccessTest, HtmlTextIsNotifiedWithoutTags) {
  const ChatPtr chat = receivedChat(Chat::kTypeText);
  decoded(chat, QJsonObject{{"msg", "<b>Big</b> news"}, {"parse_mode", "HTML"}});
  const auto notes = notifications();
  ASSERT_EQ(notes.size(), 1u);
  // The tags are stripped for the notification; the stored text keeps them, as the html case above
  // shows.
  EXPECT_EQ(notes[0].message, QStringLiteral("Big news"));
}

TEST_F(DecodeSuccessTest, QuotingOneOfTheAccountsMessagesIsNotifiedAsReply) {
  // A quote carries no more than a global id here, so both originals must be in the database under
  // 500 and 501 before the replies are decoded. The first is the account's own message and the
  // second the peer's, and the first alone sets addReplied.
  const ChatPtr mine = receivedChat(Chat::kTypeText, accountName);
  mine->sendStatus = 3;
  mine->show = 1;
  mine->global_id = 500;
  mine->update();
  const ChatPtr theirs = receivedChat(Chat::kTypeText);
  theirs->sendStatus = 0;
  theirs->show = 1;
  theirs->global_id = 501;
  theirs->update();

  decoded(receivedChat(Chat::kTypeText), QJsonObject{{"msg", "re"}, {"quote", QJsonObject{{"global_id", 500}}}});
  decoded(receivedChat(Chat::kTypeText), QJsonObject{{"msg", "re"}, {"quote", QJsonObject{{"global_id", 501}}}});
  const auto notes = notifications();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_TRUE(notes[0].addReplied);
  EXPECT_FALSE(notes[1].addReplied);
}

TEST_F(DecodeSuccessTest, OwnTextFromAnotherDeviceIsNotNotified) {
  const ChatPtr chat = receivedChat(Chat::kTypeText, accountName);
  decoded(chat, QJsonObject{{"msg", "from my phone"}});
  const ChatPtr stored = Chat::readEvenHide(chat->chatId());
  EXPECT_EQ(stored->sendStatus, 2);
  EXPECT_EQ(stored->show, 1);
  EXPECT_TRUE(notifications().empty());
}

TEST_F(DecodeSuccessTest, EditedTextIsHandedOverTwiceWithoutNotification) {
  const GroupChatPtr groupChat = receivedGroupChat(GroupChat::kTypeText, peer);
  // Marked in hand before decoding and not written to the database. The text contains @all, which
  // would make a list entry for a new message, so the empty list further down shows that an edit
  // skips mentions as well.
  groupChat->edited = 1;
  decoded(groupChat, QJsonObject{{"msg", "@all fixed typo"}});
  const ChatPtr chat = receivedChat(Chat::kTypeText);
  chat->edited = 1;
  decoded(chat, QJsonObject{{"msg", "fixed typo"}});

  EXPECT_EQ(GroupChat::readEvenHide(groupChat->chatId())->text(), json({{"msg", "@all fixed typo"}}));
  EXPECT_EQ(Chat::readEvenHide(chat->chatId())->text(), json({{"msg", "fixed typo"}}));
  EXPECT_TRUE(notifications().empty());
  EXPECT_TRUE(listEntries().empty());
  EXPECT_TRUE(queuedAsChanged(groupChat));
  EXPECT_TRUE(queuedAsChanged(chat));
  EXPECT_TRUE(announcedIncoming(groupChat));
  EXPECT_TRUE(announcedIncoming(chat));
}

TEST_F(DecodeSuccessTest, GroupTextMentionsAndNotifies) {
  // The second message mentions this display name. "morning all" has the word but no @ sign and
  // must not count as a mention, while "@ทั้งหมด" is the Thai form of @all and does.
  ASSERT_TRUE(AccountPreferenceManager::instance().setDisplayName(QStringLiteral("Bea"), accountName));
  const GroupChatPtr plain = receivedGroupChat(GroupChat::kTypeText, peer);
  decoded(plain, QJsonObject{{"msg", "morning all"}});
  const GroupChatPtr byName = receivedGroupChat(GroupChat::kTypeText, peer);
  decoded(byName, QJsonObject{{"msg", "hey @Bea look"}});
  const GroupChatPtr everyone = receivedGroupChat(GroupChat::kTypeText, peer);
  decoded(everyone, QJsonObject{{"msg", "@ทั้งหมด meeting"}});

  const auto notes = notifications();
  ASSERT_EQ(notes.size(), 3u);
  for (const auto& note : notes) {
    EXPECT_EQ(note.roomKey, QStringLiteral("chatroom#77"));
    EXPECT_EQ(note.msgType, 0);
    EXPECT_EQ(note.sender, peer);
  }
  EXPECT_EQ(notes[0].message, QStringLiteral("morning all"));
  EXPECT_FALSE(notes[0].skipDistrub);
  EXPECT_TRUE(notes[1].skipDistrub);
  EXPECT_TRUE(notes[2].skipDistrub);

  // Two entries for three messages, since the plain one makes none. The indexes therefore shift by
  // one against the notifications: entries[0] belongs to byName, whose notification is notes[1].
  const auto entries = listEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].type, 0);
  EXPECT_EQ(entries[0].sender, peer);
  EXPECT_EQ(entries[0].globalId, byName->global_id);
  EXPECT_EQ(entries[0].groupId, kGroupId);
  EXPECT_EQ(entries[0].time, byName->server_time);
  EXPECT_TRUE(entries[0].content.isNull());
  EXPECT_EQ(entries[0].dbAccountName, accountName);
  EXPECT_EQ(entries[1].globalId, everyone->global_id);

  EXPECT_EQ(GroupInfo::readByGroupID(kGroupId)->lastReceiveMessageId, *everyone->chatId());
}

TEST_F(DecodeSuccessTest, MentionReadElsewhereMakesAnEntryButNoDesktopNotification) {
  // A group topic carries the group id where a one-to-one topic carries the account name. The
  // desktop notification is silenced, yet the mention still gets its list entry, so the two
  // outputs are decided separately.
  readElsewhere(QStringLiteral("chatroom/77/MessageBox"));
  const GroupChatPtr groupChat = receivedGroupChat(GroupChat::kTypeText, peer);
  decoded(groupChat, QJsonObject{{"msg", "ping @all please"}});
  EXPECT_EQ(GroupChat::readEvenHide(groupChat->chatId())->readCount, 1);
  EXPECT_EQ(listEntries().size(), 1u);
  EXPECT_TRUE(notifications().empty());
}

TEST_F(DecodeSuccessTest, ForwardedTextKeepsItsAuthorExceptInAnonymousGroups) {
  const QJsonObject payload{{"msg", "fwd"}, {"forward_from", "dave"}, {"forward_from_display_name", "Dave D"}};

  // The anonymous group has to come first. Decoding the same payload in the one-to-one room
  // creates the contact dave, after which the check that no contact was made could not hold. Here
  // forward_from becomes * and the display name is dropped.
  const GroupChatPtr anonymous = receivedGroupChat(GroupChat::kTypeText, peer, kAnonymousGroupId);
  decoded(anonymous, payload);
  EXPECT_EQ(parsed(GroupChat::readEvenHide(anonymous->chatId())->text()),
            QJsonObject({{"msg", "fwd"}, {"forward_from", "*"}}));
  EXPECT_FALSE(Contact::readByAccountName(QStringLiteral("dave")));

  const ChatPtr chat = receivedChat(Chat::kTypeText);
  decoded(chat, payload);
  EXPECT_EQ(parsed(Chat::readEvenHide(chat->chatId())->text()), payload);
  EXPECT_TRUE(Contact::readByAccountName(QStringLiteral("dave")));
}

TEST_F(DecodeSuccessTest, AnonymousNicknameDecidesWhatIsMine) {
  // In an anonymous group the account writes under its nickname: no notification for its own text.
  const GroupChatPtr own = receivedGroupChat(GroupChat::kTypeText, QStringLiteral("nightowl"), kAnonymousGroupId);
  // From another sender, @all would also make a list entry. The empty list shows that the row was
  // taken as the account's own for mentions too.
  decoded(own, QJsonObject{{"msg", "@all hi"}});
  EXPECT_TRUE(notifications().empty());
  EXPECT_TRUE(listEntries().empty());

  const GroupChatPtr other = receivedGroupChat(GroupChat::kTypeText, QStringLiteral("lark"), kAnonymousGroupId);
  decoded(other, QJsonObject{{"msg", "hello"}});
  ASSERT_EQ(notifications().size(), 1u);
  EXPECT_EQ(notifications()[0].roomKey, QStringLiteral("chatroom#78"));
}

TEST_F(DecodeSuccessTest, ReactionsThatCameFirstAreSummarised) {
  const ChatPtr chat = receivedChat(Chat::kTypeText);
  qint64 reactionId = 70000;
  // Reactions point to the message by its global id and are stored before it is decoded. The
  // values 3, 3 and 5 must be counted as two of "3" and one of "5"; they turn into strings because
  // JSON object keys have to be strings.
  for (const auto& [owner, value] : std::vector<std::pair<QString, int>>{{"a", 3}, {"b", 3}, {"c", 5}}) {
    auto reaction = std::make_shared<FeedbackMessage>();
    reaction->global_id = reactionId++;
    reaction->feedback_type = 1;
    reaction->feedback_value = value;
    reaction->feedback_global_id = chat->global_id;
    reaction->owner = owner;
    reaction->chatroom_id = chat->chatroomId;
    reaction->sever_time = 1700000050;
    ASSERT_TRUE(reaction->create());
  }
  decoded(chat, QJsonObject{{"msg", "react to me"}});
  EXPECT_EQ(parsed(Chat::readEvenHide(chat->chatId())->feedback_record()),
            QJsonObject({{"feedback_type", 1}, {"feedback_value", QJsonObject{{"3", 2}, {"5", 1}}}}));

  const ChatPtr without = receivedChat(Chat::kTypeText);
  decoded(without, QJsonObject{{"msg", "no reactions"}});
  EXPECT_TRUE(Chat::readEvenHide(without->chatId())->feedback_record().isNull());
}

TEST_F(DecodeSuccessTest, DeletionMarkIsKeptByEveryHandler) {
  // Makes the database and the object disagree: the stored row is marked hidden, while the object
  // handed over has its old kind again. A handler that looked at the object alone would miss the
  // mark and show a deleted message.
  const auto markedChat = [&](int kind) {
    const ChatPtr chat = receivedChat(kind);
    chat->messageType = Chat::kTypeHidden;
    chat->update();
    chat->messageType = kind;  // the row in hand still carries its original kind
    return chat;
  };
  const ChatPtr text = markedChat(Chat::kTypeText);
  decoded(text, QJsonObject{{"msg", "gone"}});
  const ChatPtr pin = markedChat(Chat::kTypePin);
  decoded(pin, QJsonObject{{"msg", "pinned"}, {"global_id", 3}});
  const ChatPtr card = markedChat(Chat::kTypeContactCard);
  decoded(card, QJsonObject{{"user_name", "erin"}});

  for (const ChatPtr& chat : {text, pin}) {
    const ChatPtr stored = Chat::readEvenHide(chat->chatId());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->messageType, Chat::kTypeHidden);
    EXPECT_EQ(stored->sendStatus, -2);
    EXPECT_EQ(stored->show, 0);
  }
  const ChatPtr storedCard = Chat::readEvenHide(card->chatId());
  ASSERT_TRUE(storedCard);
  // The card stops one step later than text and pin: its status has moved from -2 to -1, but it
  // stays invisible and its contact is not added.
  EXPECT_EQ(storedCard->sendStatus, -1);
  EXPECT_EQ(storedCard->show, 0);
  EXPECT_FALSE(Contact::readByAccountName(QStringLiteral("erin")));
  EXPECT_TRUE(notifications().empty());
}

// ---- pin ----

TEST_F(DecodeSuccessTest, PinIsShownButNeitherNotifiedNorLast) {
  const ChatPtr pin = receivedChat(Chat::kTypePin);
  // Unlike a text, a pin keeps its payload whole, so the unknown key extra survives.
  const QJsonObject payload{{"msg", "pinned text"}, {"global_id", 4242}, {"extra", true}};
  decoded(pin, payload);
  const ChatPtr stored = Chat::readEvenHide(pin->chatId());
  ASSERT_TRUE(stored);
  EXPECT_EQ(parsed(stored->text()), payload);
  EXPECT_EQ(stored->sendStatus, 0);
  EXPECT_EQ(stored->show, 1);
  EXPECT_TRUE(notifications().empty());
  // The pin is visible and announced, yet the room's last received message must not point to it.
  // Any other value is accepted here.
  EXPECT_NE(ChatRoom::readByID(room->chatRoomId())->lastReceiveMessageId, *pin->chatId());
  EXPECT_TRUE(announcedIncoming(pin));
}

TEST_F(DecodeSuccessTest, PinWithoutItsKeysIsDeleted) {
  for (const QJsonObject& payload : {QJsonObject{{"msg", "pinned"}}, QJsonObject{{"global_id", 4242}}}) {
    const ChatPtr pin = receivedChat(Chat::kTypePin);
    decoded(pin, payload);
    EXPECT_FALSE(Chat::readEvenHide(pin->chatId()));
    const GroupChatPtr groupPin = receivedGroupChat(GroupChat::kTypePin, peer);
    decoded(groupPin, payload);
    EXPECT_FALSE(GroupChat::readEvenHide(groupPin->chatId()));
  }
}

// ---- contact card ----

TEST_F(DecodeSuccessTest, PeerCardAddsTheContactAndNotifies) {
  const QJsonObject payload{{"user_name", "frank"}, {"display_name", "Frank F"}, {"user_id", 314}, {"photo_key", "pk"}};
  const ChatPtr card = receivedChat(Chat::kTypeContactCard);
  decoded(card, payload);

  const ChatPtr stored = Chat::readEvenHide(card->chatId());
  ASSERT_TRUE(stored);
  EXPECT_EQ(parsed(stored->text()), payload);
  EXPECT_EQ(stored->sendStatus, 0);
  EXPECT_EQ(stored->show, 1);
  EXPECT_EQ(ChatRoom::readByID(room->chatRoomId())->lastReceiveMessageId, *card->chatId());
  EXPECT_TRUE(Contact::readByAccountName(QStringLiteral("frank")));

  const auto notes = notifications();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].roomKey, peer);
  EXPECT_EQ(notes[0].msgType, 34);
  // Null and not merely empty: the notification of a card carries no message text.
  EXPECT_TRUE(notes[0].message.isNull());
  EXPECT_FALSE(notes[0].addReplied);
  EXPECT_FALSE(notes[0].skipDistrub);
  EXPECT_TRUE(announcedIncoming(card));
}

TEST_F(DecodeSuccessTest, OwnCardEndsSentWithoutNotification) {
  const ChatPtr card = receivedChat(Chat::kTypeContactCard, accountName);
  decoded(card, QJsonObject{{"user_name", "gina"}});
  // The account's own card ends at 1, where one from the peer ends at 0. Text makes no such
  // difference and ends at 2 for both senders.
  EXPECT_EQ(Chat::readEvenHide(card->chatId())->sendStatus, 1);

  const GroupChatPtr groupCard = receivedGroupChat(GroupChat::kTypeContactCard, accountName);
  decoded(groupCard, QJsonObject{{"user_name", "gina"}});
  EXPECT_EQ(GroupChat::readEvenHide(groupCard->chatId())->sendStatus, 1);
  EXPECT_TRUE(notifications().empty());
}

TEST_F(DecodeSuccessTest, GroupCardReadElsewhereIsReadAndQuiet) {
  readElsewhere(QStringLiteral("chatroom/77/MessageBox"));
  const GroupChatPtr groupCard = receivedGroupChat(GroupChat::kTypeContactCard, peer);
  decoded(groupCard, QJsonObject{{"user_name", "hank"}});
  const GroupChatPtr stored = GroupChat::readEvenHide(groupCard->chatId());
  EXPECT_EQ(stored->sendStatus, 0);
  EXPECT_EQ(stored->readCount, 1);
  EXPECT_TRUE(notifications().empty());
  EXPECT_EQ(GroupInfo::readByGroupID(kGroupId)->lastReceiveMessageId, *groupCard->chatId());
}

TEST_F(DecodeSuccessTest, CardWithoutAccountNameIsDeleted) {
  // The first payload lacks user_name and the second has it as a number. The number is not turned
  // into text; the row is deleted as if there were no name.
  for (const QJsonObject& payload : {QJsonObject{{"display_name", "x"}}, QJsonObject{{"user_name", 12}}}) {
    const ChatPtr card = receivedChat(Chat::kTypeContactCard);
    decoded(card, payload);
    EXPECT_FALSE(Chat::readEvenHide(card->chatId()));
  }
}

TEST_F(DecodeSuccessTest, ContactCheckOnlyTakesWaitingCards) {
  const ChatPtr card = receivedChat(Chat::kTypeContactCard);
  // The card's text names an account, so its status of 0 is what holds it back. Status and text
  // are both written to the database first, so the check finds the same values in the object and
  // in the stored row.
  card->sendStatus = 0;
  card->setText(json({{"user_name", "ivan"}}));
  card->updateSendStatusAndText();
  inDB([&](Connection& db) { servicer->decodeSuccess_checkContactInfo(card, db); });
  EXPECT_FALSE(Contact::readByAccountName(QStringLiteral("ivan")));
  EXPECT_TRUE(notifications().empty());
}

// ---- reaction summary ----

TEST(EmojiInfoTest, CountsRecordsByValue) {
  // Before the first setup the answer is false, although nothing has been counted yet. It becomes
  // true after a setup with an empty list, which keeps "not set up" apart from "set up, no
  // records".
  BVIMMessageReceiveServicerEmojiInfo info;
  EXPECT_FALSE(info.allRecordEmpty());

  const auto record = [](int value) {
    auto r = std::make_shared<FeedbackMessage>();
    r->feedback_value = value;
    return r;
  };
  info.setupEmojiInfoWithFeedbackMessage({record(3), record(3), record(5)});
  ASSERT_TRUE(info.emojiInfo());
  EXPECT_EQ(*info.emojiInfo(), (BVIMMessageReceiveServicerEmojiInfo::EmojiTable{{"3", 2}, {"5", 1}}));
  EXPECT_FALSE(info.allRecordEmpty());

  // Each call starts a new table: after 3, 3 and 5, a call with a single 1 leaves that one count
  // and none of the earlier ones.
  info.setupEmojiInfoWithFeedbackMessage({record(1)});
  EXPECT_EQ(*info.emojiInfo(), (BVIMMessageReceiveServicerEmojiInfo::EmojiTable{{"1", 1}}));

  info.setupEmojiInfoWithFeedbackMessage({});
  EXPECT_TRUE(info.allRecordEmpty());
}

}  // namespace
