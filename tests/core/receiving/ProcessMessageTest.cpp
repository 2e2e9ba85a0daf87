// One-to-one envelopes turned into stored rows: deletion marks, echoes of this device, duplicates,
// the kind table, rooms and the peer's default-key date.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <utility>

#include "MessageRows.h"
#include "ReceivingTestSupport.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/database/records/DeletedChatroom.h"
#include "core/database/records/DeletedMessage.h"
#include "core/engine/IMManager.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/NetworkClock.h"

using database::Connection;
using recordtest::LogCapture;

// Feeds hand-built one-to-one envelopes to the servicer and checks the rows, log lines and
// announcements that come out. The envelope builders give the JSON, a test changes the fields it
// cares about, process() parses it and handles it in one database unit, and the row is then read
// back by its global id or its local id. Tests share the fixture's account, database and update
// hub, so a test that counts rows or announcements takes its starting point first. Rows an echo
// should finish must be stored before the echo is processed, because the echo carries their local
// id.
class ProcessMessageTest : public receivetest::ReceiveTest {
 protected:
  void SetUp() override {
    receivetest::ReceiveTest::SetUp();
    // The hub registers itself when first made (decryption may make it); the test's stays.
    IMManager::instance();
    // The echo and duplicate tests read hub->queued. With another hub registered, their
    // announcements would go elsewhere and those checks would fail.
    MessageHooks::setMessageUpdateHub(hub);
  }

  // An envelope of the peer as the message box delivers it.
  QJsonObject envelope(int type, qint64 trId = 5) const {
    // Tests change the returned copy, so a field they leave alone keeps the value given here.
    // There is no "duplicate_check_mode", which for a text means a lookup by global id. The cast
    // on "hash_id" picks the 64-bit integer constructor of QJsonValue; a plain literal of type
    // long would be ambiguous.
    return QJsonObject{
        {"type", type},
        {"user_id", peer},
        {"id", trId},
        {"time", sendMs},
        {"from", 2},
        {"uuid", "peer-device"},
        {"hash_content", "ZW5jcnlwdGVk"},
        {"hash_content_key", "content-key"},
        {"hash_type", 2},
        {"hash_id", qint64(1699999999000)},
    };
  }
  // The same sent by the account itself from a device with the given UUID.
  QJsonObject ownEnvelope(int type, const QString& uuid, qint64 trId = 5) const {
    // Starts from the peer's envelope, so both kinds share time, payload and key fields. The UUID
    // decides the path: deviceUuid makes a text or media envelope an echo of this device, another
    // value makes it a message to store.
    QJsonObject env = envelope(type, trId);
    env["user_id"] = accountName;
    env["uuid"] = uuid;
    // The sender is now the account itself, so the conversation can only be found through the
    // receiver.
    env["receiver"] = peer;
    return env;
  }

  void process(int type, const QJsonObject& env, bool selfMsg, std::optional<qint64> globalId,
               std::optional<qint64> serverTimeMs) {
    // The sender comes from the envelope while selfMsg is passed separately, so the two must
    // agree: true goes with ownEnvelope(), false with envelope().
    const QString sender = env.value("user_id").toString();
    inDB([&](Connection& db) {
      // True is expected for dropped and duplicate envelopes as well, so the result does not tell
      // whether a row was stored; tests look at the rows for that. 77 is the topic sequence id,
      // which the peer text test finds again in the row.
      EXPECT_TRUE(servicer->process_MessageWithControlType(type, engine::EnvelopeFields::read(env), sender, selfMsg,
                                                           globalId, 77, serverTimeMs, db, newSn()));
    });
  }
  void process(int type, const QJsonObject& env, bool selfMsg, std::optional<qint64> globalId) {
    process(type, env, selfMsg, globalId, serverMs);
  }
  // Gives null when no row has the id, which the tests use to show that a message was dropped.
  ChatPtr byGlobalId(qint64 globalId) { return Chat::readByGlobalID(globalId, std::nullopt); }
  int messageRows() { return Chat::listAll().size(); }
  ChatRoomPtr roomOf(const QString& name, qint64 type) { return ChatRoom::readByAccountName(name, type); }
  // An own row of this device, as the sender stores it before the service took it.
  ChatPtr ownSending(int kind, int status, qint64 roomId) {
    // The local id this row gets is what the echo tests put in the envelope's "id". Sender, device
    // number and time are those of a message written here; the caller picks the status, so the row
    // can be still sending or already past it.
    return messagerows::chat(static_cast<int>(roomId))
        .sender(accountName)
        .kind(kind)
        .status(status)
        .readCount(1)
        .fromDevice(1)
        .time(static_cast<double>(sendMs) / 1000.0)
        .text(QStringLiteral("{\"text\":\"hi\"}"))
        .store();
  }

