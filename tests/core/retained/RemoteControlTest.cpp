// Personal remote controls: paging after the stored id, dispatch by type, refusals and malformed
// controls, and the group, new-friend and parser-failure handlers, against the emulator.
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <mutex>

#include "LogCapture.h"
#include "MessageRows.h"
#include "NetworkDrain.h"
#include "RetainedTestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/Chat.h"
#include "core/engine/SyncDeleteArea.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"

namespace retainedtest {
namespace {

const QString kAlice = QStringLiteral("alice");
const char* kPath = "/brisvane/remoteControl/personal";

class RemoteControlTest : public RetainedTest {
 protected:
  void SetUp() override {
    RetainedTest::SetUp();
    if (HasFatalFailure()) return;
    DNMRIMRetainMessageServicer::setLaterAreas(
        {[](DNMRIMRetainMessageServicer& s) { s.remoteControl_fetchPersonalRemoteControl(); }, {}});
    servicer->setUuid(uuidOf(kAlice));
    // The failed list is an account preference: each test starts with none recorded.
    for (const QString& account : {kAlice, QStringLiteral("bob")})
      AccountPreferenceManager::instance().setAccountPreference(
          QVariantList(), QString::fromLatin1(DNMRIMRetainMessageServicer::kFailedRemoteControlsKey), account);
    // Positions 0 and -1 mean "none yet": the controls of a test start after a first one.
    issue(999);
  }
  void TearDown() override {
    DNMRIMRetainMessageServicer::setLaterAreas({});
    DNMRIMRetainMessageServicer::setRemoteControlActions({});
    RetainedTest::TearDown();
  }

  static qint64 lastId() { return AccountPreferenceManager::instance().getLastRemoteControlIDByAccountName(kAlice); }
  static void setLastId(qint64 id) { AccountPreferenceManager::instance().setLastRemoteControlID(id, kAlice); }

