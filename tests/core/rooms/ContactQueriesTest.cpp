// Contact lookups, auto-add, account-name lookups and lists on a real keyed account database.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "RecordTestSupport.h"
#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"

using database::Connection;
using database::ResultSet;
using recordtest::LogCapture;

namespace {

// The defaults describe a plain friend: not blocked, not a favourite, not deleted, with no edited
// name. Cases fill the fields by position, so Row{name, true, false, false, {}, now - 86401}
// reaches confirm by spelling out everything before it. A field added in the middle would shift
// the values of the existing cases.
struct Row {
  QString name;
  bool isFriend = true;
  bool block = false;
  bool favorite = false;
  QVariant edit = QVariant();  // edit_display_name; invalid = NULL
  // Bound to confirm_date, as seconds since the epoch in a double; invalid is stored as NULL.
  QVariant confirm = QVariant();
  bool isDelete = false;
  bool newFriend = false;
  // Rows that share this default tie when sorted by display name, which leaves their natural order
  // to decide.
  QString display = QStringLiteral("d");
};

// Every row gets server_business_account_id 8, so a case can tell whether a list fills that field
// in or leaves it unset. The check is an EXPECT because gtest's fatal ASSERT cannot be used in a
// function that returns a value; a failed insert is recorded and the case runs on.
qint64 add(Connection& db, const Row& r) {
  EXPECT_TRUE(db.executeUpdate(
      QStringLiteral(
          "INSERT INTO Contact (account_name, display_name, friend, block, favorite, edit_display_name, "
          "confirm_date, isDelete, new_friend, server_business_account_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 8)"),
      {r.name, r.display, r.isFriend, r.block, r.favorite, r.edit, r.confirm, r.isDelete, r.newFriend}));
  // Must be read on the same connection before another insert, which would replace it.
  return db.lastInsertRowId();
}

// Keeps the list's order, so comparing the result checks the sorting as well as which rows were
// picked.
QStringList names(const QList<ContactPtr>& list) {
  QStringList out;
  for (const ContactPtr& c : list) out.append(c->accountName);
  return out;
}

}  // namespace

class ContactQueriesTest : public recordtest::SignedInTest {};

TEST_F(ContactQueriesTest, LookupsByIdentifier) {
  qint64 named = 0;
  qint64 removed = 0;
  inDB([&](Connection& db) {
    // This row has no account name. The lookup that is given a connection finds it below, while
    // the one without a connection does not.
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Contact (user_id, display_name) VALUES (7, 'nameless')")));
    ASSERT_TRUE(db.executeUpdate(
        QStringLiteral("INSERT INTO Contact (user_id, account_name, display_name) VALUES (8, 'x', 'first')")));
    ASSERT_TRUE(db.executeUpdate(
        QStringLiteral("INSERT INTO Contact (user_id, account_name, display_name) VALUES (8, 'y', 'second')")));
    named = add(db, Row{QStringLiteral("friend1")});
    removed = add(db, Row{QStringLiteral("gone")});
    ASSERT_TRUE(
        db.executeUpdate(QStringLiteral("UPDATE Contact SET server_business_account_id = 31 WHERE id = ?"), {named}));
    // Clears the 8 that add() gave the other row, so 31 on the named row is the one business id at
    // this point. The "hidden" row is added afterwards and keeps its 8.
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("UPDATE Contact SET server_business_account_id = NULL WHERE id <> ?"),
                                 {named}));
    add(db, Row{QStringLiteral("hidden"), false});

    EXPECT_EQ(Contact::readByUserID(7, db)->displayName, QStringLiteral("nameless"));
    // The plain existence check ignores both letter case and the friend flag: the row is stored as
    // "hidden" and is no friend.
    EXPECT_TRUE(Contact::checkContactExistByAccountName(QStringLiteral("HIDDEN"), db));
  });
  EXPECT_FALSE(Contact::readByUserID(7));  // the pool form passes over rows without a name
  // Two rows share user id 8: the row returned last wins (no ORDER BY; natural order here).
  EXPECT_EQ(Contact::readByUserID(8)->displayName, QStringLiteral("second"));
  EXPECT_EQ(Contact::readByBusinessAccountID(31)->contactId(), named);
  // An absent id matches nothing, even though several rows hold NULL in that column.
  EXPECT_FALSE(Contact::readByBusinessAccountID(std::nullopt));
  // Checked through the lookup by row id, which must no longer return the contact; the case does
  // not look at what is left in the table.
  Contact::removeContact(removed);
  EXPECT_FALSE(Contact::readByContactDBId(removed));
  EXPECT_TRUE(Contact::checkContactExistAndIsFriendByAccountName(QStringLiteral("Friend1")));
  // The row exists, as the check inside the block showed, so it is the friend flag that makes this
  // one false.
  EXPECT_FALSE(Contact::checkContactExistAndIsFriendByAccountName(QStringLiteral("hidden")));
}

