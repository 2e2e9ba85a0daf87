// Group keys, member lists and bots, one group's data, announcement checks, renaming and the
// message survival time.
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

#include "LogCapture.h"
#include "RetainedTestSupport.h"
#include "core/crypto/HashKey.h"
#include "core/database/MessageHooks.h"
#include "core/database/ResultSet.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/Contact.h"
#include "platform/NetworkClock.h"

namespace retainedtest {
namespace {

class GroupKeyTest : public RetainedTest {};

TEST_F(GroupKeyTest, OwnCopyOfTheKeyIsStoredForItsVersion) {
  giveAliceKeyPair();
  const QString key = HashKey::createRandomAESKeyString();
  makeGroup(300, {{"keyVer", qint64(1700000000000)}, {"chatKey", key}, {"encryptMode", "GROUP_ENCRYPT"}});
  ASSERT_EQ(sync(), 1);  // first meeting: the row
  ASSERT_EQ(sync(), 1);  // then its key
  const GroupInfoPtr group = stored(300);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->keyVer, 1700000000000);
  EXPECT_EQ(group->encryptMode, "GROUP_ENCRYPT");
  EXPECT_EQ(storedKey(300, 1700000000000), key);
}

// One member that cannot unwrap its copy reports it and keeps the group's key version; the group's
// key stays on the service for everyone, and the next copy, wrapped afresh, is stored.
TEST_F(GroupKeyTest, UnreadableCopyNeverClearsTheGroupsKey) {
  giveAliceKeyPair();
  const QString key = HashKey::createRandomAESKeyString();
  makeGroup(301, {{"keyVer", qint64(1700000000001)}, {"chatKey", key}});
  emulator->control("groups.badCopy", {{"id", 301}, {"account", "alice"}});
  testlog::LogCapture log;
  // A group met for the first time asks for its data, and with it the copy, right away.
  ASSERT_EQ(sync(), 1);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !serviceGroup(301).value("needKey").toArray().isEmpty(); }, 15000));
  EXPECT_EQ(serviceGroup(301).value("needKey").toArray(), QJsonArray{"alice"});
  EXPECT_EQ(serviceGroup(301).value("chatKey").toString(), key);
  EXPECT_EQ(serviceGroup(301).value("keyVer").toVariant().toLongLong(), 1700000000001);
  EXPECT_EQ(stored(301)->keyVer, 1700000000001);
  EXPECT_TRUE(storedKey(301, 1700000000001).isEmpty());
  EXPECT_TRUE(storedKey(301, 0).isEmpty());
  EXPECT_TRUE(log.contains("handleAddGroupEnryptKey RSA decrypt FAIL group:301"));
  // No wrapped key (Base64 of a 2048-bit block) reaches a log line.
  const QRegularExpression wrapped(QStringLiteral("[A-Za-z0-9+/]{300,}"));
  for (const QString& line : log.lines()) EXPECT_FALSE(wrapped.match(line).hasMatch()) << line.toStdString();

  ASSERT_EQ(sync(), 1);
  EXPECT_EQ(storedKey(301, 1700000000001), key);
}

TEST_F(GroupKeyTest, AskedForAKeyWithoutOneMakesAndUploadsANewKey) {
  makeGroup(302);
  ASSERT_EQ(sync(), 1);
  emulator->control("groups.askUpload", {{"id", 302}, {"account", "alice"}});
  ASSERT_EQ(sync(), 1);
  // The start's own list sync may have asked as well, and its key may replace the first one on
  // the service a moment later: compared once this computer holds the service's version.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        const qint64 here = stored(302)->keyVer.value_or(0);
        return here > 0 && here == serviceGroup(302).value("keyVer").toVariant().toLongLong();
      },
      15000));
  const qint64 version = *stored(302)->keyVer;
  const QJsonObject onService = serviceGroup(302);
  EXPECT_EQ(onService.value("keyVer").toVariant().toLongLong(), version);
  EXPECT_EQ(storedKey(302, version), onService.value("chatKey").toString());
  EXPECT_EQ(storedKey(302, version).size(), 64);
}

