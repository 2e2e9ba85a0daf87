// A group's member and bot contacts read off the GUI thread for the screens that wait for them.
#include <gtest/gtest.h>

#include "GroupInfoTestSupport.h"
#include "HeldGroupContactsRead.h"
#include "TestSupport.h"

using namespace groupinfotest;

namespace {

// Flattens contacts to "account=display" in list order, so one comparison covers order, identity
// and shown name.
QStringList names(const QList<ContactPtr>& contacts) {
  QStringList out;
  for (const ContactPtr& contact : contacts) out << contact->accountName + QLatin1Char('=') + contact->displayName;
  return out;
}

class GroupContactsReadTest : public GroupInfoTest {
 protected:
  void SetUp() override {
    GroupInfoTest::SetUp();
    groupcontacts::setReadForTesting(held.read());
  }
  void TearDown() override {
    // A test that stops early on a failed ASSERT may leave a read held. It is released first so
    // that drain() can run it out before the base class takes its state down.
    held.release();
    groupcontacts::setReadForTesting({});
    testsupport::drain();
    GroupInfoTest::TearDown();
  }
  // ASSERT_TRUE returns only from this helper, so after a failed create the calling test runs on.
  void storeContact(const QString& name, const QString& display, std::optional<qint64> businessId = std::nullopt) {
    auto contact = std::make_shared<Contact>();
    contact->accountName = name;
    contact->displayName = display;
    contact->serverBusinessAccountID = businessId;
    ASSERT_TRUE(contact->create());
  }
  testsupport::HeldGroupContactsRead held;
};

TEST_F(GroupContactsReadTest, WaitsShareOneReadOffTheGuiThreadAndFindTheStoredContacts) {
  auto amy = std::make_shared<Contact>();
  amy->accountName = QStringLiteral("amy");
  amy->isFriend = true;
  amy->email = QStringLiteral("a@example.org");
  ASSERT_TRUE(amy->create());
  storeContact(QStringLiteral("@helper"), QStringLiteral("Helper"), 42);
  GroupInfoPtr g = group(7);
  g->memberList = QStringLiteral(R"([{"userName":"amy","displayName":"A"},{"userName":"bob","displayName":"Bob"}])");
  // Bot ids come as bare numbers and as objects with an id. 42 is the business id of the stored
  // @helper. 43 has no stored contact and, unlike a member without a row, yields no entry below.
  g->bot_ids = QStringLiteral(R"([42, {"id": 43}])");
  QObject guard;
  int ran = 0;
  QList<bool> loading;
  groupcontacts::whenRead(
      g, &guard, [&] { ++ran; }, [&](bool on) { loading << on; });
  groupcontacts::whenRead(g, &guard, [&] { ++ran; });
  // Checked before any spinning: the loading callback has to fire inside whenRead itself, and only
  // once although two callers wait.
  EXPECT_EQ(loading, QList<bool>{true});
  ASSERT_TRUE(testsupport::spinUntil([&] { return held.readCount() == 1; }));
  EXPECT_EQ(ran, 0);
  EXPECT_FALSE(g->hasMemberContacts());

  held.release();
  ASSERT_TRUE(testsupport::spinUntil([&] { return ran == 2; }));
  EXPECT_EQ(held.readCount(), 1);
  EXPECT_TRUE(held.offGuiThread());
  EXPECT_EQ(loading, (QList<bool>{true, false}));
  ASSERT_TRUE(groupcontacts::inRecord(*g));
  // The stored friend under the member list's name; a member without a row made from the list.
  EXPECT_EQ(names(*g->memberContactArray), (QStringList{"amy=A", "bob=Bob"}));
  EXPECT_EQ(g->memberContactArray->first()->email, QStringLiteral("a@example.org"));
  EXPECT_EQ(names(*g->botContactArray), QStringList{"@helper=Helper"});

  // In the record: at once, without a read.
  groupcontacts::whenRead(g, &guard, [&] { ++ran; });
  // Nothing spins between the call and this check, so the callback must run before whenRead
  // returns.
  EXPECT_EQ(ran, 3);
  EXPECT_EQ(held.readCount(), 1);
}

TEST_F(GroupContactsReadTest, AListChangedWhileReadIsReadAgainAndAGoneWaiterHearsNothing) {
  GroupInfoPtr g = group(8);
  g->memberList = QStringLiteral(R"([{"userName":"amy","displayName":"Amy"}])");
  // Held by pointer so the guard can be destroyed while its read is still under way.
  auto gone = std::make_unique<QObject>();
  QObject stays;
  bool goneRan = false;
  bool staysRan = false;
  groupcontacts::whenRead(g, gone.get(), [&] { goneRan = true; });
  groupcontacts::whenRead(g, &stays, [&] { staysRan = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return held.readCount() == 1; }));
  gone.reset();
  // Changed while the first read, made for amy, is held. That result no longer fits the list, so
  // the surviving waiter is called only after a second read, made for cy.
  g->memberList = QStringLiteral(R"([{"userName":"cy","displayName":"Cy"}])");
  held.release();
  ASSERT_TRUE(testsupport::spinUntil([&] { return staysRan; }));
  EXPECT_EQ(held.readCount(), 2);
  EXPECT_FALSE(goneRan);
  EXPECT_EQ(names(*g->memberContactArray), QStringList{"cy=Cy"});
  // No bot ids were set, yet the array must hold a value: read and empty differs from not read.
  EXPECT_EQ(names(*g->botContactArray), QStringList{});
}

TEST_F(GroupContactsReadTest, ARowReadAgainKeepsTheContactsOfListsThatStayed) {
  GroupInfoPtr stored = group(9, QStringLiteral("Before"));
  stored->memberList = QStringLiteral(R"([{"userName":"amy","displayName":"Amy"}])");
  store(stored);
  GroupInfoPtr shown = GroupInfo::readByGroupID(9);
  ASSERT_TRUE(shown);
  // Released up front, as this test needs finished reads and not the moment in between.
  held.release();
  QObject guard;
  bool in = false;
  groupcontacts::whenRead(shown, &guard, [&] { in = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return in; }));
  const ContactPtr amy = shown->memberContactArray->first();

  exec(QStringLiteral("UPDATE GroupInfo SET group_name = 'After' WHERE id = 9"));
  bool reread = false;
  groupcontacts::reread(shown, &guard, [&] { reread = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return reread; }));
  EXPECT_EQ(shown->groupName, QStringLiteral("After"));
  ASSERT_TRUE(groupcontacts::inRecord(*shown));
  // Compares pointers: the very same Contact object must survive the reread, not an equal one
  // built anew.
  EXPECT_EQ(shown->memberContactArray->first(), amy);

  exec(QStringLiteral("UPDATE GroupInfo SET member_list = ? WHERE id = 9"),
       {QStringLiteral(R"([{"userName":"cy","displayName":"Cy"}])")});
  reread = false;
  groupcontacts::reread(shown, &guard, [&] { reread = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return reread; }));
  // Only the member list changed, so only the member contacts are dropped. The bot contacts stay,
  // and the next whenRead would have to fill the members again.
  EXPECT_FALSE(shown->hasMemberContacts());
  EXPECT_TRUE(shown->botContactArray.has_value());
}

}  // namespace