TEST_F(ContactQueriesTest, AutoAddNameTests) {
  const QString sixty(60, QLatin1Char('a'));
  const QString sixtyOne(61, QLatin1Char('b'));
  // For a name that neither form inserts, stored stays null and is not read.
  struct Case {
    QString name;
    bool general;    // general form inserts
    bool custom;     // custom-id form inserts
    QString stored;  // the stored name when inserted
  };
  // Length 60 passes the general form and 61 does not, while the form with a custom id takes both.
  // The reserved names are compared as spelled, before lowering: "system" is refused by the
  // general form, yet "System" passes and is then stored as "system". Empty and null names are
  // refused by both forms.
  const QList<Case> cases{
      {sixty, true, true, sixty},
      {sixtyOne, false, true, sixtyOne},
      {QStringLiteral("system"), false, true, QStringLiteral("system")},
      {QStringLiteral("System"), true, true, QStringLiteral("system")},
      {QStringLiteral("anonymous1"), false, false, {}},
      {QStringLiteral("Anonymous1"), true, true, QStringLiteral("anonymous1")},
      {QStringLiteral("with blank"), false, true, QStringLiteral("with blank")},
      {QStringLiteral(""), false, false, {}},
      {QString(), false, false, {}},
  };
  for (const bool customForm : {false, true}) {
    inDB([&](Connection& db) {
      for (const Case& c : cases) {
        // Each case needs an empty table. "system" and "System" are stored under the same name, so
        // a row left by the first would make the second count as existing and return false.
        ASSERT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM Contact")));
        const bool inserted = customForm ? Contact::autoAddContact(c.name, std::nullopt, QStringLiteral("cid"), db)
                                         : Contact::autoAddContact(c.name, std::nullopt, db);
        // The same names run through both forms, and each pass compares with its own column of the
        // table.
        const bool expected = customForm ? c.custom : c.general;
        EXPECT_EQ(inserted, expected) << c.name.toStdString() << " custom " << customForm;
        if (expected) {
          EXPECT_TRUE(Contact::readByAccountName(c.stored, db)) << c.name.toStdString();
        }
      }
    });
  }
}