TEST_F(GroupKeyTest, AskedForTheCurrentKeyHandsItInAgain) {
  giveAliceKeyPair();
  const QString key = HashKey::createRandomAESKeyString();
  makeGroup(303, {{"keyVer", qint64(1700000000003)}, {"chatKey", key}});
  ASSERT_EQ(sync(), 1);
  ASSERT_EQ(sync(), 1);
  ASSERT_EQ(storedKey(303, 1700000000003), key);
  emulator->clearRequests();
  EXPECT_EQ(await([&](auto done) { servicer->handleNeedUploadGroupEnryptKey(stored(303), done); }), 1);
  const QJsonObject upload = emulator->lastRequest("/api/v4/chatroom/chat-key").value("json").toObject();
  EXPECT_EQ(upload.value("keyVer").toVariant().toLongLong(), 1700000000003);
  EXPECT_EQ(serviceGroup(303).value("chatKey").toString(), key);
}

TEST_F(GroupKeyTest, RefusalsStoreNoKey) {
  makeGroup(304);
  ASSERT_EQ(sync(), 1);
  const GroupInfoPtr group = stored(304);
  // Without a stored key there is nothing to hand in.
  emulator->clearRequests();
  EXPECT_EQ(await([&](auto done) { servicer->handleNeedUploadGroupEnryptKey(group, done); }),
            DNMRIMRetainMessageServicer::kLocalFailure);
  EXPECT_EQ(emulator->requests("/api/v4/chatroom/chat-key").size(), 0);
  // A lock another member holds: no key is made or sent.
  emulator->respond({{"path", "/api/v4/chatroom/lock-update-chat-key"}, {"json", QJsonObject{{"status", 43}}}});
  EXPECT_EQ(
      await([&](auto done) {
        inDB([&](database::Connection& db) { servicer->handleNeedCreateAndUploadGroupEnryptKey(group, db, done); });
      }),
      43);
  // An upload the service refuses leaves the version and the key table as they were.
  emulator->respond({{"path", "/api/v4/chatroom/chat-key"}, {"json", QJsonObject{{"status", 6}}}});
  EXPECT_EQ(
      await([&](auto done) {
        inDB([&](database::Connection& db) { servicer->handleNeedCreateAndUploadGroupEnryptKey(group, db, done); });
      }),
      6);
  EXPECT_EQ(emulator->requests("/api/v4/chatroom/chat-key").size(), 1);
  EXPECT_FALSE(stored(304)->keyVer.value_or(0) > 0);
  qint64 rows = -1;
  inDB([&](database::Connection& db) {
    auto rs = db.executeQuery(QStringLiteral("SELECT COUNT(*) AS n FROM GroupKey WHERE group_id = 304"), {});
    if (rs.next()) rows = rs.longLongIntForColumn(QStringLiteral("n"));
  });
  EXPECT_EQ(rows, 0);
}

// Three synchronisations asked for at once while alice is asked for a new group key: the first one
// makes and hands in the key; the two others wait for it and are served by one more run, whose list
// no longer asks for a key. The key is replaced once.
TEST_F(GroupKeyTest, SyncsAskedForTogetherReplaceTheKeyOnce) {
  makeGroup(305);
  const QString listPath = QStringLiteral("/brisvane/chatroom/data");
  emulator->clearRequests();
  ASSERT_EQ(sync(), 1);
  // The list brought a group not stored yet, whose own data is asked for after it: answered once
  // the service asks for a key, that answer would ask for one too.
  ASSERT_TRUE(emulator->waitForRequests(listPath, 2));
  emulator->control("groups.askUpload", {{"id", 305}, {"account", "alice"}});
  emulator->clearRequests();
  emulator->respond({{"method", "GET"}, {"path", listPath}, {"hold", "first list"}});
  auto results = std::make_shared<std::mutex>();
  auto codes = std::make_shared<QList<qint64>>();
  for (int i = 0; i < 3; ++i) {
    servicer->groupTopic_syncGroup([results, codes](qint64 code) {
      std::lock_guard lock(*results);
      codes->append(code);
    });
  }
  const auto answered = [&] {
    std::lock_guard lock(*results);
    return codes->size();
  };
  ASSERT_TRUE(emulator->waitForRequests(listPath, 1));
  emulator->control("release", {{"name", "first list"}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return answered() == 3; }, 15000));
  {
    std::lock_guard lock(*results);
    EXPECT_EQ(*codes, (QList<qint64>{1, 1, 1}));
  }
  // One more waits for whatever the runs before it still had on the way.
  ASSERT_EQ(sync(), 1);
  EXPECT_EQ(emulator->requests(listPath).size(), 3);
  EXPECT_EQ(emulator->requests("/api/v4/chatroom/lock-update-chat-key").size(), 1);
  EXPECT_EQ(emulator->requests("/api/v4/chatroom/chat-key").size(), 1);
  const qint64 version = stored(305)->keyVer.value_or(0);
  ASSERT_GT(version, 0);
  const QJsonObject onService = serviceGroup(305);
  EXPECT_EQ(onService.value("keyVer").toVariant().toLongLong(), version);
  EXPECT_EQ(storedKey(305, version), onService.value("chatKey").toString());
}