  // A control in alice's queue as the service issues it; answers its id.
  qint64 issue(int type, const QJsonObject& content = {}, qint64 chatroomId = -1) {
    return emulator
        ->control("account.issueRemoteControl",
                  {{"name", kAlice}, {"type", type}, {"content", content}, {"chatroomId", chatroomId}})
        .toObject()
        .value("id")
        .toInteger();
  }
  // A control with fields chosen by the test.
  qint64 add(const QJsonObject& fields) {
    QJsonObject args = fields;
    args.insert("name", kAlice);
    return emulator->control("account.addRemoteControl", args).toObject().value("id").toInteger();
  }
  QStringList requestedIds() {
    QStringList ids;
    for (const QJsonValue& r : emulator->requests(kPath))
      ids << r.toObject().value("query").toObject().value("id").toString();
    return ids;
  }
  // Fetches and waits until the stored position reaches `id`.
  void fetchUntil(qint64 id) {
    servicer->remoteControl_getPersonalRemoteControl();
    ASSERT_TRUE(testsupport::spinUntil([&] { return lastId() == id; }, 15000)) << "last id " << lastId();
  }
  // A position before every control of the queue, so that the next fetch acts.
  void startBefore(qint64 id) { setLastId(id - 1); }
};

TEST_F(RemoteControlTest, FirstFetchAdoptsTheServicesLastIdWithoutActing) {
  Observed deletes(foundation::kReceiveDeleteMsgRemoteControlNotification,
                   QString::fromLatin1(engine::SyncDeleteArea::kUserInfoUserNameKey));
  issue(120);
  const qint64 newest = issue(120);
  ASSERT_EQ(lastId(), -1);
  fetchUntil(newest);
  EXPECT_EQ(requestedIds(), QStringList{"0"});
  EXPECT_TRUE(deletes.accounts().isEmpty());
}

// Full pages are followed at once by the next; the short one ends the paging. Unknown types are
// consumed.
TEST_F(RemoteControlTest, FullPagesAreFollowedUntilAShortOne) {
  QList<qint64> ids;
  for (int i = 0; i < 52; ++i) ids << issue(999);
  startBefore(ids.first());
  fetchUntil(ids.last());
  EXPECT_EQ(requestedIds(), (QStringList{QString::number(ids.first() - 1), QString::number(ids[49])}));
  EXPECT_TRUE(servicer->failedRemoteControls().isEmpty());
}

// Expired controls are passed without acting; a control without an end date or with end date 0
// acts, and so does one whose "sender" names the account that caused it: the service's queue of
// the account is what makes it the service's. Malformed ones (content that does not parse, an id
// that is no number) are logged without their content and recorded as failed before the
// position passes them.
TEST_F(RemoteControlTest, ExpiredRefusedAndMalformedControlsArePassedOnlyOnceRecorded) {
  Observed deletes(foundation::kReceiveDeleteMsgRemoteControlNotification,
                   QString::fromLatin1(engine::SyncDeleteArea::kUserInfoUserNameKey));
  const qint64 nowMs = qint64(platform::NetworkClock::sharedNetworkClock().networkDate() * 1000);
  const qint64 expired = add({{"type", 120}, {"sender", "system"}, {"end_date", nowMs - 1000}});
  add({{"type", 120}, {"sender", "system"}, {"end_date", 0}});
  add({{"type", 120}, {"sender", "system"}, {"end_date", nowMs + 3600000}});
  add({{"type", 120}, {"sender", "bob"}});
  const qint64 badJson = add({{"type", 43}, {"sender", "system"}, {"content", "{secret-payload"}});
  const qint64 badId = add({{"type", 12}, {"sender", "system"}, {"content", R"({"id":"not a number"})"}});
  const qint64 last = add({{"type", 121}, {"sender", "system"}});
  testlog::LogCapture log;
  startBefore(expired);
  fetchUntil(last);

  ASSERT_TRUE(testsupport::spinUntil([&] { return deletes.accounts().size() == 3; }, 5000));
  EXPECT_EQ(deletes.accounts(), (QStringList{kAlice, kAlice, kAlice}));
  const QJsonArray failed = servicer->failedRemoteControls();
  ASSERT_EQ(failed.size(), 2);
  EXPECT_EQ(failed[0].toObject().value("id").toInteger(), badJson);
  EXPECT_EQ(failed[0].toObject().value("type").toInt(), 43);
  EXPECT_EQ(failed[0].toObject().value("reason").toString(), "malformed");
  EXPECT_EQ(failed[1].toObject().value("id").toInteger(), badId);
  EXPECT_TRUE(log.contains(QStringLiteral("remote control %1 of type 43 skipped: malformed").arg(badJson)));
  for (const QString& line : log.lines()) EXPECT_FALSE(line.contains("secret-payload")) << line.toStdString();
}

// A record without a positive id is malformed: its action does not run and the position stays on
// the last good record (a stored 0 or -1 would make the next fetch skip the backlog).
TEST_F(RemoteControlTest, ARecordWithoutAnIdKeepsThePosition) {
  Observed deletes(foundation::kReceiveDeleteMsgRemoteControlNotification,
                   QString::fromLatin1(engine::SyncDeleteArea::kUserInfoUserNameKey));
  setLastId(5);
  const QJsonArray page{QJsonObject{{"id", 6}, {"type", 121}, {"sender", "system"}, {"end_date", -1}},
                        QJsonObject{{"type", 120}, {"sender", "system"}, {"end_date", -1}},
                        QJsonObject{{"id", "x"}, {"type", 120}, {"sender", "system"}, {"end_date", -1}}};
  emulator->respond({{"method", "GET"},
                     {"path", kPath},
                     {"json", QJsonObject{{"status", 1}, {"lastId", 9}, {"remote_controls", page}}}});
  servicer->remoteControl_getPersonalRemoteControl();
  ASSERT_TRUE(testsupport::spinUntil([&] { return servicer->failedRemoteControls().size() == 2; }, 15000));
  EXPECT_EQ(lastId(), 6);
  EXPECT_TRUE(deletes.accounts().isEmpty());
}

// A page that arrives after the servicer changed account is not applied to the new one: neither
// its controls nor its position.
TEST_F(RemoteControlTest, APageIsAppliedOnlyToTheAccountThatAskedForIt) {
  Observed deletes(foundation::kReceiveDeleteMsgRemoteControlNotification,
                   QString::fromLatin1(engine::SyncDeleteArea::kUserInfoUserNameKey));
  setLastId(5);
  AccountPreferenceManager::instance().setLastRemoteControlID(5, QStringLiteral("bob"));
  const QJsonObject control{{"id", 6}, {"type", 120}, {"sender", "system"}, {"chatroom_id", -1}, {"end_date", -1}};
  emulator->respond({{"method", "GET"},
                     {"path", kPath},
                     {"delayMs", 1500},
                     {"json", QJsonObject{{"status", 1}, {"lastId", 6}, {"remote_controls", QJsonArray{control}}}}});
  testlog::LogCapture log;
  servicer->remoteControl_getPersonalRemoteControl();
  ASSERT_TRUE(testsupport::spinUntil([&] { return requestedIds().size() == 1; }, 15000));
  servicer->setUserName(QStringLiteral("bob"));
  servicer->setToken(tokenOf(QStringLiteral("bob")));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return log.contains("remote controls of alice refused: the servicer now runs for bob") ||
               !deletes.accounts().isEmpty();
      },
      15000));
  EXPECT_TRUE(deletes.accounts().isEmpty());
  EXPECT_EQ(AccountPreferenceManager::instance().getLastRemoteControlIDByAccountName(QStringLiteral("bob")), 5);
  EXPECT_EQ(lastId(), 5);
}