TEST_F(ContactQueriesTest, AutoAddStoresAStrangerAndRefreshesOnlyTheDisplayName) {
  // Created before the first add, so that the lines logged by that call are there to be searched.
  LogCapture log;
  EXPECT_TRUE(Contact::autoAddContact(QStringLiteral("MixedCase")));
  // The log shows the name as the caller spelled it, although the row is stored in lower case.
  EXPECT_TRUE(log.contains(QStringLiteral("auto add MixedCase")));
  EXPECT_TRUE(log.contains(QStringLiteral("Auto Add Contac accountname MixedCase userID = (null)")));
  // False means that no row was inserted, not that the call failed: the name is already stored, in
  // whatever case it is asked for.
  EXPECT_FALSE(Contact::autoAddContact(QStringLiteral("mixedcase")));
  const ContactPtr stored = Contact::readByAccountName(QStringLiteral("MIXEDCASE"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->accountName, QStringLiteral("mixedcase"));
  // With no nickname given, the lowered account name also serves as display name.
  EXPECT_EQ(stored->displayName, QStringLiteral("mixedcase"));
  EXPECT_FALSE(stored->isFriend);
  EXPECT_EQ(stored->status, -1);
  EXPECT_EQ(stored->textBubbleColor, 0);

  // The arguments after the name are user id, nickname, photo key and status message; the checks
  // below tie each of the last two and the id to its field.
  inDB([](Connection& db) {
    EXPECT_TRUE(Contact::autoAddContact(QStringLiteral("pat"), 12, QStringLiteral("Pat"), QStringLiteral("pk"),
                                        QStringLiteral("hello"), db));
    const ContactPtr pat = Contact::readByAccountName(QStringLiteral("pat"), db);
    EXPECT_EQ(pat->userId, 12);
    EXPECT_EQ(pat->photoKey, QStringLiteral("pk"));
    EXPECT_EQ(pat->status_message, QStringLiteral("hello"));
    // Read straight from the table, to check the values an auto-added row gets for columns the
    // call does not mention.
    ResultSet rs = db.executeQuery(
        QStringLiteral("SELECT website, website_default_height, show_website FROM Contact WHERE account_name = 'pat'"));
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.stringForColumn(QStringLiteral("website")), QStringLiteral(""));
    EXPECT_EQ(rs.longLongIntForColumn(QStringLiteral("website_default_height")), 180);
    EXPECT_TRUE(rs.boolForColumn(QStringLiteral("show_website")));
    // Ends the read before the same connection goes on to change the schema.
    rs.close();

    // A newer nickname is written; one equal to the name or the current display name is not.
    ASSERT_TRUE(db.executeUpdate(QStringLiteral(
        "CREATE TRIGGER counted AFTER UPDATE OF display_name ON Contact BEGIN UPDATE Contact SET remark = "
        "ifnull(remark, '') || 'w' WHERE id = NEW.id; END")));
    // The trigger adds one "w" to remark for each update of display_name, and its own update
    // touches only remark, so it does not set itself off. This call changes "Pat" to "Patricia"
    // and leaves "w". The next brings the name already shown and the third brings the account
    // name, so neither writes and remark stays "w".
    EXPECT_FALSE(Contact::autoAddContact(QStringLiteral("PAT"), 99, QStringLiteral("Patricia"), {}, {}, db));
    EXPECT_FALSE(Contact::autoAddContact(QStringLiteral("pat"), 99, QStringLiteral("Patricia"), {}, {}, db));
    EXPECT_FALSE(Contact::autoAddContact(QStringLiteral("pat"), 99, QStringLiteral("pat"), {}, {}, db));
    const ContactPtr after = Contact::readByAccountName(QStringLiteral("pat"), db);
    EXPECT_EQ(after->displayName, QStringLiteral("Patricia"));
    EXPECT_EQ(after->remark, QStringLiteral("w"));
    // The 99 passed by the three later calls is ignored; a refresh does not replace the stored
    // user id.
    EXPECT_EQ(after->userId, 12);

    // An "@" account keeps neither user id nor custom id.
    EXPECT_TRUE(Contact::autoAddContact(QStringLiteral("@shop"), 5, {}, {}, {}, QStringLiteral("cid"), db));
    const ContactPtr shop = Contact::readByAccountName(QStringLiteral("@shop"), db);
    EXPECT_EQ(shop->userId, 0);
    EXPECT_TRUE(shop->customID.isNull());
  });
}

TEST_F(ContactQueriesTest, BotAutoAdd) {
  inDB([](Connection& db) {
    // A name without the leading "@" is refused, and the empty list after it shows that nothing
    // was stored.
    EXPECT_FALSE(Contact::autoAddBotContact(QStringLiteral("shop"), 1, db));
    EXPECT_EQ(Contact::listContactsWithDB(db).size(), 0);
    EXPECT_TRUE(Contact::autoAddBotContact(QStringLiteral("@Shop"), std::nullopt, db));
    // Returns false although it writes the id, because the result tells only whether a row was
    // inserted. The next call finds 21 in place and leaves it, so the final value is 21 and not
    // 22.
    EXPECT_FALSE(Contact::autoAddBotContact(QStringLiteral("@shop"), 21, db));  // fills a missing id
    EXPECT_FALSE(Contact::autoAddBotContact(QStringLiteral("@shop"), 22, db));  // keeps an existing one
    const ContactPtr bot = Contact::readByAccountName(QStringLiteral("@shop"), db);
    EXPECT_EQ(bot->serverBusinessAccountID, 21);
    EXPECT_EQ(bot->status, -1);
  });
}

