// The contact row: insert, full write, copy, equality, dictionary forms, single-column writes,
// hiding, removal and the chat-key clearing, on a real keyed account database.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>
#include <QSet>
#include <atomic>

#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Deployment.h"
#include "platform/NotificationCenter.h"

using database::Connection;
using database::ResultSet;
using recordtest::LogCapture;

namespace {

// The row's columns as a map (NULL columns left out).
QVariantMap row(Connection& db, qint64 id) {
  // An id without a row gives an empty map, and a missing key then reads as 0 or as an empty
  // string. A check for 0 therefore passes for a NULL column too, so tests that must tell NULL
  // from 0 use contains() instead.
  ResultSet rs = db.executeQuery(QStringLiteral("SELECT * FROM Contact WHERE id = ?"), {id});
  QVariantMap values;
  if (rs.next()) values = rs.resultDictionary();
  rs.close();
  return values;
}

// Inserts with plain SQL, past the Contact class, so columns not named here take the table's
// defaults. extraColumns is pasted in right after account_name and must start with a comma, and
// extra needs one value per added column. For example ", photo_key" with {"pk-erin"} gives "INSERT
// INTO Contact (account_name, photo_key) VALUES (?, ?)".
qint64 insertRow(Connection& db, const QString& name, const QString& extraColumns = {},
                 const QVariantList& extra = {}) {
  QString sql = QStringLiteral("INSERT INTO Contact (account_name") + extraColumns + QStringLiteral(") VALUES (?");
  for (qsizetype i = 0; i < extra.size(); ++i) sql += QStringLiteral(", ?");
  QVariantList args{name};
  args.append(extra);
  EXPECT_TRUE(db.executeUpdate(sql + QLatin1Char(')'), args));
  // The id belongs to the latest insert on this connection, so no other insert may come between
  // the statement above and this call.
  return db.lastInsertRowId();
}

// Counts the notifications of one name while it lives.
struct NotificationRecorder {
  // The observer holds a pointer to this object, so a recorder must stay where it was built and
  // must not be copied. It has to exist before the action under test, because earlier
  // notifications are not replayed to it.
  explicit NotificationRecorder(const QString& name) {
    token = platform::NotificationCenter::defaultCenter().addObserver(name, {}, nullptr,
                                                                      [this](const platform::Notification& n) {
                                                                        // A notification can arrive on another thread than
                                                                        // the one reading the list, as in the createWithDB
                                                                        // test, so both sides take the mutex.
                                                                        std::lock_guard lock(mutex);
                                                                        userInfos.append(n.userInfo);
                                                                      });
  }
  ~NotificationRecorder() { platform::NotificationCenter::defaultCenter().removeObserver(token); }
  // Hands out a copy made under the lock, so the caller can look through it while further
  // notifications are being added.
  QList<QVariantMap> received() {
    std::lock_guard lock(mutex);
    return userInfos;
  }
  platform::NotificationCenter::ObserverToken token;
  std::mutex mutex;
  QList<QVariantMap> userInfos;
};

}  // namespace

// Adds nothing to the signed-in fixture. It gives these tests a suite name of their own, while the
// set-up comes from the base.
class ContactRecordTest : public recordtest::SignedInTest {};

TEST_F(ContactRecordTest, CreateBindsTheRecordAsItIsAndAnnouncesTheRow) {
  NotificationRecorder updates(foundation::kContactDataUpdateNotification);
  // Cleared first, so that the true expected after create() can only come from create() itself.
  DataBaseManager::instance().setContactDataUpdate(false);
  Contact contact;
  contact.accountName = QStringLiteral("alice");
  contact.displayName = QStringLiteral("Alice");
  contact.favorite = true;
  contact.confirmDate = 1700000000.5;
  contact.encodeHashID = 1690000000000;
  contact.website = QStringLiteral("https://example.org");
  contact.showWebsite = true;
  contact.customID = QStringLiteral("alice.id");
  ASSERT_TRUE(contact.create());
  ASSERT_TRUE(contact.contactId());
  EXPECT_TRUE(DataBaseManager::instance().contactDataUpdate());
  // Checked without waiting: create() has already posted when it returns, unlike createWithDB in
  // the next test, whose notification has to be waited for.
  ASSERT_EQ(updates.received().size(), 1);
  EXPECT_EQ(updates.received().first().value(QStringLiteral("updateID")).toLongLong(), *contact.contactId());

  inDB([&](Connection& db) {
    const QVariantMap values = row(db, *contact.contactId());
    // A status never set stores 0 (not the column default -1); an absent user id stores NULL
    // (not the default -1); an unset web-address height stores NULL (not 180).
    EXPECT_EQ(values.value(QStringLiteral("status")).toLongLong(), 0);
    // contains() is what proves the NULL here, since toLongLong() on the missing value would give
    // 0 as well.
    EXPECT_FALSE(values.contains(QStringLiteral("user_id")));
    EXPECT_FALSE(values.contains(QStringLiteral("website_default_height")));
    EXPECT_EQ(values.value(QStringLiteral("official")).toLongLong(), 0);
    EXPECT_EQ(values.value(QStringLiteral("pq_key_version")).toLongLong(), 0);
    EXPECT_EQ(values.value(QStringLiteral("favorite")).toLongLong(), 1);
    EXPECT_EQ(values.value(QStringLiteral("show_website")).toLongLong(), 1);
    EXPECT_EQ(values.value(QStringLiteral("website")).toString(), QStringLiteral("https://example.org"));
    EXPECT_EQ(values.value(QStringLiteral("customId")).toString(), QStringLiteral("alice.id"));

    // Reading the row back shows which fields make the round trip. The half second in confirmDate
    // survives, so the column holds fractional seconds, while website is in the row but stays null
    // on the record that was read.
    ContactPtr read = Contact::readByContactDBId(*contact.contactId(), db);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->confirmDate, 1700000000.5);
    EXPECT_EQ(read->encodeHashID, 1690000000000);
    EXPECT_EQ(read->userId, 0);  // NULL reads as 0, not -1 and not absent
    EXPECT_EQ(read->pqVersion, 0);
    EXPECT_TRUE(read->website.isNull());  // never read back
    EXPECT_TRUE(read->email.isNull());
  });
}

