// The fetch asks for its next page while the page before it is written: the next page is
// decrypted beside the unit of work before it, yet pages are still stored, and their positions
// written, one after the other in the order of the box; a page whose unit fails leaves the page
// after it unwritten; and an engine stopped with a page in hand loses nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "core/database/records/SequenceId.h"
#include "core/engine/GetMessageResult.h"

namespace {

using enginetest::EngineTest;

const char kBox[] = "user/bob/MessageBox";
const char kGroupTopic[] = "chatroom/9/MessageBox";

// What the receiver saw, in order, across the engine's threads.
struct Seen {
  struct Unit {
    QString topic;
    qint64 first = 0;
    qint64 last = 0;
    qint64 positionBefore = -1;  // the topic's stored position inside the unit; -1 for none
  };
  std::mutex mutex;
  std::condition_variable changed;
  QList<Unit> units;
  QList<QPair<QString, qint64>> prepared;  // topic and first sequence id of each page decrypted ahead

  // Each unit's first sequence id and the position stored before it.
  QList<QPair<qint64, qint64>> unitPositions() {
    std::lock_guard lock(mutex);
    QList<QPair<qint64, qint64>> list;
    for (const Unit& u : units) list.append({u.first, u.positionBefore});
    return list;
  }
  bool preparedPage(const QString& topic, qint64 first) {
    return prepared.contains(QPair<QString, qint64>(topic, first));
  }
  // Waits, on an engine thread, until a page was decrypted ahead; false when it never was.
  bool waitPrepared(const QString& topic, qint64 first) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), [&] { return preparedPage(topic, first); });
  }
};

class MessageFetchAheadTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    fetchByNewMessageCheckAs(QStringLiteral("bob"));
  }

  void deliver(const char* topic, int count) {
    const QJsonObject delivered =
        emulator
            ->control(
                "message.deliverMany",
                {{"account", "bob"}, {"topic", topic}, {"sender", "alice"}, {"count", count}, {"payloadSize", 64}})
            .toObject();
    ASSERT_EQ(delivered.value("count").toInteger(), count);
  }

  static std::shared_ptr<DNMRIMWebServicer> startBob() { return startEngineUntilIdle(QStringLiteral("bob")); }
  static bool waitIdle(DNMRIMWebServicer& web) { return waitFetchIdle(web); }

  // Records every unit and every page decrypted ahead; `refuse` may refuse a unit.
  void watch(Seen& seen, std::function<bool(const Seen::Unit&)> refuse = {}) {
    const auto r = receiver();
    ASSERT_TRUE(r);
    r->onPrepare = [&seen](const engine::FetchedPage& page, const QString& topic) {
      if (page.isEmpty()) return;
      std::lock_guard lock(seen.mutex);
      seen.prepared.append({topic, page.front()->sequenceId});
      seen.changed.notify_all();
    };
    r->inUnit = [&seen, refuse](const engine::FetchedPage& page, database::Connection& db) {
      Seen::Unit unit{page.front()->topic, page.front()->sequenceId, page.back()->sequenceId, -1};
      if (const auto stored = SequenceId::readTopic(unit.topic, db))
        unit.positionBefore = stored->sequence_id.value_or(0);
      {
        std::lock_guard lock(seen.mutex);
        seen.units.append(unit);
      }
      return !refuse || !refuse(unit);
    };
  }

  // The stored (topic, sequence id) pairs, in the order they were written.
  static QList<QPair<QString, qint64>> stored() { return enginetest::RecordingReceiver::stored(QStringLiteral("bob")); }
  static QList<QPair<QString, qint64>> expected(const QList<QPair<QString, qint64>>& ranges) {
    QList<QPair<QString, qint64>> rows;
    for (const auto& [topic, count] : ranges) {
      const qint64 from = rows.isEmpty() ? 1 : rows.back().second + 1;
      for (qint64 id = from; id < from + count; ++id) rows.append({topic, id});
    }
    return rows;
  }
  static qint64 position(const char* topic) {
    const auto stored = SequenceId::readTopic(QString::fromLatin1(topic));
    return stored ? stored->sequence_id.value_or(0) : -1;
  }
};

