// Control information about existing messages against the emulator: read times in the read
// mode of the peer, the delete-for-everyone envelope in both message boxes and its list of own
// rows, and edits, which change the row only once the service confirmed them.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "ControlTestSupport.h"
#include "LogCapture.h"
#include "PublishToBobTestSupport.h"
#include "core/database/MessageHooks.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicerRead.h"
#include "core/engine/SyncDeleteArea.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/session/LoginManager.h"

namespace {

using controltest::Reported;
using controltest::storedMsg;
using sendtest::decodeEnvelope;
using sendtest::now;
using sendtest::SendTest;

// Both area factories and the edit wait are process-wide settings, so this fixture sets them up
// around the bob room of its base and takes them back in TearDown. A setting left behind would
// reach the tests that run after it.
class ControlTest : public sendtest::BobRoomTest {
 protected:
  void SetUp() override {
    // Servicers made from now on have the read and delete-sync areas.
    engine::ReadArea::install();
    engine::SyncDeleteArea::install();
    // The base comes last because it builds on servicers, and a factory registered after a
    // servicer was made would not reach that one.
    BobRoomTest::SetUp();
  }
  void TearDown() override {
    // The wait is static, so the 2 seconds one test sets would otherwise still hold in the next.
    PersistentIMManager::setEditConfirmWaitForTesting(std::nullopt);
    SendTest::TearDown();
    // An empty factory takes the area away again. This follows the base teardown, so the factories
    // stay in place while the fixture is being taken down.
    DNMRIMWebServicer::registerAreaFactory(DNMRIMWebServicer::AreaKind::Read, {});
    DNMRIMWebServicer::registerAreaFactory(DNMRIMWebServicer::AreaKind::SyncDelete, {});
  }

