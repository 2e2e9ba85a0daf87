// Assignees of card objects resolved against the signed-in account's database. Cards are built
// off the GUI thread, as the models build them, since each other assignee waits on the queue.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "RecordTestSupport.h"
#include "common/GuiThreadDatabaseCalls.h"
#include "common/TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/kanban/CardData.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"

namespace {

// The tests build cards from named entries of one JSON fixture and compare the raw delegates list
// with delegateContacts, the entries that could be resolved to contacts.
class CardAssigneeTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    ASSERT_TRUE(LoginManager::instance().setLoginDisplayName(QStringLiteral("Me Myself")));
    // The display name, the id 3000 and the photo key are the session values from which the
    // account's own contact is later expected to be made.
    ASSERT_TRUE(AccountPreferenceManager::instance().setAccountID(3000, accountName));
    ASSERT_TRUE(AccountPreferenceManager::instance().setPhotoKey(QStringLiteral("photo-of-me"), accountName));
    QFile file(testsupport::sourcePath(QStringLiteral("tests/core/kanban/fixtures/card-assignees.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // SELF stands for the signed-in account, whose name differs per test.
    cards = QJsonDocument::fromJson(file.readAll().replace("\"SELF\"", "\"" + accountName.toUtf8() + "\"")).object();
  }

  // Builds the card on a thread of its own and fails when the GUI thread asked the database.
  CardDataPtr build(const char* name) {
    const QJsonObject data = cards.value(QLatin1String(name)).toObject();
    EXPECT_FALSE(data.isEmpty()) << name;
    // The counter must exist before the thread starts. This thread then blocks in get(), so the
    // build must not depend on the GUI event loop.
    testsupport::GuiThreadDatabaseCalls guiCalls;
    auto built = std::async(std::launch::async, [data] { return CardData::initWithData(data); });
    CardDataPtr card = built.get();
    EXPECT_EQ(guiCalls.count(), 0);
    return card;
  }

  QStringList namesOf(const QList<ContactPtr>& contacts) {
    QStringList names;
    for (const ContactPtr& contact : contacts) names << contact->accountName;
    return names;
  }

  // The result is read right after inDB(), which therefore has to run its block before it returns.
  bool hasRow(const QString& name) {
    bool exists = false;
    inDB([&](database::Connection& db) { exists = Contact::checkContactExistByAccountName(name, db); });
    return exists;
  }

  QJsonObject cards;
};

// The cases cover a card with only the singular key, one with both, where the plural list is used,
// and one whose plural list is empty, where the singular key is used again.
TEST_F(CardAssigneeTest, EitherKeyGivesTheAssigneeList) {
  struct Case {
    const char* card;
    QStringList names;
  };
  for (const Case& c : QList<Case>{{"singularKey", {QStringLiteral("erin.w")}},
                                   {"pluralWins", {QStringLiteral("frank01")}},
                                   {"emptyPluralFallsBack", {QStringLiteral("gina_9")}}}) {
    SCOPED_TRACE(c.card);
    const CardDataPtr card = build(c.card);
    EXPECT_EQ(card->delegates.size(), c.names.size());
    EXPECT_EQ(card->delegates.first().toObject().value(QLatin1String("userName")).toString(), c.names.first());
    EXPECT_EQ(namesOf(card->delegateContacts), c.names);
  }
  // Unknown assignees became non-friend contacts with their ids.
  const ContactPtr erin = Contact::readByAccountName(QStringLiteral("erin.w"));
  ASSERT_TRUE(erin);
  EXPECT_FALSE(erin->isFriend);
  EXPECT_EQ(erin->userId, 2001);
  EXPECT_EQ(erin->customID, QStringLiteral("erin-custom"));
}

TEST_F(CardAssigneeTest, BadEntriesStayListedWithoutContacts) {
  const CardDataPtr card = build("badEntries");
  // All seven entries stay in the raw list although only one becomes a contact.
  EXPECT_EQ(card->delegates.size(), 7);
  // Only the last entry counts; its numeric custom id is kept as text.
  EXPECT_EQ(namesOf(card->delegateContacts), QStringList{QStringLiteral("jill.t")});
  EXPECT_EQ(card->delegateContacts.first()->customID, QStringLiteral("778899"));
  for (const char* name : {"henry.b", "ivan_x", "bad name!"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(hasRow(QString::fromUtf8(name)));
  }
}

TEST_F(CardAssigneeTest, KnownContactIsReadAsStored) {
  // The row is stored as a friend before the build. An assignee handled as unknown would come out
  // as a non-friend, as leo.p does below.
  inDB([](database::Connection& db) {
    ASSERT_TRUE(db.executeUpdate(
        QStringLiteral("INSERT INTO Contact (account_name, display_name, friend, user_id) VALUES (?, ?, 1, ?)"),
        {QStringLiteral("kate.r"), QStringLiteral("Kate Reyes"), 2009}));
  });
  const CardDataPtr card = build("selfAndOthers");
  ASSERT_EQ(card->delegateContacts.size(), 3);
  const ContactPtr kate = card->delegateContacts[0];
  EXPECT_EQ(kate->accountName, QStringLiteral("kate.r"));
  EXPECT_EQ(kate->displayName, QStringLiteral("Kate Reyes"));
  EXPECT_TRUE(kate->isFriend);
  EXPECT_TRUE(kate->contactId().value_or(-1) > 0);
  EXPECT_EQ(card->delegateContacts[2]->accountName, QStringLiteral("leo.p"));
  EXPECT_FALSE(card->delegateContacts[2]->isFriend);
}

TEST_F(CardAssigneeTest, OwnEntryIsMadeInMemory) {
  const CardDataPtr card = build("selfAndOthers");
  // The contacts keep the order of the entries, with the account's own between the two others.
  ASSERT_EQ(namesOf(card->delegateContacts),
            (QStringList{QStringLiteral("kate.r"), accountName, QStringLiteral("leo.p")}));
  const ContactPtr me = card->delegateContacts[1];
  EXPECT_EQ(me->displayName, QStringLiteral("Me Myself"));
  EXPECT_EQ(me->searchKey(), QStringLiteral("Me Myself"));
  EXPECT_EQ(me->userId, 3000);
  EXPECT_EQ(me->customID, QStringLiteral("me-custom"));
  EXPECT_EQ(me->photoKey, QStringLiteral("photo-of-me"));
  // An id of -1 marks a contact without a database row, and the last check confirms that none was
  // written. Only the custom id comes from the card; the other values are the session's.
  EXPECT_EQ(me->contactId(), -1);
  EXPECT_FALSE(hasRow(accountName));
}

// A second thread occupies the database queue while the card is built. If the own entry used the
// queue, the build could not finish within the ten seconds.
TEST_F(CardAssigneeTest, OwnEntryNeedsNoDatabase) {
  auto queue = DataBaseManager::instance().getDBQueue();
  ASSERT_TRUE(queue);
  // The queue is held busy while the card is built: a wait on it would not end.
  std::mutex mutex;
  std::condition_variable changed;
  bool holding = false;
  bool release = false;
  std::thread holder([&] {
    queue->inDatabase([&](database::Connection&) {
      std::unique_lock lock(mutex);
      holding = true;
      changed.notify_all();
      // Waiting gives up the mutex but not the queue, so the test can go on while the queue stays
      // blocked.
      changed.wait(lock, [&] { return release; });
    });
  });
  {
    std::unique_lock lock(mutex);
    // The build may start only once the block is running; otherwise it could get through the queue
    // first and prove nothing.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return holding; }));
  }
  const QJsonObject data = cards.value(QLatin1String("selfOnly")).toObject();
  auto built = std::async(std::launch::async, [data] { return CardData::initWithData(data); });
  // The outcome is kept and asserted only after the queue is released and the thread joined.
  // Leaving earlier would destroy a joinable std::thread, which ends the program, and the future's
  // destructor would wait for a build that may be stuck on the queue.
  const bool done = built.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  holder.join();
  ASSERT_TRUE(done);
  const CardDataPtr card = built.get();
  ASSERT_EQ(card->delegateContacts.size(), 1);
  EXPECT_EQ(card->delegateContacts[0]->displayName, QStringLiteral("Me Myself"));
  EXPECT_EQ(card->delegateContacts[0]->contactId(), -1);
}

}  // namespace
