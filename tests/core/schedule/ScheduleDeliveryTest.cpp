// The service emulator sends a scheduled message at its time into the receiver's real client
// (this process is bob: keychain, encrypted database, engine and web socket), and a daily message
// again on each day up to its end date, as its schedule clock is moved forward.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>

#include "ApiTestSupport.h"
#include "ConversationTestSupport.h"
#include "PeerProcessTestSupport.h"
#include "TestSupport.h"
#include "core/database/records/Chat.h"
#include "core/filetransfer/DNMRShareUploadTask.h"
#include "core/session/LoginManager.h"
#include "platform/Keychain.h"

namespace {

using conversationtest::Identity;
using filetransfer::DNMRShareUploadTask;
using filetransfer::DNMRShareUploadTaskReceiver;

constexpr qint64 kDayMs = 86400000;

class ScheduleDeliveryTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    alice = Identity::make(QStringLiteral("alice"), 801, 0);
    bob = Identity::make(QStringLiteral("bob"), 802, 0);
    conversationtest::seedOnService(*emulator, alice);
    conversationtest::seedOnService(*emulator, bob);
    peertest::removeDatabaseOf(QStringLiteral("bob"));
    ASSERT_TRUE(conversationtest::bringUp(
        bob, testsupport::freshDir(QStringLiteral("keychain")) + QStringLiteral("/keychain.json")));
  }
  void TearDown() override {
    conversationtest::bringDown();
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    apitest::EmulatorTest::TearDown();
    platform::Keychain::resetForTesting();
  }

  // alice's device schedules a text to bob; answers the task's state once it reported.
  qint32 aliceSchedules(const QString& text, double start, std::optional<double> end, const QString& date = QString()) {
    auto task = DNMRShareUploadTask::create();
    task->taskType = DNMRShareUploadTask::kTaskText;
    task->text = text;
    task->triggerTime = start;
    task->endDate = end;
    task->date = date;
    auto state = std::make_shared<qint32>(-1);
    task->completion = [state](qint32 s, const QJsonValue&) { *state = s; };
    task->doSendUserName(
        alice.name, alice.userId, QStringLiteral("Alice"), alice.token(), true,
        {{QStringLiteral("bob"), QStringLiteral("bob"), QString(), DNMRShareUploadTaskReceiver::kPerson}});
    testsupport::spinUntil([&] { return *state != -1; }, 20000);
    return *state;
  }
  // Moves the schedule clock; answers how many sendings went out.
  int advance(qint64 ms) {
    return emulator->control(QStringLiteral("schedule.advance"), {{QStringLiteral("ms"), double(ms)}})
        .toObject()
        .value(QStringLiteral("sent"))
        .toInt(-1);
  }
  static int rowsFromAlice() {
    return conversationtest::countMessages(QStringLiteral("owner = ? AND status >= 0"), {QStringLiteral("alice")});
  }
  QJsonObject onlyTask() {
    const QJsonArray tasks = emulator->control(QStringLiteral("schedule.tasks")).toArray();
    EXPECT_EQ(tasks.size(), 1);
    return tasks.isEmpty() ? QJsonObject() : tasks.first().toObject();
  }

  Identity alice;
  Identity bob;
};

TEST_F(ScheduleDeliveryTest, DailyTextArrivesAtItsTimeAndOnEachDayUntilItsEnd) {
  const double start = double(QDateTime::currentSecsSinceEpoch() + 600);
  ASSERT_EQ(aliceSchedules(QStringLiteral("stand-up in five"), start, start + 2 * 86400.0),
            DNMRShareUploadTask::kStateDone);
  EXPECT_FALSE(onlyTask().contains(QStringLiteral("globalId")));
  EXPECT_EQ(onlyTask().value(QStringLiteral("isRepeat")).toInt(), 1);

  // Not before its time.
  EXPECT_EQ(advance(60000), 0);
  EXPECT_EQ(rowsFromAlice(), 0);

  // At its time bob's client stores it, pushed over the socket like any message.
  EXPECT_EQ(advance(600000), 1);
  const auto first = conversationtest::waitForText(QStringLiteral("alice"), QStringLiteral("stand-up in five"));
  ASSERT_TRUE(first);
  const QJsonObject sent = onlyTask();
  ASSERT_TRUE(sent.contains(QStringLiteral("globalId")));
  EXPECT_EQ(first->global_id, sent.value(QStringLiteral("globalId")).toInteger());

  // A day later again, with a global id of its own.
  EXPECT_EQ(advance(kDayMs), 1);
  EXPECT_TRUE(testsupport::spinUntil([] { return rowsFromAlice() == 2; }, 30000));
  EXPECT_NE(onlyTask().value(QStringLiteral("globalId")).toInteger(),
            sent.value(QStringLiteral("globalId")).toInteger());

  // The last day is the end date's; nothing after it.
  EXPECT_EQ(advance(5 * kDayMs), 1);
  EXPECT_TRUE(testsupport::spinUntil([] { return rowsFromAlice() == 3; }, 30000));
  EXPECT_EQ(advance(5 * kDayMs), 0);
  EXPECT_EQ(onlyTask().value(QStringLiteral("sent")).toArray().size(), 3);
}

// A monthly message on the 31st goes out only in months that have one, at the same local time.
TEST_F(ScheduleDeliveryTest, MonthlyOnTheThirtyFirstSkipsShorterMonths) {
  const QDateTime now = QDateTime::currentDateTime();
  QDate first(now.date().year() + 1, 1, 31);
  const QDateTime start(first, QTime(12, 0));
  const QDateTime end(first.addMonths(4).addDays(5), QTime(12, 0));  // early June
  ASSERT_EQ(aliceSchedules(QStringLiteral("rent is due"), double(start.toSecsSinceEpoch()),
                           double(end.toSecsSinceEpoch()), QStringLiteral("31")),
            DNMRShareUploadTask::kStateDone);
  EXPECT_EQ(onlyTask().value(QStringLiteral("date")).toString(), QStringLiteral("31"));

  EXPECT_EQ(advance(end.toMSecsSinceEpoch() - now.toMSecsSinceEpoch() + 60000), 3);
  QList<QDateTime> sentAt;
  for (const QJsonValue& sending : onlyTask().value(QStringLiteral("sent")).toArray())
    sentAt << QDateTime::fromMSecsSinceEpoch(sending.toObject().value(QStringLiteral("at")).toInteger());
  EXPECT_EQ(sentAt, (QList<QDateTime>{start, QDateTime(QDate(first.year(), 3, 31), QTime(12, 0)),
                                      QDateTime(QDate(first.year(), 5, 31), QTime(12, 0))}));
  EXPECT_TRUE(testsupport::spinUntil([] { return rowsFromAlice() == 3; }, 30000));
}

}  // namespace
