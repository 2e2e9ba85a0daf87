// The contact-list sync against the service emulator on a real keyed account database: the
// merge of every entry field into table Contact, the personal hideout, failures that change
// nothing, the bot profile refresh with its deletion and retry, the profile-change checks and
// the table of temporary customer-service accounts with their place in the contact list.
#include <QJsonArray>
#include <QJsonDocument>
#include <atomic>
#include <mutex>

#include "NetworkDrain.h"
#include "RecordTestSupport.h"
#include "ServiceEmulator.h"
#include "TestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/api/calls/ContactCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/services/ContactServerSync.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"

using database::Connection;

namespace {

const QString kToken = QStringLiteral("sync-login-token");
constexpr qint64 kUserId = 31;

QJsonArray parseArray(const char* json) {
  return QJsonDocument::fromJson(json).array();
}

// Notifications posted while an instance lives: name, user info and whether on the main thread.
class Posted {
 public:
  Posted() {
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        QString(), {}, nullptr, [state = state_](const platform::Notification& n) {
          std::lock_guard lock(state->mutex);
          state->seen.append({n.name, n.userInfo, platform::DispatchQueue::main()->isCurrent()});
        });
  }
  ~Posted() { platform::NotificationCenter::defaultCenter().removeObserver(token_); }
  struct Seen {
    QString name;
    QVariantMap userInfo;
    bool onMain = false;
  };
  QList<Seen> seen() const {
    std::lock_guard lock(state_->mutex);
    return state_->seen;
  }
  // Posts of the name without user info (the sync's own), in order.
  int plainCount(const QString& name, bool onMainOnly) const {
    int n = 0;
    for (const Seen& s : seen())
      if (s.name == name && s.userInfo.isEmpty() && (!onMainOnly || s.onMain)) ++n;
    return n;
  }

 private:
  struct State {
    std::mutex mutex;
    QList<Seen> seen;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
  platform::NotificationCenter::ObserverToken token_ = 0;
};

class ContactSyncTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    if (HasFatalFailure()) return;
    emulator = std::make_unique<testsupport::ServiceEmulator>();
    ASSERT_TRUE(emulator->isRunning()) << emulator->problem().toStdString();
    api::DomainConfig::instance().updateWebDomain();
    emulator->addAccount(accountName, kToken, kUserId);
    prefs().setAccountKeyChainPassword(kToken, QString::fromLatin1(AccountPreferenceManager::kToken), accountName);
    ContactServerSync::setImageCacheRemover([this](const QString& key) {
      std::lock_guard lock(removedMutex);
      removedCacheKeys.append(key);
    });
  }
  void TearDown() override {
    Contact::setTempCsdAccountCheck({});
    ContactServerSync::setImageCacheRemover({});
    ContactServerSync::setBusinessAccountChatKeyUpdater({});
    emulator.reset();
    api::DomainConfig::instance().updateWebDomain();
    recordtest::SignedInTest::TearDown();
  }

  static AccountPreferenceManager& prefs() { return AccountPreferenceManager::instance(); }
  qint64 contactListTime() { return prefs().getContactListUpdateByAccountName(accountName); }
  double cloudSyncTime() { return ContactServerSync::getCloudContactSyncTimeByAccountName(accountName); }

  void setList(const QJsonArray& contacts, const QJsonValue& secretbase = QJsonValue::Undefined) {
    QJsonObject args{{"account", accountName}, {"contacts", contacts}};
    if (!secretbase.isUndefined()) args.insert("secretbase", secretbase);
    emulator->control("contacts.setList", args);
  }
  // Runs one sync to its end: the contact-list time of a successful reply, or the cloud-sync
  // time cleared after a failure.
  void syncAndWait(bool expectSuccess) {
    const int before = emulator->requests("/brisvane/v2/user/contact").size();
    ContactServerSync::cloudContactSync(accountName);
    ASSERT_TRUE(emulator->waitForRequests("/brisvane/v2/user/contact", before + 1));
    if (expectSuccess)
      ASSERT_TRUE(testsupport::spinUntil([&] { return contactListTime() > 0; }, 15000));
    else
      ASSERT_TRUE(testsupport::spinUntil([&] { return cloudSyncTime() == 0; }, 15000));
  }
  ContactPtr insert(const std::function<void(Contact&)>& fill) {
    auto contact = std::make_shared<Contact>();
    fill(*contact);
    inDB([&](Connection& db) { ASSERT_TRUE(contact->createWithDB(db)); });
    return contact;
  }
  // A column of a row as stored (invalid for NULL).
  QVariant column(const QString& name, const QString& column) {
    QVariant value;
    inDB([&](Connection& db) {
      database::ResultSet rs = db.executeQuery("SELECT * FROM Contact WHERE account_name = ?", {name});
      if (rs.next()) value = rs.objectForColumn(column);
      rs.close();
    });
    return value;
  }
  int rowCount() {
    int n = 0;
    inDB([&](Connection& db) {
      database::ResultSet rs = db.executeQuery("SELECT COUNT(*) AS n FROM Contact");
      if (rs.next()) n = rs.intForColumn(QStringLiteral("n"));
      rs.close();
    });
    return n;
  }
  QStringList removedKeys() {
    std::lock_guard lock(removedMutex);
    return removedCacheKeys;
  }

  std::unique_ptr<testsupport::ServiceEmulator> emulator;
  std::mutex removedMutex;
  QStringList removedCacheKeys;
};