  // A sent text of alice's that the service numbered.
  ChatPtr sentText(const QString& text, qint64 globalId) {
    // Kind 0 is a text, and status 2 is a text past sending; status 1 would be one still on its
    // way.
    const ChatPtr row = ownRow(bob, 0, 2, {{"msg", text}});
    row->global_id = globalId;
    // An edit names its message by this number (it arrives as edit_global_id), so a row needs it
    // before it is edited.
    row->updateGlobalId();
    return row;
  }
  // Filters everything in bob's box and keeps the order of arrival. It does not wait, so call it
  // only once the sending has reported or the box has been polled.
  QList<QJsonObject> bobsOfType(int type) {
    QList<QJsonObject> out;
    for (const QJsonObject& envelope : bobsEnvelopes())
      if (envelope.value("type").toInt() == type) out << envelope;
    return out;
  }
};

// ---- edits ----

TEST_F(ControlTest, AConfirmedEditReachesThePeerAsTypeSeventyOneAndThenChangesTheRow) {
  const ChatPtr row = sentText(QStringLiteral("helo"), 4242);
  Reported reported;
  // The call returns before the outcome is known. The completion delivers 1 for a confirmed edit
  // and 0 for a failed one, and the row may be checked only after that.
  manager().sendEditMessage(row, QStringLiteral("bob"), QStringLiteral("hello"), reported.completion());
  ASSERT_TRUE(reported.wait());
  EXPECT_EQ(reported.get(), 1);

  const QList<QJsonObject> edits = bobsOfType(71);
  ASSERT_EQ(edits.size(), 1);
  const QJsonObject envelope = edits.first();
  // The message is named twice: by the number the service gave it, 4242, and by the id it has in
  // alice's own database.
  EXPECT_EQ(envelope.value("edit_global_id").toInteger(), 4242);
  EXPECT_EQ(envelope.value("msg_from").toInt(), 1);
  EXPECT_EQ(envelope.value("id").toInteger(), *row->chatId());
  EXPECT_EQ(envelope.value("uuid").toString(), uuidOf("alice"));
  EXPECT_EQ(envelope.value("duplicate_check_mode").toInt(), 0);
  // The new text travels only inside the encrypted part, so it has to be opened with bob's key
  // before it can be compared.
  const QJsonObject payload = MiscUtil::receiveJson(decodeEnvelope(envelope, bobKey)).object();
  EXPECT_EQ(payload.value("msg").toString(), "hello");

  // Read again from the database, since the object the caller holds could show the new text
  // without it ever having been stored.
  const ChatPtr stored = reread(row);
  ASSERT_TRUE(stored);
  EXPECT_EQ(storedMsg(row), "hello");
  EXPECT_EQ(stored->edited, 1);
  EXPECT_EQ(stored->fromUUID, uuidOf("alice"));
  ASSERT_TRUE(stored->send_time);
  // The edit gives the row a fresh send time in seconds; 120 seconds of slack allow for a slow
  // run.
  EXPECT_NEAR(*stored->send_time, now(), 120);
  // The caller's record and the interface follow.
  EXPECT_EQ(row->txtDict().value_or(QJsonObject()).value("msg").toString(), "hello");
  EXPECT_TRUE(hooks->updated().contains(*row->chatId()));
}

TEST_F(ControlTest, AnEditThatCannotBePublishedIsReportedFailedAndLeavesTheRowAsItWas) {
  // The bot has an account at the emulator, so its refusal cannot be put down to an unknown
  // receiver.
  emulator->addAccount(QStringLiteral("@shop"), QStringLiteral("shop-token"), 900);
  // The row and the arrangement are functions so that they run inside the loop, one case at a
  // time, and the row exists before the emulator is told to refuse. The line is a piece of the log
  // text that tells which reason stopped the edit.
  struct Case {
    const char* name;
    QString receiver;
    std::function<ChatPtr()> row;
    std::function<void()> arrange;
    const char* line;
  };
  const QList<Case> cases{
      {"a bot", QStringLiteral("@shop"), [&] { return sentText("one", 11); }, [] {}, "bot 暫時不支援edit"},
      {"no room", QString(), [&] { return sentText("two", 12); }, [] {}, "no room or contact"},
      {"still sending and expired", QStringLiteral("bob"),
       [&] {
         // Status 1 is still sending, and a time 400 seconds back puts the row beyond the age up
         // to which an unsent message may be edited.
         return ownRow(bob, 0, 1, {{"msg", "three"}}, now() - 400);
       },
       [] {}, "the message is expired"},
      {"never confirmed", QStringLiteral("bob"), [&] { return sentText("four", 14); },
       [&] {
         // The wait is cut to 2 seconds so that the test does not sit through the normal one. The
         // loop undoes neither this nor the refusal, so this case has to stay last.
         PersistentIMManager::setEditConfirmWaitForTesting(2);
         controltest::refuseEveryMessage(*emulator);
       },
       "not confirmed by the service"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChatPtr row = c.row();
    // Taken before the edit, because the row is the caller's own object and a wrongly applied edit
    // would change its text too.
    const QString before = row->text();
    c.arrange();
    // Capturing starts after the row and the arrangement are made, so the expected line must come
    // from the edit itself.
    testlog::LogCapture log;
    Reported reported;
    manager().sendEditMessage(row, c.receiver, QStringLiteral("changed"), reported.completion());
    ASSERT_TRUE(reported.wait());
    EXPECT_EQ(reported.get(), 0);
    EXPECT_TRUE(controltest::anyLineContains(log.lines(), c.line)) << log.lines().join('\n').toStdString();
    controltest::expectEditNotApplied(row, before, hooks->updated());
  }
  // Checked once for all four cases: not one of them may have put an edit into bob's box.
  EXPECT_TRUE(bobsOfType(71).isEmpty());
}

TEST_F(ControlTest, AFailedEditCanBeSentAgain) {
  const ChatPtr row = sentText(QStringLiteral("draft"), 31);
  // The shared check gets the wait setter and the sending as functions, so it can let one edit
  // fail and send again without knowing which manager call or receiver is used.
  controltest::expectAFailedEditCanBeSentAgain(
      *emulator, row, [](std::optional<double> seconds) { PersistentIMManager::setEditConfirmWaitForTesting(seconds); },
      [&](const QString& text, PersistentIMManager::ControlCompletion completion) {
        manager().sendEditMessage(row, QStringLiteral("bob"), text, std::move(completion));
      });
  // Only asks that an edit arrived, not how many, as the check may send more than once.
  EXPECT_FALSE(bobsOfType(71).isEmpty());
}

// ---- delete for everyone ----

TEST_F(ControlTest, TheDeleteListNamesOnlyOwnRowsTheWayTheirAuthorNamedThem) {
  // The fourth decimal shows how times become milliseconds: 1700000000.1234 goes out as the text
  // 1700000000123, while the server time 1700000001.5678 is rounded up to the number
  // 1700000001568.
  const ChatPtr own = ownRow(bob, 0, 2, {{"msg", "a"}}, 1700000000.1234);
  own->global_id = 77;
  own->server_time = 1700000001.5678;
  // Complete in every field the list needs, so only its sender can be the reason it is left out.
  auto peers = std::make_shared<Chat>();
  peers->sender = QStringLiteral("bob");
  peers->fromDevice = 1;
  peers->time = 1700000002.0;
  // An own row that came back from alice's other device.
  auto other = std::make_shared<Chat>();
  other->sender = QStringLiteral("alice");
  other->fromDevice = 0;
  // For such a row the id and time its author gave it count, not the local ones: the list must
  // show 9001 and 1700000003250, and the local time 1700000004.0 must not appear.
  other->tr_id = 9001;
  other->tr_time = 1700000003.25;
  other->time = 1700000004.0;
  // An own row that must still be left out: without a device nobody could tell whose numbering its
  // id belongs to, and the refusal is logged.
  auto noDevice = std::make_shared<Chat>();
  noDevice->sender = QStringLiteral("alice");
  // An own album photo, which keeps no device, goes by its own id.
  auto photo = std::make_shared<AlbumMedia>();
  photo->albumMediaId = 321;
  photo->sender = QStringLiteral("alice");
  photo->time = 1700000005.5;
  photo->global_id = 88;

  testlog::LogCapture log;
  // The rows are mixed on purpose. Two of the five drop out, and own, other and photo must keep
  // the order they were given in.
  const QString text = manager().deleteMsgsStringFormMessages({peers, own, noDevice, other, photo});
  const QJsonArray list = MiscUtil::receiveJson(text).array();
  ASSERT_EQ(list.size(), 3) << text.toStdString();
  EXPECT_EQ(list.at(0).toObject(), (QJsonObject{{"id", *own->chatId()},
                                                {"time", "1700000000123"},
                                                {"msg_from", 1},
                                                {"global_id", 77},
                                                {"server_time", qint64(1700000001568)}}));
  // This row has neither a global id nor a server time, and the comparison of whole objects
  // demands that both keys are absent, not null or 0.
  EXPECT_EQ(list.at(1).toObject(), (QJsonObject{{"id", 9001}, {"time", "1700000003250"}, {"msg_from", 0}}));
  EXPECT_EQ(list.at(2).toObject(),
            (QJsonObject{{"id", 321}, {"time", "1700000005500"}, {"msg_from", 0}, {"global_id", 88}}));
  EXPECT_TRUE(log.contains("Delete msg fail from Device is null"));
  // With nothing left the text is an empty JSON array and not an empty string.
  EXPECT_EQ(manager().deleteMsgsStringFormMessages({peers}), "[]");
}

TEST_F(ControlTest, ADeleteGoesWithOneEnvelopeToThePeersBoxAndTheAccountsOwn) {
  const ChatPtr first = sentText(QStringLiteral("x"), 501);
  const ChatPtr second = sentText(QStringLiteral("y"), 502);
  auto peers = std::make_shared<Chat>();
  peers->sender = QStringLiteral("bob");
  peers->fromDevice = 1;
  Reported reported;
  // Bob's row stands between the two own ones, so the list must skip it and still go on to the
  // second.
  manager().sendDeleteMessages({first, peers, second}, QStringLiteral("bob"), reported.completion());
  ASSERT_TRUE(reported.wait());
  EXPECT_EQ(reported.get(), 1);

  // Takes the envelopes as an argument because the same filter is needed for bob's box and for
  // alice's own.
  const auto ofType70 = [](const QList<QJsonObject>& envelopes) {
    QList<QJsonObject> out;
    for (const QJsonObject& envelope : envelopes)
      if (envelope.value("type").toInt() == 70) out << envelope;
    return out;
  };
  // The two boxes are polled apart from the completion, and each must hold exactly one deletion.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    return ofType70(bobsEnvelopes()).size() == 1 &&
           ofType70(envelopesIn(QStringLiteral("alice"), QStringLiteral("user/alice/MessageBox"))).size() == 1;
  }));
  const QJsonObject toBob = ofType70(bobsEnvelopes()).first();
  const QJsonObject toSelf =
      ofType70(envelopesIn(QStringLiteral("alice"), QStringLiteral("user/alice/MessageBox"))).first();
  EXPECT_EQ(toBob, toSelf);
  QStringList keys = toBob.keys();
  keys.sort();
  // The full key list is compared, so a field added to the envelope fails here as well as one that
  // was dropped.
  EXPECT_EQ(keys, (QStringList{"delete_msgs", "from", "receiver", "send_time", "type", "user_id", "uuid"}));
  EXPECT_EQ(toBob.value("user_id").toString(), "alice");
  EXPECT_EQ(toBob.value("from").toInt(), 1);
  EXPECT_EQ(toBob.value("receiver").toString(), "bob");
  EXPECT_EQ(toBob.value("uuid").toString(), uuidOf("alice"));
  // The send time is a text in milliseconds, hence the division before it is compared with
  // seconds.
  EXPECT_NEAR(toBob.value("send_time").toString().toDouble() / 1000, now(), 120);
  // The list is JSON text inside the JSON envelope, so it needs parsing a second time. Three rows
  // were handed in and two come out.
  const QJsonArray deleted = MiscUtil::receiveJson(toBob.value("delete_msgs").toString()).array();
  ASSERT_EQ(deleted.size(), 2);
  EXPECT_EQ(deleted.at(0).toObject().value("global_id").toInteger(), 501);
  EXPECT_EQ(deleted.at(1).toObject().value("global_id").toInteger(), 502);
}

