// The entries of fetched one-to-one pages: what is dropped before processing, what is recorded as
// processed, the service's sender as the one trusted, log uploads, read times, bot broadcasts and
// the secret base.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <future>
#include <mutex>

#include "ReceivingTestSupport.h"
#include "core/database/records/Chat.h"
#include "core/database/records/ProcessedSequenceId.h"
#include "core/foundation/DNMRLogManager.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"

using database::Connection;
using recordtest::LogCapture;

namespace {

// Milliseconds. receiveOne passes it as the entry's server time, while the envelope's own "time"
// lies 500 ms earlier, so the two values never coincide.
constexpr qint64 kServerMs = 1700000001000;

// The read times the entry hands on, kept apart from the servicer so that they outlive it.
struct ReadTimeCalls {
  // Guards calls, which the servicer appends to from its internal queue while the test thread
  // reads.
  std::mutex mutex;
  // Sender first, then the read time in seconds. Sorting the list therefore orders it by sender
  // name.
  QList<QPair<QString, double>> calls;
};

// Records the read times the entry hands on instead of applying them.
class ReadTimeServicer : public DNMRIMMessageReceiveServicer {
 public:
  explicit ReadTimeServicer(std::shared_ptr<ReadTimeCalls> calls) : calls_(std::move(calls)) {}
  // The base implementation is not called, so nothing is applied to the database. The arguments
  // arrive time first and are stored sender first.
  void processMessage_processRceiveReadTime(double readTime, const QString& sender) override {
    std::lock_guard lock(calls_->mutex);
    calls_->calls.append({sender, readTime});
  }

 private:
  std::shared_ptr<ReadTimeCalls> calls_;
};

}  // namespace

class PatchReceiveTest : public receivetest::ReceiveTest {
 protected:
  void SetUp() override {
    receivetest::ReceiveTest::SetUp();
    // Takes the place of a plain servicer, so that read times end up in readTimes. The name and
    // uuid set next are the ones ownEcho copies into its envelopes; without them the servicer
    // could not tell the account's own messages, or this device's echoes, from a peer's.
    servicer = std::make_shared<ReadTimeServicer>(readTimes);
    servicer->setUserName(accountName);
    servicer->setUuid(deviceUuid);
  }
  void TearDown() override {
    // The preference manager is a singleton, so the value 500 set by
    // ProcessedTestOfTheOlderFetchScheme would outlive that test. Resetting to 0 keeps its
    // sequence id limit away from later ones.
    AccountPreferenceManager::instance().setEarliestSequenceID(0, accountName);
    receivetest::ReceiveTest::TearDown();
  }

  // The baseline entry: a message with no receiver, group_id or display name. It is returned by
  // value, so a test can add, replace or remove fields without touching another's envelope.
  QJsonObject envelope(int type, const QString& sender) const {
    return QJsonObject{{"type", type},
                       {"user_id", sender},
                       {"id", 5},
                       {"time", kServerMs - 500},
                       {"uuid", "peer-device"},
                       {"hash_content", "ZW5jcnlwdGVk"},
                       {"hash_content_key", "content-key"},
                       {"hash_type", 2},
                       {"hash_id", qint64(1699999999000)}};
  }
  // A message the account itself sent to the peer from this very device. Sender and uuid both
  // match the servicer's; changing only the uuid turns it into a message from another own device.
  QJsonObject ownEcho(int type) const {
    QJsonObject env = envelope(type, accountName);
    env["uuid"] = deviceUuid;
    env["receiver"] = peer;
    return env;
  }