TEST_F(ContactRecordTest, CreateWithDBAnnouncesFromTheBackgroundOnlyWhileTheRecordLives) {
  NotificationRecorder updates(foundation::kContactDataUpdateNotification);
  auto kept = std::make_shared<Contact>();
  kept->accountName = QStringLiteral("kept");
  inDB([&](Connection& db) { ASSERT_TRUE(kept->createWithDB(db)); });
  // createWithDB runs on the caller's handle and its notification comes later, so the test polls
  // for it. The shared pointer keeps the record alive until then.
  ASSERT_TRUE(testsupport::spinUntil([&] { return updates.received().size() == 1; }));
  EXPECT_EQ(updates.received().first().value(QStringLiteral("updateID")).toLongLong(), *kept->contactId());

  // A duplicate id fails: no id, no notification.
  auto clash = std::make_shared<Contact>();
  inDB([&](Connection& db) {
    // The clash is made by this index on account_name. "kept" is already stored, so the second
    // insert breaks the index, createWithDB returns false and the record must stay without an id.
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("CREATE UNIQUE INDEX contact_name ON Contact(account_name)")));
    clash->accountName = QStringLiteral("kept");
    EXPECT_FALSE(clash->createWithDB(db));
  });
  EXPECT_FALSE(clash->contactId());
}

TEST_F(ContactRecordTest, FullWriteTouchesOnlyItsColumns) {
  Contact contact;
  contact.accountName = QStringLiteral("bob");
  ASSERT_TRUE(contact.create());
  inDB([&](Connection& db) {
    // These four columns are set behind the record's back, so the record in memory still holds
    // other values for them. If the full write included one of them, it would overwrite the value
    // set here and the checks below would show it.
    ASSERT_TRUE(db.executeUpdate(
        QStringLiteral(
            "UPDATE Contact SET remark = 'note', have_key = 1, pq_version = 3, status_message = 'bio' WHERE id = ?"),
        {*contact.contactId()}));
  });
  contact.displayName = QStringLiteral("Bob");
  contact.isBlock = true;
  contact.status = 1;
  contact.userId = 77;
  // Changed in memory only. The row must still say "note" afterwards, because remark is not part
  // of the full write and has its own updateRemark.
  contact.remark = QStringLiteral("changed on the record only");
  DataBaseManager::instance().setChatRoomDataUpdate(false);
  // Writes the record's main columns in one go and raises the chat room flag, which was cleared
  // just above so that the change can be seen.
  contact.updateNextTimeReload();
  EXPECT_TRUE(DataBaseManager::instance().chatRoomDataUpdate());
  inDB([&](Connection& db) {
    const QVariantMap values = row(db, *contact.contactId());
    EXPECT_EQ(values.value(QStringLiteral("display_name")).toString(), QStringLiteral("Bob"));
    EXPECT_EQ(values.value(QStringLiteral("block")).toInt(), 1);
    EXPECT_EQ(values.value(QStringLiteral("status")).toInt(), 1);
    EXPECT_EQ(values.value(QStringLiteral("user_id")).toInt(), 77);
    EXPECT_EQ(values.value(QStringLiteral("remark")).toString(), QStringLiteral("note"));
    EXPECT_EQ(values.value(QStringLiteral("have_key")).toInt(), 1);
    EXPECT_EQ(values.value(QStringLiteral("pq_version")).toInt(), 3);
    EXPECT_EQ(values.value(QStringLiteral("status_message")).toString(), QStringLiteral("bio"));
  });
}