// The types that reach other subsystems: each gets the servicer's own account and, for the call
// types, the parsed content; the sticker notice names the account.
TEST_F(RemoteControlTest, EachTypeReachesItsAction) {
  struct Calls {
    std::mutex mutex;
    QStringList profiles, phones, notFriendAccounts;
    QList<QJsonObject> missed, notFriend;
  };
  auto calls = std::make_shared<Calls>();
  DNMRIMRetainMessageServicer::setRemoteControlActions({[calls](const QString& a) {
                                                          std::lock_guard lock(calls->mutex);
                                                          calls->profiles << a;
                                                        },
                                                        [calls](const QString& a) {
                                                          std::lock_guard lock(calls->mutex);
                                                          calls->phones << a;
                                                        },
                                                        [calls](const QJsonObject& r) {
                                                          std::lock_guard lock(calls->mutex);
                                                          calls->missed << r;
                                                        },
                                                        [calls](const QJsonObject& r, const QString& a) {
                                                          std::lock_guard lock(calls->mutex);
                                                          calls->notFriend << r;
                                                          calls->notFriendAccounts << a;
                                                        }});
  Observed stickers(foundation::kCustomStickerUpdateNotification,
                    QStringLiteral("D_NOTIFICATION_CUSTOM_STICKER_UPDATE_USERINFO_USERNAME"));
  Observed chats(foundation::kReceiveDeleteChatroomRemoteControlNotification,
                 QString::fromLatin1(engine::SyncDeleteArea::kUserInfoUserNameKey));
  const qint64 first = issue(4);
  issue(7);
  issue(44);
  issue(48);
  issue(200, {{"callId", "c1"}});
  issue(201, {{"caller", "bob"}});
  issue(131);
  const qint64 last = issue(121);
  startBefore(first);
  fetchUntil(last);
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return stickers.accounts().size() == 1 && chats.accounts().size() == 1; }, 5000));
  EXPECT_EQ(stickers.accounts(), QStringList{kAlice});
  EXPECT_EQ(chats.accounts(), QStringList{kAlice});
  std::lock_guard lock(calls->mutex);
  EXPECT_EQ(calls->profiles, (QStringList{kAlice, kAlice, kAlice}));
  EXPECT_EQ(calls->phones, QStringList{kAlice});
  ASSERT_EQ(calls->missed.size(), 1);
  EXPECT_EQ(calls->missed[0].value("callId").toString(), "c1");
  ASSERT_EQ(calls->notFriend.size(), 1);
  EXPECT_EQ(calls->notFriend[0].value("caller").toString(), "bob");
  EXPECT_EQ(calls->notFriendAccounts, QStringList{kAlice});
}