  // The end of the topic picks the handler, and whatever is neither a broadcast nor a secret base
  // goes to the message box one. That is how the malformed topic "user" reaches the check for a
  // missing owner.
  bool receive(const QString& topic, const engine::FetchedPage& page) {
    bool taken = false;
    inDB([&](Connection& db) {
      if (topic.endsWith(QLatin1String("/Broadcast"))) {
        taken = servicer->patchReceive_receiveBotBroadcast(page, topic, db);
      } else if (topic.endsWith(QLatin1String("/SecretBase"))) {
        taken = servicer->patchReceive_receiveSecretbaseMessage(page, topic, db);
      } else {
        taken = servicer->patchReceive_receiveMessageBox(page, topic, db);
      }
    });
    return taken;
  }
  // Sends a page of one entry whose global id is derived from the sequence id: 201 gives 7201. A
  // null recordSender leaves the service's sender equal to the envelope's, so the sender check
  // passes unless a test names someone else.
  bool receiveOne(const QString& topic, const QJsonObject& env, qint64 sequenceId,
                  const QString& recordSender = QString()) {
    return receive(topic, {fetched(topic, env, 7000 + sequenceId, sequenceId, kServerMs, recordSender)});
  }
  // Looks the row up by sequence id alone, whatever the topic, so every entry within a test needs
  // a number of its own.
  bool recorded(qint64 sequenceId) {
    bool found = false;
    inDB([&](Connection& db) { found = ProcessedSequenceId::readBySequenceId(sequenceId, db) != nullptr; });
    return found;
  }
  ContactPtr contact(const QString& name) {
    ContactPtr found;
    inDB([&](Connection& db) { found = Contact::readByAccountName(name, db); });
    return found;
  }
  // Asks the servicer directly, without receiving a page, so asking about the same id with several
  // kinds needs no entry to be fetched.
  bool processed(qint64 sequenceId, const QJsonObject& env) {
    bool answer = false;
    inDB([&](Connection& db) { answer = servicer->isProcessedSequenceId(sequenceId, env, db); });
    return answer;
  }

  const QString peer = QStringLiteral("peeruser");
  QList<QPair<QString, double>> readTimeCalls() {
    // The list is copied under the lock, so callers can sort and read their copy without holding
    // it.
    std::lock_guard lock(readTimes->mutex);
    return readTimes->calls;
  }

  std::shared_ptr<ReadTimeCalls> readTimes = std::make_shared<ReadTimeCalls>();
};

TEST_F(PatchReceiveTest, DroppedRecordsLeaveNoProcessedRow) {
  {
    auto blocked = std::make_shared<Contact>();
    blocked->accountName = QStringLiteral("blockeduser");
    blocked->isBlock = true;
    inDB([&](Connection& db) { ASSERT_TRUE(blocked->createWithDB(db)); });
  }
  QJsonObject withNullGroup = envelope(0, peer);
  // The key is present with a null value, and the entry is still dropped as a group message:
  // presence counts, not the value.
  withNullGroup["group_id"] = QJsonValue::Null;
  QJsonObject withoutSender = envelope(0, peer);
  // The table gives this case an explicit service sender, since the envelope has none left to take
  // it from.
  withoutSender.remove("user_id");

  struct Case {
    const char* name;
    QString topic;
    QJsonObject env;
    QString recordSender;  // null: the envelope's
    QString line;
  };
  const QString box = messageBoxTopic();
  // The bot is both owner of the topic and sender here. A message from the account itself on the
  // same box is accepted, as the kinds test shows.
  const QString botBox = QStringLiteral("bot/@helpbot/MessageBox");
  const QList<Case> cases{
      {"group_id null", box, withNullGroup, QString(), "receive 1v1 message but have group_id"},
      {"no user_id", box, withoutSender, QStringLiteral("peeruser"), "receive no sender message"},
      {"topic without owner", QStringLiteral("user"), envelope(0, peer), QString(), "receive 1v1 message no topicUser"},
      {"bot's own message on its box", botBox, envelope(0, QStringLiteral("@helpbot")), QString(),
       "不是自己的Topic sender也不是自己 就不要處理這條訊息了"},
      {"blocked sender", box, envelope(0, QStringLiteral("blockeduser")), QString(),
       "receive Block user message. blockeduser"},
      {"old kind", box, envelope(120, peer), QString(), "receive old type message"},
      {"old kind 92", box, envelope(92, peer), QString(), "receive old type message"},
  };
  // Incremented before use, so the seven cases take 101 to 107.
  qint64 sequenceId = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case: the last two expect the same line, and one shared capture would
    // let the first satisfy the second.
    LogCapture log;
    // A dropped entry still answers true. The drop shows only in the log line and the missing row.
    EXPECT_TRUE(receiveOne(c.topic, c.env, ++sequenceId, c.recordSender));
    EXPECT_TRUE(log.contains(c.line)) << log.lines().join('\n').toStdString();
    EXPECT_FALSE(recorded(sequenceId));
  }
}