TEST_F(ControlTest, ADeleteWithoutOwnRowsOrReceiverQueuesNothing) {
  auto peers = std::make_shared<Chat>();
  peers->sender = QStringLiteral("bob");
  peers->fromDevice = 1;
  const ChatPtr own = sentText(QStringLiteral("z"), 601);
  testlog::LogCapture log;
  Reported onlyPeers;
  manager().sendDeleteMessages({peers}, QStringLiteral("bob"), onlyPeers.completion());
  Reported noReceiver;
  // The row itself could be deleted here; only the null receiver stands in the way.
  manager().sendDeleteMessages({own}, QString(), noReceiver.completion());
  ASSERT_TRUE(onlyPeers.wait());
  ASSERT_TRUE(noReceiver.wait());
  EXPECT_EQ(onlyPeers.get(), 0);
  EXPECT_EQ(noReceiver.get(), 0);
  // The count is that of the rows passed in, and a null receiver is printed as (null).
  EXPECT_TRUE(log.contains("sendDeleteMessages -- messages.count:1 -- receiver: (null)"));
  // An empty task on the internal queue lets the work queued before it finish first. Without it
  // the empty request list below could merely mean that a request had not been made yet.
  runOn(manager().internalQueue(), [] {});
  EXPECT_TRUE(emulator->requests(QStringLiteral("/message/send_message/alice")).isEmpty());
}

