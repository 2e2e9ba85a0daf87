// A writer killed outright (SIGKILL, no clean-up of any kind) in the middle of its writes must
// lose no transaction it saw committed, must leave no half of a transaction behind, and must
// leave a file that opens and passes SQLite's integrity check.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>

#include "TestSupport.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/DatabaseSchema.h"
#include "core/database/ResultSet.h"
#include "core/database/records/Chat.h"

namespace {

const QByteArray kKey = "crash-test-pass-phrase-0123456789abcdef";
constexpr int kBatch = 40;          // rows per transaction
constexpr int kKillAfterRows = 1200;  // committed rows the parent waits for before the kill
const char kChildVariable[] = "DNMR_DATABASE_CRASH_CHILD";

database::PassPhraseProvider key() {
  return [] { return kKey; };
}

qint64 scalar(database::Connection& db, const QString& sql) {
  database::ResultSet rs = db.executeQuery(sql);
  const qint64 value = rs.next() ? rs.longLongIntForColumn(0) : -1;
  rs.close();
  return value;
}

}  // namespace

// Runs only as the child of the test below: writes batches of messages until it is killed,
// printing the running total after each commit returned.
TEST(DatabaseCrashChild, WriteUntilKilled) {
  const QString path = qEnvironmentVariable(kChildVariable);
  if (path.isEmpty()) GTEST_SKIP() << "runs only as the child of DatabaseCrash";
  auto queue = database::DatabaseQueue::open(path, key());
  ASSERT_TRUE(queue);
  int committed = 0;
  // Bounded, so a parent that died cannot leave this running for long.
  for (int round = 0; round < 100000; ++round) {
    const bool ok = queue->inTransaction([&](database::Connection& db, bool& rollback) {
      for (int i = 0; i < kBatch; ++i) {
        Chat chat;
        chat.chatroomId = 1 + (committed + i) % 7;
        chat.sender = QStringLiteral("peer");
        chat.messageType = Chat::kTypeText;
        chat.sendStatus = 3;
        chat.readCount = 0;
        chat.show = 1;
        chat.time = 1700000000.0 + committed + i;
        chat.setText(QStringLiteral("{\"msg\":\"%1\"}").arg(QString(200, QLatin1Char('x'))));
        if (!chat.createWithDB(db)) rollback = true;
      }
    });
    ASSERT_TRUE(ok);
    committed += kBatch;
    std::printf("committed %d\n", committed);
    std::fflush(stdout);
  }
}

TEST(DatabaseCrash, KilledWriterLosesNoCommittedRowAndLeavesAFileThatOpens) {
  const QString path = testsupport::freshDir(QStringLiteral("crash")) + QStringLiteral("/crash.sqlite");
  ASSERT_EQ(DatabaseSchema::runSchemaStep(QStringLiteral("crash"), path, key()), DatabaseSchema::StepResult::Ready);

  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kChildVariable), path);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::SeparateChannels);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DatabaseCrashChild.*")});
  ASSERT_TRUE(child.waitForStarted(10000));

  static const QRegularExpression line(QStringLiteral("^committed (\\d+)$"), QRegularExpression::MultilineOption);
  QString output;
  int reported = 0;
  auto readReported = [&] {
    output += QString::fromUtf8(child.readAllStandardOutput());
    for (auto it = line.globalMatch(output); it.hasNext();) reported = std::max(reported, it.next().captured(1).toInt());
  };
  while (reported < kKillAfterRows && child.state() == QProcess::Running) {
    child.waitForReadyRead(1000);
    readReported();
  }
  ASSERT_GE(reported, kKillAfterRows) << qPrintable(output + QString::fromUtf8(child.readAllStandardError()));

  child.kill();  // SIGKILL: the writer is most likely inside a transaction now
  ASSERT_TRUE(child.waitForFinished(10000));
  readReported();
  EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

  database::Connection db(path);
  ASSERT_TRUE(db.open(database::Connection::kOpenReadWrite, kKey));
  database::ResultSet check = db.executeQuery(QStringLiteral("PRAGMA integrity_check"));
  ASSERT_TRUE(check.next());
  EXPECT_EQ(check.stringForColumn(0), QStringLiteral("ok"));
  check.close();

  const qint64 rows = scalar(db, QStringLiteral("SELECT count(*) FROM Message"));
  EXPECT_GE(rows, reported);                // nothing the writer saw committed is lost
  EXPECT_EQ(rows % kBatch, 0) << rows;      // and no part of the interrupted transaction remains
  EXPECT_EQ(scalar(db, QStringLiteral("SELECT max(id) FROM Message")), rows);
  db.close();

  // The account opens again as usual.
  EXPECT_EQ(DatabaseSchema::runSchemaStep(QStringLiteral("crash"), path, key()), DatabaseSchema::StepResult::Ready);
}
