// The notification list's table: what the receiving side's writes store, the unread mark and the
// reload announcement, refusals, the 21-day window, look-ups and deletes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <mutex>

#include "EngineTestSupport.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/NotificationNames.h"
#include "core/notifications/NotificationListInstall.h"
#include "core/notifications/NotificationMessage.h"
#include "core/receiving/ReceiveNotifications.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/NotificationCenter.h"

namespace {

using database::Connection;
using receiving::NotificationListEntry;
using receiving::ReceiveNotifications;

// Exercises the notification list's table for the account "alice", both directly through
// NotificationMessage and through the receiving side's static entry points, which SetUp connects
// to the table. Tests mostly write rows with create(), then look at three separate results: the
// rows from all(), the unread mark kept in the account preferences, and the reload announcements
// an observer has recorded. Rows and mark can be checked as soon as a write returns, while
// announcements arrive later, so tests spin or drain the event loop before judging them.
class NotificationMessageTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    enginetest::EngineTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the lines below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    notifications::installNotificationList();
    // The mark is a preference and not part of the table; it starts at 0 because the tests compare
    // it with absolute values.
    AccountPreferenceManager::instance().setNotificationMessageNew(0, QStringLiteral("alice"));
    observer = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kReloadNotificationListNotification, QVariant(), nullptr, [this](const platform::Notification& n) {
          std::lock_guard lock(mutex);
          // The thread can only be learned while the handler runs, so it is recorded here as a
          // flag beside the account name.
          reloads.append(
              qMakePair(n.object.toString(), QThread::currentThread() == QCoreApplication::instance()->thread()));
        });
  }
  // The observer captures this fixture and must go before the fixture does. The writer and queries
  // are static, so they are emptied to keep them out of later tests.
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(observer);
    ReceiveNotifications::setListWriter({});
    ReceiveNotifications::setListQueries({});
    enginetest::EngineTest::TearDown();
  }
  // A failed assertion here, or inside a block, leaves only that function or lambda; the calling
  // test carries on.
  void inDB(const std::function<void(Connection&)>& block) {
    ASSERT_TRUE(DataBaseManager::instance().getDBQueueWithAccountName(QStringLiteral("alice"))->inDatabase(block));
  }
  // Returns the writer's verdict. It starts as false, so a block that never ran counts as a
  // refusal, and the optionals let a test leave a value out altogether.
  bool create(int type, const QString& sender, std::optional<qint64> globalId, std::optional<qint64> groupId,
              std::optional<double> time, const QString& content = QString()) {
    bool ok = false;
    inDB([&](Connection& db) {
      ok = NotificationMessage::createNotificaionMessage(type, sender, globalId, groupId, time, content, db,
                                                         QStringLiteral("alice"));
    });
    return ok;
  }
  // Rows come back oldest first by time, whatever the insertion order; tests that index into the
  // list rely on this.
  QList<NotificationMessagePtr> all() {
    QList<NotificationMessagePtr> rows;
    inDB([&](Connection& db) { rows = NotificationMessage::listAll(db); });
    return rows;
  }
  static qint64 unreadMark() {
    return AccountPreferenceManager::instance().getNotificationMessageNew(QStringLiteral("alice"));
  }
  // Hands out a copy taken under the lock, so callers can inspect it while the observer may still
  // append.
  QList<QPair<QString, bool>> postedReloads() {
    std::lock_guard lock(mutex);
    return reloads;
  }

  platform::NotificationCenter::ObserverToken observer = 0;
  std::mutex mutex;
  QList<QPair<QString, bool>> reloads;  // object, delivered on the GUI thread
};