// Contact controls act only when they are later than the last contact-list fetch: one at the same
// second does nothing, one a second later fetches the list.
TEST_F(RemoteControlTest, ContactControlsActOnlyWhenLaterThanTheLastContactFetch) {
  const qint64 updated = qint64(platform::NetworkClock::sharedNetworkClock().networkDate()) - 100;
  AccountPreferenceManager::instance().setContactListUpdate(updated, kAlice);
  const auto at = [&](int type, qint64 seconds) {
    return add({{"type", type}, {"sender", "system"}, {"start_date", seconds * 1000}, {"end_date", -1}});
  };
  const qint64 first = at(5, updated);
  const qint64 sameName = at(81, updated);
  const qint64 last = at(8, updated + 1);
  testlog::LogCapture log;
  startBefore(first);
  fetchUntil(last);
  ASSERT_TRUE(emulator->waitForRequests("/brisvane/v2/user/contact", 1));
  EXPECT_EQ(emulator->requests("/brisvane/v2/user/contact").size(), 1);
  EXPECT_FALSE(log.contains("contact update by announce"));
  EXPECT_EQ(log.count("contact displayName update by announce"), 1);
  EXPECT_TRUE(log.contains(QStringLiteral("process contact displayname update announce id %1").arg(sameName)));
  EXPECT_TRUE(log.contains(QStringLiteral("process contact displayname update announce id %1").arg(last)));
}