  const QString peer = QStringLiteral("peeruser");
  // Recent times: rows that wait for their key too long are dropped by the decryption.
  const qint64 serverMs = platform::NetworkClock::sharedNetworkClock().nowMs() - 60000;
  // Initialised from serverMs, so it must stay declared after it. The 877 ms gap keeps the two
  // times apart: a row that took one for the other fails the comparison.
  const qint64 sendMs = serverMs - 877;
};

// A device number beyond 32 bits is no device: 2^32 + 1 must not be stored as 1 (this device's
// own number, which makes a row one to resend).
TEST_F(ProcessMessageTest, ADeviceNumberBeyondThirtyTwoBitsIsStoredAsNone) {
  QJsonObject env = envelope(0);
  // Written as a double because JSON numbers may arrive so; the value is far below 2^53 and
  // therefore exact. Cut to 32 bits it would become 1.
  env["from"] = 4294967297.0;
  process(0, env, false, 9051);
  const ChatPtr row = byGlobalId(9051);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->fromDevice, 0);
}

TEST_F(ProcessMessageTest, PeerTextIsStoredEncryptedWithTheEnvelopeFields) {
  // Set before the message is processed, because the row gets its due date while it is being
  // stored.
  ASSERT_TRUE(AccountPreferenceManager::instance().setAutoDeleteTime(86400, accountName));
  QJsonObject env = envelope(0);
  // 377 ms after "time", so that a row filling send_time from the wrong field is noticed.
  env["send_time"] = static_cast<double>(sendMs + 377);
  // Milliseconds become whole seconds by cutting off: 10999 gives 10, where rounding would give
  // 11.
  env["read_to_delete_millisecond"] = 10999;

  process(0, env, false, 9001);

  const ChatPtr row = byGlobalId(9001);
  ASSERT_TRUE(row);
  const ChatRoomPtr room = roomOf(peer, ChatRoom::kTypePerson);
  ASSERT_TRUE(room);
  EXPECT_EQ(row->chatroomId, static_cast<int>(*room->chatRoomId()));
  EXPECT_EQ(row->sender, peer);
  // The row is still waiting for decryption, which is why its text below is the cipher wrapped in
  // JSON and not a readable message.
  EXPECT_EQ(row->sendStatus, -2);
  EXPECT_EQ(row->messageType, Chat::kTypeText);
  EXPECT_EQ(row->readCount, 0);
  EXPECT_EQ(row->playStatus, 1);
  EXPECT_EQ(row->show, 1);
  EXPECT_EQ(row->tr_id, 5);
  EXPECT_DOUBLE_EQ(row->time.value_or(0), sendMs / 1000.0);
  EXPECT_DOUBLE_EQ(row->tr_time.value_or(0), sendMs / 1000.0);
  EXPECT_DOUBLE_EQ(row->send_time.value_or(0), (sendMs + 377) / 1000.0);
  EXPECT_DOUBLE_EQ(row->server_time.value_or(0), serverMs / 1000.0);
  EXPECT_EQ(row->fromDevice, 2);
  EXPECT_EQ(row->fromUUID, "peer-device");
  EXPECT_EQ(row->readToDeleteTime, 10);
  EXPECT_EQ(row->hash_type, 2);
  EXPECT_EQ(row->hashID, 1699999999000);
  EXPECT_EQ(row->hashContentKey, "content-key");
  EXPECT_EQ(row->topicSequenceId, 77);
  EXPECT_EQ(row->text(), "{\"hash_content\":\"ZW5jcnlwdGVk\"}");
  // The due date counts from the server time, not the send time: serverMs in seconds plus the
  // 86400 set above.
  EXPECT_DOUBLE_EQ(row->dueDate.value_or(0), serverMs / 1000.0 + 86400);
}