// The sender is the one the service names; an envelope claiming someone else is dropped before
// anything is done in the claimed sender's name.
TEST_F(PatchReceiveTest, EnvelopeSenderMustMatchTheServiceSender) {
  const QString box = messageBoxTopic();
  {
    LogCapture log;
    EXPECT_TRUE(receiveOne(box, envelope(0, QStringLiteral("claimeduser")), 201, QStringLiteral("realuser")));
    EXPECT_FALSE(recorded(201));
    // Neither name may become a contact, which puts the sender check ahead of the step that
    // auto-adds senders.
    EXPECT_FALSE(contact(QStringLiteral("claimeduser")));
    EXPECT_FALSE(contact(QStringLiteral("realuser")));
    EXPECT_EQ(log.lines(QStringLiteral("receive 1v1 message sender claimeduser does not match")).size(), 1);
  }
  {
    // A peer claiming to be the account (an own-device delete, say) is not taken as own.
    LogCapture log;
    EXPECT_TRUE(receiveOne(box, ownEcho(70), 202, peer));
    EXPECT_FALSE(recorded(202));
    // A genuine echo of kind 70 leaves no processed row either, so the missing row alone would not
    // prove the rejection. This line does.
    EXPECT_EQ(log.lines(QStringLiteral("receive 1v1 message sender ")).size(), 1);
  }
  {
    LogCapture log;
    EXPECT_TRUE(receiveOne(box, envelope(0, peer), 203, QStringLiteral("")));
    EXPECT_FALSE(recorded(203));
    EXPECT_EQ(log.lines(QStringLiteral("receive 1v1 message sender ")).size(), 1);
  }
  // The matching sender is auto-added with the display name the envelope carries.
  QJsonObject named = envelope(999, peer);
  // The accented letter takes two bytes in UTF-8, so decoding the name as Latin-1 would fail the
  // comparison below.
  named["display_name_b64"] = QString::fromLatin1(QStringLiteral("Péter").toUtf8().toBase64());
  EXPECT_TRUE(receiveOne(box, named, 204));
  EXPECT_TRUE(recorded(204));
  ASSERT_TRUE(contact(peer));
  EXPECT_EQ(contact(peer)->displayName, QStringLiteral("Péter"));

  QJsonObject badName = envelope(999, QStringLiteral("otherpeer"));
  // Qt's default Base64 decoding skips characters outside the alphabet and would still yield some
  // bytes. The name must fall back to the account name instead, and the entry is accepted all the
  // same.
  badName["display_name_b64"] = QStringLiteral("%%%not base64");
  EXPECT_TRUE(receiveOne(box, badName, 205));
  ASSERT_TRUE(contact(QStringLiteral("otherpeer")));
  EXPECT_EQ(contact(QStringLiteral("otherpeer"))->displayName, QStringLiteral("otherpeer"));
}

TEST_F(PatchReceiveTest, EveryKindThatReachedDispatchIsRecordedExceptOwnDeviceEchoes) {
  const QString box = messageBoxTopic();
  QJsonObject withoutType = envelope(0, peer);
  withoutType.remove("type");
  QJsonObject ownOtherDevice = ownEcho(70);
  // Differs from the echo cases in the uuid only, yet is expected to be recorded: the exception is
  // for this device, not for the whole account.
  ownOtherDevice["uuid"] = QStringLiteral("another-device-of-mine");

  struct Case {
    const char* name;
    QJsonObject env;
    bool recorded;
  };
  const QList<Case> cases{
      {"no type", withoutType, true},
      {"unknown kind", envelope(4242, peer), true},
      {"service-account menu", envelope(62, peer), true},
      {"delete from the peer", envelope(70, peer), true},
      {"edit from the peer", envelope(71, peer), true},
      {"reminder", envelope(400, peer), true},
      {"reminder not read", envelope(401, peer), true},
      {"delete echoed to this device", ownEcho(70), false},
      {"edit echoed to this device", ownEcho(71), false},
      {"delete from another own device", ownOtherDevice, true},
  };
  qint64 sequenceId = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(receiveOne(box, c.env, ++sequenceId));
    EXPECT_EQ(recorded(sequenceId), c.recorded);
  }

  // The account's own message on a bot's box is taken.
  EXPECT_TRUE(receiveOne(QStringLiteral("bot/@helpbot/MessageBox"), envelope(4242, accountName), 400));
  EXPECT_TRUE(recorded(400));
}