// A changed name drops the cached names; one asked for while the new list is on its way is
// cached from the rows as they were, and goes once the list is stored.
TEST_F(RemoteControlTest, ANameCachedWhileTheChangedListIsFetchedGoesOnceItIsStored) {
  inDB([](database::Connection& db) {
    auto bob = std::make_shared<Contact>();
    bob->accountName = "bob";
    bob->displayName = "Bob";
    bob->isFriend = true;
    bob->status = 1;
    ASSERT_TRUE(bob->createWithDB(db));
  });
  ASSERT_EQ(servicer->getDisplayNameFromAccountName("bob"), "Bob");
  emulator->control("contacts.setList",
                    {{"account", kAlice}, {"contacts", QJsonArray{QJsonObject{{"name", "bob"}, {"status", 1}}}}});
  emulator->control("profile.setProfile", {{"name", "bob"}, {"nickname", "Robert"}});
  emulator->respond({{"method", "GET"}, {"path", "/brisvane/v2/user/contact"}, {"hold", "list"}});
  AccountPreferenceManager::instance().setContactListUpdate(0, kAlice);
  const qint64 renamed = issue(8, {{"userName", "bob"}});
  startBefore(renamed);
  fetchUntil(renamed);
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return emulator->control("held", {{"name", "list"}}).toInt() == 1;
      },
      15000));
  EXPECT_FALSE(servicer->displayNameIsCached("bob"));
  EXPECT_EQ(servicer->getDisplayNameFromAccountName("bob"), "Bob");

  emulator->control("release", {{"name", "list"}});
  ASSERT_TRUE(testsupport::spinUntil([] { return Contact::readByAccountName("bob")->displayName == "Robert"; }, 15000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(servicer->getDisplayNameFromAccountName("bob"), "Robert");
}

// A changed name whose list was already fetched since (by another sync) fetches nothing, but the
// names cached before still go.
TEST_F(RemoteControlTest, ANameChangeOlderThanTheListStillDropsTheCachedNames) {
  auto bob = std::make_shared<Contact>();
  bob->accountName = "bob";
  bob->displayName = "Bob";
  inDB([&](database::Connection& db) { ASSERT_TRUE(bob->createWithDB(db)); });
  ASSERT_EQ(servicer->getDisplayNameFromAccountName("bob"), "Bob");
  bob->displayName = "Robert";
  bob->updateDisplayName();
  const qint64 changed = issue(8, {{"userName", "bob"}});
  AccountPreferenceManager::instance().setContactListUpdate(
      qint64(platform::NetworkClock::sharedNetworkClock().networkDate()) + 100, kAlice);
  startBefore(changed);
  fetchUntil(changed);
  EXPECT_EQ(servicer->getDisplayNameFromAccountName("bob"), "Robert");
  EXPECT_TRUE(emulator->requests("/brisvane/v2/user/contact").isEmpty());
}

TEST_F(RemoteControlTest, AFailedFetchIsRepeatedAndStopsWithTheServicer) {
  setLastId(5);
  emulator->respond({{"method", "GET"}, {"path", kPath}, {"status", 503}, {"json", QJsonObject{{"status", 0}}}});
  servicer->remoteControl_getPersonalRemoteControl();
  ASSERT_TRUE(testsupport::spinUntil([&] { return requestedIds().size() >= 2; }, 15000));
  EXPECT_EQ(requestedIds().mid(0, 2), (QStringList{"5", "5"}));

  emulator->control("clearRequests");
  emulator->respond({{"method", "GET"}, {"path", kPath}, {"status", 503}, {"json", QJsonObject{{"status", 0}}}});
  servicer->remoteControl_getPersonalRemoteControl();
  ASSERT_TRUE(testsupport::spinUntil([&] { return requestedIds().size() == 1; }, 15000));
  servicer.reset();
  // The retry would come 3 s after the failure: wait for longer and see none.
  testsupport::spinUntil([] { return false; }, 4500);
  EXPECT_EQ(requestedIds().size(), 1);
}

// The service's own actions: bob invites alice, removes her, and the service closes a group.
TEST_F(RemoteControlTest, InviteKickAndCloseByOtherAccountsReachTheStoredGroups) {
  emulator->control("groups.create", {{"id", 700}, {"root", "bob"}, {"members", QJsonArray{}}, {"title", "seven"}});
  setLastId(emulator->control("account.issueRemoteControl", {{"name", kAlice}, {"type", 999}})
                .toObject()
                .value("id")
                .toInteger());
  auto call = [&](auto&& send) {
    auto status = std::make_shared<std::atomic<qint64>>(0);
    send([status](qint64 code, const QJsonValue&) { status->store(code); });
    EXPECT_TRUE(testsupport::spinUntil([&] { return status->load() != 0; }, 15000));
    return status->load();
  };
  ASSERT_EQ(call([&](auto done) {
              api::AccountSysAPI::instance().inviteUser({QStringLiteral("alice")}, 700, "bob", tokenOf("bob"),
                                                        std::nullopt, QString(), QVariant(), done);
            }),
            1);
  const QJsonArray queue = emulator->control("account.remoteControls", {{"name", kAlice}}).toArray();
  fetchUntil(queue.last().toObject().value("id").toInteger());
  GroupInfoPtr group = stored(700);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->inviter, "bob");
  EXPECT_EQ(group->joinStaus, 1);
  EXPECT_EQ(group->highlight, 1);
  EXPECT_EQ(group->lastReceiveMessageId, -1);
  // The data refresh fills the name.
  ASSERT_TRUE(testsupport::spinUntil([&] { return stored(700)->groupName == "seven"; }, 15000));

  Observed kicks(foundation::kGroupKickNotification, QStringLiteral("none"));
  ASSERT_EQ(call([&](auto done) {
              api::AccountSysAPI::instance().kickUser({QStringLiteral("alice")}, 700, "bob", tokenOf("bob"), done);
            }),
            1);
  const qint64 kick = emulator->control("account.remoteControls", {{"name", kAlice}})
                          .toArray()
                          .last()
                          .toObject()
                          .value("id")
                          .toInteger();
  fetchUntil(kick);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !stored(700); }, 15000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return kicks.accounts().size() == 1; }, 5000));

  // Closed by the service: an ordinary group after asking it, an anonymous one at once.
  makeGroup(701);
  storeGroup(701, DNMRIMRetainMessageServicer::kGroupType);
  emulator->control("groups.create",
                    {{"id", 702}, {"root", "bob"}, {"members", QJsonArray{"alice"}}, {"anonymous", true}});
  storeGroup(702, DNMRIMRetainMessageServicer::kAnonymousGroupType);
  ASSERT_TRUE(emulator->control("groups.close", {{"id", 701}}).toBool());
  ASSERT_TRUE(emulator->control("groups.close", {{"id", 702}}).toBool());
  emulator->control("clearRequests");
  fetchUntil(emulator->control("account.remoteControls", {{"name", kAlice}})
                 .toArray()
                 .last()
                 .toObject()
                 .value("id")
                 .toInteger());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !stored(701) && !stored(702); }, 15000));
  // Only the ordinary group was checked with the service.
  const QJsonArray checks = emulator->requests("/brisvane/chatroom/data");
  ASSERT_EQ(checks.size(), 1);
  EXPECT_EQ(checks[0].toObject().value("query").toObject().value("room").toString(), "701");
}