TEST_F(ProcessMessageTest, OwnMessageFromAnotherDeviceIsStoredReadInTheReceiversRoom) {
  process(0, ownEnvelope(0, "other-device"), true, 9002);

  const ChatPtr row = byGlobalId(9002);
  ASSERT_TRUE(row);
  const ChatRoomPtr room = roomOf(peer, ChatRoom::kTypePerson);
  ASSERT_TRUE(room);
  // The room is the receiver's, although the sender is the account; a room named after the sender
  // would be the account's own.
  EXPECT_EQ(row->chatroomId, static_cast<int>(*room->chatRoomId()));
  EXPECT_EQ(row->sender, accountName);
  EXPECT_EQ(row->readCount, 1);
  EXPECT_EQ(row->fromUUID, "other-device");
}

TEST_F(ProcessMessageTest, EchoOfThisDeviceOnlyFinishesTheRowStillSending) {
  // The status that ends sending depends on the kind, so no fixed step fits them all: a text goes
  // from 1 to 2, an image from 1 to 3, a video from 2 to 4, a GIF from -1 to 0.
  struct Case {
    int controlType;
    int kind;
    int sendingStatus;
    int finishedStatus;
  };
  const QList<Case> cases = {
      {0, Chat::kTypeText, 1, 2}, {4, Chat::kTypeImage, 1, 3},    {6, Chat::kTypeVideo, 2, 4},
      {7, Chat::kTypeGif, -1, 0}, {33, Chat::kTypeSticker, 0, 1}, {34, Chat::kTypeContactCard, 0, 1},
      {8, Chat::kTypeFile, 1, 2},
  };
  const ChatRoomPtr room = ChatRoom::getOrCreateChatRoomByAccountName(peer, ChatRoom::kTypePerson);
  ASSERT_TRUE(room && room->chatRoomId());
  // The open views hear of the change: the send's own answer finds the row finished and says nothing.
  const auto announced = [&]() -> std::vector<std::shared_ptr<MessageProtocol>> {
    // Takes what is queued and leaves the queue empty, so each call returns only the changes since
    // the previous one. The lock is needed because changes may be queued from a background task.
    std::lock_guard lock(hub->mutex);
    return std::exchange(hub->queued, {});
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.controlType);
    const ChatPtr own = ownSending(c.kind, c.sendingStatus, *room->chatRoomId());
    const int before = messageRows();
    // Throws away whatever was queued before the echo, so that the count of one below belongs to
    // the echo alone.
    announced();
    // Differs for each case, as in 9104 for type 4 and 9133 for type 33, so no echo carries an id
    // that an earlier case already gave to a row.
    const qint64 globalId = 9100 + c.controlType;
    process(c.controlType, ownEnvelope(c.controlType, deviceUuid, *own->chatId()), true, globalId);
    const ChatPtr finished = Chat::readEvenHide(own->chatId());
    EXPECT_EQ(finished->sendStatus, c.finishedStatus);
    // The copy came before the send's answer: the row takes the service's global id and time.
    EXPECT_EQ(finished->global_id, globalId);
    EXPECT_DOUBLE_EQ(finished->server_time.value_or(0), serverMs / 1000.0);
    // The echo finishes the existing row and adds none.
    EXPECT_EQ(messageRows(), before);
    const auto changes = announced();
    ASSERT_EQ(changes.size(), 1u) << "the finished row was not announced";
    EXPECT_EQ(changes.front()->chatId(), own->chatId());
    EXPECT_EQ(changes.front()->sendStatus, c.finishedStatus);
    EXPECT_EQ(changes.front()->global_id, globalId) << "announced without the id a delete for everyone needs";
  }

  // A row whose answer came first keeps the global id that answer gave it.
  const ChatPtr answered = ownSending(Chat::kTypeText, 1, *room->chatRoomId());
  // The state after the service's answer has given id and time, but with the status still at 1.
  // The echo then brings 9301 and serverMs, and neither may replace what is stored.
  answered->global_id = 9300;
  answered->server_time = 1700000000.5;
  answered->updateGlobalIdAndServerTime();
  process(0, ownEnvelope(0, deviceUuid, *answered->chatId()), true, 9301);
  EXPECT_EQ(Chat::readEvenHide(answered->chatId())->global_id, 9300);
  EXPECT_DOUBLE_EQ(Chat::readEvenHide(answered->chatId())->server_time.value_or(0), 1700000000.5);
  announced();

  // A row that is no longer sending keeps its status; still nothing is stored or announced.
  const ChatPtr read = ownSending(Chat::kTypeText, 4, *room->chatRoomId());
  // Status 4 lies past the 2 that finishes a text, so applying the echo here would set the row
  // back.
  const int before = messageRows();
  process(0, ownEnvelope(0, deviceUuid, *read->chatId()), true, 9200);
  EXPECT_EQ(Chat::readEvenHide(read->chatId())->sendStatus, 4);
  EXPECT_EQ(messageRows(), before);
  // Shows both that no row was added for the echo and that the existing one did not take its
  // global id.
  EXPECT_FALSE(byGlobalId(9200));
  EXPECT_TRUE(announced().empty());
}

