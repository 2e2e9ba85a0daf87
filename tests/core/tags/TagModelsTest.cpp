// The contact tag selection and the conversation tags page against the service emulator: ticks
// by member id and kind, changes on the service first and then in the tables, and the texts of
// failures. Also the local writes' transactions.
#include <QJsonArray>
#include <QJsonObject>

#include "EngineTestSupport.h"
#include "core/api/calls/TagCalls.h"
#include "core/database/ResultSet.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/tags/ContactTagSelectViewModel.h"
#include "core/tags/ConversationTagsModel.h"
#include "core/tags/TagLocalStore.h"

namespace {

// The database helpers open this account's queue, and the service helpers use its id and token, so
// both sides of a test describe the same account.
const QString kAlice = QStringLiteral("alice");

// The fixture can set and read both sides of a tag: the local Tag and TagContact rows through SQL,
// and the emulator's state through its control calls. The two are not linked here, so a test that
// needs a tag on both sides makes it with serviceTag and stores a row under the id it returns.
class TagModelsTest : public enginetest::EngineTest {
 protected:
  // A failed ASSERT leaves this function but not the calling test, which then goes on with
  // whatever it had before the call.
  static void inDB(const std::function<void(database::Connection&)>& block) {
    ASSERT_TRUE(DataBaseManager::instance().getDBQueueWithAccountName(kAlice)->inDatabase(block));
  }
  static void exec(const QString& sql, const QVariantList& args = {}) {
    inDB([&](database::Connection& db) { EXPECT_TRUE(db.executeUpdate(sql, args)) << sql.toStdString(); });
  }
  // Takes the first column of the first row. A query without rows leaves the QVariant invalid,
  // which toInt() reads as 0. The result set is closed inside the block, while the queue still
  // lends the connection.
  static QVariant value(const QString& sql, const QVariantList& args = {}) {
    QVariant out;
    inDB([&](database::Connection& db) {
      database::ResultSet rs = db.executeQuery(sql, args);
      if (rs.next()) out = rs.objectForColumn(0);
      rs.close();
    });
    return out;
  }
  // The count is stored as given and not derived from TagContact, so a test can start from a count
  // that disagrees with the members.
  static void storeTag(int id, const QString& name, int count) {
    exec(QStringLiteral("INSERT INTO Tag (tag_id, tag_name, member_count, status) VALUES (?, ?, ?, 1)"),
         {id, name, count});
  }
  // Memberships are told apart by tag, user id and contact_type; the user name is the same in each
  // row. The types used here are 0 for a bot, 1 for a person and 2 for a group.
  static void storeMember(int tag, int user, int type) {
    exec(QStringLiteral("INSERT INTO TagContact (tag_id, user_name, user_id, contact_type, status) VALUES (?, 'm', ?, "
                        "?, 1)"),
         {tag, user, type});
  }
  // Reads the row afresh, so it shows what was committed and not what a model holds in memory. The
  // result is null when the tag is not stored.
  static TagPtr storedTag(int id) {
    TagPtr tag;
    inDB([&](database::Connection& db) { tag = Tag::loadWithTagID(id, db); });
    return tag;
  }
  // The name matters beyond display: with the same user id, "@shop" in place of "carol" is
  // expected to match a bot's membership.
  static tags::ContactRef person(qint64 userId, const QString& name = QStringLiteral("carol")) {
    auto c = std::make_shared<Contact>();
    c->accountName = name;
    c->userId = userId;
    return c;
  }
  static tags::GroupRef group(qint64 id, const QString& name = QStringLiteral("Team")) {
    auto g = std::make_shared<GroupInfo>();
    g->groupId = id;
    g->groupName = name;
    return g;
  }
  // A tag of alice's on the service; its id.
  int serviceTag(const QString& name) {
    // Zero stands for "no reply yet". A reply without a number under "data" leaves it at zero too,
    // so the wait below runs out and reports it.
    std::atomic<int> id{0};
    api::TagCalls::instance().addTagWithUserID(
        QString::number(AccountPreferenceManager::instance().getAccountID(kAlice)), tokenOf(kAlice), name,
        QVariantList{},
        [&](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>&) {
          id = data.object().value("data").toInt();
        });
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a time-out the caller gets 0.
    EXPECT_TRUE(testsupport::spinUntil([&] { return id.load() != 0; }, 15000));
    return id.load();
  }
  // The service's members of alice's tag as "userId/type".
  QStringList serviceMembers(int tagId) {
    QStringList out;
    // A missing account gives empty JSON values at each step instead of an error, so an empty
    // result means either a tag without members or no such tag.
    const QJsonArray all = emulator->control("tags.state").toObject().value("tags").toObject().value(kAlice).toArray();
    for (const QJsonValue& t : all) {
      if (t.toObject().value("tagId").toInt() != tagId) continue;
      for (const QJsonValue& m : t.toObject().value("targets").toArray())
        out << QStringLiteral("%1/%2")
                   .arg(m.toObject().value("userId").toInteger())
                   .arg(m.toObject().value("type").toInt());
    }
    return out;
  }
  // Loads the model and waits for its reload.
  static void load(ContactTagSelectViewModel& model) {
    int reloads = 0;
    // Set before loadData, so that a reload delivered at once is counted as well.
    model.dataSourceNeedReload = [&] { ++reloads; };
    model.loadData();
    ASSERT_TRUE(testsupport::spinUntil([&] { return reloads > 0; }, 10000));
  }
  // Title and tick are joined per row in the model's order, so one comparison checks the sorting
  // and the selection together.
  static QStringList ticks(const ContactTagSelectViewModel& model) {
    QStringList out;
    for (const auto& row : model.allTags()) out << row.title + (row.isSelected ? "+" : "-");
    return out;
  }
};

// A person, a bot and a group of the same number are three members.
TEST_F(TagModelsTest, TicksFollowTheMemberIdAndKind) {
  // The ids, 1 to 3, run in another order than the names, and one name starts with a capital. The
  // expected order a, b, C is by name without regard to case; a plain character comparison would
  // put "C-bots" first.
  storeTag(1, "b-people", 0);
  storeTag(2, "a-groups", 0);
  storeTag(3, "C-bots", 0);
  // The user id is 10 in each of the three rows and only the type differs, so a match on the id
  // alone would tick all three tags.
  storeMember(1, 10, 1);
  storeMember(2, 10, 2);
  storeMember(3, 10, 0);
  struct Case {
    const char* name;
    tags::Member member;
    QStringList expected;
  };
  // The bot is a contact like the person and differs from it by its name. A contact whose id was
  // never set must match no row.
  const Case cases[] = {
      {"person", person(10), {"a-groups-", "b-people+", "C-bots-"}},
      {"bot", person(10, "@shop"), {"a-groups-", "b-people-", "C-bots+"}},
      {"group", group(10), {"a-groups+", "b-people-", "C-bots-"}},
      {"no id", tags::Member(std::make_shared<Contact>()), {"a-groups-", "b-people-", "C-bots-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new model for each case, so no tick is carried over from the previous member.
    ContactTagSelectViewModel model;
    model.setContact(c.member);
    load(model);
    EXPECT_EQ(ticks(model), c.expected);
  }
}

// One tag is followed through an add and a removal, and after each the row's tick, the service's
// member list and the stored count must agree.
TEST_F(TagModelsTest, AddAndRemoveGoToTheServiceThenTheTables) {
  const int id = serviceTag("Family");
  // The local row needs the id the service gave out, because the model's request and the checks on
  // both sides refer to the tag by it.
  storeTag(id, "Family", 0);
  ContactTagSelectViewModel model;
  model.setContact(person(42));
  QStringList shown;
  model.setErrorAlert([&](const QString& text) { shown << text; });
  load(model);
  ASSERT_EQ(ticks(model), QStringList{"Family-"});
  int reloads = 0;
  // Takes the place of the callback that load installed, whose counter ended with that call.
  model.dataSourceNeedReload = [&] { ++reloads; };
  // Cleared first, so that the true expected below comes from the add and not from an earlier
  // step.
  DataBaseManager::instance().setTagDataUpdate(false);
  model.addTag(model.allTags().at(0));
  ASSERT_TRUE(testsupport::spinUntil([&] { return reloads > 0; }, 15000));
  EXPECT_EQ(ticks(model), QStringList{"Family+"});
  EXPECT_TRUE(DataBaseManager::instance().tagDataUpdate());
  EXPECT_EQ(serviceMembers(id), QStringList{"42/1"});
  EXPECT_EQ(storedTag(id)->member_count, 1);
  // Joins two columns so that one value checks both: the membership carries the contact's account
  // name and the status 1.
  EXPECT_EQ(value("SELECT user_name || '/' || status FROM TagContact WHERE tag_id = ? AND user_id = 42", {id}),
            "carol/1");
  // Adding a ticked row sends nothing.
  const int requests = emulator->requests("/brisvane/tag/contact").size();
  model.addTag(model.allTags().at(0));
  reloads = 0;
  model.removeTag(model.allTags().at(0));
  ASSERT_TRUE(testsupport::spinUntil([&] { return reloads > 0; }, 15000));
  // Exactly one request more, the removal's. Had the repeated add above sent its own, the
  // difference would be two.
  EXPECT_EQ(emulator->requests("/brisvane/tag/contact").size(), requests + 1);
  EXPECT_EQ(ticks(model), QStringList{"Family-"});
  EXPECT_TRUE(serviceMembers(id).isEmpty());
  EXPECT_EQ(storedTag(id)->member_count, 0);
  EXPECT_TRUE(shown.isEmpty());
}

// Whatever fails, the tables and ticks stay; a missing reply shows the network or time-out text.
TEST_F(TagModelsTest, FailuresShowTheirTextAndChangeNothing) {
  // A count of 3 without any member rows: a failure path that wrote to either table would show as
  // a count other than 3 or as a TagContact row.
  storeTag(5, "Gone", 3);
  struct Case {
    const char* name;
    QJsonObject script;  // empty: the real service, which has no tag 5
    QString expected;
  };
  // The expected text is a null QString where no alert at all should appear, as in the case
  // without a status.
  const Case cases[] = {
      {"tag gone", {}, "Unknown error (800)"},
      {"limit", {{"json", QJsonObject{{"status", 803}}}}, BundleEx::localizedStringForKey("limit exceeded")},
      // A dropped connection is tried again once by the transport.
      {"connection dropped", {{"drop", true}, {"times", -1}}, BundleEx::localizedStringForKey("msg_timeout")},
      {"no status", {{"json", QJsonObject{{"message", "?"}}}}, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.script.isEmpty()) {
      QJsonObject s = c.script;
      s.insert("method", "POST");
      s.insert("path", "/brisvane/tag/contact");
      emulator->respond(s);
    }
    ContactTagSelectViewModel model;
    model.setContact(person(42));
    load(model);
    QStringList shown;
    std::atomic<int> loading{0};
    model.setErrorAlert([&](const QString& text) { shown << text; });
    // The end of loading is the signal these cases share; an alert would not do, since one of them
    // shows none.
    model.setDataLoading([&](bool on) {
      if (!on) ++loading;
    });
    model.addTag(model.allTags().at(0));
    ASSERT_TRUE(testsupport::spinUntil([&] { return loading.load() > 0; }, 15000));
    // The condition is never true, so the event loop runs for the full 100 ms, and an alert or a
    // table write that comes after the end of loading is still caught below.
    testsupport::spinUntil([] { return false; }, 100);
    EXPECT_EQ(shown, c.expected.isNull() ? QStringList() : QStringList{c.expected});
    EXPECT_EQ(storedTag(5)->member_count, 3);
    EXPECT_EQ(value("SELECT COUNT(*) FROM TagContact").toInt(), 0);
    // Otherwise this case's scripted answer could still be there for the next one.
    emulator->control("clearResponses");
  }
}

TEST_F(TagModelsTest, LocalWritesRollBackWholeAndCountsNeverGoBelowZero) {
  storeTag(1, "one", 0);
  storeMember(1, 10, 1);
  const TagPtr tag = storedTag(1);
  // The stored count is 0 although a member exists, so plain subtraction would give -1. The row
  // goes and the count stays at 0.
  ASSERT_TRUE(tags::storeRemovedMembers(kAlice, tag, {{10, 1, "m"}}));
  EXPECT_EQ(storedTag(1)->member_count, 0);
  EXPECT_EQ(value("SELECT COUNT(*) FROM TagContact").toInt(), 0);

  exec(
      QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON TagContact WHEN NEW.user_id = 666 BEGIN "
                     "SELECT RAISE(ABORT, 'refused'); END"));
  // The refused member is second in the list, so a write in list order has already stored user 11
  // when the trigger aborts. The empty table afterwards shows that the first insert was undone
  // too.
  EXPECT_FALSE(tags::storeAddedMembers(kAlice, tag, {{11, 1, "a"}, {666, 1, "b"}}));
  EXPECT_EQ(storedTag(1)->member_count, 0);
  // The tag object passed in must not keep a count from the write that was rolled back.
  EXPECT_EQ(tag->member_count, 0);
  EXPECT_EQ(value("SELECT COUNT(*) FROM TagContact").toInt(), 0);
  // Here the Tag row belongs to the same transaction, so a refused member takes the new tag with
  // it.
  EXPECT_FALSE(tags::storeNewTag(kAlice, 2, "two", {{666, 1, "b"}}));
  EXPECT_FALSE(storedTag(2));
  // The same number as a person and as a group makes two members, hence the count of 2.
  ASSERT_TRUE(tags::storeNewTag(kAlice, 2, "two", {{11, 1, "a"}, {11, 2, "g"}}));
  EXPECT_EQ(storedTag(2)->member_count, 2);
  ASSERT_TRUE(tags::storeDeletedTag(kAlice, 2));
  EXPECT_FALSE(storedTag(2));
  // The whole table can be counted, because by now tag 2 was the only one with members.
  EXPECT_EQ(value("SELECT COUNT(*) FROM TagContact").toInt(), 0);
}

TEST_F(TagModelsTest, TheConversationPageTicksAtOnceAndUndoesARefusal) {
  const int id = serviceTag("Work");
  storeTag(id, "Work", 0);
  // Stored locally only: the service was not asked for a tag with this id, which is what makes it
  // refuse the change later on.
  storeTag(id + 1, "Gone", 0);
  AnonymousGroupTagsModel model;
  model.setRoom(group(77, "Team"));
  int reloads = 0;
  model.reloadTable = [&] { ++reloads; };
  QStringList shown;
  model.setErrorAlert([&](const QString& text) { shown << text; });
  model.loadTags();
  ASSERT_TRUE(testsupport::spinUntil([&] { return reloads == 1; }, 10000));
  ASSERT_EQ(model.tags().size(), 2);
  // The page lists by name: "Gone" comes before "Work" although its id is the higher one.
  const TagPtr work = model.tags().at(1);
  const TagPtr gone = model.tags().at(0);
  ASSERT_EQ(work->tag_name, "Work");

  model.toggle(work);
  // Checked without running the event loop in between, so the tick must change before any reply
  // can arrive.
  EXPECT_TRUE(model.isSelected(work));
  ASSERT_TRUE(emulator->waitForRequests("/brisvane/tag/contact", 1));
  // A request that has reached the emulator is not yet a reply that was handled, so the stored
  // count gets its own wait.
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedTag(id)->member_count == 1; }, 10000));
  // A group goes out with its group id under "userId" and type 2, and its name under "userName".
  EXPECT_EQ(emulator->lastRequest("/brisvane/tag/contact").value("json").toObject().value("targets").toArray(),
            (QJsonArray{QJsonObject{{"userId", 77}, {"type", 2}, {"userName", "Team"}}}));
  EXPECT_EQ(value("SELECT contact_type FROM TagContact WHERE tag_id = ? AND user_id = 77", {id}).toInt(), 2);

  // A tag the service no longer has: the tick comes back off with the message.
  reloads = 0;
  model.toggle(gone);
  EXPECT_TRUE(model.isSelected(gone));
  // Waits for both the alert and the reload, so the test does not depend on which of them comes
  // first.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !shown.isEmpty() && reloads > 0; }, 10000));
  EXPECT_EQ(shown, QStringList{BundleEx::localizedStringForKey("This tag is no longer exist")});
  EXPECT_FALSE(model.isSelected(gone));
  EXPECT_TRUE(model.isSelected(work));

  // Without a login nothing is sent, but the tick changes.
  LoginManager::instance().setLoginAccountName(QStringLiteral(""));
  const int before = emulator->requests("/brisvane/tag/contact").size();
  model.toggle(work);
  EXPECT_FALSE(model.isSelected(work));
  // There is no event to wait for when nothing is sent, so the loop runs for a fixed time in which
  // a request would have reached the emulator.
  testsupport::spinUntil([] { return false; }, 300);
  EXPECT_EQ(emulator->requests("/brisvane/tag/contact").size(), before);
}

}  // namespace