// A kick while the service still lists the group for the account, and a kick of a group that is
// not stored, change nothing.
TEST_F(RemoteControlTest, KickWhileTheServiceStillListsTheGroupKeepsIt) {
  makeGroup(710);
  storeGroup(710, DNMRIMRetainMessageServicer::kGroupType);
  const qint64 first = issue(12, {{"id", 710}});
  const qint64 unknown = issue(22, {{"id", 711}});
  startBefore(first);
  fetchUntil(unknown);
  ASSERT_TRUE(testsupport::spinUntil([&] { return emulator->requests("/brisvane/chatroom/data").size() == 1; }, 15000));
  EXPECT_TRUE(stored(710));
}

TEST_F(RemoteControlTest, CreateRecordsStoreOrUpdateOneRow) {
  storeGroup(720, DNMRIMRetainMessageServicer::kGroupType);
  inDB([](database::Connection& db) {
    auto group = GroupInfo::readByGroupID(720, db);
    group->highlight = 0;
    group->joinStaus = 0;
    EXPECT_TRUE(group->updateWithDB(db));
  });
  testlog::LogCapture log;
  const qint64 first = issue(10, {}, 720);
  issue(10, {}, 722);
  issue(10, {}, -1);
  issue(90, {{"title", "hidden"}, {"anonymousName", "fox"}}, 721);
  const qint64 last = issue(91, {{"title", "other"}}, 721);
  startBefore(first);
  fetchUntil(last);
  const GroupInfoPtr updated = stored(720);
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->joinStaus, 1);
  EXPECT_EQ(updated->highlight, 1);
  EXPECT_TRUE(log.contains("create group alredy exist 720"));
  // A group made with the account in it is one it is a member of from the start.
  const GroupInfoPtr made = stored(722);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->relation, 1);
  EXPECT_FALSE(made->isNotJoinGroup());
  // The id is logged unsigned, -1 as all ones.
  EXPECT_TRUE(log.contains("Recieve remote control Create group 18446744073709551615"));
  EXPECT_TRUE(log.contains("Announce chatroom id error -1"));
  const GroupInfoPtr anonymous = stored(721);
  ASSERT_TRUE(anonymous);
  EXPECT_EQ(anonymous->type, DNMRIMRetainMessageServicer::kAnonymousGroupType);
  EXPECT_EQ(anonymous->groupName, "hidden");  // the second record leaves the stored row alone
  EXPECT_EQ(anonymous->anonymous_name, "fox");
  EXPECT_EQ(anonymous->relation, 1);
}

TEST_F(RemoteControlTest, InviteFromABlockedAccountLeavesTheGroup) {
  makeGroup(730);
  inDB([](database::Connection& db) {
    ASSERT_TRUE(Contact::autoAddContact(QStringLiteral("mallory"), std::nullopt, db));
    db.executeUpdate(QStringLiteral("UPDATE Contact SET block = 1 WHERE account_name = ?"), {"mallory"});
  });
  const ContactPtr blocked = Contact::readByAccountName(QStringLiteral("mallory"));
  ASSERT_TRUE(blocked && blocked->isBlock);
  const qint64 id = issue(11, {{"id", 730}, {"title", "trap"}, {"inviter", "mallory"}});
  startBefore(id);
  fetchUntil(id);
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return !serviceGroup(730).value("members").toObject().contains("alice"); }, 15000));
  EXPECT_FALSE(stored(730));
}