TEST_F(ProcessMessageTest, EchoNeverTouchesAPeersRowOfTheSameId) {
  const ChatRoomPtr room = ChatRoom::getOrCreateChatRoomByAccountName(peer, ChatRoom::kTypePerson);
  ASSERT_TRUE(room && room->chatRoomId());
  const ChatPtr theirs = ownSending(Chat::kTypeText, 1, *room->chatRoomId());
  // Only the sender is changed: the row keeps a local id that matches the echo and a sending
  // status. If the echo were matched by id alone, the status would go from 1 to 2.
  theirs->sender = peer;
  inDB([&](Connection& db) { ASSERT_TRUE(theirs->updateWithDB(db)); });

  process(0, ownEnvelope(0, deviceUuid, *theirs->chatId()), true, 9201);
  EXPECT_EQ(Chat::readEvenHide(theirs->chatId())->sendStatus, 1);
}

TEST_F(ProcessMessageTest, ReactionFromThisDeviceIsNotAnEcho) {
  // Carries this device's UUID, which for a text would make it an echo that stores nothing. Type
  // 200 must be stored all the same.
  QJsonObject env = ownEnvelope(200, deviceUuid, 31);
  process(200, env, true, 9300);
  const ChatPtr row = byGlobalId(9300);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->messageType, 200);
  EXPECT_EQ(row->readCount, 1);
  EXPECT_EQ(row->readToDeleteTime, 0);

  // The same id, time and sender again is a duplicate, whatever its global id.
  LogCapture log;
  const int before = messageRows();
  // The global id is new, so a lookup by global id would miss the stored row. This type is
  // compared by id, time and sender even though the envelope has no "duplicate_check_mode".
  process(200, env, true, 9301);
  EXPECT_EQ(messageRows(), before);
  EXPECT_TRUE(log.contains("receive exist 1v1 message"));
}

TEST_F(ProcessMessageTest, DuplicateByIdTimeAndSenderTakesTheLaterGlobalIdLater) {
  QJsonObject env = envelope(0, 41);
  // Selects the lookup by id, time and sender; without the field this text would be looked up by
  // global id, and 9399 and 9401 would be stored as new rows.
  env["duplicate_check_mode"] = 0;
  process(0, env, false, 9400, serverMs);
  const ChatPtr first = byGlobalId(9400);
  ASSERT_TRUE(first);

  // An earlier global id is a plain duplicate.
  const int before = messageRows();
  process(0, env, false, 9399, serverMs);
  EXPECT_EQ(messageRows(), before);

  // A later one is a duplicate too, and the stored copy takes its global id and server time on
  // a background task.
  process(0, env, false, 9401, serverMs + 5000);
  EXPECT_EQ(messageRows(), before);
  // The refresh runs after process() has returned, so the test has to wait for it; reading at once
  // could still find 9400.
  ASSERT_TRUE(testsupport::spinUntil([&] { return byGlobalId(9401) != nullptr; }));
  // Read by the local id of the first copy, which shows that this same row was changed and not
  // replaced.
  const ChatPtr refreshed = Chat::readEvenHide(first->chatId());
  EXPECT_EQ(refreshed->global_id, 9401);
  EXPECT_DOUBLE_EQ(refreshed->server_time.value_or(0), (serverMs + 5000) / 1000.0);
  // Waited for separately, since the new id can be visible in the database before the change
  // reaches the hub.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    std::lock_guard lock(hub->mutex);
    return !hub->queued.empty();
  }));
}