// Only the account's own devices may have this device upload its logs; the request is recorded
// as processed either way.
TEST_F(PatchReceiveTest, LogUploadIsHonouredOnlyFromOwnDevices) {
  {
    LogCapture log;
    EXPECT_TRUE(receiveOne(messageBoxTopic(), envelope(1000, peer), 501));
    EXPECT_TRUE(recorded(501));
    EXPECT_TRUE(log.contains(QStringLiteral("ignore log upload request from peeruser")));
    EXPECT_FALSE(log.contains(QStringLiteral("receive log upload request from own device")));
  }
  // Answers every upload at once with status 503, so the request can be honoured without any log
  // leaving the test.
  DNMRLogManager::setUploadCall([](const QByteArray&, const QString&, DNMRLogManager::UploadReply reply) {
    reply(QVariant(), 503, std::nullopt);
  });
  QJsonObject request = envelope(1000, accountName);
  request["uuid"] = QStringLiteral("another-device-of-mine");
  // Opened after the peer's capture has gone out of scope, so the check for no "ignore" lines sees
  // only the own-device request.
  LogCapture log;
  EXPECT_TRUE(receiveOne(messageBoxTopic(), request, 502));
  EXPECT_TRUE(recorded(502));
  EXPECT_TRUE(log.contains(QStringLiteral("receive log upload request from own device")));
  EXPECT_TRUE(log.lines(QStringLiteral("ignore log upload request")).isEmpty());
  // The upload call is static and would otherwise stay in place for later tests.
  DNMRLogManager::setUploadCall(nullptr);
}

TEST_F(PatchReceiveTest, ReadTimesGoOutOncePerPeerWithTheLaterTimeOnTheInternalQueue) {
  const QString box = messageBoxTopic();
  const QString other = QStringLiteral("otherpeer");
  QJsonObject mine = envelope(0, accountName);
  mine["receiver"] = peer;
  // The peer has two messages, 601 and 603, and the later server time, 1700000003000 ms, goes out
  // as 1700000003.0 s. The other peer has only 602, giving 1700000002.0. The account's own message
  // 604 and the delete 605 are later still but must not move any read time.
  const engine::FetchedPage page{
      fetched(box, envelope(0, peer), 8001, 601, 1700000001000),
      fetched(box, envelope(0, other), 8002, 602, 1700000002000),
      fetched(box, envelope(0, peer), 8003, 603, 1700000003000),
      fetched(box, mine, 8004, 604, 1700000004000),
      fetched(box, envelope(70, peer), 8005, 605, 1700000005000),
  };
  EXPECT_TRUE(receive(box, page));
  // The hand-over is queued, not done inside receive. An empty block run synchronously behind it
  // returns only once the queue has got past it.
  ASSERT_TRUE(servicer->internalQueue()->sync([] {}));
  auto calls = readTimeCalls();
  // The order of the calls is not part of the contract. After sorting, "otherpeer" comes before
  // "peeruser".
  std::sort(calls.begin(), calls.end());
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(calls.at(0).first, other);
  EXPECT_DOUBLE_EQ(calls.at(0).second, 1700000002.0);
  EXPECT_EQ(calls.at(1).first, peer);
  EXPECT_DOUBLE_EQ(calls.at(1).second, 1700000003.0);
}