// Leaving: the completion gets the service's status on the main thread, a success looks for
// remote controls again, and an empty id sends nothing and completes nothing.
TEST_F(RemoteControlTest, LeavingReportsTheStatusAndRefetchesOnSuccess) {
  const char* kKick = "/AccountSystem/dunmar/chatroom_service/kick";
  struct Seen {
    std::mutex mutex;
    QList<qint64> statuses;
    QList<bool> onMain;
  };
  auto seen = std::make_shared<Seen>();
  const auto completion = [seen](qint64 status, const QJsonValue&) {
    std::lock_guard lock(seen->mutex);
    seen->statuses << status;
    seen->onMain << (QThread::currentThread() == qApp->thread());
  };
  const auto statuses = [seen] {
    std::lock_guard lock(seen->mutex);
    return seen->statuses;
  };
  setLastId(issue(999));
  emulator->control("clearRequests");
  servicer->selfLeaveGroupId(std::nullopt, completion);
  EXPECT_TRUE(emulator->requests(kKick).isEmpty());

  makeGroup(750);
  testlog::LogCapture log;
  servicer->selfLeaveGroupId(750, completion);
  ASSERT_TRUE(testsupport::spinUntil([&] { return statuses().size() == 1; }, 15000));
  EXPECT_EQ(statuses(), QList<qint64>{1});
  EXPECT_FALSE(serviceGroup(750).value("members").toObject().contains("alice"));
  EXPECT_TRUE(log.contains("kick self sucess"));
  ASSERT_TRUE(emulator->waitForRequests(kPath, 1));

  // Bob owns 751 with alice in it: he must hand it over before leaving.
  makeGroup(751);
  servicer->setUserName(QStringLiteral("bob"));
  servicer->setToken(tokenOf(QStringLiteral("bob")));
  servicer->selfLeaveGroupId(751, completion);
  ASSERT_TRUE(testsupport::spinUntil([&] { return statuses().size() == 2; }, 15000));
  EXPECT_NE(statuses()[1], 1);
  EXPECT_TRUE(log.contains(QStringLiteral("self leave group fail status %1").arg(statuses()[1])));
  std::lock_guard lock(seen->mutex);
  EXPECT_EQ(seen->onMain, (QList<bool>{true, true}));
  EXPECT_EQ(emulator->requests(kKick).size(), 2);
}

TEST_F(RemoteControlTest, NewFriendGetsOneNoticeAndOldOrSelfRecordsNone) {
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  const QJsonObject carol{{"userName", "carol"}, {"phone", "+15550001"}, {"displayName", "Carol"}};
  const auto friendRecord = [&](const QJsonObject& content, double at, qint64 chatroomId = -1) {
    return add({{"type", 80},
                {"sender", "system"},
                {"chatroom_id", chatroomId},
                {"start_date", qint64(at * 1000)},
                {"content", QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact))}});
  };
  // Frank and alice already talk: he is kept as a contact and his chat gets no notice.
  const auto frankRoom = ChatRoom::getOrCreateChatRoomByAccountName(QStringLiteral("frank"), 0);
  ASSERT_TRUE(frankRoom && frankRoom->chatRoomId());
  inDB([&](database::Connection& db) {
    const ChatPtr chat = messagerows::chat(static_cast<int>(*frankRoom->chatRoomId()))
                             .sender(QStringLiteral("frank"))
                             .status(std::nullopt)
                             .time(now - 60)
                             .build();
    ASSERT_TRUE(chat->createWithDB(db));
    frankRoom->updateLastMessageID(chat, db);
  });
  const qint64 first = friendRecord(carol, now - 29 * 86400);
  friendRecord({{"userName", "dave"}, {"phone", "+15550002"}}, now - 31 * 86400);
  friendRecord({{"userName", "erin"}, {"phone", "+15550004"}}, now, 9);
  friendRecord({{"userName", "frank"}, {"phone", "+15550005"}}, now);
  const qint64 self = friendRecord({{"userName", "alice"}, {"phone", "+15550003"}}, now);
  startBefore(first);
  fetchUntil(self);

  const ContactPtr contact = Contact::readByAccountName(QStringLiteral("carol"));
  ASSERT_TRUE(contact);
  const auto room = ChatRoom::getOrCreateChatRoomByAccountName(QStringLiteral("carol"), 0);
  ASSERT_TRUE(room);
  QList<ChatPtr> messages = room->loadMessageswithOffset(0, 10);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0]->messageType, 4);
  EXPECT_EQ(messages[0]->sendStatus, 80);
  EXPECT_EQ(messages[0]->tr_id, first);
  EXPECT_FALSE(Contact::readByAccountName(QStringLiteral("dave")));
  EXPECT_FALSE(Contact::readByAccountName(QStringLiteral("erin")));
  EXPECT_FALSE(Contact::readByAccountName(QStringLiteral("alice")));
  EXPECT_TRUE(Contact::readByAccountName(QStringLiteral("frank")));
  const QList<ChatPtr> franks = frankRoom->loadMessageswithOffset(0, 10);
  ASSERT_EQ(franks.size(), 1);
  EXPECT_EQ(franks[0]->messageType, Chat::kTypeText);
  const QJsonArray failed = servicer->failedRemoteControls();
  ASSERT_EQ(failed.size(), 1);
  EXPECT_EQ(failed[0].toObject().value("id").toInteger(), self);

  // The same record again finds its notice.
  setLastId(first - 1);
  fetchUntil(self);
  EXPECT_EQ(room->loadMessageswithOffset(0, 10).size(), 1);
}