TEST_F(MessageFetchAheadTest, PagesAndPositionsFollowTheBoxWhileTheNextPageIsDecryptedBesideTheUnitBefore) {
  const auto web = startBob();
  ASSERT_TRUE(web);
  deliver(kBox, 3500);
  deliver(kGroupTopic, 5);
  Seen seen;
  watch(seen);
  // The first page's unit holds on until the second page was decrypted: with the next page asked
  // for only after the unit, it never is.
  std::atomic<bool> overlapped{false};
  receiver()->beforeRecord = [&](const engine::FetchedPage& page) {
    if (page.front()->sequenceId == 1) overlapped = seen.waitPrepared(QString::fromLatin1(kBox), 1001);
  };
  web->checkAndUpdateMessage();
  ASSERT_TRUE(waitIdle(*web));
  EXPECT_TRUE(overlapped) << "the second page was not decrypted while the first was written";

  EXPECT_EQ(stored(), expected({{kBox, 3500}, {kGroupTopic, 5}}));
  const QList<QPair<qint64, qint64>> units = seen.unitPositions();
  // One unit per page, each after the page before it was stored with its position.
  const QList<QPair<qint64, qint64>> wanted{{1, -1}, {1001, 1000}, {2001, 2000}, {3001, 3000}, {3501, -1}};
  EXPECT_EQ(units, wanted);
  EXPECT_EQ(position(kBox), 3500);
  EXPECT_EQ(position(kGroupTopic), 3505);
  // The next topic's page was asked for while the box's last one was written, too.
  std::lock_guard lock(seen.mutex);
  EXPECT_TRUE(seen.preparedPage(QString::fromLatin1(kGroupTopic), 3501));
}

TEST_F(MessageFetchAheadTest, APageWhoseUnitFailsLeavesItAndThePageAfterItUnwrittenUntilItIsStored) {
  const auto web = startBob();
  ASSERT_TRUE(web);
  deliver(kBox, 2500);
  Seen seen;
  std::atomic<bool> refused{false};
  // The second page's first unit fails, after the third page was asked for and decrypted.
  watch(seen, [&](const Seen::Unit& unit) {
    if (unit.first != 1001 || refused) return false;
    refused = true;
    return seen.waitPrepared(QString::fromLatin1(kBox), 2001);
  });
  web->checkAndUpdateMessage();
  ASSERT_TRUE(waitIdle(*web));
  ASSERT_TRUE(refused);

  EXPECT_EQ(stored(), expected({{kBox, 2500}}));
  const QList<QPair<qint64, qint64>> units = seen.unitPositions();
  // The refused page is asked for again and stored before the page after it is written; the
  // third page waits at the second's position.
  const QList<QPair<qint64, qint64>> wanted{{1, -1}, {1001, 1000}, {1001, 1000}, {2001, 2000}};
  EXPECT_EQ(units, wanted);
  EXPECT_EQ(position(kBox), 2500);
  std::lock_guard lock(seen.mutex);
  EXPECT_TRUE(seen.preparedPage(QString::fromLatin1(kBox), 2001));
}

TEST_F(MessageFetchAheadTest, AnEngineStoppedWithTheNextPageInHandLosesNothing) {
  const auto web = startBob();
  ASSERT_TRUE(web);
  deliver(kBox, 3000);
  Seen seen;
  watch(seen);
  // The second page's decryption holds on until the account's engine has stopped.
  std::mutex gate;
  std::condition_variable opened;
  bool stopped = false;
  const auto r = receiver();
  const auto record = r->onPrepare;
  r->onPrepare = [&](const engine::FetchedPage& page, const QString& topic) {
    record(page, topic);
    if (page.front()->sequenceId != 1001) return;
    std::unique_lock lock(gate);
    opened.wait_for(lock, std::chrono::seconds(20), [&] { return stopped; });
  };
  web->checkAndUpdateMessage();
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        bool prepared = false;
        {
          std::lock_guard lock(seen.mutex);
          prepared = seen.preparedPage(QString::fromLatin1(kBox), 1001);
        }
        // Read with the lock let go: a unit on the write queue takes it to record itself.
        return prepared && stored().size() == 1000;
      },
      30000));
  DNMRIMSystem::defaultIMSystem().clearWithAccountName(QStringLiteral("bob"));
  {
    std::lock_guard lock(gate);
    stopped = true;
  }
  opened.notify_all();
  ASSERT_TRUE(testsupport::drainWithNetwork(30000));
  // Only the first page was kept, with its position: the page in hand was not written after the
  // stop.
  EXPECT_EQ(stored(), expected({{kBox, 1000}}));
  EXPECT_EQ(position(kBox), 1000);

  // The next start fetches the rest, none of it twice.
  const auto again = startBob();
  ASSERT_TRUE(again);
  ASSERT_TRUE(testsupport::spinUntil([] { return stored().size() >= 3000; }, 30000));
  ASSERT_TRUE(waitIdle(*again));
  EXPECT_EQ(stored(), expected({{kBox, 3000}}));
  EXPECT_EQ(position(kBox), 3000);
}

}  // namespace
