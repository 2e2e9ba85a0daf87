// Suggested friends against the service emulator with alice signed in: what a good reply stores
// and writes, which rows the section shows and in what order, the replies that change nothing,
// the signed-out account, and the 600-second gap between activation refreshes.
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/contacts/SuggestedFriendManager.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"

namespace {

// Each test scripts the emulator's answer, creates a manager, which sends a refresh on its own
// when an account is signed in, and waits until the reply has been handled. The outcome is then
// read from alice's stored name list, from the Contact table and from the section the manager
// builds out of both. The answer has to be scripted before the manager is created, and a list
// stored by hand is overwritten by any good reply still under way. Preferences, contacts and the
// notification center are reached through process-wide objects, so leftovers of one test could
// show up in the next.
const QString kAlice = QStringLiteral("alice");
const QString kPath = QStringLiteral("/brisvane/recommend/friend/");

// A null nickname leaves the key out, while an empty one would be sent as an empty string. The
// photo key and bio derive from the name, so "zed" is expected back with "zed-photo".
QJsonObject person(const QString& name, qint64 id, const QString& nickname = QString()) {
  QJsonObject o{{"userName", name},
                {"userId", id},
                {"photoKey", name + "-photo"},
                {"bio", name + " bio"},
                {"textBubbleColor", "3"}};
  if (!nickname.isNull()) o.insert("nickname", nickname);
  return o;
}

class SuggestedFriendManagerTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    enginetest::EngineTest::SetUp();
    // A fatal failure in the base set-up only returns from that function, so it has to be asked
    // for here before the preferences are touched.
    if (HasFatalFailure()) return;
    // The preference store outlives a test in this process.
    for (const QString& account : {kAlice, QStringLiteral("bob")}) {
      ASSERT_TRUE(AccountPreferenceManager::instance().setPhoneRecommendContacts(std::nullopt, account));
      ASSERT_TRUE(AccountPreferenceManager::instance().setPhoneRecommendContactsUpdateTime(std::nullopt, account));
    }
  }
  void recommend(const QJsonArray& list) {
    emulator->control("profile.setRecommended", {{"friends", QJsonObject{{kAlice, list}}}});
  }
  // Keeps "nothing stored" apart from "an empty list stored"; several waits depend on that
  // difference. It reads alice's list whoever is signed in.
  static std::optional<QStringList> stored() {
    const auto list = AccountPreferenceManager::instance().getPhoneRecommendContacts(kAlice);
    if (!list) return std::nullopt;
    QStringList names;
    for (const QVariant& v : *list) names << v.toString();
    return names;
  }
  static void store(const QStringList& names) {
    QVariantList list;
    for (const QString& n : names) list << n;
    ASSERT_TRUE(AccountPreferenceManager::instance().setPhoneRecommendContacts(list, kAlice));
  }
  // A failing statement is reported inside the callback without a fatal assertion, which would
  // only leave the lambda. The outer check covers the queue not running the callback.
  void exec(const QString& sql, const QVariantList& args = {}) {
    const bool ran = DataBaseManager::instance().getDBQueue()->inDatabase(
        [&](database::Connection& db) { EXPECT_TRUE(db.executeUpdate(sql, args)) << sql.toStdString(); });
    ASSERT_TRUE(ran);
  }
  int contactRows() {
    // Stays -1 when the query yields no row, so a failed count is not taken for an empty table.
    int n = -1;
    DataBaseManager::instance().getDBQueue()->inDatabase([&](database::Connection& db) {
      auto rs = db.executeQuery(QStringLiteral("SELECT COUNT(*) FROM Contact"), {});
      if (rs.next()) n = rs.objectForColumn(0).toInt();
      rs.close();
    });
    return n;
  }
  // Waits for the n-th request and then for its reply to be handled.
  void waitForRequest(int n) {
    ASSERT_TRUE(emulator->waitForRequests(kPath, n, 15000));
    ASSERT_TRUE(testsupport::drainWithNetwork());
  }
  static QStringList names(const QList<ContactPtr>& rows) {
    QStringList out;
    for (const ContactPtr& c : rows) out << c->accountName;
    return out;
  }
};