// Only messages this device sent go back to their status before confirmation; the kind decides it.
TEST_F(RemoteControlTest, ParserFailureResetsOnlyThisDevicesMessages) {
  struct Case {
    qint64 globalId;
    int type;
    QString uuid;
    int expected;
  };
  const QList<Case> cases{{9001, Chat::kTypeText, uuidOf(kAlice), 1},    {9002, Chat::kTypeImage, uuidOf(kAlice), 2},
                          {9003, Chat::kTypeVideo, uuidOf(kAlice), 3},   {9004, Chat::kTypeGif, uuidOf(kAlice), -1},
                          {9005, Chat::kTypeSticker, uuidOf(kAlice), 0}, {9006, Chat::kTypeCall, uuidOf(kAlice), 5},
                          {9007, Chat::kTypeText, "other-device", 5}};
  inDB([&](database::Connection& db) {
    for (const Case& c : cases) {
      const ChatPtr chat = messagerows::chat(1)
                               .sender(kAlice)
                               .fromUUID(c.uuid)
                               .kind(c.type)
                               .status(5)
                               .globalId(c.globalId)
                               .time(1)
                               .build();
      ASSERT_TRUE(chat->createWithDB(db));
    }
    const GroupChatPtr group =
        messagerows::group(7).sender(kAlice).fromUUID(uuidOf(kAlice)).status(5).globalId(9001).time(1).build();
    ASSERT_TRUE(group->createWithDB(db));
  });
  qint64 first = 0;
  qint64 last = 0;
  for (const Case& c : cases) {
    last = issue(43, {{"globalId", c.globalId}});
    if (!first) first = last;
  }
  startBefore(first);
  fetchUntil(last);
  for (const Case& c : cases) {
    const ChatPtr chat = Chat::readByGlobalID(c.globalId, 1);
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->sendStatus, c.expected) << c.globalId;
  }
  EXPECT_EQ(GroupChat::readByGlobalID(9001, 1)->sendStatus, 1);
}

// A servicer of an account that is not the signed-in one acts on its own account: its
// notifications name it, and its database takes the rows.
TEST_F(RemoteControlTest, AnotherAccountsServicerActsOnlyOnItsOwnAccount) {
  auto bobs = std::make_shared<DNMRIMRetainMessageServicer>();
  bobs->setUserName(QStringLiteral("bob"));
  bobs->setToken(tokenOf(QStringLiteral("bob")));
  Observed deletes(foundation::kReceiveDeleteChatroomRemoteControlNotification,
                   QString::fromLatin1(engine::SyncDeleteArea::kUserInfoUserNameKey));
  const qint64 first = emulator->control("account.issueRemoteControl", {{"name", "bob"}, {"type", 121}})
                           .toObject()
                           .value("id")
                           .toInteger();
  const qint64 last =
      emulator
          ->control("account.issueRemoteControl",
                    {{"name", "bob"}, {"type", 90}, {"chatroomId", 740}, {"content", QJsonObject{{"title", "b"}}}})
          .toObject()
          .value("id")
          .toInteger();
  AccountPreferenceManager::instance().setLastRemoteControlID(first - 1, QStringLiteral("bob"));
  bobs->remoteControl_getPersonalRemoteControl();
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return AccountPreferenceManager::instance().getLastRemoteControlIDByAccountName(QStringLiteral("bob")) == last;
      },
      15000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return deletes.accounts().size() == 1; }, 5000));
  EXPECT_EQ(deletes.accounts(), QStringList{"bob"});
  EXPECT_FALSE(stored(740));
  GroupInfoPtr inBobs;
  DataBaseManager::instance()
      .getDBQueueWithAccountName(QStringLiteral("bob"))
      ->inDatabase([&](database::Connection& db) { inBobs = GroupInfo::readByGroupID(740, db); });
  EXPECT_TRUE(inBobs);
}

}  // namespace
}  // namespace retainedtest