// Seeds the rows the merge table starts from.
struct Seeded {
  ContactPtr friendGone, keepRemark, clearing, bot, sameNick;
};

TEST_F(ContactSyncTest, MergeWritesEveryEntryFieldAndKeepsTheHideout) {
  Seeded seeded;
  seeded.friendGone = insert([](Contact& c) {
    c.accountName = "gone";
    c.displayName = "Gone";
    c.isFriend = true;
    c.status = 1;
    c.isBlock = true;
    c.favorite = true;
    c.remark = "kept remark";
  });
  seeded.keepRemark = insert([](Contact& c) {
    c.accountName = "carol";
    c.displayName = "Carol";
    c.remark = "old remark";
    c.textBubbleColor = 5;
    c.photoKey = "carol-photo";
    c.editDisplayName = "Caz";
    c.customID = "old-custom";
    c.userId = 99;
  });
  seeded.bot = insert([](Contact& c) {
    c.accountName = "@oldbot";
    c.displayName = "Old bot";
    c.userId = 12;
  });
  seeded.sameNick = insert([](Contact& c) {
    c.accountName = "dave";
    c.displayName = "Dave";
    c.editDisplayName = "Davey";
  });
  emulator->control(
      "contacts.setBot",
      {{"name", "@newbot"}, {"accountId", 77}, {"keyVer", 3}, {"displayName", "New Bot"}, {"photo", "newbot-photo"}});
  std::atomic<int> chatKeyAsks{0};
  ContactServerSync::setBusinessAccountChatKeyUpdater(
      [&](std::optional<qint64> id, std::optional<qint64> ver, const QString& name) {
        if (id == 77 && ver == 3 && name == "@newbot") chatKeyAsks.fetch_add(1);
      });

  setList(parseArray(R"([
    {"name": "Carol", "status": 1, "block": false, "id": 41, "customId": 1234, "favorite": true,
     "createTime": 1700000000999},
    {"name": "erin", "status": 2, "block": true, "id": 42, "customId": "erin-c", "photo": "erin-photo",
     "nickname": "Erin", "displayName": "E.", "textBubbleColor": 7, "remark": "met at work", "favorite": true,
     "isDelete": true, "createTime": 1700000001500},
    {"name": "frank", "status": 1, "nickname": "", "displayName": "", "photo": null, "id": "43"},
    {"name": "@oldbot", "status": 1, "id": 55, "nickname": "Old bot 2"},
    {"name": "@NewBot", "status": 1, "id": 77},
    {"name": "dave", "status": 1, "nickname": "Dave", "remark": null, "displayName": ""},
    {"name": "chatroom#12", "status": 1},
    {"name": "", "status": 1},
    {"status": 1}
  ])"),
          QJsonObject{{"favorite", true}});
  Posted posted;
  recordtest::LogCapture logs;
  syncAndWait(true);
  EXPECT_EQ(logs.lines("TRACE_SYNC#"), (QStringList{"TRACE_SYNC# Contact start", "TRACE_SYNC# Contact end"}));
  EXPECT_TRUE(logs.contains("cloudContactSync"));

  // The request as the service saw it.
  const QJsonObject seen = emulator->lastRequest("/brisvane/v2/user/contact");
  EXPECT_EQ(seen.value("headers").toObject().value("user_name").toString(), accountName);
  EXPECT_GT(cloudSyncTime(), 0);

  // Existing row: listed values win; an absent photo or custom id clears, an absent remark name,
  // remark or colour keeps what the user set.
  ContactPtr carol = Contact::readByAccountName("carol");
  ASSERT_TRUE(carol);
  EXPECT_TRUE(carol->isFriend);
  EXPECT_EQ(carol->status, 1);
  EXPECT_FALSE(carol->isBlock);
  EXPECT_TRUE(carol->favorite);
  EXPECT_FALSE(column("carol", "photo_key").isValid());               // absent "photo" clears it
  EXPECT_EQ(column("carol", "edit_display_name").toString(), "Caz");  // absent "displayName" keeps it
  EXPECT_EQ(carol->remark, "old remark");                             // absent "remark" keeps it
  EXPECT_EQ(carol->textBubbleColor, 5);                               // absent colour keeps it
  EXPECT_EQ(carol->customID, "1234");                                 // a number becomes its text
  EXPECT_EQ(carol->userId, 41);
  EXPECT_EQ(carol->displayName, "Carol");
  EXPECT_EQ(column("carol", "confirm_date").toDouble(), 1700000000.0);  // milliseconds cut to the second

  // New row with every field.
  ContactPtr erin = Contact::readByAccountName("erin");
  ASSERT_TRUE(erin);
  EXPECT_FALSE(erin->isFriend);  // status 2
  EXPECT_EQ(erin->status, 2);
  EXPECT_TRUE(erin->isBlock);
  EXPECT_EQ(erin->userId, 42);
  EXPECT_FALSE(column("erin", "server_business_account_id").isValid());
  EXPECT_EQ(erin->customID, "erin-c");
  EXPECT_EQ(erin->photoKey, "erin-photo");
  EXPECT_EQ(erin->displayName, "Erin");
  EXPECT_EQ(erin->editDisplayName, "E.");
  EXPECT_EQ(erin->textBubbleColor, 7);
  EXPECT_EQ(erin->remark, "met at work");
  EXPECT_TRUE(erin->favorite);
  EXPECT_TRUE(erin->isDelete);
  EXPECT_EQ(column("erin", "confirm_date").toDouble(), 1700000001.0);

  // New row without names: the account name stands in; an empty remark name, a null photo and a
  // text id count as absent; no colour stays NULL.
  ContactPtr frank = Contact::readByAccountName("frank");
  ASSERT_TRUE(frank);
  EXPECT_TRUE(frank->isFriend);
  EXPECT_EQ(frank->displayName, "frank");
  EXPECT_FALSE(column("frank", "edit_display_name").isValid());
  EXPECT_FALSE(column("frank", "photo_key").isValid());
  EXPECT_FALSE(column("frank", "user_id").isValid());
  EXPECT_FALSE(column("frank", "text_bubble_color").isValid());
  EXPECT_FALSE(column("frank", "confirm_date").isValid());

  // Existing bot: the id is its business-account id and user_id is cleared.
  EXPECT_EQ(column("@oldbot", "server_business_account_id").toLongLong(), 55);
  EXPECT_FALSE(column("@oldbot", "user_id").isValid());
  EXPECT_EQ(column("@oldbot", "display_name").toString(), "Old bot 2");

  // Same nickname: display name unchanged; a null remark keeps the stored (absent) one; an empty
  // remark name is one cleared on the service.
  EXPECT_EQ(column("dave", "display_name").toString(), "Dave");
  EXPECT_FALSE(column("dave", "remark").isValid());
  EXPECT_FALSE(column("dave", "edit_display_name").isValid());

  // Not listed: friend 0, everything else as it was.
  ContactPtr gone = Contact::readByAccountName("gone");
  ASSERT_TRUE(gone);
  EXPECT_FALSE(gone->isFriend);
  EXPECT_EQ(gone->status, 1);
  EXPECT_TRUE(gone->isBlock);
  EXPECT_TRUE(gone->favorite);
  EXPECT_EQ(gone->remark, "kept remark");

  // The hideout: created favourite, with its person room, and not a friend.
  const QString hideout = "#secretbase_" + accountName;
  ContactPtr sb = Contact::readByAccountName(hideout);
  ASSERT_TRUE(sb);
  EXPECT_TRUE(sb->favorite);
  EXPECT_FALSE(sb->isFriend);
  EXPECT_TRUE(ChatRoom::readByContactID(sb->contactId(), ChatRoom::kTypePerson));

  // Group entries and nameless entries were skipped: 5 seeded or listed persons, 2 bots, the hideout.
  EXPECT_FALSE(Contact::readByAccountName("chatroom#12"));
  EXPECT_EQ(rowCount(), 8);

  // Reload flags and the two notifications on the main queue.
  EXPECT_TRUE(testsupport::spinUntil([&] {
    return posted.plainCount(foundation::kContactDataUpdateNotification, true) == 1 &&
           posted.plainCount(foundation::kChatlistDataUpdateNotification, true) == 1;
  }));
  EXPECT_TRUE(DataBaseManager::instance().contactDataUpdate());
  EXPECT_TRUE(DataBaseManager::instance().chatRoomDataUpdate());

  // The new bot (name lower-cased) got its profile from the service.
  ASSERT_TRUE(testsupport::spinUntil([&] { return column("@newbot", "photo_key").toString() == "newbot-photo"; }));
  EXPECT_TRUE(testsupport::spinUntil([&] { return chatKeyAsks.load() == 1; }));
  EXPECT_EQ(column("@newbot", "server_business_account_id").toLongLong(), 77);
  EXPECT_EQ(column("@newbot", "display_name").toString(), "New Bot");
  EXPECT_TRUE(removedKeys().contains("@newbot-BotPhoto"));
  EXPECT_EQ(emulator->lastRequest("/user/").value("path").toString(), "/user/" + accountName + "/newbot/get_info/");
}