TEST_F(SuggestedFriendManagerTest, GoodReplyStoresNamesInServerOrderAndWritesNonFriendContacts) {
  // An earlier list shows that a good reply replaces the names instead of adding to them.
  store({QStringLiteral("old")});
  // One reply mixes every kind of element: a string, an object without an id and one without a
  // name are skipped, amy has no nickname, and anonymous_x is a name that gets no contact.
  recommend({person("zed", 71, "Zed Z"), QJsonValue("not an object"), QJsonObject{{"userName", "noid"}},
             QJsonObject{{"userId", 72}}, person("amy", 73), person("anonymous_x", 74)});
  const auto manager = SuggestedFriendManager::create();
  // The date is written after the names.
  ASSERT_TRUE(testsupport::spinUntil(
      [] { return AccountPreferenceManager::instance().getPhoneRecommendContactsUpdateTime(kAlice).has_value(); },
      15000));

  // Refused names stay in the list; malformed elements are skipped.
  EXPECT_EQ(stored(), (QStringList{"zed", "amy", "anonymous_x"}));
  EXPECT_EQ(emulator->lastRequest(kPath).value("rawPath").toString(),
            kPath + QString::number(LoginManager::instance().user_id()));

  const ContactPtr zed = Contact::readByAccountName(QStringLiteral("zed"));
  ASSERT_TRUE(zed);
  EXPECT_FALSE(zed->isFriend);
  EXPECT_EQ(zed->userId, 71);
  EXPECT_EQ(zed->displayName, QStringLiteral("Zed Z"));
  EXPECT_EQ(zed->photoKey, QStringLiteral("zed-photo"));
  EXPECT_FALSE(Contact::readByAccountName(QStringLiteral("anonymous_x")));
  EXPECT_FALSE(Contact::readByAccountName(QStringLiteral("noid")));

  // anonymous_x is in the stored list but has no row here, so the section can be shorter than the
  // list.
  EXPECT_EQ(names(manager->getSuggestedFriendList()), (QStringList{"zed", "amy"}));
}

TEST_F(SuggestedFriendManagerTest, SectionLeavesOutFriendsAndBlockedAndKeepsStoredOrder) {
  recommend({});
  const auto manager = SuggestedFriendManager::create();
  // Set-up cleared the list, so any value means that the reply to the manager's own request has
  // been stored. Without this wait it could arrive later and empty the list stored below.
  ASSERT_TRUE(testsupport::spinUntil([] { return stored().has_value(); }, 15000));
  exec(QStringLiteral("INSERT INTO Contact (account_name, display_name, friend, block) VALUES ('pal', 'Pal', 1, 0)"));
  exec(QStringLiteral("INSERT INTO Contact (account_name, display_name, friend, block) VALUES ('foe', 'Foe', 0, 1)"));
  // A blocked friend is no alive friend, and blocked: not a row either.
  exec(QStringLiteral("INSERT INTO Contact (account_name, display_name, friend, block) VALUES ('ex', 'Ex', 1, 1)"));
  // The five names are not in alphabetical order: dropping pal, foe and ex must leave carl before
  // bea, which a sorted section would turn round.
  store({QStringLiteral("carl"), QStringLiteral("pal"), QStringLiteral("foe"), QStringLiteral("ex"),
         QStringLiteral("bea")});

  // carl and bea have no record yet: the section auto-adds them.
  EXPECT_EQ(names(manager->getSuggestedFriendList()), (QStringList{"carl", "bea"}));
  const ContactPtr carl = Contact::readByAccountName(QStringLiteral("carl"));
  ASSERT_TRUE(carl);
  EXPECT_FALSE(carl->isFriend);
}

TEST_F(SuggestedFriendManagerTest, EmptyDataStoresEmptyListAndWritesNothing) {
  store({QStringLiteral("gone")});
  const int before = contactRows();
  recommend({});
  const auto manager = SuggestedFriendManager::create();
  // An optional without a value does not equal an empty list, so the wait ends only once "gone"
  // has been replaced by a list with no names.
  ASSERT_TRUE(testsupport::spinUntil([] { return stored() == QStringList(); }, 15000));
  EXPECT_EQ(contactRows(), before);
  EXPECT_TRUE(manager->getSuggestedFriendList().isEmpty());
}

TEST_F(SuggestedFriendManagerTest, RefusedOrMalformedRepliesKeepTheStoredList) {
  struct Case {
    const char* name;
    QJsonObject script;
  };
  // Each reply has one thing wrong. The first carries a valid person, so only its status can
  // refuse it, and in the HTTP 500 row the outer status is the HTTP code while the body alone
  // would be a good, empty answer.
  const QList<Case> cases = {
      {"status 0", {{"json", QJsonObject{{"status", 0}, {"data", QJsonArray{person("x", 1)}}}}}},
      {"data not an array", {{"json", QJsonObject{{"status", 1}, {"data", QJsonObject{{"userName", "x"}}}}}}},
      {"data missing", {{"json", QJsonObject{{"status", 1}}}}},
      {"HTTP 500", {{"status", 500}, {"json", QJsonObject{{"status", 1}, {"data", QJsonArray{}}}}}},
      {"not JSON", {{"body", "<html>"}}},
  };
  store({QStringLiteral("kept")});
  int requests = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QJsonObject script = c.script;
    script.insert("method", "GET");
    script.insert("prefix", kPath);
    emulator->respond(script);
    // A new manager for each row, because creating one is what sends the request.
    const auto manager = SuggestedFriendManager::create();
    waitForRequest(++requests);
    EXPECT_EQ(stored(), QStringList{"kept"});
    EXPECT_FALSE(Contact::readByAccountName(QStringLiteral("x")));
  }
  // The same wait is long enough for a good reply to replace the list.
  recommend({person("y", 2)});
  const auto manager = SuggestedFriendManager::create();
  waitForRequest(++requests);
  EXPECT_EQ(stored(), QStringList{"y"});
}