// The follow-up holds the servicer weakly: a servicer released before it runs gets no call.
TEST_F(PatchReceiveTest, ReadTimeFollowUpDoesNotKeepTheServicerAlive) {
  const QString box = messageBoxTopic();
  // Fetched now because the servicer is gone by the time the queue is needed again.
  const auto queue = servicer->internalQueue();
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  // Holds the queue until the gate opens, so the follow-up queued by the next receive cannot run
  // before the servicer is released. A shared future is used because it can be copied into the
  // block.
  queue->async([opened] { opened.wait(); });

  EXPECT_TRUE(receive(box, {fetched(box, envelope(0, peer), 8101, 611, 1700000001000)}));
  servicer.reset();
  gate.set_value();
  // Waits until the follow-up has had its turn. Without this, an empty list might only mean that
  // it had not run yet.
  ASSERT_TRUE(queue->sync([] {}));
  EXPECT_TRUE(readTimeCalls().isEmpty());
}

TEST_F(PatchReceiveTest, ProcessedTestOfTheOlderFetchScheme) {
  const QJsonObject text = envelope(0, peer);
  const QJsonObject remove = envelope(70, peer);
  const QJsonObject reaction = envelope(200, peer);

  // Without an earliest sequence id nothing is older.
  EXPECT_FALSE(processed(1, text));
  EXPECT_FALSE(processed(1, remove));

  // With 500 as the limit, 499 counts as processed for content and control kinds alike, and 501
  // for neither, as no row is recorded for it.
  ASSERT_TRUE(AccountPreferenceManager::instance().setEarliestSequenceID(500, accountName));
  EXPECT_TRUE(processed(499, text));
  EXPECT_FALSE(processed(501, text));
  EXPECT_TRUE(processed(499, remove));
  EXPECT_FALSE(processed(501, remove));

  // A recorded sequence id counts for control kinds and reactions, not for content.
  inDB([&](Connection& db) {
    ProcessedSequenceId row;
    // Above the limit of 500, so a true answer for 777 can come only from the recorded row and not
    // from its age.
    row.sequence_id = 777;
    row.create_time = 1;
    ASSERT_TRUE(row.createWithDB(db));
  });
  EXPECT_TRUE(processed(777, remove));
  EXPECT_TRUE(processed(777, reaction));
  EXPECT_FALSE(processed(777, text));
  QJsonObject withoutType = text;
  withoutType.remove("type");
  // An envelope without a type is treated like content: the recorded row does not count for it.
  EXPECT_FALSE(processed(777, withoutType));
}

TEST_F(PatchReceiveTest, BotBroadcastTakesTheBotNameWithItsAtSign) {
  const QString topic = QStringLiteral("bot/@newsbot/Broadcast");
  // The envelope names the bot without "@": the same bot.
  EXPECT_TRUE(receiveOne(topic, envelope(4242, QStringLiteral("newsbot")), 701, QStringLiteral("@newsbot")));
  EXPECT_TRUE(contact(QStringLiteral("@newsbot")));
  EXPECT_FALSE(contact(QStringLiteral("newsbot")));
  // The same kind 4242 is recorded when it comes through a message box; a broadcast leaves no
  // processed row.
  EXPECT_FALSE(recorded(701));

  // A topic whose bot name lacks "@" is skipped without a trace.
  EXPECT_TRUE(receiveOne(QStringLiteral("bot/sportsbot/Broadcast"), envelope(4242, QStringLiteral("@sportsbot")), 702));
  // The sender does carry the "@" here, so the topic's bare bot name is the only thing that can
  // have stopped the contact from being made.
  EXPECT_FALSE(contact(QStringLiteral("@sportsbot")));

  // Another sender than the service's is dropped.
  LogCapture log;
  EXPECT_TRUE(receiveOne(topic, envelope(0, QStringLiteral("@newsbot")), 703, QStringLiteral("@spoofbot")));
  EXPECT_FALSE(contact(QStringLiteral("@spoofbot")));
  EXPECT_EQ(log.lines(QStringLiteral("receive 1v1 message sender @newsbot does not match")).size(), 1);

  // A blocked bot is dropped.
  inDB([&](Connection& db) { db.executeUpdate("UPDATE Contact SET block = 1 WHERE account_name = ?", {"@newsbot"}); });
  // Confirms that the direct update took effect. Service sender and envelope agree in the next
  // entry, so the block is the one reason left to drop it.
  ASSERT_TRUE(contact(QStringLiteral("@newsbot"))->isBlock);
  EXPECT_TRUE(receiveOne(topic, envelope(0, QStringLiteral("@newsbot")), 704));
  EXPECT_TRUE(log.contains(QStringLiteral("receive Block user message. @newsbot")));
}