// A name and note given to a contact on one computer reach another at its next sync, and a sync
// after the row has them keeps them.
TEST_F(ContactSyncTest, NamesGivenToAContactReachAnotherComputer) {
  emulator->addAccount("bob", "bob-login-token", 4402);
  setList(parseArray(R"([{"name": "bob", "status": 1}])"));
  std::atomic<int> answers{0};
  std::atomic<bool> refused{false};
  api::ContactCalls::instance().editContactPersonSetting(
      accountName, kToken, "bob", "Bobby", "met at the lake", std::nullopt, std::nullopt, std::nullopt,
      [&](const api::ReplyData&, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        refused = error.has_value();
        answers.fetch_add(1);
      });
  ASSERT_TRUE(testsupport::spinUntil([&] { return answers.load() == 1; }, 15000));
  ASSERT_FALSE(refused.load());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    prefs().setContactListUpdate(0, accountName);
    syncAndWait(true);
    EXPECT_EQ(column("bob", "edit_display_name").toString(), "Bobby");
    EXPECT_EQ(column("bob", "remark").toString(), "met at the lake");
  }
}

TEST_F(ContactSyncTest, SecondSyncUpdatesTheHideoutAndDropsFriends) {
  setList(parseArray(R"([{"name": "bob", "status": 1}])"), QJsonObject{{"favorite", true}});
  syncAndWait(true);
  ASSERT_TRUE(Contact::readByAccountName("bob")->isFriend);
  prefs().setContactListUpdate(0, accountName);

  // A null status or block reads as 0.
  setList(parseArray(R"([{"name": "zed", "status": 1}, {"name": "nully", "status": null, "block": null}])"),
          QJsonObject{{"favorite", false}});
  syncAndWait(true);
  EXPECT_FALSE(Contact::readByAccountName("bob")->isFriend);
  EXPECT_TRUE(Contact::readByAccountName("zed")->isFriend);
  EXPECT_FALSE(Contact::readByAccountName("#secretbase_" + accountName)->favorite);
  EXPECT_EQ(column("nully", "status").toInt(), 0);
  EXPECT_EQ(column("nully", "block").toInt(), 0);
  EXPECT_EQ(column("nully", "friend").toInt(), 0);
  EXPECT_EQ(rowCount(), 4);
}