// createModels inserts records under the ids they already carry. Of the ids 10, 10 and 12 the
// second is refused and logged by account name, and the loop goes on, so 12 is still stored.
TEST_F(ContactRecordTest, CreateModelsKeepsIdsZeroesKeysAndSurvivesAClash) {
  LogCapture log;
  auto make = [](qint64 id, const QString& name) {
    auto c = std::make_shared<Contact>();
    c->setID(id);
    c->accountName = name;
    c->encodeHashID = 1234;
    return c;
  };
  Contact::createModels(
      {make(10, QStringLiteral("a")), make(10, QStringLiteral("clash")), make(12, QStringLiteral("c"))});
  EXPECT_TRUE(log.contains(QStringLiteral("createModels -- create Contact fail -- clash")));
  inDB([&](Connection& db) {
    EXPECT_EQ(row(db, 10).value(QStringLiteral("account_name")).toString(), QStringLiteral("a"));
    // Each record carried encodeHashID 1234, yet the row does not have it: createModels does not
    // store the chat key it is given.
    EXPECT_EQ(row(db, 10).value(QStringLiteral("encode_hash_id")).toLongLong(), 0);
    EXPECT_EQ(row(db, 12).value(QStringLiteral("account_name")).toString(), QStringLiteral("c"));
  });
}

TEST_F(ContactRecordTest, DerivedAnswers) {
  struct Case {
    QString name;
    bool bot;
    bool hideout;
  };
  // The mark counts only at the start of the name: "@" alone is a bot and "bob@x" is not. Null and
  // empty names are both tried, since QString tells them apart and neither may count as a bot or a
  // hideout.
  for (const Case& c :
       {Case{QStringLiteral("@"), true, false}, Case{QString(), false, false}, Case{QStringLiteral(""), false, false},
        Case{QStringLiteral("#secretbase_me"), false, true}, Case{QStringLiteral("bob@x"), false, false}}) {
    Contact contact;
    contact.accountName = c.name;
    EXPECT_EQ(contact.isBotAccount(), c.bot) << c.name.toStdString();
    EXPECT_EQ(contact.isSBAccount(), c.hideout) << c.name.toStdString();
    EXPECT_EQ(Contact::checkAccountNameIsBusinessAccount(c.name), c.bot);
  }
  Contact bot;
  bot.accountName = QStringLiteral("@news");
  EXPECT_EQ(bot.getMessageBoxTopic(), QStringLiteral("bot/@news/MessageBox"));
  EXPECT_EQ(bot.getBotAvatarImageCacheKey(), QStringLiteral("@news-BotPhoto"));
  EXPECT_TRUE(bot.shouldShowOfficialIcon());

  Contact hideout;
  hideout.accountName = QStringLiteral("#secretbase_me");
  hideout.editDisplayName = QStringLiteral("mine");
  // The hideout has a fixed search text that wins even over a name the user has edited, here
  // "mine".
  EXPECT_EQ(hideout.searchKey(), QStringLiteral("Personal hideout"));

  Contact person;
  person.accountName = QStringLiteral("carol");
  EXPECT_EQ(person.getMessageBoxTopic(), QStringLiteral("user/carol/MessageBox"));
  // An empty result is not remembered. If it were, the display name set on the next line could
  // never show up in searchKey().
  EXPECT_EQ(person.searchKey(), QStringLiteral(""));  // nothing to remember yet
  person.displayName = QStringLiteral("THE BRISVANE TEAM");
  EXPECT_EQ(person.searchKey(), QStringLiteral("THE BRISVANE TEAM"));
  person.editDisplayName = QStringLiteral("Carol");
  // Once searchKey() has found a text, it keeps it for the life of the record. The edited name set
  // afterwards is ignored, so names have to be in place before the first call.
  EXPECT_EQ(person.searchKey(), QStringLiteral("THE BRISVANE TEAM"));  // remembered
  // A display name claiming to be the product's never makes an official account.
  EXPECT_FALSE(person.isBrisvaneOfficial());
  EXPECT_FALSE(person.shouldShowOfficialIcon());
  // The deployment's official account is one, whatever its display name.
  const QString settings = testsupport::freshDir(QStringLiteral("deployment")) + QStringLiteral("/deployment.json");
  {
    // The inner block closes the file before the configuration is loaded from it, so that the
    // written text has reached the disk.
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"officialAccountName": "Team"})");
  }
  ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(settings));
  Contact team;
  // The file says "Team" and the account is "team", so the comparison ignores case.
  team.accountName = QStringLiteral("team");
  team.displayName = QStringLiteral("plain");
  // The answer is taken while the override is in force and checked after it has been replaced, so
  // a failed expectation does not leave the test's settings behind.
  const bool official = team.isBrisvaneOfficial();
  platform::Deployment::overrideConfigurationFile(QString());
  EXPECT_TRUE(official);
  // Neither the new name nor the current configuration matches any more, so a true answer can only
  // be the one stored by the first call.
  team.accountName = QStringLiteral("other");
  EXPECT_TRUE(team.isBrisvaneOfficial());  // remembered

  Contact unnamed;
  EXPECT_FALSE(unnamed.isBrisvaneOfficial());
  EXPECT_FALSE(unnamed.brisvaneOfficial);
  // The official field alone is enough for the icon, even for a record without an account name.
  unnamed.official = 1;
  EXPECT_TRUE(unnamed.shouldShowOfficialIcon());
}