TEST_F(PatchReceiveTest, SecretBaseMakesItsContactAndRoomOnce) {
  const QString topic = QStringLiteral("user/%1/SecretBase").arg(accountName);
  const QString name = QStringLiteral("#secretbase_%1").arg(accountName);
  QJsonObject withoutType = envelope(0, accountName);
  withoutType.remove("type");

  // An entry without a type is enough to create the contact and its room, though no processed row
  // is written.
  EXPECT_TRUE(receiveOne(topic, withoutType, 801));
  EXPECT_FALSE(recorded(801));
  const ContactPtr first = contact(name);
  ASSERT_TRUE(first);
  ChatRoomPtr room;
  inDB([&](Connection& db) { room = ChatRoom::readByAccountName(name, 0, db); });
  ASSERT_TRUE(room && room->chatRoomId());

  // An empty page goes through the same handler and must not add a second contact or room.
  EXPECT_TRUE(receive(topic, {}));
  int contacts = 0;
  int rooms = 0;
  // Rows are counted in SQL because a lookup by name returns a single record and would hide a
  // duplicate.
  inDB([&](Connection& db) {
    auto rs = db.executeQuery("SELECT id FROM Contact WHERE account_name = ?", {name});
    while (rs.next()) ++contacts;
    auto roomRows = db.executeQuery("SELECT id FROM ChatRoom WHERE contact_id = ?", {*first->contactId()});
    while (roomRows.next()) ++rooms;
  });
  EXPECT_EQ(contacts, 1);
  EXPECT_EQ(rooms, 1);

  LogCapture log;
  // The envelope names the account but the service names the peer, so the sender check holds for
  // this topic too.
  EXPECT_TRUE(receiveOne(topic, envelope(0, accountName), 802, peer));
  EXPECT_EQ(log.lines(QStringLiteral("receive 1v1 message sender ")).size(), 1);
  EXPECT_TRUE(receiveOne(topic, envelope(3000, accountName), 803));
  EXPECT_TRUE(log.contains(QStringLiteral("receive old type message")));
}

// Content goes on to be stored under the checked sender; kinds a topic ignores store nothing.
TEST_F(PatchReceiveTest, ContentReachesTheStoreUnderTheCheckedSender) {
  // Recent, so that the undecodable rows are kept to wait for their key.
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  const auto recent = [now](QJsonObject env) {
    // The fixed time in the baseline envelope is far in the past. The pages below also carry now
    // as their server time, so both times are recent.
    env["time"] = now - 500;
    return env;
  };
  const QString box = messageBoxTopic();
  const QString broadcast = QStringLiteral("bot/@newsbot/Broadcast");
  const QString bot = QStringLiteral("@newsbot");
  EXPECT_TRUE(receive(box, {fetched(box, recent(envelope(0, peer)), 9001, 901, now),
                            fetched(box, recent(envelope(62, peer)), 9002, 902, now)}));
  EXPECT_TRUE(
      receive(broadcast, {fetched(broadcast, recent(envelope(0, QStringLiteral("newsbot"))), 9003, 903, now, bot),
                          fetched(broadcast, recent(envelope(5, QStringLiteral("newsbot"))), 9004, 904, now, bot)}));

  const ChatPtr text = Chat::readByGlobalID(9001, std::nullopt);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->sender, peer);
  // Kind 62 is recorded as processed on this topic, yet it must not produce a message row.
  EXPECT_FALSE(Chat::readByGlobalID(9002, std::nullopt));
  const ChatPtr botText = Chat::readByGlobalID(9003, std::nullopt);
  ASSERT_TRUE(botText);
  // The envelope said "newsbot"; the stored sender has the "@" of the service's name.
  EXPECT_EQ(botText->sender, bot);
  EXPECT_FALSE(Chat::readByGlobalID(9004, std::nullopt));
}