// A list the service answered before bob renamed himself, handled only after: it counts as
// loaded from when it was asked for (a change stamped in between must still fetch the list
// again; the stored time has whole seconds), and once a newer fetch's list is in, the old one
// does not put the old name back.
TEST_F(ContactSyncTest, AListAnsweredBeforeAChangeNeitherHidesItNorPutsItBack) {
  emulator->addAccount("bob", "bob-login-token", 4402);
  emulator->control("profile.setProfile", {{"name", "bob"}, {"nickname", "Bob"}});
  setList(parseArray(R"([{"name": "bob", "status": 1}])"));
  syncAndWait(true);
  ASSERT_EQ(Contact::readByAccountName("bob")->displayName, "Bob");
  const auto networkSecond = [] { return static_cast<qint64>(platform::NetworkClock::sharedNetworkClock().now()); };
  const QJsonObject oldList{{"status", 1}, {"contacts", parseArray(R"([{"name":"bob","status":1,"nickname":"Bob"}])")}};
  const auto holdOldList = [&](const QString& hold) {
    emulator->respond({{"path", "/brisvane/v2/user/contact"}, {"hold", hold}, {"json", oldList}});
    ContactServerSync::cloudContactSync(accountName);
    EXPECT_TRUE(testsupport::spinUntil(
        [&] {
          return emulator->control("held", {{"name", hold}}).toInt() == 1;
        },
        15000));
  };

  prefs().setContactListUpdate(0, accountName);
  holdOldList("late");
  const qint64 askedBy = networkSecond();
  ASSERT_TRUE(testsupport::spinUntil([&] { return networkSecond() > askedBy; }));
  emulator->control("release", {{"name", "late"}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return contactListTime() > 0; }, 15000));
  EXPECT_LE(contactListTime(), askedBy);

  holdOldList("overtaken");
  emulator->control("profile.setProfile", {{"name", "bob"}, {"nickname", "Robert"}});
  ContactServerSync::cloudContactSync(accountName);
  ASSERT_TRUE(testsupport::spinUntil([] { return Contact::readByAccountName("bob")->displayName == "Robert"; }, 15000));
  emulator->control("release", {{"name", "overtaken"}});
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(Contact::readByAccountName("bob")->displayName, "Robert");
}