class GroupMembersTest : public RetainedTest {};

TEST_F(GroupMembersTest, RefreshStoresMembersBotsAndTime) {
  makeGroup(400, {{"bots", QJsonArray{QJsonObject{{"id", 77}, {"name", "helper"}},
                                      QJsonObject{{"id", 78}, {"name", "@already"}}}}});
  storeGroup(400, 0);
  EXPECT_EQ(await([&](auto done) { servicer->getChatRoomMemberListAndUpdateByObject(stored(400), 123456, done); }), 1);
  const GroupInfoPtr group = stored(400);
  EXPECT_EQ(group->memberCount, 2);
  EXPECT_EQ(group->memberModifyTime, 123456);
  EXPECT_TRUE(group->memberList.contains("\"userName\":\"alice\""));
  EXPECT_TRUE(group->bot_ids.contains("helper"));
  for (const QString& name : {QStringLiteral("@helper"), QStringLiteral("@already")}) {
    ContactPtr contact;
    inDB([&](database::Connection& db) { contact = Contact::readByAccountName(name, db); });
    EXPECT_TRUE(contact) << name.toStdString();
  }
  // An unchanged list still stores the newer time.
  EXPECT_EQ(await([&](auto done) { servicer->getChatRoomMemberListAndUpdateByObject(stored(400), 999999, done); }), 1);
  EXPECT_EQ(stored(400)->memberModifyTime, 999999);
}

// A member list that comes in after a newer fetch's was applied holds the members as they were
// before: it is dropped, and the newer positions stay (an owner's own change was undone so).
TEST_F(GroupMembersTest, AnOlderMemberListHandledAfterANewerOneIsDropped) {
  makeGroup(402);
  storeGroup(402, 0);
  const auto listOf = [](int bobPosition) {
    const QJsonArray members{QJsonObject{{"userName", "alice"}, {"userId", 1}, {"position", 0}},
                             QJsonObject{{"userName", "bob"}, {"userId", 2}, {"position", bobPosition}}};
    return QJsonObject{{"status", 1}, {"rooms", QJsonArray{QJsonObject{{"roomId", 402}, {"members", members}}}}};
  };
  emulator->respond({{"path", "/brisvane/chatroom/multi/member"}, {"hold", "older"}, {"json", listOf(0)}});
  auto olderResult = std::make_shared<std::atomic<qint64>>(-100);
  servicer->getChatRoomMemberListAndUpdateByObject(stored(402), 100,
                                                   [olderResult](qint64 code) { olderResult->store(code); });
  ASSERT_TRUE(emulator->waitForRequests("/brisvane/chatroom/multi/member", 1));
  emulator->respond({{"path", "/brisvane/chatroom/multi/member"}, {"json", listOf(13)}});
  EXPECT_EQ(await([&](auto done) { servicer->getChatRoomMemberListAndUpdateByObject(stored(402), 200, done); }), 1);
  EXPECT_TRUE(stored(402)->memberList.contains(QStringLiteral("\"position\":13")));
  emulator->control("release", {{"name", "older"}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return olderResult->load() != -100; }, 15000));
  EXPECT_TRUE(stored(402)->memberList.contains(QStringLiteral("\"position\":13")))
      << stored(402)->memberList.toStdString();
  EXPECT_EQ(stored(402)->memberModifyTime, 200);
}