TEST_F(NotificationMessageTest, AReceivedEventLandsWithEveryColumnRaisesTheMarkAndAnnouncesOnTheMainQueue) {
  NotificationListEntry entry;
  entry.type = notificationtype::kReaction;
  entry.sender = QStringLiteral("bob");
  entry.globalId = 9000000000123;
  entry.groupId = 5000000001;  // beyond 32 bits
  // A quarter is exact in binary, so the later plain equality check on the time is sound.
  entry.time = 1700000123.25;
  entry.content = QStringLiteral("3");
  entry.dbAccountName = QStringLiteral("alice");
  inDB([&](Connection& db) { EXPECT_TRUE(ReceiveNotifications::createNotificaionMessage(entry, db)); });
  EXPECT_EQ(unreadMark(), 1);

  QVariantMap row;
  inDB([&](Connection& db) {
    // Reads the raw columns, so that a mistake in the record class's own reading cannot hide one
    // in the writing.
    database::ResultSet rs = db.executeQuery(QStringLiteral("SELECT * FROM NotificationMessage"));
    ASSERT_TRUE(rs.next());
    row = rs.resultDictionary();
    EXPECT_FALSE(rs.next());
    rs.close();
  });
  EXPECT_EQ(row.value("type").toInt(), 200);
  EXPECT_EQ(row.value("sender").toString(), "bob");
  EXPECT_EQ(row.value("global_id").toLongLong(), 9000000000123);
  // Cut to 32 bits, this id would come back as 705032705.
  EXPECT_EQ(row.value("group_id").toLongLong(), 5000000001);
  EXPECT_DOUBLE_EQ(row.value("time").toDouble(), 1700000123.25);
  EXPECT_EQ(row.value("unread").toInt(), 1);
  EXPECT_EQ(row.value("content").toString(), "3");

  const QList<NotificationMessagePtr> rows = all();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0]->group_id, 5000000001) << "a large group id keeps its high bits";
  EXPECT_TRUE(rows[0]->unread);

  ASSERT_TRUE(testsupport::spinUntil([&] { return !postedReloads().isEmpty(); }));
  // Lets a second, unwanted announcement arrive before the count is compared with 1.
  testsupport::drain();
  ASSERT_EQ(postedReloads().size(), 1);
  EXPECT_EQ(postedReloads()[0].first, "alice");
  EXPECT_TRUE(postedReloads()[0].second) << "posted on the main queue";

  // The receiving side's look-ups reach the same rows.
  inDB([&](Connection& db) {
    EXPECT_TRUE(ReceiveNotifications::checkExist(200, 9000000000123, db));
    // The same global id under another type does not count as existing.
    EXPECT_FALSE(ReceiveNotifications::checkExist(400, 9000000000123, db));
    const auto found = ReceiveNotifications::readByGlobalID(9000000000123, db);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->sender, "bob");
    EXPECT_EQ(found->time, 1700000123.25);
    ReceiveNotifications::deleteByGlobalId(9000000000123, QStringLiteral("bob"), db);
    EXPECT_FALSE(ReceiveNotifications::readByGlobalID(9000000000123, db));
  });
}