// The service names each listed person's user id ("id"); the rows keep it, and the contact
// lists (the choosers' summaries) carry it. An entry the service knows no account for stays
// without one, and a summary row without one has no id, not 0.
TEST_F(ContactSyncTest, ListedPeopleArriveWithTheirUserIds) {
  emulator->addAccount("bob", "bob-login-token", 4402);
  setList(parseArray(R"([{"name": "bob", "status": 1}, {"name": "nobody", "status": 1}])"));
  syncAndWait(true);
  EXPECT_EQ(column("bob", "user_id").toLongLong(), 4402);
  EXPECT_FALSE(column("nobody", "user_id").isValid());

  QMap<QString, std::optional<qint64>> ids;
  for (const ContactPtr& contact : Contact::listContactsWithAliveStauts())
    ids.insert(contact->accountName, contact->userId);
  ASSERT_TRUE(ids.contains("bob") && ids.contains("nobody")) << ids.keys().join(',').toStdString();
  EXPECT_EQ(ids.value("bob"), std::optional<qint64>(4402));
  EXPECT_EQ(ids.value("nobody"), std::nullopt);
}

// A failed download or a refused reply changes no row and clears the cloud-sync time; an empty
// list changes no row either but counts as loaded.
TEST_F(ContactSyncTest, FailuresAndEmptyListsChangeNothing) {
  insert([](Contact& c) {
    c.accountName = "bob";
    c.isFriend = true;
    c.status = 1;
  });
  setList(parseArray(R"([{"name": "bob", "status": 2}, {"name": "newcomer", "status": 1}])"),
          QJsonObject{{"favorite", true}});
  struct Case {
    const char* name;
    QJsonObject script;
  };
  const std::vector<Case> failures = {
      {"service error",
       {{"path", "/brisvane/v2/user/contact"},
        {"json", QJsonObject{{"status", 3}, {"contacts", parseArray(R"([{"name":"x","status":1}])")}}}}},
      {"server failure",
       {{"path", "/brisvane/v2/user/contact"}, {"status", 503}, {"json", QJsonObject{{"status", 1}}}}},
      {"not json", {{"path", "/brisvane/v2/user/contact"}, {"status", 200}, {"body", "<html>"}}},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.name);
    emulator->respond(c.script);
    syncAndWait(false);
    EXPECT_EQ(contactListTime(), 0);
    EXPECT_EQ(rowCount(), 1);
    EXPECT_TRUE(Contact::readByAccountName("bob")->isFriend);
  }

  // An expired token: the service refuses it, nothing changes either.
  prefs().setAccountKeyChainPassword("expired", QString::fromLatin1(AccountPreferenceManager::kToken), accountName);
  syncAndWait(false);
  EXPECT_EQ(rowCount(), 1);
  prefs().setAccountKeyChainPassword(kToken, QString::fromLatin1(AccountPreferenceManager::kToken), accountName);

  // Status 1 with an empty list (and a hideout): no row changes, the list time is recorded.
  setList(QJsonArray{}, QJsonObject{{"favorite", true}});
  syncAndWait(true);
  EXPECT_EQ(rowCount(), 1);
  EXPECT_TRUE(Contact::readByAccountName("bob")->isFriend);
  EXPECT_GT(cloudSyncTime(), 0);
}