TEST_F(GroupMembersTest, RoomWithoutMembersZeroesTheCountAndKeepsTheList) {
  storeGroup(401, 0);
  inDB([](database::Connection& db) {
    db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET member_list = '[1]', member_count = 5 WHERE id = 401"), {});
  });
  emulator->respond({{"path", "/brisvane/chatroom/multi/member"},
                     {"json", QJsonObject{{"status", 1}, {"rooms", QJsonArray{QJsonObject{{"roomId", 401}}}}}}});
  EXPECT_EQ(
      await([&](auto done) { servicer->getChatRoomMemberListAndUpdateByObject(stored(401), std::nullopt, done); }), 1);
  EXPECT_EQ(stored(401)->memberList, "[1]");
  EXPECT_EQ(stored(401)->memberCount, 0);
  // A service error changes nothing and still completes.
  emulator->respond({{"path", "/brisvane/chatroom/multi/member"}, {"status", 500}, {"json", QJsonObject()}});
  EXPECT_NE(await([&](auto done) { servicer->getChatRoomMemberListAndUpdateByObject(stored(401), 5, done); }), 1);
  EXPECT_NE(stored(401)->memberModifyTime, 5);
}

TEST_F(GroupMembersTest, AnnouncementChecksAndTopics) {
  struct Case {
    std::optional<qint64> kind;
    bool receive;
    bool save;
  };
  for (const Case& c :
       {Case{11, true, true}, Case{57, false, true}, Case{58, false, true}, Case{95, true, false},
        Case{55, true, false}, Case{59, false, false}, Case{600, true, true}, Case{std::nullopt, false, false}}) {
    EXPECT_EQ(DNMRIMRetainMessageServicer::checkAnnounceCanReceive(c.kind), c.receive) << c.kind.value_or(-1);
    EXPECT_EQ(DNMRIMRetainMessageServicer::checkAnnounceCanSave(c.kind), c.save) << c.kind.value_or(-1);
  }
  EXPECT_EQ(DNMRIMRetainMessageServicer::splitTopic("chatroom/12/MessageBox"),
            (QStringList{"chatroom", "12", "MessageBox"}));
}

TEST_F(GroupMembersTest, RenamingNeedsAUsableTitle) {
  storeGroup(402, 0, "kept");
  for (const QString& json : {QStringLiteral("not json"), QStringLiteral("{}"), QStringLiteral("{\"title\":[1]}"),
                              QStringLiteral("{\"title\":null}")}) {
    servicer->updateGroupTitle(402, json);
    EXPECT_EQ(stored(402)->groupName, "kept") << json.toStdString();
  }
  servicer->updateGroupTitle(402, QStringLiteral("{\"title\":\"renamed\"}"));
  EXPECT_EQ(stored(402)->groupName, "renamed");
}

class GroupDataTest : public RetainedTest {};

TEST_F(GroupDataTest, OneGroupsDataIsApplied) {
  makeGroup(500, {{"title", "service title"}});
  storeGroup(500, 0, "local");
  inDB([](database::Connection& db) {
    db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET last_announce_id = 0, ban_expired_time = 42 WHERE id = 500"),
                     {});
  });
  emulator->control("groups.set", {{"id", 500}, {"fields", QJsonObject{{"announceLastId", 5}}}});
  EXPECT_EQ(await([&](auto done) { servicer->getChatRoomInfoAndUpdateByObject(stored(500), done); }), 1);
  GroupInfoPtr group = stored(500);
  EXPECT_EQ(group->groupName, "service title");
  EXPECT_EQ(group->lastReceiveAnnounceId, 5);
  EXPECT_EQ(group->ban_expired_time, 42);  // absent here: kept
  EXPECT_EQ(group->memberCount, 2);
  EXPECT_TRUE(group->memberList.contains("bob"));

  // A stored announcement id other than -1 and 0 stays; a record without a title keeps the name.
  emulator->control("groups.set", {{"id", 500}, {"fields", QJsonObject{{"announceLastId", 9}, {"title", 17.5}}}});
  inDB([](database::Connection& db) {
    db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET last_announce_id = 7 WHERE id = 500"), {});
  });
  EXPECT_EQ(await([&](auto done) { servicer->getChatRoomInfoAndUpdateByObject(stored(500), done); }), 1);
  EXPECT_EQ(stored(500)->lastReceiveAnnounceId, 7);
  EXPECT_EQ(stored(500)->groupName, "17.5");  // a number reads as its text
  emulator->control("groups.set", {{"id", 500}, {"fields", QJsonObject{{"title", QJsonArray{1}}}}});
  EXPECT_EQ(await([&](auto done) { servicer->getChatRoomInfoAndUpdateByObject(stored(500), done); }), 1);
  EXPECT_EQ(stored(500)->groupName, "17.5");
}

