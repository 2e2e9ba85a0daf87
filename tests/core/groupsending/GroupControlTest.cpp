// Deleting group messages for everyone and editing them, against the emulator: the delete
// envelope reaches the other members as a stored job that goes until the service takes it, its
// list names only the rows the account may take back, and an edit changes the row only once the
// service confirmed it. Whatever cannot be published is reported failed and changes nothing.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "ControlTestSupport.h"
#include "GroupSendTestSupport.h"
#include "LogCapture.h"
#include "MessageRows.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/UnFinishedControl.h"
#include "core/engine/SyncDeleteArea.h"
#include "core/rooms/AlbumMedia.h"

namespace {

using controltest::Reported;
using controltest::storedMsg;
using groupsendtest::GroupSendTest;
using MessageList = QList<std::shared_ptr<MessageProtocol>>;

const QString kGroupKey = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
constexpr qint64 kKeyVer = 1700000000123;

double now() {
  return platform::NetworkClock::sharedNetworkClock().now();
}

class GroupControl : public GroupSendTest {
 protected:
  void SetUp() override {
    // Servicers made from now on have the delete-sync area (the base fixture removes it again).
    engine::SyncDeleteArea::install();
    GroupSendTest::SetUp();
  }
  void TearDown() override {
    GroupIMManager::setEditConfirmWaitForTesting(std::nullopt);
    GroupSendTest::TearDown();
  }

  // A message of `sender` stored in the group. Own rows written here carry no tr_id; received
  // ones carry the author's id and time.
  static GroupChatPtr storedRow(qint64 groupId, const QString& sender, const QString& text,
                                std::optional<qint64> globalId, std::optional<qint64> trId = std::nullopt,
                                std::optional<double> time = std::nullopt, int status = 2) {
    const GroupChatPtr row = messagerows::group(static_cast<int>(groupId))
                                 .sender(sender)
                                 .status(status)
                                 .readCount(1)
                                 .receiver(QStringLiteral("*"))
                                 .fromDevice(1)
                                 .fromUUID(uuidOf(QStringLiteral("alice")))
                                 .readToDeleteTime(0)
                                 .time(time.value_or(now() - 30))
                                 .globalId(globalId)
                                 .build();
    if (globalId) row->server_time = row->time.value_or(0) + 0.5;
    if (trId) {
      row->tr_id = trId;
      row->tr_time = row->time.value_or(0) - 1;
    }
    row->setText(MiscUtil::dictionaryToString(QJsonObject{{"msg", text}}));
    EXPECT_TRUE(row->create());
    return row;
  }

  QList<QJsonObject> ofType(const QString& account, const QString& topic, int type) {
    QList<QJsonObject> out;
    for (const QJsonObject& envelope : envelopesIn(account, topic))
      if (envelope.value("type").toInt() == type) out << envelope;
    return out;
  }
  // Waits for one envelope of the type in bob's and carol's boxes; answers bob's.
  QJsonObject waitForBoth(const QString& topic, int type) {
    EXPECT_TRUE(testsupport::spinUntil(
        [&] { return ofType("bob", topic, type).size() == 1 && ofType("carol", topic, type).size() == 1; }));
    const QList<QJsonObject> bobs = ofType("bob", topic, type);
    if (bobs.isEmpty()) return {};
    EXPECT_EQ(bobs.first(), ofType("carol", topic, type).first()) << "every member gets the same envelope";
    return bobs.first();
  }