TEST_F(ContactSyncTest, NoSyncWithoutAccountOrToken) {
  ContactServerSync::cloudContactSync(QString());
  prefs().setAccountKeyChainPassword(QString(), QString::fromLatin1(AccountPreferenceManager::kToken), accountName);
  ContactServerSync::cloudContactSync(accountName);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(emulator->requests("/brisvane/").size(), 0);
  EXPECT_EQ(cloudSyncTime(), 0);
}

TEST_F(ContactSyncTest, BotRefreshDeletesGoneBotsWithTheirRoom) {
  const ContactPtr bot = insert([](Contact& c) {
    c.accountName = "@closed";
    c.displayName = "Closed";
  });
  ASSERT_TRUE(ChatRoom::getOrCreateChatRoomByAccountName("@closed", ChatRoom::kTypeBusiness));
  emulator->control("contacts.setBot", {{"name", "@closed"}, {"accountId", 9}, {"status", 26}});
  const auto botRooms = [&] {
    int rooms = -1;
    inDB([&](Connection& db) {
      database::ResultSet rs =
          db.executeQuery("SELECT COUNT(*) AS n FROM ChatRoom WHERE contact_id = ? AND type = 3", {*bot->contactId()});
      if (rs.next()) rooms = rs.intForColumn(QStringLiteral("n"));
      rs.close();
    });
    return rooms;
  };
  ASSERT_EQ(botRooms(), 1);
  ContactServerSync::updateBotAccountInfoFromServer(bot);
  ASSERT_TRUE(testsupport::spinUntil([] { return !Contact::readByAccountName("@closed"); }));
  EXPECT_TRUE(testsupport::spinUntil([&] { return botRooms() == 0; }));

  // Status 30 (unknown to the service) deletes as well; a person is never refreshed.
  const ContactPtr unknown = insert([](Contact& c) { c.accountName = "@unknown"; });
  ContactServerSync::updateBotAccountInfoFromServer(unknown);
  EXPECT_TRUE(testsupport::spinUntil([] { return !Contact::readByAccountName("@unknown"); }));
  const int before = emulator->requests("/user/").size();
  ContactServerSync::updateBotAccountInfoFromServer(insert([](Contact& c) { c.accountName = "person"; }));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(emulator->requests("/user/").size(), before);
}