TEST_F(ProcessMessageTest, DuplicateByGlobalIdIsDroppedEvenWhenHiddenOrAnAlbumItem) {
  // No "duplicate_check_mode": looked up by global id.
  process(0, envelope(0, 51), false, 9500);
  const ChatPtr first = byGlobalId(9500);
  ASSERT_TRUE(first);
  // A hidden row must still count as received, or a message the user no longer sees would come
  // back on redelivery.
  first->show = 0;
  inDB([&](Connection& db) { ASSERT_TRUE(first->updateWithDB(db)); });

  LogCapture log;
  const int before = messageRows();
  // The envelope's id is 52 and the stored one's is 51, so the global id is all that marks it as a
  // duplicate.
  process(0, envelope(0, 52), false, 9500);
  EXPECT_EQ(messageRows(), before);
  EXPECT_TRUE(log.contains("receive exist 1v1 message"));

  // The album item has its own record and no row among the messages, so the count taken earlier
  // still holds. The lookup has to cover both places to find 9501.
  inDB([&](Connection& db) {
    const auto item = AlbumMedia::createMedia(QJsonObject{{"image_path", "a.jpg"}}, 2, 1, peer, 3, "album", 0, false);
    item->global_id = 9501;
    ASSERT_TRUE(item->createWithDB(db));
  });
  process(4, envelope(4, 53), false, 9501);
  EXPECT_EQ(messageRows(), before);
}

TEST_F(ProcessMessageTest, MessagesDeletedOnAnotherDeviceAreDropped) {
  inDB([&](Connection& db) {
    DeletedMessage deleted;
    deleted.global_id = 9600;
    deleted.is_deleted = true;
    ASSERT_TRUE(deleted.createWithDB(db));
    DeletedChatroom cleared;
    // Clearings are stored by conversation name; a one-to-one conversation is the peer's name
    // after "p-", here "p-peeruser".
    cleared.chatroom_name = QStringLiteral("p-") + peer;
    cleared.delete_time = serverMs;
    ASSERT_TRUE(cleared.createWithDB(db));
  });

  LogCapture log;
  // The server time is 10 ms after the clearing, so the clearing does not apply and only the mark
  // on this global id can drop the message.
  process(0, envelope(0, 61), false, 9600, serverMs + 10);
  EXPECT_FALSE(byGlobalId(9600));
  EXPECT_TRUE(log.contains("message 9600 drop by sync deleted"));

  // Older than the clearing: dropped; at the same millisecond: stored.
  process(0, envelope(0, 62), false, 9601, serverMs - 1);
  EXPECT_FALSE(byGlobalId(9601));
  process(0, envelope(0, 63), false, 9602, serverMs);
  EXPECT_TRUE(byGlobalId(9602));

  // The clearing of all history counts for every conversation.
  inDB([&](Connection& db) {
    DeletedChatroom all;
    all.chatroom_name = QString::fromLatin1(DeletedChatroom::kClearHistoryName);
    all.delete_time = serverMs + 100;
    ASSERT_TRUE(all.createWithDB(db));
  });
  // 99 ms after the peer's own clearing, which would let it through, and 1 ms before the clearing
  // of all history, which must drop it. At exactly 100 ms the next message is stored, so here too
  // the comparison is strict.
  process(0, envelope(0, 64), false, 9603, serverMs + 99);
  EXPECT_FALSE(byGlobalId(9603));
  process(0, envelope(0, 65), false, 9604, serverMs + 100);
  EXPECT_TRUE(byGlobalId(9604));
}