TEST_F(SuggestedFriendManagerTest, SignedOutSendsNoRequest) {
  store({QStringLiteral("kept")});
  recommend({person("new", 5)});
  auto& prefs = AccountPreferenceManager::instance();
  {
    ASSERT_TRUE(prefs.setAccountKeyChainPassword(QString(), AccountPreferenceManager::kToken, kAlice));
    const auto manager = SuggestedFriendManager::create();
  }
  {
    // The token is put back before the account id is set to 0, so each block tests one missing
    // credential by itself.
    ASSERT_TRUE(prefs.setAccountKeyChainPassword(tokenOf(kAlice), AccountPreferenceManager::kToken, kAlice));
    ASSERT_TRUE(prefs.setAccountPreference(0, AccountPreferenceManager::kAccountID, kAlice));
    const auto manager = SuggestedFriendManager::create();
  }
  // Whatever they started has settled: a request would have been answered by now.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(emulator->requests(kPath).size(), 0);
  EXPECT_EQ(stored(), QStringList{"kept"});
}

TEST_F(SuggestedFriendManagerTest, ActivationsRefreshAtMostOncePer600SecondsOfTheNetworkClock) {
  recommend({});
  const auto manager = SuggestedFriendManager::create();
  waitForRequest(1);  // made: refreshes without setting lastUpdateTime
  // The refresh on creation does not start the gap, so the first activation below goes out at
  // once.
  EXPECT_FALSE(manager->lastUpdateTime().has_value());

  auto& center = platform::NotificationCenter::defaultCenter();
  center.post(foundation::kApplicationDidBecomeActiveNotification);
  ASSERT_TRUE(testsupport::spinUntil([&] { return manager->lastUpdateTime().has_value(); }));
  waitForRequest(2);
  const double first = *manager->lastUpdateTime();

  // The replaced clock moves time without waiting. 599 seconds after the first activation refresh
  // is still inside the gap.
  manager->setNetworkClock([first] { return first + 599.0; });
  center.post(foundation::kApplicationDidBecomeActiveNotification);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(emulator->requests(kPath).size(), 2);
  // A held-back activation leaves the time alone: the gap runs from the last refresh and not from
  // the last activation, so frequent activations cannot postpone it for ever.
  EXPECT_EQ(manager->lastUpdateTime(), first);

  // Exactly 600 seconds is enough, so the limit itself belongs to the allowed side.
  manager->setNetworkClock([first] { return first + 600.0; });
  center.post(foundation::kApplicationDidBecomeActiveNotification);
  waitForRequest(3);
  EXPECT_EQ(emulator->requests(kPath).size(), 3);
}

TEST_F(SuggestedFriendManagerTest, ReplyIsStoredForTheAccountThatAsked) {
  recommend({person("zoe", 9)});
  // The delay of 800 ms leaves time to sign bob in while alice's request is still unanswered.
  emulator->respond({{"method", "GET"},
                     {"prefix", kPath},
                     {"delayMs", 800},
                     {"json", QJsonObject{{"status", 1}, {"data", QJsonArray{person("zoe", 9)}}}}});
  const auto manager = SuggestedFriendManager::create();
  // The request must have reached the emulator before the account changes; otherwise it would not
  // be certain that it was sent for alice.
  ASSERT_TRUE(emulator->waitForRequests(kPath, 1, 15000));
  signIn(QStringLiteral("bob"));
  ASSERT_TRUE(testsupport::spinUntil([] { return stored() == QStringList{"zoe"}; }, 15000));
  EXPECT_FALSE(AccountPreferenceManager::instance().getPhoneRecommendContacts(QStringLiteral("bob")).has_value());
  // The contact lookup takes no account name, so alice is signed in again before zoe is looked up.
  signIn(kAlice);
  EXPECT_TRUE(Contact::readByAccountName(QStringLiteral("zoe")));
}

}  // namespace