TEST_F(ContactSyncTest, BotRefreshRetriesAfterAFailure) {
  const ContactPtr bot = insert([](Contact& c) {
    c.accountName = "@flaky";
    c.displayName = "Flaky";
    c.photoKey = "same-photo";
  });
  emulator->control(
      "contacts.setBot",
      {{"name", "flaky"}, {"accountId", 21}, {"keyVer", 1}, {"displayName", "Flaky"}, {"photo", "same-photo"}});
  emulator->respond({{"prefix", "/user/"}, {"status", 502}, {"json", QJsonObject{{"status", 0}}}});
  ContactServerSync::updateBotAccountInfoFromServer(bot);
  ASSERT_TRUE(emulator->waitForRequests("/user/", 1));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(emulator->requests("/user/").size(), 1);
  EXPECT_EQ(column("@flaky", "server_business_account_id").toLongLong(), 0);
  // The retry 5 s later succeeds; an unchanged photo key is neither written nor uncached.
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return column("@flaky", "server_business_account_id").toLongLong() == 21; }, 9000));
  EXPECT_EQ(emulator->requests("/user/").size(), 2);
  EXPECT_TRUE(removedKeys().isEmpty());
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(emulator->requests("/user/").size(), 2);
}

TEST_F(ContactSyncTest, ProfileChecksWriteOnlyChanges) {
  Posted inserts;  // each insert announces its row on its own; let those pass first
  const ContactPtr bot = insert([](Contact& c) {
    c.accountName = "@shop";
    c.photoKey = "p1";
  });
  const ContactPtr person = insert([](Contact& c) {
    c.accountName = "bob";
    c.displayName = "Bob";
  });
  const ContactPtr renamed = insert([](Contact& c) {
    c.accountName = "carol";
    c.displayName = "Carol";
    c.editDisplayName = "My Carol";
  });

  // Photo: only bots, only a new key.
  ContactServerSync::checkBotProfilePhotoChange("@shop", "p1");
  ContactServerSync::checkBotProfilePhotoChange("bob", "p2");
  ContactServerSync::checkBotProfilePhotoChange("@shop", QString());
  EXPECT_TRUE(removedKeys().isEmpty());
  EXPECT_FALSE(column("bob", "photo_key").isValid());
  ContactServerSync::checkBotProfilePhotoChange("@shop", "p2");
  EXPECT_EQ(column("@shop", "photo_key").toString(), "p2");
  EXPECT_EQ(removedKeys(), QStringList{"@shop-BotPhoto"});

  // Display name: the row id is announced only when no remark name hides the new name.
  ASSERT_TRUE(testsupport::spinUntil([&] { return inserts.seen().size() >= 3; }));
  Posted posted;
  ContactServerSync::checkContactProfileDiplayNameChange(person, "Bob");
  ContactServerSync::checkContactProfileDiplayNameChange(person, QString());
  ContactServerSync::checkContactProfileDiplayNameChange(person, "Robert");
  ContactServerSync::checkContactProfileDiplayNameChange(renamed, "Caroline");
  EXPECT_EQ(column("bob", "display_name").toString(), "Robert");
  EXPECT_EQ(column("carol", "display_name").toString(), "Caroline");
  QList<qint64> announced;
  for (const Posted::Seen& s : posted.seen())
    if (s.name == foundation::kContactDataUpdateNotification)
      announced.append(s.userInfo.value("updateID").toLongLong());
  EXPECT_EQ(announced, QList<qint64>{*person->contactId()});

  // Key flag: persons only.
  recordtest::LogCapture logs;
  ContactServerSync::checkContactProfileContactHaveKey(bot, true);
  ContactServerSync::checkContactProfileContactHaveKey(person, true);
  EXPECT_EQ(column("@shop", "have_key").toInt(), 0);
  EXPECT_EQ(column("bob", "have_key").toInt(), 1);
  EXPECT_EQ(logs.lines("checkContactProfileContactHaveKey"),
            QStringList{"checkContactProfileContactHaveKey accountName: bob havekey: 1"});
  ContactServerSync::checkContactProfileContactHaveKey(person, false);
  EXPECT_EQ(column("bob", "have_key").toInt(), 0);
}