// Equality is decided by the account name without regard to case, and the id is used only when
// both names are empty. So ids 1 and 2 named "alice" and "ALICE" are equal, while two records with
// id 1 named "alice" and "bob" are not.
TEST_F(ContactRecordTest, EqualityFollowsTheAccountNameAndAgreesWithTheHash) {
  auto make = [](std::optional<qint64> id, const QString& name) {
    Contact c;
    c.setID(id);
    c.accountName = name;
    return c;
  };
  struct Case {
    Contact a;
    Contact b;
    bool equal;
  };
  const QList<Case> cases{
      {make(1, QStringLiteral("alice")), make(2, QStringLiteral("alice")), true},
      {make(1, QStringLiteral("alice")), make(2, QStringLiteral("ALICE")), true},
      {make(1, QStringLiteral("alice")), make(1, QStringLiteral("bob")), false},
      {make(1, QString()), make(1, QString()), true},
      {make(1, QString()), make(1, QStringLiteral("alice")), false},
      {make(std::nullopt, QString()), make(std::nullopt, QString()), false},
  };
  for (const Case& c : cases) {
    // Asked in both directions, because containers expect equality to be symmetric.
    EXPECT_EQ(c.a.isEqual(c.b), c.equal);
    EXPECT_EQ(c.b.isEqual(c.a), c.equal);
    // Hashes are compared only for equal pairs. Unequal records may share a hash, so nothing is
    // asked of them.
    if (c.equal) {
      EXPECT_EQ(c.a.hash(), c.b.hash());
    }
  }
  Contact lone;
  // A record always equals itself, even with neither name nor id. Two separate records in that
  // state are unequal, as the last case in the list shows.
  EXPECT_TRUE(lone.isEqual(lone));

  // Different ids and different letter case must still give one hash, or equal contacts would land
  // in different buckets of a QSet or QHash.
  EXPECT_EQ(qHash(make(5, QStringLiteral("Dave"))), qHash(make(6, QStringLiteral("dave"))));
}

TEST_F(ContactRecordTest, CopyCarriesTheRowButNotTheExtras) {
  Contact source;
  source.setID(4);
  source.accountName = QStringLiteral("erin");
  source.editDisplayName = QStringLiteral("Erin E");
  source.status = -1;
  source.isDelete = true;
  source.remark = QStringLiteral("r");
  source.customID = QStringLiteral("c");
  source.official = 1;
  source.pqVersion = 2;
  source.selected = true;
  // The copy takes the id, names, status and deleted mark, but remark, customID, official,
  // pqVersion and selected start out unset. Code that needs those has to take them from the
  // source.
  const ContactPtr copy = source.copy();
  EXPECT_EQ(copy->contactId(), 4);
  EXPECT_EQ(copy->accountName, QStringLiteral("erin"));
  EXPECT_EQ(copy->searchKey(), QStringLiteral("Erin E"));
  EXPECT_EQ(copy->status, -1);
  EXPECT_TRUE(copy->isDelete);
  EXPECT_TRUE(copy->remark.isNull());
  EXPECT_TRUE(copy->customID.isNull());
  EXPECT_FALSE(copy->official);
  EXPECT_FALSE(copy->pqVersion);
  EXPECT_FALSE(copy->selected);
}

