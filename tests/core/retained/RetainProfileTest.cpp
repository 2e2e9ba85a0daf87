// Applying fetched profiles to stored contacts: only changed columns, the photo files, the key
// dates, friendship, post-quantum versions, the notifications, and profiles changed on the service.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "RetainedTestSupport.h"
#include "core/database/ResultSet.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"

namespace retainedtest {
namespace {

class RetainProfileTest : public RetainedTest {
 protected:
  void SetUp() override {
    RetainedTest::SetUp();
    if (HasFatalFailure()) return;
    servicer->setUser_id(AccountPreferenceManager::instance().getAccountID(QStringLiteral("alice")));
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kContactDataUpdateNotification, QVariant(), nullptr, [this](const platform::Notification& n) {
          std::lock_guard lock(mutex_);
          updates_ << n.userInfo.value(QString::fromLatin1(Contact::kUpdateIDKey)).toLongLong();
        });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(token_);
    RetainedTest::TearDown();
  }

  ContactPtr addContact(const QString& name, const std::function<void(Contact&)>& fill = {}) {
    auto contact = std::make_shared<Contact>();
    contact->accountName = name;
    contact->displayName = name.toUpper();
    if (fill) fill(*contact);
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(contact->createWithDB(db));
      // Columns the insert leaves out.
      const ContactPtr stored = Contact::readByAccountName(name, db);
      ASSERT_TRUE(stored);
      stored->official = contact->official;
      stored->pqVersion = contact->pqVersion;
      stored->updateOfficialWithDB(db);
      stored->updatePQVersionWithDB(db);
    });
    // The insert's own notice comes from a background queue: let it pass before counting.
    const qint64 id = contact->contactId().value_or(-1);
    EXPECT_TRUE(testsupport::spinUntil([&] { return updates().contains(id); }));
    clearUpdates();
    return read(name);
  }
  static ContactPtr read(const QString& name) {
    ContactPtr contact;
    inDB([&](database::Connection& db) { contact = Contact::readByAccountName(name, db); });
    return contact;
  }
  static QVariant column(const QString& name, const QString& column) {
    QVariant value;
    inDB([&](database::Connection& db) {
      auto rs = db.executeQuery(QStringLiteral("SELECT %1 FROM Contact WHERE account_name = ?").arg(column), {name});
      if (rs.next()) value = rs.objectForColumn(column);
    });
    return value;
  }
  void apply(const QJsonObject& profile) { servicer->userProfile_HandleReceiveJson(profile); }
  QList<qint64> updates() {
    std::lock_guard lock(mutex_);
    return updates_;
  }
  void clearUpdates() {
    std::lock_guard lock(mutex_);
    updates_.clear();
  }
  // A profile-photo file of a key, made in the profile folder.
  static QString makePhotoFile(const QString& key) {
    const QString path = DNMRMediaFileManager::getProfilePathByFileName(key);
    EXPECT_FALSE(path.isNull());
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("jpeg");
    return path;
  }

 private:
  quint64 token_ = 0;
  std::mutex mutex_;
  QList<qint64> updates_;
};

TEST_F(RetainProfileTest, WithoutAStoredContactOrANameNothingHappens) {
  apply({{"userName", "stranger"}, {"nickname", "S"}, {"contactStatus", 1}});
  apply({{"nickname", "no name"}});
  EXPECT_FALSE(read("stranger"));
  EXPECT_TRUE(updates().isEmpty());
}

TEST_F(RetainProfileTest, NamesAndTextsAreWrittenOnlyWhenTheyChange) {
  const ContactPtr bob = addContact("bob", [](Contact& c) {
    c.status_message = QStringLiteral("hi");
    c.userId = 7;
    c.textBubbleColor = 3;
    c.official = 0;
  });
  const qint64 id = *bob->contactId();
  servicer->getDisplayNameFromAccountName("bob");
  servicer->getTextBubbleColorFromAccountName("bob");

  // The same values: nothing is a change, nothing is told.
  apply({{"userName", "bob"},
         {"nickname", "BOB"},
         {"bio", "hi"},
         {"userId", 7},
         {"textBubbleColor", 3},
         {"isOfficial", 0},
         {"isDelete", 0}});
  EXPECT_TRUE(updates().isEmpty());
  EXPECT_TRUE(servicer->displayNameIsCached("bob"));

  // A new nickname of a contact without a name of the user's own: told at once and at the end.
  apply({{"userName", "bob"}, {"nickname", "Bobby"}});
  EXPECT_EQ(read("bob")->displayName, "Bobby");
  EXPECT_EQ(updates(), (QList<qint64>{id, id}));
  EXPECT_FALSE(servicer->displayNameIsCached("bob"));
  EXPECT_FALSE(servicer->bubbleColorIsCached("bob"));

  // With a name of the user's own, only the final notice.
  clearUpdates();
  bob->editDisplayName = QStringLiteral("My Bob");
  bob->updateEditDisplayName();
  apply({{"userName", "bob"}, {"nickname", "Robert"}});
  EXPECT_EQ(read("bob")->displayName, "Robert");
  EXPECT_EQ(updates(), (QList<qint64>{id}));

  // Numbers given as texts are read as numbers; each changed column is stored.
  clearUpdates();
  apply({{"userName", "bob"},
         {"bio", "busy"},
         {"userId", "8"},
         {"textBubbleColor", 5},
         {"isOfficial", 1},
         {"isDelete", true},
         {"illegalAlert", 1}});
  const ContactPtr after = read("bob");
  EXPECT_EQ(after->status_message, "busy");
  EXPECT_EQ(after->userId, 8);
  EXPECT_EQ(after->textBubbleColor, 5);
  EXPECT_EQ(after->official, 1);
  EXPECT_TRUE(after->isDelete);
  EXPECT_EQ(after->illegalAlert, 1);
  EXPECT_EQ(updates(), (QList<qint64>{id, id}));  // the bio's own notice, then the final one
}