TEST_F(GroupDataTest, DeletedLocallyCreatesNothingAndErrorsComplete) {
  makeGroup(501);
  auto group = storeGroup(501, 0);
  inDB([](database::Connection& db) { db.executeUpdate(QStringLiteral("DELETE FROM GroupInfo"), {}); });
  EXPECT_EQ(await([&](auto done) { servicer->getChatRoomInfoAndUpdateByObject(group, done); }), 1);
  EXPECT_FALSE(stored(501));
  emulator->respond({{"method", "GET"}, {"path", "/brisvane/chatroom/data"}, {"json", QJsonObject{{"status", 4}}}});
  EXPECT_EQ(await([&](auto done) { servicer->getChatRoomInfoAndUpdateByObject(group, done); }), 4);
}

// What the message hub was told: each row's id with the update type, and how the row stood in
// the database when it was told.
struct TellingHub : MessageUpdateHub {
  struct Told {
    qint64 chatId;
    int type;
    int storedType;
  };
  std::mutex mutex;
  std::vector<Told> told;
  void postMessageUpdateNotification(const std::shared_ptr<MessageProtocol>& record, int type) override {
    const GroupChatPtr now = record ? GroupChat::readEvenHide(record->chatId()) : nullptr;
    std::lock_guard lock(mutex);
    told.push_back({record ? record->chatId().value_or(0) : 0, type, now ? now->messageType.value_or(-1) : -1});
  }
  void postAnnounceUpdateNotification(const std::shared_ptr<Announce>&, int) override {}
  void postMessageReadUpdate() override {}
  void pushMessageNeedUpdateInQueue(const std::shared_ptr<MessageProtocol>&) override {}
};

// Open chats drop what a new survival time cleared: every cleared row is announced as removed,
// once it is cleared in the database; younger rows and other groups' rows are not announced.
TEST_F(GroupDataTest, SurvivalTimeChangeTellsOpenChatsOfEveryClearedRow) {
  storeGroup(610, 0);
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  QList<qint64> ids;
  inDB([&](database::Connection& db) {
    const struct {
      int group;
      double age;
    } rows[] = {{610, 7200}, {610, 5000}, {610, 600}, {611, 7200}};
    for (const auto& row : rows) {
      db.executeUpdate(QStringLiteral("INSERT INTO GroupMessage (group_id, msg_type, msg, show, server_time, time) "
                                      "VALUES (?, 1, 'text', 1, ?, ?)"),
                       {row.group, now - row.age, now - row.age});
      ids.append(db.lastInsertRowId());
    }
  });
  auto hub = std::make_shared<TellingHub>();
  const std::shared_ptr<MessageUpdateHub> before = MessageHooks::messageUpdateHub();
  MessageHooks::setMessageUpdateHub(hub);
  servicer->groupTopic_updateGroupDBMessage(610, 3600);
  MessageHooks::setMessageUpdateHub(before);

  std::lock_guard lock(hub->mutex);
  QList<qint64> removed;
  for (const TellingHub::Told& t : hub->told) {
    EXPECT_EQ(t.type, 2) << t.chatId;
    EXPECT_EQ(t.storedType, 401) << "told before the row was cleared: " << t.chatId;
    removed.append(t.chatId);
  }
  EXPECT_EQ(removed, (QList<qint64>{ids[0], ids[1]}));
}