// The reads take the photo from the image cache (a bot's under its own key); a deleted account
// answers the application's deleted picture whatever is stored, and its copy keeps that picture.
TEST_F(ContactRecordTest, AvatarImageIsTheCachedPhotoOrTheDeletedPicture) {
  auto solid = [](Qt::GlobalColor color) {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(color);
    return image;
  };
  const QImage photo = solid(Qt::red);
  const QImage botPhoto = solid(Qt::blue);
  const QImage deletedPicture = solid(Qt::gray);
  DNMRMediaFileManager& files = DNMRMediaFileManager::instance();
  files.storeImage(photo, QStringLiteral("pk-erin"));
  files.storeImage(botPhoto, QStringLiteral("@shop-BotPhoto"));
  // Records each name the provider is asked for, to show later that only the deleted account
  // needed it.
  QStringList asked;
  Contact::setApplicationImageProvider([&](const QString& name) {
    asked.append(name);
    return name == QLatin1String(Contact::kDeletedAvatarImageName) ? deletedPicture : QImage();
  });
  // Runs on every way out, a failed ASSERT included. The provider refers to the local variables
  // asked and deletedPicture. This object is declared after them and so destroyed before them,
  // which removes the provider while they still exist. Emptying the cache keeps the photos out of
  // other tests.
  struct Cleanup {
    ~Cleanup() {
      Contact::setApplicationImageProvider({});
      DNMRMediaFileManager::instance().removeImageForKey(QStringLiteral("pk-erin"));
      DNMRMediaFileManager::instance().removeImageForKey(QStringLiteral("@shop-BotPhoto"));
    }
  } cleanup;

  qint64 erinId = 0, goneId = 0, shopId = 0, bareId = 0;
  inDB([&](Connection& db) {
    erinId = insertRow(db, QStringLiteral("erin"), QStringLiteral(", photo_key"), {QStringLiteral("pk-erin")});
    goneId =
        insertRow(db, QStringLiteral("gone"), QStringLiteral(", photo_key, isDelete"), {QStringLiteral("pk-erin"), 1});
    // The bot's row carries erin's photo key on purpose. Getting the blue picture below then
    // proves that the lookup used the key built from the account name, "@shop-BotPhoto", and not
    // the column.
    shopId = insertRow(db, QStringLiteral("@shop"), QStringLiteral(", photo_key"), {QStringLiteral("pk-erin")});
    bareId = insertRow(db, QStringLiteral("bare"));
  });
  const ContactPtr erin = Contact::readByContactDBId(erinId);
  const ContactPtr gone = Contact::readByContactDBId(goneId);
  const ContactPtr shop = Contact::readByContactDBId(shopId);
  const ContactPtr bare = Contact::readByContactDBId(bareId);
  ASSERT_TRUE(erin && gone && shop && bare);
  EXPECT_EQ(erin->avatarImage(), photo);
  EXPECT_EQ(gone->avatarImage(), deletedPicture) << "although a photo is stored";
  EXPECT_EQ(shop->avatarImage(), botPhoto);
  EXPECT_TRUE(bare->avatarImage().isNull());
  // One entry for four records: the provider is asked only for the deleted one, and not for the
  // contact that simply has no photo.
  EXPECT_EQ(asked, QStringList{QString::fromLatin1(Contact::kDeletedAvatarImageName)});

  // The copy stores the answer as its own photo.
  const ContactPtr goneCopy = gone->copy();
  // Without the deleted mark the copy falls back to its own photo, which is the deleted picture
  // taken over when it was copied.
  goneCopy->isDelete = false;
  EXPECT_EQ(goneCopy->avatarImage(), deletedPicture);
  EXPECT_EQ(erin->copy()->avatarImage(), photo);

  // The member and dictionary reads; the dictionary read looks a bot up by its photo key.
  Contact member;
  // The JSON form finds a bot's photo by its account name, just like the database read, although a
  // photoKey is given as well.
  member.setDataWithJSON(QJsonObject{{"userName", "@shop"}, {"photoKey", "pk-erin"}});
  EXPECT_EQ(member.avatarImage(), botPhoto);
  Contact fromDictionary;
  ASSERT_TRUE(fromDictionary.initWithDictionary({{QStringLiteral("account_name"), QStringLiteral("@shop")},
                                                 {QStringLiteral("photo_key"), QStringLiteral("pk-erin")}}));
  EXPECT_EQ(fromDictionary.avatarImage(), photo);

  // Marked deleted later, a record answers the deleted picture; without the provider it has none.
  erin->isDelete = true;
  EXPECT_EQ(erin->avatarImage(), deletedPicture);
  // With no provider the deleted account answers a null image. It does not fall back to the cached
  // photo it showed before it was marked.
  Contact::setApplicationImageProvider({});
  EXPECT_TRUE(erin->avatarImage().isNull());
}