  static QList<std::shared_ptr<UnFinishedControl>> deleteJobs() {
    QList<std::shared_ptr<UnFinishedControl>> jobs;
    const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(QStringLiteral("alice"));
    if (!queue) return jobs;
    queue->inDatabase([&](database::Connection& db) {
      jobs = UnFinishedControl::listWithControlType(UnFinishedControl::kDeleteForEveryone, db);
    });
    return jobs;
  }
  static QJsonArray itemsOf(const QJsonObject& envelope) {
    return MiscUtil::receiveJson(envelope.value("delete_msgs").toString()).array();
  }
};

// ---- delete for everyone ----

TEST_F(GroupControl, TheDeleteListNamesEachRowAsItsAuthorDid) {
  // Written here: its own id and time.
  const GroupChatPtr own = storedRow(9, "alice", "a", 701, std::nullopt, 1700000000.1234);
  own->server_time = 1700000001.5678;
  // Written on alice's other device, so known by that device's id.
  const GroupChatPtr otherDevice = storedRow(9, "alice", "b", std::nullopt, 9001, 1700000004.0);
  otherDevice->fromDevice = 0;
  otherDevice->tr_time = 1700000003.25;
  const GroupChatPtr bobs = storedRow(9, "bob", "c", 703, 55, 1700000006.0);
  auto photo = std::make_shared<AlbumMedia>();
  photo->sender = QStringLiteral("alice");
  photo->albumMediaId = 12;
  photo->time = 1700000005.5;
  photo->global_id = 704;

  const QString text = GroupIMManager::deleteMsgsStringFormMessages({bobs, own, photo, otherDevice}, "alice", false);
  const QJsonArray list = MiscUtil::receiveJson(text).array();
  ASSERT_EQ(list.size(), 3) << text.toStdString();
  EXPECT_EQ(list.at(0).toObject(), (QJsonObject{{"id", *own->chatId()},
                                                {"time", "1700000000123"},
                                                {"msg_from", 1},
                                                {"global_id", 701},
                                                {"server_time", qint64(1700000001568)}}));
  EXPECT_EQ(list.at(1).toObject(),
            (QJsonObject{{"id", 12}, {"time", "1700000005500"}, {"msg_from", 0}, {"global_id", 704}}))
      << "a photo without a device counts as 0";
  EXPECT_EQ(list.at(2).toObject(), (QJsonObject{{"id", 9001}, {"time", "1700000003250"}, {"msg_from", 0}}))
      << "no global id or server time: neither key";

  // As an admin every row is named, another member's by the id its author gave it.
  const QJsonArray admin =
      MiscUtil::receiveJson(GroupIMManager::deleteMsgsStringFormMessages({bobs, own}, "alice", true)).array();
  ASSERT_EQ(admin.size(), 2);
  EXPECT_EQ(admin.at(0).toObject().value("id").toInteger(), 55);
  EXPECT_EQ(admin.at(0).toObject().value("time").toString(), QStringLiteral("1700000005000"));
  EXPECT_EQ(GroupIMManager::deleteMsgsStringFormMessages({bobs}, "alice", false), QStringLiteral("[]"));
  EXPECT_EQ(GroupIMManager::deleteMsgsStringFormMessages({}, "alice", true), QStringLiteral("[]"));
}

TEST_F(GroupControl, ADeleteReachesTheOtherMembersAsAJobThatGoesUntilTaken) {
  const GroupInfoPtr group = storeGroup({.id = 61});
  const GroupChatPtr first = storedRow(61, "alice", "x", 801);
  const GroupChatPtr second = storedRow(61, "alice", "y", 802);
  const GroupChatPtr third = storedRow(61, "alice", "z", 803);
  const GroupChatPtr bobs = storedRow(61, "bob", "w", 804, 17);

  Reported reported;
  groups().sendDeleteMessages({first, bobs, second, third}, group, reported.completion());
  ASSERT_TRUE(reported.wait());
  EXPECT_EQ(reported.get(), 1);

  const QJsonObject envelope = waitForBoth(topicOf(61), 70);
  QStringList keys = envelope.keys();
  keys.sort();
  EXPECT_EQ(keys, (QStringList{"delete_msgs", "from", "receiver", "send_time", "type", "user_id", "uuid"}));
  EXPECT_EQ(envelope.value("user_id").toString(), "alice");
  EXPECT_EQ(envelope.value("from").toInt(), 1);
  EXPECT_EQ(envelope.value("receiver").toString(), "*");
  EXPECT_EQ(envelope.value("uuid").toString(), uuidOf("alice"));
  EXPECT_NEAR(envelope.value("send_time").toString().toDouble() / 1000, now(), 120);
  const QJsonArray items = itemsOf(envelope);
  ASSERT_EQ(items.size(), 3) << "bob's message is not alice's to take back";
  EXPECT_EQ(items.at(0).toObject().value("global_id").toInteger(), 801);
  EXPECT_EQ(items.at(1).toObject().value("global_id").toInteger(), 802);
  EXPECT_EQ(items.at(2).toObject().value("global_id").toInteger(), 803);

  // The service took it: the stored job is gone. The rows themselves are the view's to change.
  EXPECT_TRUE(testsupport::spinUntil([] { return deleteJobs().isEmpty(); }));
  EXPECT_EQ(storedMsg(first), "x");
  EXPECT_EQ(GroupChat::read(*first->chatId())->messageType, GroupChat::kTypeText);
}

TEST_F(GroupControl, AnAdminDeleteNamesEveryRowAndSaysSo) {
  const GroupInfoPtr group = storeGroup({.id = 62});
  const GroupChatPtr own = storedRow(62, "alice", "mine", 811);
  const GroupChatPtr bobs = storedRow(62, "bob", "his", 812, 5);
  const GroupChatPtr carols = storedRow(62, "carol", "hers", 813, 6);
  Reported reported;
  groups().sendDeleteMessages({own, bobs, carols}, group, true, reported.completion());
  ASSERT_TRUE(reported.wait());
  EXPECT_EQ(reported.get(), 1);
  const QJsonObject envelope = waitForBoth(topicOf(62), 70);
  EXPECT_EQ(envelope.value("isAdminDelete").toInt(), 1);
  EXPECT_EQ(itemsOf(envelope).size(), 3);
}

TEST_F(GroupControl, InAnAnonymousGroupTheDeleteGoesUnderTheAnonymousName) {
  const GroupInfoPtr group = storeGroup({.id = 63, .type = 1, .anonymousName = "quiet fox"});
  const GroupChatPtr own = storedRow(63, "quiet fox", "hidden", 821);
  // Under the account's real name the row is not the account's in this group.
  const GroupChatPtr named = storedRow(63, "alice", "named", 822);
  Reported reported;
  groups().sendDeleteMessages({own, named}, group, reported.completion());
  ASSERT_TRUE(reported.wait());
  EXPECT_EQ(reported.get(), 1);
  const QJsonObject envelope = waitForBoth(topicOf(63, true), 70);
  EXPECT_EQ(envelope.value("user_id").toString(), "quiet fox");
  EXPECT_FALSE(envelope.contains("isAdminDelete"));
  const QJsonArray items = itemsOf(envelope);
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items.at(0).toObject().value("global_id").toInteger(), 821);
  EXPECT_TRUE(ofType("bob", topicOf(63), 70).isEmpty()) << "not the ordinary group box";
}