// A new survival time clears older messages, dates the younger ones, and stores the chat-room
// clear job with the same cut-off as a moment in milliseconds.
TEST_F(GroupDataTest, SurvivalTimeChangeClearsRowsAndStoresTheClearJob) {
  makeGroup(600);
  storeGroup(600, 0);
  inDB([](database::Connection& db) {
    db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET send_due_date = 86400 WHERE id = 600"), {});
  });
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  inDB([&](database::Connection& db) {
    for (double age : {7200.0, 600.0}) {
      db.executeUpdate(QStringLiteral("INSERT INTO GroupMessage (group_id, msg_type, msg, show, server_time, time) "
                                      "VALUES (600, 1, 'text', 1, ?, ?)"),
                       {now - age, now - age});
    }
  });
  emulator->control("groups.set", {{"id", 600}, {"fields", QJsonObject{{"messageSurvivalLimit", 3600000}}}});
  EXPECT_EQ(await([&](auto done) { servicer->getChatRoomInfoAndUpdateByObject(stored(600), done); }), 1);
  EXPECT_EQ(stored(600)->sendToDeleteTime, 3600);

  QList<QVariantList> rows;
  inDB([&](database::Connection& db) {
    auto rs = db.executeQuery(
        QStringLiteral("SELECT msg_type, msg, show, duedate, server_time FROM GroupMessage ORDER BY server_time"), {});
    while (rs.next()) {
      rows.append({rs.intForColumn(QStringLiteral("msg_type")), rs.stringForColumn(QStringLiteral("msg")),
                   rs.intForColumn(QStringLiteral("show")), rs.doubleForColumn(QStringLiteral("duedate")),
                   rs.doubleForColumn(QStringLiteral("server_time"))});
    }
  });
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0][0].toInt(), 401);
  EXPECT_EQ(rows[0][1].toString(), "");
  EXPECT_EQ(rows[0][2].toInt(), 0);
  EXPECT_EQ(rows[1][0].toInt(), 1);
  EXPECT_DOUBLE_EQ(rows[1][3].toDouble(), rows[1][4].toDouble() + 3600);

  QString payload;
  inDB([&](database::Connection& db) {
    auto rs = db.executeQuery(QStringLiteral("SELECT payload FROM UnFinishedControl WHERE control_type = 73"), {});
    if (rs.next()) payload = rs.stringForColumn(QStringLiteral("payload"));
  });
  const QJsonObject job = QJsonDocument::fromJson(payload.toUtf8()).object();
  EXPECT_EQ(job.value("chatroomNames").toArray(), QJsonArray{"g-600"});
  const qint64 clientTimeMs = job.value("clientTimeMs").toVariant().toLongLong();
  EXPECT_NEAR(static_cast<double>(clientTimeMs), (now - 3600) * 1000.0, 60000.0);

  // The same time again runs nothing more.
  inDB([](database::Connection& db) { db.executeUpdate(QStringLiteral("DELETE FROM UnFinishedControl"), {}); });
  EXPECT_EQ(await([&](auto done) { servicer->getChatRoomInfoAndUpdateByObject(stored(600), done); }), 1);
  qint64 jobs = -1;
  inDB([&](database::Connection& db) {
    auto rs = db.executeQuery(QStringLiteral("SELECT COUNT(*) AS n FROM UnFinishedControl"), {});
    if (rs.next()) jobs = rs.longLongIntForColumn(QStringLiteral("n"));
  });
  EXPECT_EQ(jobs, 0);

  // Back to never: nothing is cleared, and the job carries the never mark the delete-sync queue
  // drops without asking the service.
  emulator->control("groups.set", {{"id", 600}, {"fields", QJsonObject{{"messageSurvivalLimit", 0}}}});
  EXPECT_EQ(await([&](auto done) { servicer->getChatRoomInfoAndUpdateByObject(stored(600), done); }), 1);
  inDB([&](database::Connection& db) {
    auto rs = db.executeQuery(QStringLiteral("SELECT payload FROM UnFinishedControl WHERE control_type = 73"), {});
    payload = rs.next() ? rs.stringForColumn(QStringLiteral("payload")) : QString();
  });
  EXPECT_EQ(QJsonDocument::fromJson(payload.toUtf8()).object().value("clientTimeMs").toVariant().toLongLong(),
            1261440000000LL);
  int shown = -1;
  inDB([&](database::Connection& db) {
    auto rs = db.executeQuery(QStringLiteral("SELECT COUNT(*) AS n FROM GroupMessage WHERE msg_type = 1"), {});
    if (rs.next()) shown = rs.intForColumn(QStringLiteral("n"));
  });
  EXPECT_EQ(shown, 1) << "the younger message stays";
}