TEST_F(ContactQueriesTest, DisplayNameAndPhotoKeyLookups) {
  // The preferences and the account's own row get different values for the name and the photo key,
  // so each check below shows which source answered.
  AccountPreferenceManager::instance().setDisplayName(QStringLiteral("Me Myself"), accountName);
  AccountPreferenceManager::instance().setAccountPreference(QStringLiteral("mypk"),
                                                            QStringLiteral("K_PREF_ACCOUNT_PHOTO_KEY"), accountName);
  inDB([&](Connection& db) {
    add(db, Row{accountName, true, false, false, QStringLiteral("row edit")});
    add(db, Row{QStringLiteral("quinn"), true, false, false, QStringLiteral("Q")});
    // Has no WHERE on purpose: the own row gets the key too, and would answer "rowpk" if the
    // preference were not asked first.
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("UPDATE Contact SET photo_key = 'rowpk'")));
  });
  // The own account is recognised here in any letter case, unlike in the photo key lookup below.
  EXPECT_EQ(Contact::getDisplayName(accountName.toUpper()), QStringLiteral("Me Myself"));
  // The edited name wins over the row's display name "d". An unknown account, as on the next line,
  // gets its own name back in lower case.
  EXPECT_EQ(Contact::getDisplayName(QStringLiteral("Quinn")), QStringLiteral("Q"));
  EXPECT_EQ(Contact::getDisplayName(QStringLiteral("Nobody")), QStringLiteral("nobody"));
  EXPECT_EQ(Contact::getPhotoKey(accountName, accountName), QStringLiteral("mypk"));
  // Another spelling is not the own account: the row answers.
  EXPECT_EQ(Contact::getPhotoKey(accountName.toUpper(), accountName), QStringLiteral("rowpk"));
  EXPECT_EQ(Contact::getPhotoKey(QStringLiteral("quinn"), accountName), QStringLiteral("rowpk"));
  EXPECT_TRUE(Contact::getPhotoKey(QStringLiteral("nobody"), accountName).isNull());
}