TEST_F(GroupControl, ADeleteWithoutAServicerIsStoredForTheNextRun) {
  const GroupInfoPtr group = storeGroup({.id = 64});
  const GroupChatPtr own = storedRow(64, "alice", "later", 831);
  DNMRIMSystem::defaultIMSystem().clearWithAccountName(QStringLiteral("alice"));
  ASSERT_FALSE(DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(QStringLiteral("alice")));

  Reported reported;
  groups().sendDeleteMessages({own}, group, reported.completion());
  ASSERT_TRUE(reported.wait());
  EXPECT_EQ(reported.get(), 1);
  const auto jobs = deleteJobs();
  ASSERT_EQ(jobs.size(), 1);
  const QJsonObject payload = MiscUtil::receiveJson(jobs.first()->payload).object();
  EXPECT_EQ(payload.value("topic").toString(), topicOf(64));
  EXPECT_EQ(payload.value("sendDict").toObject().value("type").toInt(), 70);
  EXPECT_EQ(itemsOf(payload.value("sendDict").toObject()).size(), 1);
  EXPECT_TRUE(envelopesIn("bob", topicOf(64)).isEmpty());
}

TEST_F(GroupControl, ADeleteThatNamesNothingIsReportedFailedAndSendsNothing) {
  const GroupInfoPtr group = storeGroup({.id = 65});
  const GroupInfoPtr nameless = storeGroup({.id = 66, .type = 1});
  const GroupChatPtr own = storedRow(65, "alice", "mine", 841);
  const GroupChatPtr bobs = storedRow(65, "bob", "his", 842, 3);
  struct Case {
    const char* name;
    MessageList rows;
    GroupInfoPtr group;
    const char* line;  // logged, or nullptr for no line
  };
  const QList<Case> cases{
      {"no rows", {}, group, "sendDeleteMessages -- messages.count:0 -- receiver: 65"},
      {"no group", {own}, nullptr, "sendDeleteMessages -- messages.count:1 -- receiver: (null)"},
      {"only another member's rows", {bobs}, group, nullptr},
      {"an anonymous group without an own name", {own}, nameless, "sendDeleteMessages: no own name in group 66"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testlog::LogCapture log;
    Reported reported;
    groups().sendDeleteMessages(c.rows, c.group, reported.completion());
    ASSERT_TRUE(reported.wait());
    EXPECT_EQ(reported.get(), 0);
    if (c.line) {
      EXPECT_TRUE(log.contains(QString::fromUtf8(c.line))) << log.lines().join('\n').toStdString();
    }
  }
  EXPECT_TRUE(deleteJobs().isEmpty());
  EXPECT_TRUE(emulator->requests(QStringLiteral("/message/send_message/alice")).isEmpty());
}

// ---- edits ----

TEST_F(GroupControl, AConfirmedEditReachesTheMembersAsTypeSeventyOneAndThenChangesTheRow) {
  const GroupInfoPtr group =
      storeGroup({.id = 70, .encryptMode = "GROUP_ENCRYPT", .keyVer = kKeyVer, .key = kGroupKey});
  const GroupChatPtr row = storedRow(70, "alice", "helo", 901);
  Reported reported;
  groups().sendEditMessage(row, group, QStringLiteral("hello"), reported.completion());
  ASSERT_TRUE(reported.wait());
  EXPECT_EQ(reported.get(), 1);

  const QJsonObject envelope = waitForBoth(topicOf(70), 71);
  EXPECT_EQ(envelope.value("id").toInteger(), *row->chatId()) << "written here: its own id";
  EXPECT_EQ(envelope.value("msg_from").toInt(-1), 1);
  EXPECT_EQ(envelope.value("duplicate_check_mode").toInt(-1), 0);
  EXPECT_EQ(envelope.value("edit_global_id").toInteger(), 901);
  EXPECT_EQ(envelope.value("hash_type").toInt(), 9);
  EXPECT_EQ(envelope.value("hash_id").toInteger(), kKeyVer);
  EXPECT_EQ(envelope.value("user_id").toString(), "alice");
  EXPECT_EQ(envelope.value("uuid").toString(), uuidOf("alice"));
  EXPECT_FALSE(envelope.contains("mention"));
  EXPECT_EQ(decrypt(envelope, kGroupKey), (QJsonObject{{"msg", "hello"}}));

  const GroupChatPtr stored = GroupChat::read(*row->chatId());
  ASSERT_TRUE(stored);
  EXPECT_EQ(storedMsg(row), "hello");
  EXPECT_EQ(stored->edited, 1);
  EXPECT_EQ(stored->fromUUID, uuidOf("alice"));
  ASSERT_TRUE(stored->send_time);
  EXPECT_NEAR(*stored->send_time, now(), 120);
  EXPECT_EQ(stored->global_id, 901) << "every other field stays";
  EXPECT_EQ(stored->sendStatus, 2);
  EXPECT_EQ(row->txtDict().value_or(QJsonObject()).value("msg").toString(), "hello") << "the caller's record follows";
  EXPECT_TRUE(hooks->updated().contains(*row->chatId()));
}

TEST_F(GroupControl, EditsNameTheMessageAsItsMembersKnowIt) {
  // Sent from alice's other device: known by that device's id.
  const GroupInfoPtr group = storeGroup({.id = 71});
  const GroupChatPtr otherDevice = storedRow(71, "alice", "from the phone", 911, 4321);
  otherDevice->fromDevice = 0;
  otherDevice->update();
  // In an anonymous group the author's row carries the anonymous name and keeps its own id.
  const GroupInfoPtr anonymous = storeGroup({.id = 72, .type = 1, .anonymousName = "quiet fox"});
  const GroupChatPtr hidden = storedRow(72, "quiet fox", "anon", 912);

  Reported first;
  Reported second;
  groups().sendEditMessage(GroupChat::read(*otherDevice->chatId()), group, "phone edit", first.completion());
  groups().sendEditMessage(hidden, anonymous, "anon edit", second.completion());
  ASSERT_TRUE(first.wait());
  ASSERT_TRUE(second.wait());
  EXPECT_EQ(first.get(), 1);
  EXPECT_EQ(second.get(), 1);

  const QJsonObject phone = waitForBoth(topicOf(71), 71);
  EXPECT_EQ(phone.value("id").toInteger(), 4321);
  EXPECT_EQ(phone.value("msg_from").toInt(-1), 0);
  EXPECT_EQ(decrypt(phone, tableKey(71)).value("msg").toString(), "phone edit");
  const QJsonObject anon = waitForBoth(topicOf(72, true), 71);
  EXPECT_EQ(anon.value("id").toInteger(), *hidden->chatId());
  EXPECT_EQ(anon.value("user_id").toString(), "quiet fox");
  EXPECT_FALSE(anon.contains("display_name"));
  EXPECT_EQ(storedMsg(hidden), "anon edit");
}

TEST_F(GroupControl, AnEditThatCannotBePublishedIsReportedFailedAndLeavesTheRowAsItWas) {
  const GroupInfoPtr group = storeGroup({.id = 80});
  // A group whose own key cannot encrypt anything.
  const GroupInfoPtr badKey = storeGroup({.id = 81, .encryptMode = "GROUP_ENCRYPT", .keyVer = kKeyVer, .key = "short"});
  auto gone = std::make_shared<GroupInfo>();
  gone->groupId = 82;
  struct Case {
    const char* name;
    std::function<GroupChatPtr()> row;
    GroupInfoPtr group;
    std::function<void()> arrange;
    const char* line;  // logged, or nullptr for no line
  };
  const QList<Case> cases{
      {"another member's message", [] { return storedRow(80, "bob", "his", 1001, 8); }, group, [] {}, nullptr},
      {"a group not stored (left or closed)", [] { return storedRow(82, "alice", "left", 1002); }, gone, [] {},
       "no group"},
      {"the row of another group", [] { return storedRow(81, "alice", "elsewhere", 1003); }, group, [] {}, "no group"},
      {"the cipher fails", [] { return storedRow(81, "alice", "secret", 1004); }, badKey, [] {}, "not encrypted"},
      {"still sending and expired",
       [] { return storedRow(80, "alice", "old", std::nullopt, std::nullopt, now() - 400, 1); }, group, [] {},
       "the message is expired"},
      {"never confirmed", [] { return storedRow(80, "alice", "lost", 1006); }, group,
       [this] {
         GroupIMManager::setEditConfirmWaitForTesting(2);
         controltest::refuseEveryMessage(*emulator);
       },
       "not confirmed by the service"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GroupChatPtr row = c.row();
    const QString before = row->text();
    c.arrange();
    testlog::LogCapture log;
    Reported reported;
    groups().sendEditMessage(row, c.group, QStringLiteral("changed"), reported.completion());
    ASSERT_TRUE(reported.wait());
    EXPECT_EQ(reported.get(), 0);
    EXPECT_EQ(controltest::anyLineContains(log.lines(), c.line), c.line != nullptr)
        << log.lines().join('\n').toStdString();
    for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(kGroupKey)) << "no key in the log";
    controltest::expectEditNotApplied(row, before, hooks->updated());
  }
  for (const qint64 id : {80, 81, 82})
    for (const char* member : {"bob", "carol"}) EXPECT_TRUE(ofType(member, topicOf(id), 71).isEmpty());
}

TEST_F(GroupControl, AFailedEditCanBeSentAgain) {
  const GroupInfoPtr group = storeGroup({.id = 90});
  const GroupChatPtr row = storedRow(90, "alice", "draft", 1101);
  controltest::expectAFailedEditCanBeSentAgain(
      *emulator, row, [](std::optional<double> seconds) { GroupIMManager::setEditConfirmWaitForTesting(seconds); },
      [&](const QString& text, GroupIMManager::ControlCompletion completion) {
        groups().sendEditMessage(row, group, text, std::move(completion));
      });
  EXPECT_FALSE(ofType("bob", topicOf(90), 71).isEmpty());
}

}  // namespace