// A servicer dropped while a reply is on its way: the completion still comes, once, with
// kServicerGone, and nothing of the reply is applied nor any follow-up call made.
class ServicerGoneTest : public RetainedTest {};

TEST_F(ServicerGoneTest, ReplyAfterTheServicerIsGoneAppliesNothing) {
  using Done = DNMRIMRetainMessageServicer::Done;
  makeGroup(800);
  storeGroup(800, 0, "local");
  const GroupInfoPtr group = stored(800);
  auto& prefs = AccountPreferenceManager::instance();
  ASSERT_TRUE(prefs.setGroupListUpdateTime(1, "alice"));
  const QString chatKeyPath = QStringLiteral("/api/v4/chatroom/chat-key");
  const QJsonObject keyReply{
      {"status", 1}, {"publicKey", emulator->control("groups.publicKey", {}).toString()}, {"requestId", "r1"}};
  struct Case {
    const char* name;
    QString path;  // the call whose reply comes after the servicer is gone
    QJsonObject reply;
    std::function<void(DNMRIMRetainMessageServicer&, Done)> start;
  };
  const Case cases[] = {
      {"group list",
       "/brisvane/chatroom/data",
       {{"status", 1}, {"chatrooms", QJsonArray()}, {"anonymousRooms", QJsonArray()}},
       [](DNMRIMRetainMessageServicer& s, Done done) { s.groupTopic_syncGroup(done); }},
      {"group data",
       "/brisvane/chatroom/data",
       {{"status", 1}, {"chatrooms", QJsonArray{QJsonObject{{"chatroomId", 800}, {"title", "renamed"}}}}},
       [&](DNMRIMRetainMessageServicer& s, Done done) { s.getChatRoomInfoAndUpdateByObject(group, done); }},
      {"members",
       "/brisvane/chatroom/multi/member",
       {{"status", 1},
        {"rooms", QJsonArray{QJsonObject{{"roomId", 800}, {"members", QJsonArray{QJsonObject{{"userName", "x"}}}}}}}},
       [&](DNMRIMRetainMessageServicer& s, Done done) { s.getChatRoomMemberListAndUpdateByObject(group, 123, done); }},
      {"key to hand in", "/api/v4/chatroom/public-key", keyReply,
       [&](DNMRIMRetainMessageServicer& s, Done done) { s.handleNeedUploadGroupEnryptKey(group, done); }},
      {"key lock", "/api/v4/chatroom/lock-update-chat-key", keyReply,
       [&](DNMRIMRetainMessageServicer& s, Done done) {
         inDB([&](database::Connection& db) { s.handleNeedCreateAndUploadGroupEnryptKey(group, db, done); });
       }},
      // The lock is real here; only the new key's upload is answered late.
      {"new key upload",
       chatKeyPath,
       {{"status", 1}},
       [&](DNMRIMRetainMessageServicer& s, Done done) {
         inDB([&](database::Connection& db) { s.handleNeedCreateAndUploadGroupEnryptKey(group, db, done); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emulator->clearRequests();
    emulator->respond({{"path", c.path}, {"delayMs", 1000}, {"json", c.reply}});
    auto result = std::make_shared<std::atomic<qint64>>(0);
    auto calls = std::make_shared<std::atomic<int>>(0);
    c.start(*servicer, [result, calls](qint64 code) {
      result->store(code);
      calls->fetch_add(1);
    });
    // The request is recorded on arrival, before its late reply.
    ASSERT_TRUE(testsupport::spinUntil([&] { return emulator->requests(c.path).size() == 1; }, 15000));
    servicer.reset();
    ASSERT_TRUE(testsupport::spinUntil([&] { return calls->load() > 0; }, 15000));
    EXPECT_EQ(calls->load(), 1);
    EXPECT_EQ(result->load(), DNMRIMRetainMessageServicer::kServicerGone);

    const GroupInfoPtr now = stored(800);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->groupName, "local");
    EXPECT_EQ(now->memberList, group->memberList);
    EXPECT_EQ(now->memberModifyTime, group->memberModifyTime);
    EXPECT_EQ(now->keyVer.value_or(0), 0);
    EXPECT_EQ(prefs.getGroupListUpdateTimeByAccountName("alice"), 1);
    EXPECT_EQ(emulator->requests(chatKeyPath).size(), c.path == chatKeyPath ? 1 : 0);
    qint64 keys = -1;
    inDB([&](database::Connection& db) {
      auto rs = db.executeQuery(QStringLiteral("SELECT COUNT(*) AS n FROM GroupKey WHERE group_id = 800"), {});
      if (rs.next()) keys = rs.longLongIntForColumn(QStringLiteral("n"));
    });
    EXPECT_EQ(keys, 0);

    servicer = std::make_shared<DNMRIMRetainMessageServicer>();
    servicer->setUserName(QStringLiteral("alice"));
    servicer->setToken(tokenOf(QStringLiteral("alice")));
  }
}

// A logout that deleted alice's data stops her servicer while a reply is on its way: the completion
// still comes, once, with kServicerGone, and her database is not made again.
TEST_F(ServicerGoneTest, ReplyAfterALogoutThatDeletedTheDataMakesNoDatabase) {
  using Done = DNMRIMRetainMessageServicer::Done;
  makeGroup(801);
  const QString file = DataBaseManager::databasePathForAccount(QStringLiteral("alice"));
  struct Case {
    const char* name;
    QString path;  // the call whose reply comes after the stop
    std::function<void(DNMRIMRetainMessageServicer&, const GroupInfoPtr&, Done)> start;
  };
  const Case cases[] = {
      {"group list", "/brisvane/chatroom/data",
       [](DNMRIMRetainMessageServicer& s, const GroupInfoPtr&, Done done) { s.groupTopic_syncGroup(done); }},
      {"members", "/brisvane/chatroom/multi/member",
       [](DNMRIMRetainMessageServicer& s, const GroupInfoPtr& group, Done done) {
         s.getChatRoomMemberListAndUpdateByObject(group, 123, done);
       }},
      {"key lock", "/api/v4/chatroom/lock-update-chat-key",
       [](DNMRIMRetainMessageServicer& s, const GroupInfoPtr& group, Done done) {
         inDB([&](database::Connection& db) { s.handleNeedCreateAndUploadGroupEnryptKey(group, db, done); });
       }},
  };
  LoginManager& login = LoginManager::instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Signed in (again): a database of her own, her group in it, a servicer running for her.
    login.deleteAccountNameFromInAppAccounts(QStringLiteral("alice"));
    login.addAccountNameToInAppAccounts(QStringLiteral("alice"));
    const GroupInfoPtr group = storeGroup(801, 0, "local");
    ASSERT_TRUE(group);
    servicer = std::make_shared<DNMRIMRetainMessageServicer>();
    servicer->setUserName(QStringLiteral("alice"));
    servicer->setToken(tokenOf(QStringLiteral("alice")));
    emulator->clearRequests();
    emulator->respond({{"path", c.path}, {"hold", c.name}});
    auto result = std::make_shared<std::atomic<qint64>>(0);
    auto calls = std::make_shared<std::atomic<int>>(0);
    c.start(*servicer, group, [result, calls](qint64 code) {
      result->store(code);
      calls->fetch_add(1);
    });
    ASSERT_TRUE(emulator->waitForRequests(c.path, 1));

    servicer->terminateSchedule();
    DataBaseManager::instance().deleteDBByAccountName(QStringLiteral("alice"));
    emulator->control("release", {{"name", c.name}});
    ASSERT_TRUE(testsupport::spinUntil([&] { return calls->load() > 0; }, 15000));
    EXPECT_EQ(calls->load(), 1);
    EXPECT_EQ(result->load(), DNMRIMRetainMessageServicer::kServicerGone);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(emulator->requests("/api/v4/chatroom/chat-key").isEmpty());
  }
  login.setInAppAccounts(std::nullopt);
}

}  // namespace
}  // namespace retainedtest