TEST_F(ContactQueriesTest, ListsFilterBlockedFriendsFavouritesAndTheNewWindow) {
  // In seconds, the unit of confirm_date. Ages of 86399 and 86401 seconds lie one second either
  // side of a full day, which is where the new-contact window ends.
  const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
  inDB([&](Connection& db) {
    add(db, Row{QStringLiteral("blocked"), true, true, true});
    // Despite the isDelete flag this row is expected in the alive and the new lists, so the flag
    // does not filter it out of them.
    add(db, Row{QStringLiteral("deleted"), true, false, false, {}, now - 86399, true});
    add(db, Row{QStringLiteral("old"), true, false, false, {}, now - 86401});
    // An edited name that is empty but not NULL still counts as the name: it is not replaced by
    // "d", sorts first and gives an empty search key.
    add(db, Row{QStringLiteral("emptyedit"), true, false, false, QStringLiteral(""), {}, false, true});
    // Neither this row nor the next is a friend, and both are favourites. Only "#secretbase_me" is
    // expected in the favourites that include blocked contacts; the stranger appears in none of
    // the lists.
    add(db, Row{QStringLiteral("stranger"), false, false, true});
    add(db, Row{QStringLiteral("#secretbase_me"), false, false, true});
    add(db, Row{QStringLiteral("@bot"), true});
    add(db, Row{QStringLiteral("favfriend"), true, false, true, {}, {}, false, true});
  });
  const QStringList alive = names(Contact::listContactsWithAliveStauts());
  // The empty edit name sorts first; the others by their display names ("d"), then natural order.
  EXPECT_EQ(alive, (QStringList{"emptyedit", "deleted", "old", "@bot", "favfriend"}));
  EXPECT_EQ(names(Contact::listContactsEvenNewContacts()), alive);
  // Needs a confirm date inside the window: "old" is too early, and rows with NULL are not counted
  // as new.
  EXPECT_EQ(names(Contact::listNewContactsWithAliveStauts()), QStringList{"deleted"});
  EXPECT_EQ(names(Contact::listFavoriteContactsWithAliveStauts()), QStringList{"favfriend"});
  EXPECT_EQ(names(Contact::listFavoriteContactsInculdeBlock()),
            (QStringList{"blocked", "#secretbase_me", "favfriend"}));
  EXPECT_EQ(names(Contact::loadBlockedWithoutDeleteContacts()), QStringList{"blocked"});
  EXPECT_EQ(Contact::listContactsWithAliveStauts().first()->searchKey(), QStringLiteral(""));

  const auto split = Contact::listContactsAndBusinessAccounts();
  EXPECT_EQ(split.size(), 2);
  EXPECT_EQ(names(split.value(QStringLiteral("businessAccounts"))), QStringList{"@bot"});
  // The business id is filled in on the business side only. Every row stores 8, yet the first
  // ordinary contact below has none.
  EXPECT_EQ(split.value(QStringLiteral("businessAccounts")).first()->serverBusinessAccountID, 8);
  EXPECT_EQ(names(split.value(QStringLiteral("contacts"))), (QStringList{"emptyedit", "deleted", "old", "favfriend"}));
  EXPECT_FALSE(split.value(QStringLiteral("contacts")).first()->serverBusinessAccountID);

  auto member = std::make_shared<Contact>();
  // Upper case against the stored "old", to show that members are cut without regard to letter
  // case.
  member->accountName = QStringLiteral("OLD");
  EXPECT_EQ(names(Contact::listAliveContactsCutByMemberListArray({member})),
            (QStringList{"emptyedit", "deleted", "@bot", "favfriend"}));
  inDB([&](Connection& db) {
    const QStringList withBlocked = names(Contact::listIsFriendContactsIncludeBlockCutByMemberListArray({member}, db));
    EXPECT_TRUE(withBlocked.contains(QStringLiteral("blocked")));
    EXPECT_FALSE(withBlocked.contains(QStringLiteral("old")));
    // This form returns the friends keyed by account name, so contains() takes the name itself.
    EXPECT_TRUE(Contact::listIsFriendContactsIncludeBlockDb(db).contains(QStringLiteral("blocked")));
    // Sorted by account name, not by display name as the lists above are; "@bot" is left out as
    // well.
    EXPECT_EQ(Contact::listIsFriendContactNamesWithDB(db),
              (QStringList{"blocked", "deleted", "emptyedit", "favfriend"}));  // "old" is too short
    // Of the eight rows, all but "stranger" and "#secretbase_me" are friends; the blocked one is
    // counted.
    EXPECT_EQ(Contact::listIsFriendContactsWithDB(db).size(), 6);
  });

  // The rows with new_friend set are "emptyedit" and "favfriend". This flag is separate from the
  // confirm date: "deleted" is in the new list but is not counted here.
  EXPECT_EQ(Contact::newFriendCount(), 2);
  Contact::clearNewContactHightlight();
  EXPECT_EQ(Contact::newFriendCount(), 0);
}

// Besides bots, the business side takes the accounts the registered check calls temporary
// customer-service accounts; with none registered (the default) they stay ordinary contacts.
TEST_F(ContactQueriesTest, TheBusinessSplitAsksTheRegisteredTempCustomerServiceCheck) {
  inDB([&](Connection& db) {
    // The display names run against the order of insertion: "@bot" has "a" and is added second, so
    // a result with "@bot" ahead of "shopdesk" shows that the list is sorted by name.
    add(db, Row{QStringLiteral("shopdesk"), true, false, false, {}, {}, false, false, QStringLiteral("b")});
    add(db, Row{QStringLiteral("@bot"), true, false, false, {}, {}, false, false, QStringLiteral("a")});
    add(db, Row{QStringLiteral("carol"), true, false, false, {}, {}, false, false, QStringLiteral("c")});
  });
  // Both helpers query again on each call, so they can be used before a check is registered and
  // after it is removed.
  const auto business = [] { return names(Contact::listContactsAndBusinessAccounts().value("businessAccounts")); };
  const auto contacts = [] { return names(Contact::listContactsAndBusinessAccounts().value("contacts")); };
  EXPECT_EQ(business(), QStringList{"@bot"});
  EXPECT_EQ(contacts(), (QStringList{"shopdesk", "carol"}));

  QStringList asked;
  // The check is registered on Contact itself and not on an object, so it stays in force for later
  // listings until it is replaced.
  Contact::setTempCsdAccountCheck([&asked](const Contact& contact) {
    asked.append(contact.accountName);
    return contact.accountName == QStringLiteral("shopdesk");
  });
  const auto split = Contact::listContactsAndBusinessAccounts();
  // Removed right after the one listing that needs it. The lambda holds a reference to the local
  // list asked, so it must not be called once this case has ended.
  Contact::setTempCsdAccountCheck({});
  EXPECT_EQ(names(split.value("businessAccounts")), (QStringList{"@bot", "shopdesk"}));
  // An account moved over by the check gets its business id filled in, just as a bot does.
  EXPECT_EQ(split.value("businessAccounts").last()->serverBusinessAccountID, 8);
  EXPECT_EQ(names(split.value("contacts")), QStringList{"carol"});
  // Looks only for the one name, leaving open which other accounts are asked about and how often.
  EXPECT_TRUE(asked.contains(QStringLiteral("shopdesk")));

  // Unregistered again, the default holds.
  EXPECT_EQ(contacts(), (QStringList{"shopdesk", "carol"}));
}