TEST_F(ContactRecordTest, DictionaryForms) {
  // An empty record still writes these nine flag and status keys. The id, names, dates and other
  // optional values get a key only when they are set.
  const QVariantMap empty = Contact().toDictionary();
  EXPECT_EQ(QSet<QString>(empty.keyBegin(), empty.keyEnd()),
            (QSet<QString>{"favorite", "friend", "mute", "no_read", "new_friend", "have_key", "burn_msg_switch",
                           "block", "status"}));

  Contact contact;
  contact.setID(9);
  contact.accountName = QStringLiteral("frank");
  contact.confirmDate = 1700000000.0;
  contact.isFriend = true;
  // The template's status 5 stays, although the record has a status entry of its own. Dates go out
  // as a string of milliseconds: 1700000000.0 seconds becomes "1700000000000".
  const QVariantMap dict = contact.toDictionaryWithTemplate({{QStringLiteral("status"), 5}});
  EXPECT_EQ(dict.value(QStringLiteral("confirm_date")).toString(), QStringLiteral("1700000000000"));
  EXPECT_EQ(dict.value(QStringLiteral("status")).toInt(), 5);
  EXPECT_EQ(dict.value(QStringLiteral("friend")).toInt(), 1);

  Contact back;
  // The way back cuts the milliseconds off: "1700000000999" becomes 1700000000.0 and not
  // 1700000000.999.
  back.initWithDictionary({{QStringLiteral("id"), 9},
                           {QStringLiteral("account_name"), QStringLiteral("frank")},
                           {QStringLiteral("confirm_date"), QStringLiteral("1700000000999")},
                           {QStringLiteral("status"), 2},
                           {QStringLiteral("friend"), 1}});
  EXPECT_EQ(back.contactId(), 9);
  EXPECT_EQ(back.confirmDate, 1700000000.0);  // whole seconds
  EXPECT_EQ(back.status, 2);
  EXPECT_TRUE(back.isFriend);
}

TEST_F(ContactRecordTest, SingleColumnWritesHitTheirColumnAndFlags) {
  Contact contact;
  contact.accountName = QStringLiteral("gina");
  ASSERT_TRUE(contact.create());
  const qint64 id = *contact.contactId();
  // One single-column write: the column to look at, the step that sets the field and stores it,
  // and the value expected in the row.
  struct Case {
    const char* column;
    std::function<void()> write;
    QVariant expected;
  };
  // All steps share the one contact by reference, so each case leaves its field set for those that
  // follow. Every update method must therefore write only from the field it is meant for.
  const QList<Case> cases{
      {"friend",
       [&] {
         contact.isFriend = true;
         contact.updateFriend();
       },
       1},
      {"edit_display_name",
       [&] {
         contact.editDisplayName = QStringLiteral("G");
         contact.updateEditDisplayName();
       },
       "G"},
      {"remark",
       [&] {
         contact.remark = QStringLiteral("note");
         contact.updateRemark();
       },
       "note"},
      {"photo_key",
       [&] {
         contact.photoKey = QStringLiteral("p1");
         contact.updatePhotoKey();
       },
       "p1"},
      {"favorite",
       [&] {
         contact.favorite = true;
         contact.updateFavorite();
       },
       1},
      {"block",
       [&] {
         contact.isBlock = true;
         contact.updateBlock();
       },
       1},
      {"text_bubble_color",
       [&] {
         contact.textBubbleColor = 7;
         contact.updateTextBubbleColor();
       },
       7},
      {"read_to_delete_second",
       [&] {
         contact.readToDeleteTime = 30;
         contact.updateReadDeleteTime();
       },
       30},
      {"encode_hash_id",
       [&] {
         contact.encodeHashID = 1690000000001;
         contact.updateEncdeHashID();
       },
       QVariant::fromValue(qint64(1690000000001))},
      {"server_business_account_id",
       [&] {
         contact.serverBusinessAccountID = 55;
         contact.updateServerBusinessAccountID();
       },
       55},
      {"pq_version",
       [&] {
         contact.pqVersion = 2;
         contact.updatePQVersion();
       },
       2},
      {"pq_key_version",
       [&] {
         contact.pqKeyVersion = 5;
         contact.updatePQKeyVersion();
       },
       5},
      {"user_id",
       [&] {
         contact.userId = 99;
         contact.updateUserId();
       },
       99},
  };
  for (const Case& c : cases) {
    // The write takes no handle and runs outside inDB. The row is then read in a call of its own.
    c.write();
    inDB([&](Connection& db) {
      // Both sides are compared as text, so it does not matter whether SQLite's integer comes back
      // in another QVariant type than the expected one.
      EXPECT_EQ(row(db, id).value(QString::fromLatin1(c.column)).toString(), c.expected.toString()) << c.column;
    });
  }
  // Flags: the handle form of the photo key sets both; the favourite's handle form sets none.
  DataBaseManager::instance().setContactDataUpdate(false);
  DataBaseManager::instance().setChatRoomDataUpdate(false);
  // The loop has raised these flags, so they are cleared before each handle form is tried. The
  // favourite goes first, because the photo key would raise them again.
  inDB([&](Connection& db) { contact.updateFavoriteWithDB(db); });
  EXPECT_FALSE(DataBaseManager::instance().contactDataUpdate());
  inDB([&](Connection& db) { contact.updatePhotoKeyWithDB(db); });
  EXPECT_TRUE(DataBaseManager::instance().contactDataUpdate());
  EXPECT_TRUE(DataBaseManager::instance().chatRoomDataUpdate());
}

