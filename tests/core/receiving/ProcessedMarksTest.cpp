// The processed marks of a message-box page: a page stored in one transaction leaves the marks its
// rows leave when each is received on its own, and a page cut short leaves no mark without its
// row nor a row without its mark, so that fetching it again stores every message once.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonObject>
#include <QMap>

#include "ReceivingTestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/ResultSet.h"

using database::Connection;

namespace {

constexpr qint64 kFirstGlobalId = 8001;
// A mark stored before the page, with a time of its own.
constexpr qint64 kMarkedBefore = 17;
constexpr qint64 kMarkedBeforeTime = 1690000000000;

}  // namespace

class ProcessedMarksTest : public receivetest::ReceiveTest {
 protected:
  // Recent, so that texts without their key are kept to wait for it.
  const qint64 now_ = QDateTime::currentMSecsSinceEpoch();

  QJsonObject envelope(int type, const QString& sender) const {
    return QJsonObject{{"type", type},
                       {"user_id", sender},
                       {"id", 5},
                       {"time", now_ - 500},
                       {"uuid", "peer-device"},
                       {"hash_content", "ZW5jcnlwdGVk"},
                       {"hash_content_key", "content-key"},
                       {"hash_type", 2},
                       {"hash_id", qint64(1699999999000)}};
  }
  GetMessageResultPtr record(int type, qint64 sequenceId, const QString& sender = QStringLiteral("peeruser")) const {
    QJsonObject env = envelope(type, sender);
    if (sender == accountName) {
      env["uuid"] = deviceUuid;
      env["receiver"] = QStringLiteral("peeruser");
    }
    return fetched(messageBoxTopic(), env, kFirstGlobalId + sequenceId, sequenceId, now_);
  }

  // The page as the engine hands it over: in one transaction, rolled back when it is not taken.
  bool receiveInTransaction(const engine::FetchedPage& page) {
    bool taken = false;
    DataBaseManager::instance()
        .getDBQueueWithAccountName(accountName)
        ->inTransaction([&](Connection& db, bool& rollback) {
          taken = engine::dispatchPage(*servicer, page, messageBoxTopic(), db);
          rollback = !taken;
        });
    return taken;
  }
  // The page on a connection outside any transaction: each write stands on its own.
  bool receiveWithoutTransaction(const engine::FetchedPage& page) {
    bool taken = false;
    inDB([&](Connection& db) { taken = engine::dispatchPage(*servicer, page, messageBoxTopic(), db); });
    return taken;
  }

  QMap<qint64, qint64> marks() {
    QMap<qint64, qint64> found;
    inDB([&](Connection& db) {
      auto rs = db.executeQuery(QStringLiteral("SELECT sequence_id, create_time FROM ProcessedSequenceId"));
      while (rs.next()) found.insert(rs.longLongIntForColumn(0), rs.longLongIntForColumn(1));
      rs.close();
    });
    return found;
  }
  // How many times each message of the page is stored, by global id.
  QMap<qint64, int> messages() {
    QMap<qint64, int> found;
    inDB([&](Connection& db) {
      auto rs = db.executeQuery(QStringLiteral("SELECT global_id FROM Message WHERE global_id >= ?"), {kFirstGlobalId});
      while (rs.next()) found[rs.longLongIntForColumn(0)] += 1;
      rs.close();
    });
    return found;
  }
  void execute(const QString& sql) {
    inDB([&](Connection& db) { ASSERT_TRUE(db.executeUpdate(sql)) << sql.toStdString(); });
  }
  // Refuses the insert of the message of the sequence id while it stands.
  void refuseMessage(qint64 sequenceId) {
    execute(QStringLiteral("CREATE TRIGGER refuse_message BEFORE INSERT ON Message WHEN NEW.global_id = %1 "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                .arg(kFirstGlobalId + sequenceId));
  }
};

// The page crosses the size of one multi-row insert twice, repeats a sequence id, holds an echo
// of this device (never marked) and an id marked before (kept with its own time).
TEST_F(ProcessedMarksTest, APageInOneTransactionLeavesTheMarksOfItsRowsReceivedOneByOne) {
  engine::FetchedPage page;
  for (qint64 sequenceId = 1; sequenceId <= 950; ++sequenceId) page << record(4242, sequenceId);
  page << record(4242, 5) << record(70, 951, accountName) << record(71, kMarkedBefore);

  const auto run = [&](bool whole) {
    execute(QStringLiteral("DELETE FROM ProcessedSequenceId"));
    execute(QStringLiteral("INSERT INTO ProcessedSequenceId (sequence_id, create_time) VALUES (%1, %2)")
                .arg(kMarkedBefore)
                .arg(kMarkedBeforeTime));
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    if (whole) {
      EXPECT_TRUE(receiveInTransaction(page));
    } else {
      for (const GetMessageResultPtr& one : page) EXPECT_TRUE(receiveWithoutTransaction({one}));
    }
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    const QMap<qint64, qint64> left = marks();
    for (auto it = left.constBegin(); it != left.constEnd(); ++it) {
      if (it.key() == kMarkedBefore) continue;
      EXPECT_GE(it.value(), before) << "mark " << it.key();
      EXPECT_LE(it.value(), after) << "mark " << it.key();
    }
    return left.keys();
  };

  QList<qint64> expected;
  for (qint64 sequenceId = 1; sequenceId <= 950; ++sequenceId) expected << sequenceId;
  const QList<qint64> oneByOne = run(false);
  EXPECT_EQ(oneByOne, expected);
  EXPECT_EQ(run(true), oneByOne);
  EXPECT_EQ(marks().value(kMarkedBefore), kMarkedBeforeTime);
}

TEST_F(ProcessedMarksTest, APageCutShortKeepsNoMarkWithoutItsRowAndIsStoredOnceWhenFetchedAgain) {
  // Two stored messages around a refused one, and records that only leave a mark.
  const engine::FetchedPage page{record(4242, 1), record(0, 2), record(0, 3), record(4242, 4), record(0, 5)};
  struct Case {
    const char* name;
    bool inTransaction;
    QList<qint64> marksLeft;
    QMap<qint64, int> messagesLeft;
  };
  const Case cases[] = {
      {"in one transaction", true, {}, {}},
      {"without a transaction", false, {1, 2}, {{kFirstGlobalId + 2, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    execute(QStringLiteral("DELETE FROM ProcessedSequenceId"));
    execute(QStringLiteral("DELETE FROM Message"));
    refuseMessage(3);
    EXPECT_FALSE(c.inTransaction ? receiveInTransaction(page) : receiveWithoutTransaction(page));
    EXPECT_EQ(marks().keys(), c.marksLeft);
    EXPECT_EQ(messages(), c.messagesLeft);

    execute(QStringLiteral("DROP TRIGGER refuse_message"));
    EXPECT_TRUE(c.inTransaction ? receiveInTransaction(page) : receiveWithoutTransaction(page));
    EXPECT_EQ(marks().keys(), (QList<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(messages(),
              (QMap<qint64, int>{{kFirstGlobalId + 2, 1}, {kFirstGlobalId + 3, 1}, {kFirstGlobalId + 5, 1}}));
  }
}
