// The tag servicer against the service emulator: mark and sweep of the stored tags, failures that
// leave them alone, one sync at a time, and replies after termination.
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <atomic>

#include "EngineTestSupport.h"
#include "NotificationCount.h"
#include "core/api/calls/TagCalls.h"
#include "core/database/ResultSet.h"
#include "core/rooms/Tag.h"
#include "core/rooms/TagContact.h"
#include "core/tags/DNMRTagServicer.h"
#include "core/tags/TagNames.h"
#include "platform/NotificationCenter.h"

namespace {

// The tables that the helpers read and the credentials given to the servicer belong to this one
// account.
const QString kAlice = QStringLiteral("alice");
const QString kPath = QStringLiteral("/brisvane/tag/contact");

using Counted = testsupport::NotificationCount;

// Each test gets a servicer that has alice's name, token and id but is not yet launched. Tests of
// a single sync call syncTag directly; those that post the request notification call
// launchSchedule first.
class TagServicerTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal failure in the base SetUp ends just that function, so without this check the
    // servicer would be built on an environment that is not ready.
    if (HasFatalFailure()) return;
    servicer = std::make_shared<DNMRTagServicer>();
    servicer->setUserName(kAlice);
    servicer->setToken(tokenOf(kAlice));
    servicer->setUser_id(AccountPreferenceManager::instance().getAccountID(kAlice));
  }
  // The servicer is terminated first, and then an outstanding sync gets time to end before the
  // environment goes, so that a late reply does not meet one already torn down. The servicer is
  // null when SetUp returned early.
  void TearDown() override {
    if (servicer) {
      servicer->terminateSchedule();
      testsupport::spinUntil([&] { return !servicer->isSyncingTag(); }, 10000);
    }
    servicer.reset();
    EngineTest::TearDown();
  }

  // The ASSERT ends this function only; after a failure, tags() and members() return an empty
  // list.
  static void inDB(const std::function<void(database::Connection&)>& block) {
    ASSERT_TRUE(DataBaseManager::instance().getDBQueueWithAccountName(kAlice)->inDatabase(block));
  }
  static void exec(const QString& sql, const QVariantList& args = {}) {
    inDB([&](database::Connection& db) { EXPECT_TRUE(db.executeUpdate(sql, args)) << sql.toStdString(); });
  }
  // The count is independent of the member rows, so each test has to keep the two in step itself.
  static void storeTag(int id, const QString& name, int count) {
    exec(QStringLiteral("INSERT INTO Tag (tag_id, tag_name, member_count, status) VALUES (?, ?, ?, 1)"),
         {id, name, count});
  }
  static void storeMember(int tag, int user, int type, const QString& name) {
    exec(QStringLiteral(
             "INSERT INTO TagContact (tag_id, user_name, user_id, contact_type, status) VALUES (?, ?, ?, ?, 1)"),
         {tag, name, user, type});
  }
  // "id:name:count:status" per tag, by id.
  static QStringList tags() {
    QStringList out;
    inDB([&](database::Connection& db) {
      database::ResultSet rs = db.executeQuery(QStringLiteral("SELECT * FROM Tag ORDER BY tag_id"), {});
      while (rs.next()) {
        out << QStringLiteral("%1:%2:%3:%4")
                   .arg(rs.intForColumn("tag_id"))
                   .arg(rs.stringForColumn("tag_name"))
                   .arg(rs.intForColumn("member_count"))
                   .arg(rs.intForColumn("status"));
      }
      rs.close();
    });
    return out;
  }
  // "tag/user/type/name/status" per membership, ordered.
  static QStringList members() {
    QStringList out;
    inDB([&](database::Connection& db) {
      // The type sorts before the user id: in tag 1, the bot 12 (type 0) comes before the person
      // 10 (type 1), and that one before the group 10 (type 2).
      database::ResultSet rs =
          db.executeQuery(QStringLiteral("SELECT * FROM TagContact ORDER BY tag_id, contact_type, user_id"), {});
      while (rs.next()) {
        out << QStringLiteral("%1/%2/%3/%4/%5")
                   .arg(rs.intForColumn("tag_id"))
                   .arg(rs.intForColumn("user_id"))
                   .arg(rs.intForColumn("contact_type"))
                   .arg(rs.stringForColumn("user_name"))
                   .arg(rs.intForColumn("status"));
      }
      rs.close();
    });
    return out;
  }
  // Entries of "more" replace the defaults where the keys are equal. A "status" at this level is
  // the HTTP status, while the one inside "json" belongs to the service's reply.
  void script(const QJsonObject& more) {
    QJsonObject s{{"method", "GET"}, {"path", kPath}};
    for (auto it = more.begin(); it != more.end(); ++it) s.insert(it.key(), it.value());
    emulator->respond(s);
  }
  // One sync to its end.
  void syncAndWait() {
    // Made before syncTag so that an early notification is not missed, and made anew for each call
    // so that the count starts at 0.
    Counted finished(tags::kSyncFinishNotification);
    servicer->syncTag();
    // The notification is expected after failed syncs as well, so it marks the end of a sync and
    // says nothing about its success.
    ASSERT_TRUE(testsupport::spinUntil([&] { return finished.count() == 1; }, 15000));
    EXPECT_FALSE(servicer->isSyncingTag());
  }
  // The list names a member by "id", whereas the request that adds a tag sends "userId".
  static QJsonObject target(int id, int type, const QString& name) {
    return {{"id", id}, {"type", type}, {"userName", name}};
  }

  std::shared_ptr<DNMRTagServicer> servicer;
};