TEST_F(ContactRecordTest, FailedWritesLogTheirTextsAndStillSetFlags) {
  Contact contact;
  contact.accountName = QStringLiteral("hank");
  ASSERT_TRUE(contact.create());
  // From here on every UPDATE of Contact fails inside SQLite. The trigger has to come after
  // create(), and reads and inserts are not affected by it.
  inDB([](Connection& db) {
    ASSERT_TRUE(db.executeUpdate(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Contact BEGIN SELECT RAISE(ABORT, 'refused'); END")));
  });
  LogCapture log;
  DataBaseManager::instance().setContactDataUpdate(false);
  contact.isBlock = true;
  contact.updateBlock();
  // The flag goes up although the write was refused, so it tells readers to reload and does not
  // prove that the row changed.
  EXPECT_TRUE(DataBaseManager::instance().contactDataUpdate());
  contact.updateStatus();
  contact.textBubbleColor = 3;
  contact.updateTextBubbleColor();
  contact.updateMsgDeleteTime();
  contact.updateReadDeleteTime();
  contact.updateBurnMsgSwitch();
  contact.updateBurnMsgSwitchAndReadDeleteTime();
  contact.updateEncodeHashID();  // runs its own statement: no line
  contact.updateEncdeHashID();
  contact.updateDefaultKeyCreateDate();
  contact.updateBusinessAccountID();  // no line
  contact.updateServerBusinessAccountID();
  contact.updatePQVersion();
  contact.updatePQKeyVersion();
  contact.updateFriend();  // no line
  inDB([&](Connection& db) { contact.updateIsDelete(db); });
  // The list is exact and in call order. Sixteen updates were tried and thirteen logged; the chat
  // key's own statement, the business account id and the friend write fail without a line. The
  // texts are compared letter for letter, odd spellings included.
  EXPECT_EQ(log.lines(QStringLiteral("Contact ")),
            (QStringList{"Contact updateBlock fail", "Contact updateStatus fail",
                         "Contact text_bubble_color fail color:3", "Contact updateMsgDeleteTime fail",
                         "Contact updateReadDeleteTime fail", "Contact updateupdateBurnMsgSwitch fail",
                         "Contact updateBurnMsgSwitchAndReadDeleteTime fail", "Contact updateEncdeHashID fail",
                         "Contact default_key_create_date fail", "Contact server_business_account_id fail",
                         "Contact PQVersion fail", "Contact PQKeyVersion fail", "Contact updateIsDelete fail"}));
  // The record says blocked while the row still says 0: a refused write does not put the field in
  // memory back.
  inDB([&](Connection& db) { EXPECT_EQ(row(db, *contact.contactId()).value(QStringLiteral("block")).toInt(), 0); });
}

TEST_F(ContactRecordTest, HideKeepsTheRowAsAStranger) {
  // Watches from before create(), so the single notification expected below also shows that
  // create() does not post this one.
  NotificationRecorder badge(foundation::kUpdateTabbarAppIconBadgeNotification);
  Contact contact;
  contact.accountName = QStringLiteral("ivan");
  contact.isFriend = contact.favorite = contact.mute = true;
  contact.editDisplayName = QStringLiteral("Ivan!");
  contact.customID = QStringLiteral("ivan.c");
  contact.status = 1;
  ASSERT_TRUE(contact.create());
  // Hiding updates the row and does not delete it. Friend, favourite and mute go to 0, the edited
  // name to NULL and the status to -1, while customId stays. The status changes on the record in
  // memory as well.
  contact.hide();
  EXPECT_EQ(badge.received().size(), 1);
  EXPECT_EQ(contact.status, -1);
  inDB([&](Connection& db) {
    const QVariantMap values = row(db, *contact.contactId());
    EXPECT_EQ(values.value(QStringLiteral("friend")).toInt(), 0);
    EXPECT_EQ(values.value(QStringLiteral("favorite")).toInt(), 0);
    EXPECT_EQ(values.value(QStringLiteral("mute")).toInt(), 0);
    EXPECT_EQ(values.value(QStringLiteral("status")).toInt(), -1);
    EXPECT_FALSE(values.contains(QStringLiteral("edit_display_name")));
    EXPECT_EQ(values.value(QStringLiteral("customId")).toString(), QStringLiteral("ivan.c"));
  });
}

TEST_F(ContactRecordTest, RemovalBlanksNamesAndKeysBeforeDeleting) {
  qint64 first = 0;
  qint64 second = 0;
  inDB([&](Connection& db) {
    // Both rows get text in all of these columns, so anything left unblanked would show up in the
    // joined string.
    const QString cols = QStringLiteral(", display_name, uuid, email, pub_key, pri_key, key_serial");
    const QVariantList values{"D", "U", "E", "pub", "pri", "serial"};
    first = insertRow(db, QStringLiteral("judy"), cols, values);
    second = insertRow(db, QStringLiteral("ken"), cols, values);
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("CREATE TABLE gone (v TEXT)")));
    // The trigger fires just before a row goes, when OLD holds its last state. That makes the
    // blanking visible, which could not be read back once the row is deleted.
    ASSERT_TRUE(db.executeUpdate(
        QStringLiteral("CREATE TRIGGER seen BEFORE DELETE ON Contact BEGIN INSERT INTO gone VALUES (OLD.account_name "
                       "|| OLD.display_name "
                       "|| OLD.uuid || OLD.email || OLD.pub_key || OLD.pri_key || OLD.key_serial); END")));
  });
  // The two ways to delete are tried in turn, first the one without a handle and then the one on
  // the caller's handle. Both must blank the row first.
  Contact::readByContactDBId(first)->deleteRecord();
  inDB([&](Connection& db) {
    EXPECT_TRUE(Contact::readByContactDBId(second, db)->deleteWithDB(db));
    EXPECT_FALSE(Contact::readByContactDBId(first, db));
    EXPECT_FALSE(Contact::readByContactDBId(second, db));
    ResultSet rs = db.executeQuery(QStringLiteral("SELECT v FROM gone"));
    int blanked = 0;
    while (rs.next()) blanked += rs.stringForColumn(QStringLiteral("v")) == QStringLiteral("") ? 1 : 0;
    // One line per deleted row, so 2 also shows that neither delete skipped the trigger.
    EXPECT_EQ(blanked, 2);
  });
}