TEST_F(ContactQueriesTest, ListByNamesBindsEveryName) {
  inDB([](Connection& db) {
    add(db, Row{QStringLiteral("rita")});
    add(db, Row{QStringLiteral("sam")});
    // A legal name that contains SQL text. It must be stored and compared as plain characters.
    add(db, Row{QStringLiteral("x') or 1=1 --")});
    // "RITA" finds "rita", and the empty name adds nothing to the result.
    EXPECT_EQ(names(Contact::listContacts(QStringList{"RITA", "", "sam"}, db)), (QStringList{"rita", "sam"}));
    // Joined into the statement as text, this name would close the list and add a condition that
    // is true for every row. As a bound value it is just a name that no row has.
    EXPECT_EQ(names(Contact::listContacts(QStringList{"nobody') OR ('1'='1"}, db)), QStringList{});
    EXPECT_EQ(Contact::listContacts(QStringList{""}, db).size(), 0);
  });
  // None of the three names so far has a capital letter. "Upper" is inserted directly, since
  // auto-add would store it in lower case.
  EXPECT_EQ(names(Contact::listUpperContacts()), QStringList{});
  inDB([](Connection& db) { add(db, Row{QStringLiteral("Upper")}); });
  EXPECT_EQ(names(Contact::listUpperContacts()), QStringList{"Upper"});
  EXPECT_EQ(Contact::allConvertToDictionary().size(), 4);
}

TEST_F(ContactQueriesTest, GroupMembersReuseFriendRecords) {
  inDB([](Connection& db) {
    // Blocked, yet the members below still pick up this record.
    add(db, Row{QStringLiteral("tom"), true, true, false, QStringLiteral("Tommy")});
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("UPDATE Contact SET photo_key = 'oldpk', remark = 'r'")));
  });
  const QString json = QStringLiteral(
      R"([{"userName":"tom","displayName":"Tom G","photoKey":"newpk"},{"userName":"una","displayName":"Una","userId":3},{"userName":"tom"}])");
  const QList<ContactPtr> members = Contact::listContactswithJSON(json, std::nullopt);
  // One result for each entry, in the order of the JSON; the repeated "tom" is not merged away.
  ASSERT_EQ(members.size(), 3);
  EXPECT_EQ(members[0]->displayName, QStringLiteral("Tom G"));
  EXPECT_EQ(members[0]->photoKey, QStringLiteral("newpk"));
  EXPECT_EQ(members[0]->remark, QStringLiteral("r"));  // the friend's own record
  // Both entries for "tom" point to one object, so a change made through one shows in the other.
  // The second entry carries no names or keys and leaves the values set by the first.
  EXPECT_EQ(members[0].get(), members[2].get());
  EXPECT_EQ(members[1]->userId, 3);
  // "una" has no friend row, so her record holds only what the JSON gives.
  EXPECT_TRUE(members[1]->remark.isNull());
  EXPECT_EQ(Contact::readByAccountName(QStringLiteral("tom"))->photoKey, QStringLiteral("oldpk"));  // nothing written
  // Text that cannot be parsed and a null string both give an empty list. The second call also
  // uses the form that is handed the friends instead of reading them.
  EXPECT_TRUE(Contact::listContactswithJSON(QStringLiteral("not json"), std::nullopt).isEmpty());
  EXPECT_TRUE(Contact::listContactswithJSON(QString(), QHash<QString, ContactPtr>{}).isEmpty());

  // A friend stored without a user id takes the member's, so a group finds them by it; a stored
  // id is kept.
  inDB([](Connection& db) {
    add(db, Row{QStringLiteral("vic"), true, true, false, QStringLiteral("Vic")});
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("UPDATE Contact SET user_id = 41 WHERE account_name = 'tom'")));
  });
  const QList<ContactPtr> ids = Contact::listContactswithJSON(
      QStringLiteral(R"([{"userName":"vic","userId":7},{"userName":"tom","userId":9}])"), std::nullopt);
  ASSERT_EQ(ids.size(), 2);
  EXPECT_EQ(ids[0]->userId, 7);
  EXPECT_EQ(ids[1]->userId, 41);
}