TEST_F(RetainProfileTest, PhotoChangesDeleteTheOldFileOnlyWhereItIsTheContactsOwn) {
  struct Case {
    const char* name;
    const char* storedKey;  // "" none
    const char* newKey;
    bool oldFileDeleted;
    bool change;
  };
  const Case cases[] = {
      {"same key", "samekey", "samekey", false, false},
      {"no stored key", "", "firstkey", false, true},
      {"new key", "oldkey", "newkey", true, true},
      {"photo removed", "gonekey", "", true, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QStringLiteral("photo%1").arg(n++);
    const ContactPtr contact = addContact(name, [&](Contact& row) { row.photoKey = c.storedKey; });
    const QString oldFile = QString(c.storedKey).isEmpty() ? QString() : makePhotoFile(c.storedKey);
    clearUpdates();
    apply({{"userName", name}, {"photo", c.newKey}});
    EXPECT_EQ(read(name)->photoKey, c.newKey);
    EXPECT_EQ(updates().size(), c.change ? 1 : 0);
    if (c.oldFileDeleted) {
      EXPECT_TRUE(testsupport::spinUntil([&] { return !QFile::exists(oldFile); }));
    } else if (!oldFile.isNull()) {
      EXPECT_TRUE(QFile::exists(oldFile));
    }
  }
}

// A contact's new photo is what the views ask for next, not the key cached before the change.
TEST_F(RetainProfileTest, ANewPhotoReplacesTheCachedAvatarKey) {
  addContact(QStringLiteral("pictured"), [](Contact& row) { row.photoKey = QStringLiteral("beforekey"); });
  ASSERT_EQ(servicer->getPhotoKeyFromAccountName(QStringLiteral("pictured")), QStringLiteral("beforekey"));
  apply({{"userName", "pictured"}, {"photo", "afterkey"}});
  EXPECT_EQ(servicer->getPhotoKeyFromAccountName(QStringLiteral("pictured")), QStringLiteral("afterkey"));
}

TEST_F(RetainProfileTest, AStoredPhotoKeyThatIsAPathNamesNoFile) {
  // Where the key would land if it were used as a path.
  const QString folder = QFileInfo(DNMRMediaFileManager::getProfilePathByFileName("probe")).absolutePath();
  QDir().mkpath(folder);
  const QString outside = QDir(folder).absoluteFilePath(QStringLiteral("../victim.jpg"));
  {
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
  }
  addContact("mallory", [](Contact& c) { c.photoKey = QStringLiteral("../victim"); });
  apply({{"userName", "mallory"}, {"photo", "fresh"}});
  EXPECT_EQ(read("mallory")->photoKey, "fresh");
  // A later, proper deletion has run by the time its file is gone; the outside file is still there.
  addContact("trent", [](Contact& c) { c.photoKey = QStringLiteral("trentkey"); });
  const QString trentFile = makePhotoFile("trentkey");
  apply({{"userName", "trent"}, {"photo", "trentnew"}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return !QFile::exists(trentFile); }));
  EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(RetainProfileTest, DefaultKeyAndItsDateDecideTheKeyState) {
  addContact("bob", [](Contact& c) { c.havePubKey = true; });
  addContact("@bot", [](Contact& c) { c.havePubKey = true; });
  apply({{"userName", "bob"}, {"defaultKey", ""}});
  apply({{"userName", "@bot"}, {"defaultKey", ""}});
  EXPECT_FALSE(read("bob")->havePubKey);
  EXPECT_TRUE(read("@bot")->havePubKey);

  // A newer key date clears the room key in use; the same date again changes nothing.
  addContact("carol", [](Contact& c) {
    c.default_key_create_date = 1600000000000;
    c.encodeHashID = 1650000000000;
  });
  apply({{"userName", "carol"}, {"createDate", qint64(1700000000000)}});
  EXPECT_EQ(read("carol")->default_key_create_date, 1700000000000);
  EXPECT_FALSE(read("carol")->encodeHashID.value_or(0));
  clearUpdates();
  apply({{"userName", "carol"}, {"createDate", qint64(1700000000000)}});
  EXPECT_TRUE(updates().isEmpty());

  // Same date, but a room key older than it: only the room key goes.
  addContact("dave", [](Contact& c) {
    c.default_key_create_date = 1700000000001;
    c.encodeHashID = 1700000000000;
  });
  clearUpdates();
  apply({{"userName", "dave"}, {"createDate", qint64(1700000000001)}});
  EXPECT_EQ(read("dave")->default_key_create_date, 1700000000001);
  EXPECT_FALSE(read("dave")->encodeHashID.value_or(0));
  EXPECT_EQ(updates().size(), 1);
}

TEST_F(RetainProfileTest, FriendshipAndPostQuantumVersions) {
  addContact("bob", [](Contact& c) {
    c.isFriend = false;
    c.status = 0;
    c.pqVersion = 2;
  });
  apply({{"userName", "bob"}, {"contactStatus", 1}});
  EXPECT_TRUE(read("bob")->isFriend);
  EXPECT_EQ(read("bob")->status, 1);
  apply({{"userName", "bob"}, {"contactStatus", 2}});
  EXPECT_FALSE(read("bob")->isFriend);
  EXPECT_EQ(read("bob")->status, 2);

  inDB([](database::Connection& db) {
    db.executeUpdate(QStringLiteral("UPDATE Contact SET pq_key_version = 5 WHERE account_name = 'bob'"), {});
  });
  clearUpdates();
  apply({{"userName", "bob"}, {"pqVersion", 2}});
  EXPECT_EQ(column("bob", "pq_key_version").toLongLong(), 5);
  EXPECT_TRUE(updates().isEmpty());  // versions are no change of their own
  apply({{"userName", "bob"}, {"pqVersion", 3}});
  EXPECT_EQ(read("bob")->pqVersion, 3);
  EXPECT_EQ(column("bob", "pq_key_version").toLongLong(), 0);
}

TEST_F(RetainProfileTest, AnotherAccountsServicerChangesItsDataSilently) {
  addContact("carol");
  auto bobs = std::make_shared<DNMRIMRetainMessageServicer>();
  bobs->setUserName(QStringLiteral("bob"));
  // bob's database has no carol: alice's stays as it was.
  bobs->userProfile_HandleReceiveJson({{"userName", "carol"}, {"nickname", "From Bob"}});
  EXPECT_EQ(read("carol")->displayName, "CAROL");
  // Alice's own servicer, not the signed-in account any more: stored, not told.
  signIn(QStringLiteral("bob"));
  clearUpdates();
  apply({{"userName", "carol"}, {"nickname", "Quiet"}});
  EXPECT_EQ(read("carol")->displayName, "Quiet");
  EXPECT_TRUE(updates().isEmpty());
}

TEST_F(RetainProfileTest, AProfileChangedOnTheServiceArrivesThroughABatchFetch) {
  addContact("bob", [](Contact& c) { c.isFriend = true; });
  emulator->control("contacts.setList",
                    {{"account", "alice"}, {"contacts", QJsonArray{QJsonObject{{"name", "bob"}, {"status", 1}}}}});
  emulator->control("keys.setDefaultKey",
                    {{"account", "bob"}, {"defaultKey", "bobkey"}, {"createDate", qint64(1700000000123)}});
  const QJsonValue told = emulator->control(
      "profile.change", {{"name", "bob"}, {"nickname", "Bob Changed"}, {"bio", "new bio"}, {"textBubbleColor", 9}});
  EXPECT_EQ(told.toArray(), QJsonArray{"alice"});
  EXPECT_EQ(await([&](auto done) { servicer->getProfileFromServerByNames({"bob", "nobody"}, done); }), 1);
  const ContactPtr bob = read("bob");
  EXPECT_EQ(bob->displayName, "Bob Changed");
  EXPECT_EQ(bob->status_message, "new bio");
  EXPECT_EQ(bob->textBubbleColor, 9);
  EXPECT_TRUE(bob->havePubKey);
  EXPECT_EQ(bob->default_key_create_date, 1700000000123);
  EXPECT_TRUE(bob->isFriend);
  EXPECT_FALSE(read("nobody"));
  // Dropped from alice's list on the service: the next fetch makes bob a non-friend.
  emulator->control("contacts.setList", {{"account", "alice"}, {"contacts", QJsonArray()}});
  EXPECT_EQ(await([&](auto done) { servicer->getProfileFromServerByNames({"bob"}, done); }), 1);
  EXPECT_FALSE(read("bob")->isFriend);
  EXPECT_EQ(read("bob")->status, 2);
}

}  // namespace
}  // namespace retainedtest