TEST_F(TagServicerTest, TheStoredTagsBecomeTheServiceList) {
  // The reply below lists tag 1 but not tag 2, so the first is updated and the second swept with
  // its member. Of tag 1's members, person 10 is listed again and person 11 is not.
  storeTag(1, "old", 2);
  storeTag(2, "gone", 1);
  storeMember(1, 10, 1, "stored-name");
  storeMember(1, 11, 1, "dropped");
  storeMember(2, 10, 1, "with-gone-tag");
  // Belongs to the number of the tag that is swept, and must outlive it.
  exec(QStringLiteral("INSERT INTO BroadcastMessage (group_id, show, msg) VALUES (2, 1, 'kept')"));
  // Tag 1 has four targets but three distinct ones, giving a count of 4 and three rows. Tag 3 has
  // no "targets" and is stored with a count of 0. The entry without a "tagId" must leave neither a
  // tag nor its member 13.
  const QJsonArray data{
      QJsonObject{{"tagId", 1},
                  {"tagName", "renamed"},
                  {"targets", QJsonArray{target(10, 1, "server-name"), target(10, 2, "a group"), target(12, 0, "a bot"),
                                         target(12, 0, "a bot")}}},
      QJsonObject{{"tagId", 3}, {"tagName", "no targets"}},
      QJsonObject{{"tagName", "no id"}, {"targets", QJsonArray{target(13, 1, "x")}}},
  };
  script({{"json", QJsonObject{{"status", 1}, {"data", data}}}});
  syncAndWait();
  // A member listed twice counts twice and is stored once; a person and a group of the same
  // number stay apart; an existing membership keeps its stored name.
  EXPECT_EQ(tags(), (QStringList{"1:renamed:4:1", "3:no targets:0:1"}));
  EXPECT_EQ(members(), (QStringList{"1/12/0/a bot/1", "1/10/1/stored-name/1", "1/10/2/a group/1"}));
  int broadcasts = 0;
  inDB([&](database::Connection& db) {
    database::ResultSet rs = db.executeQuery(QStringLiteral("SELECT COUNT(*) FROM BroadcastMessage"), {});
    if (rs.next()) broadcasts = static_cast<int>(rs.longLongIntForColumn(0));
    rs.close();
  });
  EXPECT_EQ(broadcasts, 1);
  const QJsonObject request = emulator->lastRequest(kPath);
  // The raw query is compared as a whole, so a further parameter would fail the test too.
  EXPECT_EQ(request.value("rawQuery").toString(),
            QStringLiteral("user=%1").arg(AccountPreferenceManager::instance().getAccountID(kAlice)));
}