TEST_F(ProcessMessageTest, ControlTypesGiveTheirKindAndReadState) {
  // The read state does not simply follow selfMsg: types 30, 905, 908 and 909 from the peer are
  // stored as read, while the account's own 903 is not. Several types share a kind, such as 0, 60
  // and 600, and 1234 ends up as kind 0 like a text. An unplayed state of 0 is expected only for
  // the peer's kind 3; the account's own copy has 1.
  struct Case {
    int controlType;
    bool selfMsg;
    int kind;
    int readCount;
    qint64 readToDelete;
    int playStatus;
  };
  // Every envelope asks for 5 s read-to-delete; kinds that cannot be read-to-delete drop it.
  const QList<Case> cases = {
      {0, false, 0, 0, 5, 1},     {0, true, 0, 1, 5, 1},      {4, false, 2, 0, 5, 1},     {5, false, 3, 0, 5, 0},
      {5, true, 3, 1, 5, 1},      {605, false, 3, 0, 5, 0},   {6, false, 6, 0, 5, 1},     {7, false, 7, 0, 5, 1},
      {8, false, 8, 0, 5, 1},     {30, false, 30, 1, 0, 1},   {33, false, 33, 0, 5, 1},   {34, true, 34, 1, 5, 1},
      {35, false, 35, 0, 0, 1},   {60, false, 0, 0, 5, 1},    {61, false, 2, 0, 5, 1},    {600, false, 0, 0, 5, 1},
      {604, false, 2, 0, 5, 1},   {606, false, 6, 0, 5, 1},   {608, false, 8, 0, 5, 1},   {700, false, 700, 0, 0, 1},
      {701, false, 701, 0, 5, 1}, {702, true, 702, 1, 5, 1},  {710, false, 710, 0, 0, 1}, {715, true, 715, 1, 0, 1},
      {800, false, 800, 0, 0, 1}, {900, true, 900, 1, 0, 1},  {903, true, 903, 0, 0, 1},  {904, false, 904, 0, 0, 1},
      {905, false, 905, 1, 0, 1}, {908, false, 908, 1, 0, 1}, {909, false, 909, 1, 0, 1}, {1234, false, 0, 0, 5, 1},
  };
  // Used both as the global id and as the envelope's id and raised for each case, so no case can
  // be taken for a duplicate of an earlier one by either lookup.
  qint64 globalId = 9700;
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::stringWithFormat("type %d self %d", c.controlType, c.selfMsg ? 1 : 0).toStdString());
    QJsonObject env =
        c.selfMsg ? ownEnvelope(c.controlType, "other-device", globalId) : envelope(c.controlType, globalId);
    env["read_to_delete_millisecond"] = 5000;
    process(c.controlType, env, c.selfMsg, globalId);
    const ChatPtr row = byGlobalId(globalId);
    ++globalId;
    ASSERT_TRUE(row);
    EXPECT_EQ(row->messageType, c.kind);
    EXPECT_EQ(row->readCount, c.readCount);
    EXPECT_EQ(row->readToDeleteTime, c.readToDelete);
    EXPECT_EQ(row->playStatus, c.playStatus);
  }
}

TEST_F(ProcessMessageTest, ServiceAccountsGetARoomOfTheirOwnType) {
  QJsonObject env = envelope(0);
  // The name is the only change from an ordinary peer text, so the room type has to follow from
  // it.
  env["user_id"] = "@shopbot";
  process(0, env, false, 9800);
  const ChatPtr row = byGlobalId(9800);
  ASSERT_TRUE(row);
  const ChatRoomPtr room = roomOf("@shopbot", ChatRoom::kTypeBusiness);
  ASSERT_TRUE(room);
  EXPECT_EQ(row->chatroomId, static_cast<int>(*room->chatRoomId()));
  // Looking for the room under the person type as well shows that no second room was made for the
  // same name.
  EXPECT_FALSE(roomOf("@shopbot", ChatRoom::kTypePerson));
}