// Both ends of the window are left out and may come in either order. With 100 and 200, the keys
// 101, 150 and 199 are cleared, while 100 and 200 keep theirs.
TEST_F(ContactRecordTest, ChatKeyClearingStaysStrictlyInsideTheWindowEitherWay) {
  for (const bool reversed : {false, true}) {
    inDB([&](Connection& db) {
      // Both passes use the same names and keys, so the rows cleared in the first pass must go
      // before the second starts.
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM Contact")));
      const QList<qint64> keys{100, 101, 150, 199, 200};
      for (qint64 key : keys)
        insertRow(db, QStringLiteral("k%1").arg(key), QStringLiteral(", encode_hash_id"), {QVariant::fromValue(key)});
      if (reversed) {
        Contact::deleteAllContactEncodeKeyFrom(100, 200, db);
      } else {
        Contact::deleteAllContactEncodeKeyFrom(200, 100, db);
      }
      for (qint64 key : keys) {
        const bool cleared = key > 100 && key < 200;
        // value_or(0) treats an absent key and a key of 0 alike as cleared, and the negation turns
        // that into the expected bool.
        EXPECT_EQ(!Contact::readByAccountName(QStringLiteral("k%1").arg(key), db)->encodeHashID.value_or(0), cleared)
            << key << " reversed " << reversed;
      }
      Contact::deleteAllContactEncodeKeyFrom(150, 150, db);  // an empty window
      // Equal ends leave nothing strictly between them, so the key 100 that survived the window
      // above must still be there.
      EXPECT_EQ(Contact::readByAccountName(QStringLiteral("k100"), db)->encodeHashID, 100);
      Contact::deleteAllContactEncodeKeyWithDataBase(db);
      EXPECT_EQ(Contact::readByAccountName(QStringLiteral("k100"), db)->encodeHashID, 0);  // NULL reads as 0
    });
  }
}

// setDataWithJSON fills the fields named in the object and leaves others, such as remark, as they
// were.
TEST_F(ContactRecordTest, JsonMemberFillsOnlyItsFields) {
  Contact contact;
  contact.remark = QStringLiteral("kept");
  contact.editDisplayName = QStringLiteral("ignored for the key");
  contact.setDataWithJSON(
      QJsonObject{{"userName", "member1"}, {"displayName", "Member"}, {"userId", 42}, {"photoKey", "pk"}});
  EXPECT_EQ(contact.accountName, QStringLiteral("member1"));
  EXPECT_EQ(contact.userId, 42);
  EXPECT_EQ(contact.photoKey, QStringLiteral("pk"));
  // The search text comes from the member's display name, although an edited name was already set
  // and would otherwise be a candidate.
  EXPECT_EQ(contact.searchKey(), QStringLiteral("Member"));
  EXPECT_EQ(contact.remark, QStringLiteral("kept"));
}