// ---- read times ----

TEST_F(ControlTest, AReadTimeGoesInTheModeOfThePeersFriendship) {
  // The read times are uploaded through this area, so without it the polling further down could
  // only time out.
  const auto area = engine::ReadArea::of(*DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName("alice"));
  ASSERT_TRUE(area);
  // Friendship decides the mode, so it must be stored before the read time is filed.
  bob->ownContact->isFriend = true;
  bob->ownContact->update();
  const double moment = 1700000100.0;
  manager().sendReadTimeToSender(QStringLiteral("bob"), moment);
  // carol is no contact at all: read receipts to her are switched off.
  manager().sendReadTimeToSender(QStringLiteral("carol"), moment);
  testlog::LogCapture log;
  // An empty sender is logged and goes no further, while the two calls before it are still carried
  // out.
  manager().sendReadTimeToSender(QString());
  runOn(manager().internalQueue(), [] {});
  EXPECT_TRUE(log.contains("Persistent IM Manager sendReadTimeToSender sender nil"));

  // Both are uploaded on the read timer with the mode they were filed in.
  QJsonArray reads;
  ASSERT_TRUE(testsupport::spinUntil([&] {
    reads = emulator->control("message.state").toObject().value("reads").toArray();
    return reads.size() >= 2;
  }));
  QHash<QString, QJsonValue> disableOf;
  for (const QJsonValue& read : reads) {
    const QJsonObject entry = read.toObject();
    const QJsonValue topic = entry.value("topic");
    // The topic of an entry may be an object that holds the name or the bare name itself; both
    // forms are accepted.
    const QString name = topic.isObject() ? topic.toObject().value("topic").toString() : topic.toString();
    disableOf.insert(name, entry.value("disable"));
  }
  ASSERT_TRUE(disableOf.contains("user/bob/MessageBox"));
  ASSERT_TRUE(disableOf.contains("user/carol/MessageBox"));
  // Compared as not 1 instead of equal to 0, so an entry without the field also counts as receipts
  // switched on.
  EXPECT_NE(disableOf.value("user/bob/MessageBox").toInt(), 1);
  EXPECT_EQ(disableOf.value("user/carol/MessageBox").toInt(), 1);
}