// An empty list with status 1 is a valid answer and removes everything, unlike the missing or
// malformed lists in the next test.
TEST_F(TagServicerTest, AnEmptyListSweepsEveryTag) {
  storeTag(1, "one", 1);
  storeMember(1, 10, 1, "m");
  script({{"json", QJsonObject{{"status", 1}, {"data", QJsonArray()}}}});
  syncAndWait();
  EXPECT_TRUE(tags().isEmpty());
  EXPECT_TRUE(members().isEmpty());
}

// Whatever fails, the stored tags stay and the next request starts a new sync.
TEST_F(TagServicerTest, FailuresLeaveTheStoredTags) {
  struct Case {
    const char* name;
    QJsonObject script;
  };
  // Had the sync accepted one of the empty lists, the sweep would have deleted tag 1, so the
  // surviving tag proves the refusal. In the server error case the body is a valid reply, and the
  // HTTP status alone marks the failure.
  const Case cases[] = {
      {"status not 1", {{"json", QJsonObject{{"status", 0}, {"data", QJsonArray()}}}}},
      {"no status", {{"json", QJsonObject{{"data", QJsonArray()}}}}},
      {"no data", {{"json", QJsonObject{{"status", 1}}}}},
      {"data not a list", {{"json", QJsonObject{{"status", 1}, {"data", "none"}}}}},
      {"server error", {{"status", 500}, {"json", QJsonObject{{"status", 1}, {"data", QJsonArray()}}}}},
      {"no reply", {{"body", "not json"}}},
  };
  // Stored once for all cases: each case also relies on the ones before it having changed nothing.
  storeTag(1, "one", 1);
  storeMember(1, 10, 1, "m");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script(c.script);
    syncAndWait();
    EXPECT_EQ(tags(), QStringList{"1:one:1:1"});
    EXPECT_EQ(members(), QStringList{"1/10/1/m/1"});
  }
}