// The members' own friend rows name a group's members as the whole friend table would: over more
// members than one statement binds, with a blocked friend, a stranger's row, a friend spelt in
// another case and a friend listed twice.
TEST_F(ContactQueriesTest, GroupMembersReadOnlyTheirOwnFriendRows) {
  QJsonArray list;
  inDB([&](Connection& db) {
    for (int n = 0; n < 1200; ++n) {
      const QString name = QStringLiteral("member%1").arg(n);
      // Every seventh member is a friend and every second one of those is blocked: 0, 14 and 28
      // are blocked, 7 and 21 are not. The edited names differ from the group's upper-case ones,
      // so the search key tells which source was used.
      if (n % 7 == 0) add(db, Row{name, true, n % 14 == 0, false, QStringLiteral("Friend %1").arg(n)});
      if (n % 7 == 3) add(db, Row{name, false, false, false, QStringLiteral("Stranger %1").arg(n)});
      list.append(QJsonObject{{QStringLiteral("userName"), name}, {QStringLiteral("displayName"), name.toUpper()}});
    }
    add(db, Row{QStringLiteral("Cased"), true, false, false, QStringLiteral("Cased friend")});
    // A friend who is not in the list, found below only when asked for by name.
    add(db, Row{QStringLiteral("outsider"), true, false, false, QStringLiteral("Not in the group")});
  });
  // Follows the 1200 numbered members, so it sits at index 1200 and the repeated "member7" at
  // 1201. It has no display name, which leaves its search key empty unless a friend row is wrongly
  // matched.
  list.append(QJsonObject{{QStringLiteral("userName"), QStringLiteral("cased")}});
  list.append(QJsonObject{{QStringLiteral("userName"), QStringLiteral("member7")}});
  const QString json = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));

  inDB([&](Connection& db) {
    // The first call is given only the connection and looks up the members' friends itself; the
    // second is handed all friends. Their results must agree entry by entry.
    const QList<ContactPtr> read = Contact::listContactswithJSON(json, db);
    const QList<ContactPtr> whole =
        Contact::listContactswithJSON(json, Contact::listIsFriendContactsIncludeBlockDb(db));
    // Fatal, because the loop and the checks after it index both lists by position.
    ASSERT_EQ(read.size(), list.size());
    ASSERT_EQ(whole.size(), list.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
      SCOPED_TRACE(read[i]->accountName.toStdString());
      EXPECT_EQ(read[i]->accountName, whole[i]->accountName);
      EXPECT_EQ(read[i]->searchKey(), whole[i]->searchKey());
      EXPECT_EQ(read[i]->isFriend, whole[i]->isFriend);
    }
    EXPECT_EQ(read[14]->searchKey(), QStringLiteral("Friend 14"));  // blocked, still a friend
    EXPECT_EQ(read[3]->searchKey(), QStringLiteral("MEMBER3"));     // a stranger's row is not taken
    EXPECT_EQ(read[1200]->searchKey(), QStringLiteral(""));         // "Cased" is no "cased"
    EXPECT_EQ(read[7].get(), read[1201].get());                     // one friend, one record
    // A name asked for twice gives one record, and an empty list of names gives none.
    EXPECT_EQ(Contact::listFriendsNamed({QStringLiteral("outsider"), QStringLiteral("outsider")}, db).size(), 1);
    EXPECT_TRUE(Contact::listFriendsNamed({}, db).isEmpty());
  });
}