TEST_F(ControlTest, APeersReadThatCameBeforeTheConfirmationIsTakenWhenTheConfirmationComes) {
  // Alice's computer receives too, as the application's does.
  DNMRIMMessageReceiveServicer::install();
  // Set before the account starts, so that the list is in place whenever a countdown begins.
  MessageHooks::setDuedateMessageList(hooks);
  DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("alice"));
  const auto receiver = DNMRIMMessageReceiveServicer::forAccount(QStringLiteral("alice"));
  ASSERT_TRUE(receiver);

  const ChatPtr row = ownRow(bob, 0, 1, {{"msg", "burn after reading"}});
  // A period of 30 seconds makes the row burn after reading, which gives the test a countdown to
  // observe.
  row->readToDeleteTime = 30;
  row->update();
  // Bob read it before alice's computer heard that the service took it: the row is still sending,
  // so the receipt changes nothing of it; the room keeps bob's read moment.
  const double readAt = now() + 5;
  receiver->processMessage_processRceiveReadTime(readAt, QStringLiteral("bob"));
  // The receipt is handled in the background. Once the room holds the read moment, the check that
  // the row is still at status 1 means something.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    const ChatRoomPtr room = ChatRoom::readByID(bob->chatRoomId());
    return room && room->lastReadTime == readAt;
  }));
  EXPECT_EQ(Chat::read(row->chatId().value_or(0))->sendStatus.value_or(-1), 1);

  // The confirmation compares the row with the read moment the room kept, so the status goes on to
  // 4, read, without a second receipt from bob.
  manager().publishChatToServer(row, bob->chatRoomId(), false);
  ChatPtr stored;
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        stored = Chat::read(row->chatId().value_or(0));
        return stored && stored->sendStatus == 4;
      },
      30000))
      << "the confirmed row shows read";
  ASSERT_TRUE(stored && stored->burnTime);
  // The 20 seconds of slack cover both a start at bob's read moment, 5 seconds ahead, and one at
  // the confirmation.
  EXPECT_NEAR(*stored->burnTime, now() + 30, 20) << "its countdown started";
  EXPECT_TRUE(testsupport::spinUntil([&] { return hooks->duedate().contains(*row->chatId()); }))
      << "handed to the auto-delete list";
  // The default system outlives the test, so the receiving servicer is taken out of it again.
  DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kMessageReceiveServicer),
                                                          nullptr);
}

}  // namespace