TEST_F(ProcessMessageTest, EnvelopesWithoutPayloadOrConversationAreDropped) {
  // Each case expects a log line of its own, because an empty table alone would not show which
  // check dropped the envelope.
  struct Case {
    const char* name;
    std::function<void(QJsonObject&)> change;
    bool selfMsg;
    const char* line;
  };
  const QList<Case> cases = {
      {"no hash_content", [](QJsonObject& e) { e.remove("hash_content"); }, false,
       "receive hash_content not NSString global_id: 9900 RETURN"},
      {"hash_content not text", [](QJsonObject& e) { e["hash_content"] = QJsonObject{}; }, false,
       "receive hash_content not NSString global_id: 9900 RETURN"},
      {"no hash_content_key", [](QJsonObject& e) { e["hash_content_key"] = QJsonValue::Null; }, false,
       "receive hash_content_key not NSString global_id: 9900 RETURN"},
      {"own without receiver", [](QJsonObject& e) { e.remove("receiver"); }, true,
       "error self msg but receiver is self"},
      {"own to itself", [this](QJsonObject& e) { e["receiver"] = accountName; }, true,
       "error self msg but receiver is self"},
      {"empty receiver", [](QJsonObject& e) { e["receiver"] = ""; }, true,
       "receive msg but chatroomAccountName.length = 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The receiver cases need an own message, since a peer's envelope is filed by its sender and
    // has no receiver to break.
    QJsonObject env = c.selfMsg ? ownEnvelope(0, "other-device") : envelope(0);
    c.change(env);
    LogCapture log;
    process(0, env, c.selfMsg, 9900);
    EXPECT_TRUE(log.contains(c.line));
    // Nothing is ever stored in this loop, so the count stays 0 throughout and the cases can share
    // global id 9900.
    EXPECT_EQ(messageRows(), 0);
  }
}

TEST_F(ProcessMessageTest, MissingHashTypeOrIdStillStoresTheRow) {
  // A key id that is not a number is stored as 0; decryption decides what follows.
  QJsonObject env = envelope(0, 81);
  // An array stands for any value that is not a number. Only the key id falls back to 0; the
  // cipher code beside it is kept.
  env["hash_id"] = QJsonArray{1};
  LogCapture log;
  process(0, env, false, 9950);
  const ChatPtr row = byGlobalId(9950);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->hashID, 0);
  EXPECT_EQ(row->hash_type, 2);
  EXPECT_TRUE(log.contains("receive hash_id not NSNumber global_id: 9950"));

  // Without a cipher code the row goes on to decryption with code 0.
  env = envelope(0, 82);
  env.remove("hash_type");
  process(0, env, false, 9951);
  EXPECT_TRUE(log.contains("receive hash_type not NSNumber global_id: 9951"));
  // The line with RETURN belongs to envelopes dropped for their payload, so its absence shows that
  // this one was not turned away there.
  EXPECT_FALSE(log.contains("receive hash_content not NSString global_id: 9951 RETURN"));
}

TEST_F(ProcessMessageTest, LaterDefaultKeyDateOfThePeerDropsTheKeyInUse) {
  const ChatRoomPtr room = ChatRoom::getOrCreateChatRoomByAccountName(peer, ChatRoom::kTypePerson);
  ASSERT_TRUE(room && room->ownContact);
  room->ownContact->encodeHashID = 1600000000000;
  room->ownContact->default_key_create_date = 1650000000000;
  // Saved before any message comes in, because the key in use and its date are compared as stored;
  // the checks below read the contact again for the same reason.
  room->ownContact->updateEncodeHashIDAndDefaultKeyCreateDate();

  // The same date keeps the key.
  QJsonObject env = envelope(0, 71);
  env["default_key_create_date"] = 1650000000000.0;
  process(0, env, false, 9960);
  ContactPtr contact = Contact::readByAccountName(peer);
  EXPECT_EQ(contact->encodeHashID, 1600000000000);

  // The account's own message from another device says nothing about the peer's key.
  QJsonObject own = ownEnvelope(0, "other-device", 72);
  // Later than the stored date, so only the sender keeps it from counting. Were it remembered,
  // 1660000000000 in the last step would be the earlier date and would not drop the key.
  own["default_key_create_date"] = 1690000000000.0;
  process(0, own, true, 9961);
  contact = Contact::readByAccountName(peer);
  EXPECT_EQ(contact->encodeHashID, 1600000000000);

  // A later date drops it and remembers the date.
  env = envelope(0, 73);
  // Sent as text here and as a number above: both forms must be understood.
  env["default_key_create_date"] = "1660000000000";
  process(0, env, false, 9962);
  contact = Contact::readByAccountName(peer);
  // Accepts an absent key id as well as 0, since both mean that no key is in use.
  EXPECT_FALSE(contact->encodeHashID.value_or(0));
  EXPECT_EQ(contact->default_key_create_date, 1660000000000);
}