TEST_F(NotificationMessageTest, RefusedEventsChangeNothing) {
  struct Case {
    const char* what;
    int type;
    QString sender;
    std::optional<qint64> globalId;
    std::optional<double> time;
  };
  // Each case spoils one value and keeps the others acceptable, so a refusal can be pinned on that
  // value.
  const Case cases[] = {
      {"type 909", 909, QStringLiteral("bob"), 1, 1700000000},
      {"type 1000", 1000, QStringLiteral("bob"), 1, 1700000000},
      {"no sender", 0, QString(), 1, 1700000000},
      {"no global id", 0, QStringLiteral("bob"), std::nullopt, 1700000000},
      {"no time", 0, QStringLiteral("bob"), 1, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(create(c.type, c.sender, c.globalId, 7, c.time)) << c.what;
  }
  EXPECT_TRUE(all().isEmpty());
  EXPECT_EQ(unreadMark(), 0);
  // Pending announcements are delivered first; otherwise the empty list would prove nothing.
  testsupport::drain();
  EXPECT_TRUE(postedReloads().isEmpty());

  // The counterpart to the refusals: 908 is accepted where 909 was not, and a missing group id is
  // no obstacle.
  EXPECT_TRUE(create(908, QStringLiteral("bob"), 2, std::nullopt, 1700000000));
  EXPECT_EQ(unreadMark(), 1);
}

TEST_F(NotificationMessageTest, DefaultsDuplicatesAndPlainTextSenders) {
  // Spliced into SQL text, the quotes would end a literal early; the sender must come back
  // character for character.
  const QString tricky = QStringLiteral("o'brien\"); DROP TABLE NotificationMessage; --");
  // A global id of 0 is accepted, unlike a missing one. The second call differs only in its time
  // and still adds a row.
  ASSERT_TRUE(create(4, tricky, 0, std::nullopt, 1700000000));
  ASSERT_TRUE(create(4, tricky, 0, std::nullopt, 1700000001));
  const QList<NotificationMessagePtr> rows = all();
  ASSERT_EQ(rows.size(), 2) << "every accepted call stores a row";
  for (const NotificationMessagePtr& row : rows) {
    EXPECT_EQ(row->group_id, 0);
    EXPECT_TRUE(row->content.isNull()) << "a missing content is stored as NULL";
    EXPECT_EQ(row->sender, tricky);
  }
  EXPECT_NE(rows[0]->messageId, rows[1]->messageId);
}

TEST_F(NotificationMessageTest, DeleteByGlobalIdTouchesOnlyThatSendersRowsOfAValidId) {
  ASSERT_TRUE(create(200, QStringLiteral("bob"), 55, 0, 1700000000, QStringLiteral("1")));
  ASSERT_TRUE(create(200, QStringLiteral("carol"), 55, 0, 1700000001, QStringLiteral("2")));
  ASSERT_TRUE(create(4, QStringLiteral("bob"), 0, 0, 1700000002));
  inDB([&](Connection& db) {
    // Bob does own a row with global id 0, so false here means the id was refused, not that
    // nothing matched.
    EXPECT_FALSE(NotificationMessage::deleteByGlobalId(0, QStringLiteral("bob"), db));
    EXPECT_FALSE(NotificationMessage::deleteByGlobalId(std::nullopt, QStringLiteral("bob"), db));
  });
  EXPECT_EQ(all().size(), 3);
  inDB([&](Connection& db) { EXPECT_TRUE(NotificationMessage::deleteByGlobalId(55, QStringLiteral("bob"), db)); });
  const QList<NotificationMessagePtr> rows = all();
  ASSERT_EQ(rows.size(), 2);
  // Bob's row for 55 is gone, while Carol's with the same id and Bob's with id 0 remain, in time
  // order.
  EXPECT_EQ(rows[0]->sender, "carol");
  EXPECT_EQ(rows[1]->type, 4);
}

TEST_F(NotificationMessageTest, TheListTakesTwentyOneDaysNewestFirst) {
  const double now = 1700000000;
  // 21 days of 86400 seconds are 1814400, which puts the edge at 1698185600; "older" lies half a
  // second beyond it.
  const double edge = now - 1814400;
  ASSERT_TRUE(create(4, QStringLiteral("edge"), 0, 0, edge));
  ASSERT_TRUE(create(4, QStringLiteral("older"), 0, 0, edge - 0.5));
  // Rows are inserted out of time order, so the expected lists can only come from sorting.
  ASSERT_TRUE(create(4, QStringLiteral("new"), 0, 0, now - 10));
  ASSERT_TRUE(create(4, QStringLiteral("mid"), 0, 0, now - 86400));
  QStringList listed;
  QStringList limited;
  QStringList everything;
  inDB([&](Connection& db) {
    for (const auto& row : NotificationMessage::listNotificationsBy21Day(db, now)) listed << row->sender;
    // The limit applies after sorting newest first: two of the rows leave "new" and "mid".
    for (const auto& row : NotificationMessage::listNotificationWithLimit(2, db, now)) limited << row->sender;
    for (const auto& row : NotificationMessage::listAll(db)) everything << row->sender;
  });
  EXPECT_EQ(listed, (QStringList{"new", "mid", "edge"})) << "exactly 21 days old is still listed";
  EXPECT_EQ(limited, (QStringList{"new", "mid"}));
  EXPECT_EQ(everything, (QStringList{"older", "edge", "mid", "new"}));
}

TEST_F(NotificationMessageTest, LookUpsAndReadMarks) {
  ASSERT_TRUE(create(400, QStringLiteral("bob"), 77, 0, 1700000000, QStringLiteral("{\"a\":1}")));
  ASSERT_TRUE(create(400, QStringLiteral("carol"), 77, 0, 1700000005, QStringLiteral("{\"a\":2}")));
  inDB([&](Connection& db) {
    EXPECT_TRUE(NotificationMessage::checkExist(400, 77, db));
    EXPECT_FALSE(NotificationMessage::checkExist(402, 77, db));
    EXPECT_FALSE(NotificationMessage::checkExist(400, 78, db));
    const NotificationMessagePtr last = NotificationMessage::readByGlobalID(77, db);
    // Stops the block before a null record is dereferenced below.
    ASSERT_TRUE(last);
    EXPECT_EQ(last->sender, "carol") << "the last row the query yields";
    EXPECT_FALSE(NotificationMessage::readByGlobalID(78, db));

    // A missing id must mark nothing; Bob's row staying unread below shows it.
    NotificationMessage::setToRead(std::nullopt, db);
    NotificationMessage::setToRead(last->messageId, db);
    const QList<NotificationMessagePtr> rows = NotificationMessage::listAll(db);
    EXPECT_TRUE(rows[0]->unread);
    EXPECT_FALSE(rows[1]->unread);

    // Changing the field touches only the object; updateUnread carries it to the table, which the
    // fresh listing confirms.
    rows[0]->unread = false;
    EXPECT_TRUE(rows[0]->updateUnread(db));
    EXPECT_FALSE(NotificationMessage::listAll(db)[0]->unread);
    EXPECT_TRUE(rows[0]->deleteWithDB(db));
    EXPECT_EQ(NotificationMessage::listAll(db).size(), 1);
  });
}

}  // namespace