// A statement that fails inside the merge rolls back the mark, the merge and the sweep: a failed
// update must not delete the tag and its members.
TEST_F(TagServicerTest, AFailedStatementRollsBackTheWholeMerge) {
  storeTag(1, "one", 1);
  // Absent from the reply, so its survival shows that the sweep did not take effect either.
  storeTag(2, "two", 0);
  storeMember(1, 10, 1, "m");
  exec(
      QStringLiteral("CREATE TRIGGER refuse_member BEFORE INSERT ON TagContact WHEN NEW.user_id = 666 "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  // The refused member is listed after a valid one, so a merge in list order has work to undone by
  // the rollback: the new name and the member 11.
  const QJsonArray data{QJsonObject{
      {"tagId", 1}, {"tagName", "changed"}, {"targets", QJsonArray{target(11, 1, "new"), target(666, 1, "refused")}}}};
  script({{"json", QJsonObject{{"status", 1}, {"data", data}}}});
  syncAndWait();
  EXPECT_EQ(tags(), (QStringList{"1:one:1:1", "2:two:0:1"}));
  EXPECT_EQ(members(), QStringList{"1/10/1/m/1"});
  // The direct call shows what the notification cannot tell: a merge that was rolled back returns
  // false.
  EXPECT_FALSE(servicer->localDBSyncTagWithTagInfos(data));
  exec(QStringLiteral("DROP TRIGGER refuse_member"));
  // With the trigger gone, the same list goes through, so the refused insert was the only
  // obstacle. Tag 1 now counts 2 members and tag 2 is swept.
  EXPECT_TRUE(servicer->localDBSyncTagWithTagInfos(data));
  EXPECT_EQ(tags(), QStringList{"1:changed:2:1"});
}

TEST_F(TagServicerTest, ARequestWhileOneIsInFlightIsDropped) {
  // The delay keeps the first request in flight while the two further ones are made, one by a
  // direct call and one by notification.
  script({{"delayMs", 1500}, {"json", QJsonObject{{"status", 1}, {"data", QJsonArray()}}}});
  Counted finished(tags::kSyncFinishNotification);
  servicer->launchSchedule();
  // Launching starts a sync at once, without waiting for a request notification.
  EXPECT_TRUE(servicer->isSyncingTag());
  servicer->syncTag();
  platform::NotificationCenter::defaultCenter().post(tags::kRequestSyncNotification);
  ASSERT_TRUE(testsupport::spinUntil([&] { return finished.count() == 1; }, 15000));
  // Still one request after the sync has ended: the two others were dropped, not queued for later.
  EXPECT_EQ(emulator->requests(kPath).size(), 1);
  // Once it ended, a request starts the next one.
  platform::NotificationCenter::defaultCenter().post(tags::kRequestSyncNotification);
  // The counter runs on from the first sync, so the second end brings it to 2.
  ASSERT_TRUE(testsupport::spinUntil([&] { return finished.count() == 2; }, 15000));
  EXPECT_EQ(emulator->requests(kPath).size(), 2);
}

// After a logout the reply is dropped and the deleted database is not made anew; later requests
// no longer reach the servicer.
TEST_F(TagServicerTest, AReplyAfterTerminationIsDropped) {
  storeTag(1, "one", 0);
  // This reply would be a valid one and lead to a merge, and that merge would have to open the
  // account's database again.
  script({{"delayMs", 1500}, {"json", QJsonObject{{"status", 1}, {"data", QJsonArray()}}}});
  Counted finished(tags::kSyncFinishNotification);
  servicer->launchSchedule();
  // The servicer is terminated only after the request has arrived, so there really is a reply
  // outstanding; the delay leaves time for the steps that follow.
  ASSERT_TRUE(emulator->waitForRequests(kPath, 1));
  servicer->terminateSchedule();
  EXPECT_EQ(servicer->state(), DNMRTagServicer::kStateTerminated);
  LoginManager::instance().setLoginAccountName(QString());
  DataBaseManager::instance().deleteDBByAccountName(kAlice);
  const QString path = DataBaseManager::databasePathForAccount(kAlice);
  // With the file gone at this point, a file found later can only have been made by the late
  // reply.
  ASSERT_FALSE(QFile::exists(path));
  // The syncing flag must fall back after a termination too; TearDown waits for the same thing.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !servicer->isSyncingTag(); }, 15000));
  testsupport::spinUntil([] { return false; }, 300);
  EXPECT_FALSE(QFile::exists(path));
  // A terminated sync ends without the finish notification, unlike a failed one.
  EXPECT_EQ(finished.count(), 0);
  platform::NotificationCenter::defaultCenter().post(tags::kRequestSyncNotification);
  testsupport::spinUntil([] { return false; }, 300);
  EXPECT_EQ(emulator->requests(kPath).size(), 1);
}

// Through the service's own list: a tag made there arrives with the members' account names.
TEST_F(TagServicerTest, TheServiceListArrivesWithMemberNames) {
  const QString bobId = QString::number(AccountPreferenceManager::instance().getAccountID(QStringLiteral("bob")));
  emulator->control("tags.addRoom", {{"room", 77}, {"members", QJsonArray{"alice"}}, {"title", "Team"}});
  std::atomic<bool> made{false};
  // The request carries ids and types but no names, so "bob" and "Team" in the stored rows must
  // have come with the service's list.
  api::TagCalls::instance().addTagWithUserID(
      QString::number(servicer->user_id()), tokenOf(kAlice), "Friends",
      QVariantList{QVariantMap{{"userId", bobId.toInt()}, {"type", 1}}, QVariantMap{{"userId", 77}, {"type", 2}}},
      [&](const api::ReplyData&, const api::HttpResponse&, const std::optional<platform::Error>&) { made = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return made.load(); }, 15000));
  syncAndWait();
  ASSERT_EQ(tags().size(), 1);
  EXPECT_TRUE(tags().at(0).endsWith(":Friends:2:1"));
  // The service chooses the tag's id, so it is read from the stored row, as the part before the
  // first colon.
  const QString id = tags().at(0).section(':', 0, 0);
  EXPECT_EQ(members(), (QStringList{id + "/" + bobId + "/1/bob/1", id + "/77/2/Team/1"}));
}

}  // namespace