// Once the contact sync registered its hooks, a temporary customer-service account kept as a
// friend is listed among the business accounts (with its business id), next to the bots.
TEST_F(ContactSyncTest, TemporaryCustomerServiceFriendsAreListedAsBusinessAccounts) {
  emulator->setDeployment({{ContactServerSync::kTempCsdAccountsSetting, QJsonArray{"ShopDesk"}}});
  ContactServerSync::registerRecordHooks();
  const auto friendNamed = [&](const QString& name, const QString& display, std::optional<qint64> businessId) {
    insert([&](Contact& c) {
      c.accountName = name;
      c.displayName = display;
      c.isFriend = true;
      c.serverBusinessAccountID = businessId;
    });
  };
  friendNamed("shopdesk", "Shop desk", 77);
  friendNamed("@bot", "Bot", 8);
  friendNamed("alice", "Alice", std::nullopt);
  friendNamed("shopdesk2", "Shop desk two", std::nullopt);

  const auto split = Contact::listContactsAndBusinessAccounts();
  QStringList business;
  for (const ContactPtr& c : split.value("businessAccounts")) business.append(c->accountName);
  QStringList contacts;
  for (const ContactPtr& c : split.value("contacts")) contacts.append(c->accountName);
  EXPECT_EQ(business, (QStringList{"@bot", "shopdesk"}));
  EXPECT_EQ(contacts, (QStringList{"alice", "shopdesk2"}));
  ASSERT_EQ(split.value("businessAccounts").size(), 2);
  EXPECT_EQ(split.value("businessAccounts").at(1)->serverBusinessAccountID, 77);
}

TEST_F(ContactSyncTest, TemporaryCustomerServiceAccountsComeFromTheDeployment) {
  emulator->setDeployment({{ContactServerSync::kTempCsdAccountsSetting, QJsonArray{"shopdesk", "HelpLine"}}});
  EXPECT_EQ(ContactServerSync::tempCSDDisplayAccountNameInfo(),
            (QHash<QString, QString>{{"shopdesk", "@shopdesk"}, {"helpline", "@helpline"}}));
  EXPECT_EQ(ContactServerSync::tempCSDSearchInfo(),
            (QHash<QString, QString>{{"@shopdesk", "shopdesk"}, {"@helpline", "helpline"}}));
  Contact plain;
  plain.accountName = "shopdesk";
  Contact marked;
  marked.accountName = "@shopdesk";
  EXPECT_TRUE(ContactServerSync::isTempCsdAccount(plain));
  EXPECT_FALSE(ContactServerSync::isTempCsdAccount(marked));
}

}  // namespace
