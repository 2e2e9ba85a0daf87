// The delete-sync area against the emulator: stored jobs of every kind reach the service one at a
// time and leave once it took them; failures are retried six times per start, cancelled requests
// not counted, 701 answers keep the head (paced); delete-for-everyone envelopes go out once; and
// the service's lists of removed messages and cleared rooms are fetched page by page from stored
// cursors and applied to the local rows.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <mutex>

#include "EngineTestSupport.h"
#include "LogCapture.h"
#include "MessageRows.h"
#include "core/api/AccountSysAPI.h"
#include "core/database/records/Chat.h"
#include "core/database/records/DeletedChatroom.h"
#include "core/database/records/DeletedMessage.h"
#include "core/database/records/Setting.h"
#include "core/database/records/UnFinishedControl.h"
#include "core/engine/SyncDeleteArea.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/ChatRoom.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"

namespace {

using engine::SyncDeleteArea;
using enginetest::EngineTest;

// Clear time in milliseconds. It reappears digit for digit in the request path, as in
// "chatroom/1765000000123", so a test can tell jobs apart by their times.
constexpr qint64 kRoomClearMs = 1765000000123LL;
const QString kBobTopic = QStringLiteral("user/bob/MessageBox");

// Runs the delete-sync area of alice's servicer by itself and checks it from three sides: the
// requests the emulator saw, the rows left in alice's database, and the delays the area asked for.
class SyncDeleteTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    // Has to come before the first `newServicer()`, since the tests expect `SyncDeleteArea::of` to
    // find the area on every servicer they make.
    SyncDeleteArea::install();
    userId_ = AccountPreferenceManager::instance()
                  .getAccountPreferenceByKey(QString::fromLatin1(AccountPreferenceManager::kAccountID), "alice")
                  .toLongLong();
    ASSERT_GT(userId_, 0);
    // Common start of the delete-sync paths. It serves both to script answers and to pick these
    // requests out of all that the emulator received.
    removePath_ = QStringLiteral("/message/v2/remove/%1/").arg(userId_);
  }
  void TearDown() override {
    // The delayer given to each area captures this fixture, so every area is stopped and left to
    // finish before the servicers and the fixture go. The wait is bounded and its result is not
    // checked, so a stuck area can't block the teardown for ever.
    for (const auto& servicer : servicers_) {
      if (const auto area = SyncDeleteArea::of(*servicer)) {
        area->terminateSchedule();
        testsupport::spinUntil([&] { return idle(area); }, 10000);
      }
    }
    servicers_.clear();
    EngineTest::TearDown();
  }

  // A servicer of alice with the area, not launched as a whole: the tests start the area only.
  std::shared_ptr<DNMRIMWebServicer> newServicer() {
    auto servicer = std::make_shared<DNMRIMWebServicer>();
    servicer->setUserName("alice");
    servicer->setToken(tokenOf("alice"));
    servicer->setUser_id(userId_);
    // The list owns the servicer. `start()` returns only the area, so without this entry nothing
    // in the test would hold the servicer once `start()` is left.
    servicers_ << servicer;
    return servicer;
  }
  // Starts the area of a new servicer, with the recording delayer.
  std::shared_ptr<SyncDeleteArea> start() {
    const auto area = SyncDeleteArea::of(*newServicer());
    EXPECT_TRUE(area);
    // Set before the launch, so that even the first retry or page request goes through the
    // recorder and no test waits for real seconds.
    area->setDelayer([this](double seconds, std::function<void()> task) {
      {
        // The lock ends with this inner block, before the task runs. The task may fail again and
        // ask for another delay, which would come back here and lock a mutex that isn't recursive.
        std::lock_guard lock(delaysMutex_);
        delays_ << seconds;
      }
      task();  // at once: the tests look at the delays asked for, not at the clock
    });
    area->launchSchedule();
    // Lets the area take in the launch before the test goes on, so that later calls and checks
    // meet a started area.
    area->drain();
    return area;
  }
  // The area has three independent activities: sending jobs, fetching removed messages and
  // fetching cleared rooms. It counts as idle only when none of them runs.
  static bool idle(const std::shared_ptr<SyncDeleteArea>& area) {
    return !area->isSetting() && !area->isGettingDeleteForMe() && !area->isGettingDeleteChatroom();
  }
  static void settle(const std::shared_ptr<SyncDeleteArea>& area) {
    // Empty job rows don't mean that the area is done, as a list fetch may still be under way. A
    // timeout here fails the test but returns only from this helper, so the caller's next lines
    // still run.
    ASSERT_TRUE(testsupport::spinUntil([&] { return idle(area); }, 20000));
  }
  QList<double> delays() {
    // Returns a copy made under the lock, because the area may add a delay while the test looks at
    // the list.
    std::lock_guard lock(delaysMutex_);
    return delays_;
  }

  template <typename T>
  static T inAccount(const std::function<T(database::Connection&)>& read) {
    // The result is filled in by reference inside the database block and returned afterwards, so
    // `T` must be default constructible. That default is what a caller gets if the block doesn't
    // run.
    T value{};
    DataBaseManager::instance().getDBQueueWithAccountName("alice")->inDatabase(
        [&](database::Connection& db) { value = read(db); });
    return value;
  }
  static QList<qint64> storedJobs(int type) {
    // Identifiers of the stored jobs of one control type. In these tests 72 stands for
    // deletes-for-me, 73 for room clears and 70 for deletes-for-everyone. A row without an
    // identifier would show up as -1 instead of being dropped.
    return inAccount<QList<qint64>>([type](database::Connection& db) {
      QList<qint64> ids;
      for (const auto& row : UnFinishedControl::listWithControlType(type, db)) ids << row->identifier.value_or(-1);
      return ids;
    });
  }
  static QString setting(const char* key) {
    return inAccount<QString>([key](database::Connection& db) {
      const auto row = Setting::loadBySettingKey(QString::fromLatin1(key), db);
      // A missing row gives a null string, which differs from "0": a cursor that was stored as
      // zero can be told from one that was never stored.
      return row ? row->setting_value : QString();
    });
  }

  // The delete-sync requests so far: "<method> <path after the user id>".
  QStringList removeRequests() {
    QStringList out;
    // Keeps the order in which the emulator received the requests and cuts off the common path,
    // leaving for example "POST p-bob/message". List fetches are included as GET lines, so the
    // tests filter by "POST", "removelist" or "chatroomlist".
    for (const QJsonValue& r : emulator->requests(removePath_)) {
      const QJsonObject request = r.toObject();
      out << request.value("method").toString() + " " + request.value("rawPath").toString().mid(removePath_.size());
    }
    return out;
  }
  QJsonObject lastBody(const QString& pathAfterUser) {
    return emulator->lastRequest(removePath_ + pathAfterUser).value("json").toObject();
  }
  // Removals made on another device of alice: what the lists will answer.
  void removeOnOtherDevice(const QVariantList& globalIds) {
    // Goes through the real API call, so the emulator builds its list as the service would. Each
    // id becomes one numbered entry: three removals on a fresh list put the cursor at 3.
    const auto result = run([&](auto c) {
      api::AccountSysAPI::instance().setDeleteForMeWithUserID(QString::number(userId_), "alice", tokenOf("alice"),
                                                              "p-bob", globalIds, c);
    });
    ASSERT_FALSE(result.error);
  }
  void clearOnOtherDevice(qint64 timeMs, const QStringList& names) {
    // Each name becomes one entry of the list of cleared rooms, all with the same time in
    // milliseconds. Four names therefore move that cursor by four.
    const auto result = run([&](auto c) {
      api::AccountSysAPI::instance().setDeleteChatroomWithUserID(QString::number(userId_), "alice", tokenOf("alice"),
                                                                 timeMs, names, c);
    });
    ASSERT_FALSE(result.error);
  }

  qint64 userId_ = 0;
  QString removePath_;
  QList<std::shared_ptr<DNMRIMWebServicer>> servicers_;
  // Guards `delays_`, which the area's delayer writes and the test reads.
  std::mutex delaysMutex_;
  QList<double> delays_;
};

// Stores a delete-for-me job for a one-to-one room of alice without needing a servicer. The result
// is null when `ids` is empty, so tests that dereference the identifier must pass at least one id.
UnFinishedControlPtr deleteForMe(const QString& room, const QList<qint64>& ids) {
  return DNMRIMWebServicer::syncDelete_createJobFromChatroomName(room, false, ids, "alice");
}

// ---------------------------------------------------------------------------------------------
// The job queue
// ---------------------------------------------------------------------------------------------

TEST_F(SyncDeleteTest, StoredJobsOfEveryKindReachTheServiceInOrderAndLeave) {
  testlog::LogCapture log;
  // Nothing to store for empty lists.
  EXPECT_FALSE(deleteForMe("bob", {}));
  EXPECT_FALSE(DNMRIMWebServicer::syncDelete_createChatroomInfoJob({}, std::nullopt, "alice"));

  // Stored while no servicer runs, room clears first: deletes-for-me still go out first.
  const auto rooms = DNMRIMWebServicer::syncDelete_createChatroomInfoJob(
      {QVariantMap{{"chatroomName", "bob"}, {"isGroup", false}}, QVariantMap{{"chatroomName", 9}, {"isGroup", true}}},
      kRoomClearMs, "alice");
  const auto forMe = deleteForMe("bob", {11, 12});
  // Clearing the whole history is sent as a room clear with the single name "a-clear-history". The
  // time is one millisecond later than that of the other clear, so the two requests have different
  // paths.
  const auto all = DNMRIMWebServicer::syncDelete_createClearHistortJob(kRoomClearMs + 1, "alice");
  // A secret-base room is addressed by the account, not by the rest of its name: this job goes out
  // as "sb-alice", although the room is called "#secretbase_someone".
  const auto secretBase = deleteForMe("#secretbase_someone", {13});
  const QJsonObject envelope{{"id", 5}, {"time", "1700000000.123"}, {"type", 3}, {"msg", "x"}};
  const auto forEveryone = DNMRIMWebServicer::syncDelete_createDeleteForAllJob(envelope, kBobTopic, "alice");
  // All five must exist before the area starts, and `forMe` is dereferenced further down for its
  // identifier.
  ASSERT_TRUE(rooms && forMe && all && secretBase && forEveryone);

  const auto area = start();
  // Waits for the rows and not for the requests, since a row leaves only after the service has
  // taken its job. `settle` then covers the list fetches that the launch also began.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return storedJobs(72).isEmpty() && storedJobs(73).isEmpty() && storedJobs(70).isEmpty(); }, 20000));
  settle(area);

  // Both deletes-for-me come before the room clears, although a room clear was stored first.
  // Within each kind the stored order holds. The delete-for-everyone job is absent because it uses
  // the message sending path, checked below.
  EXPECT_EQ(removeRequests().filter("POST"),
            (QStringList{"POST p-bob/message", "POST sb-alice/message", "POST chatroom/1765000000123",
                         "POST chatroom/1765000000124"}));
  EXPECT_EQ(lastBody("p-bob/message"), (QJsonObject{{"globalId", QJsonArray{11, 12}}}));
  EXPECT_EQ(lastBody("sb-alice/message"), (QJsonObject{{"globalId", QJsonArray{13}}}));
  // Names get a prefix for their kind: the contact becomes "p-bob" and the group, given as the
  // number 9, becomes "g-9".
  EXPECT_EQ(lastBody("chatroom/1765000000123"), (QJsonObject{{"chatroomName", QJsonArray{"p-bob", "g-9"}}}));
  EXPECT_EQ(lastBody("chatroom/1765000000124"), (QJsonObject{{"chatroomName", QJsonArray{"a-clear-history"}}}));
  // The delete-for-everyone envelope went out through the outgoing queue.
  const QJsonArray sent = emulator->requests("/message/send_message/alice");
  ASSERT_EQ(sent.size(), 1);
  // The envelope travels as JSON text inside the `payload` string of the message. It is parsed
  // again before comparing, so the order of its keys doesn't matter.
  const QJsonObject message =
      sent.at(0).toObject().value("json").toObject().value("messages").toArray().at(0).toObject();
  EXPECT_EQ(message.value("topic").toString(), kBobTopic);
  EXPECT_EQ(QJsonDocument::fromJson(message.value("payload").toString().toUtf8()).object(), envelope);

  const QString first = QString::number(*forMe->identifier);
  EXPECT_TRUE(log.contains("#SDS - " + first + " - start"));
  EXPECT_TRUE(log.contains("#SDS - " + first + " - callSetApi:1((null))"));
  EXPECT_TRUE(log.contains("#SDS - finish"));

  // While the area runs, the servicer's own forms queue and send at once.
  const auto running = servicers_.first();
  // No further launch is needed: a job added to a running servicer is stored, queued and sent
  // straight away. The group flag turns the name "9" into the path "g-9".
  ASSERT_TRUE(running->syncDelete_addSetJobWithChatroomName("9", true, {21}));
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedJobs(72).isEmpty(); }, 15000));
  EXPECT_EQ(lastBody("g-9/message"), (QJsonObject{{"globalId", QJsonArray{21}}}));
}

TEST_F(SyncDeleteTest, AFailingJobIsTriedSixTimesThenWaitsForTheNextStart) {
  testlog::LogCapture log;
  const auto failing = deleteForMe("bob", {1});
  const auto fine = deleteForMe("carol", {2});
  // HTTP failures and refusals in the reply both count.
  emulator->respond({{"method", "POST"},
                     {"path", removePath_ + "p-bob/message"},
                     {"status", 500},
                     {"json", QJsonObject{{"status", 0}}},
                     {"times", 3}});
  emulator->respond({{"method", "POST"},
                     {"path", removePath_ + "p-bob/message"},
                     {"json", QJsonObject{{"status", 0}}},
                     {"times", -1}});
  const auto area = start();
  // The line logged when the failing row is given up for this start. The test waits for it because
  // the row itself stays stored, so an empty job table would never come.
  const QString over = QStringLiteral("#SDS - %1 - fileCountOver 3:6").arg(*failing->identifier);
  ASSERT_TRUE(log.waitFor(over));
  settle(area);

  // Behind the other job after each failure, never with a delay.
  EXPECT_EQ(removeRequests().filter("POST"),
            (QStringList{"POST p-bob/message", "POST p-carol/message", "POST p-bob/message", "POST p-bob/message",
                         "POST p-bob/message", "POST p-bob/message", "POST p-bob/message"}));
  EXPECT_TRUE(delays().isEmpty());
  // Three HTTP errors and three refusals add up to six failures. The row has left the queue, but
  // it is still in the database, where the next start will find it.
  EXPECT_EQ(area->failCount(*failing->identifier), 6);
  EXPECT_TRUE(area->queuedIdentifiers().isEmpty());
  EXPECT_EQ(storedJobs(72), QList<qint64>{*failing->identifier});
  EXPECT_EQ(log.count(over), 1);

  // The next start tries it again.
  emulator->control("clearResponses");
  // A new servicer brings a new area that reads the stored row and counts its failures from the
  // beginning. One more request is enough, which makes seven for bob in total.
  const auto again = start();
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedJobs(72).isEmpty(); }, 15000));
  settle(again);
  EXPECT_EQ(removeRequests().filter("POST p-bob").size(), 7);
}

TEST_F(SyncDeleteTest, ACancelledRequestIsNeitherCountedNorQueuedAgain) {
  testlog::LogCapture log;
  const auto slow = deleteForMe("bob", {1});
  const auto next = deleteForMe("carol", {2});
  // Held: the service's answer cannot overtake the cancel.
  emulator->respond({{"method", "POST"},
                     {"path", removePath_ + "p-bob/message"},
                     {"hold", "bob"},
                     {"json", QJsonObject{{"status", 1}}}});
  const auto area = start();
  // The cancel has to hit a request that is already on its way. Without this wait the job might be
  // taken off the queue before it was sent, which is a different case.
  ASSERT_TRUE(emulator->waitForRequests(removePath_ + "p-bob/message", 1));
  area->syncDelete_removeSetJobWithControl(slow);
  // Reaching exactly this list shows two things at once: carol's job went through after the
  // cancel, and the cancelled row is still stored for a later start.
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedJobs(72) == QList<qint64>{*slow->identifier}; }, 15000));
  settle(area);

  EXPECT_EQ(area->failCount(*slow->identifier), std::nullopt);
  EXPECT_EQ(removeRequests().filter("POST"), (QStringList{"POST p-bob/message", "POST p-carol/message"}));
  // A single result line, ending in the code -999, shows that the request finished once as
  // cancelled and wasn't tried again within this start.
  EXPECT_EQ(log.lines("#SDS - " + QString::number(*slow->identifier) + " - callSetApi:").size(), 1);
  EXPECT_TRUE(log.lines("#SDS - " + QString::number(*slow->identifier) + " - callSetApi:").first().endsWith(" -999)"));
}

// Status 701 is treated unlike other refusals: the job stays at the head and holds back those
// behind it, where a failed job would move behind them.
TEST_F(SyncDeleteTest, A701AnswerKeepsTheHeadAndPacesItsRetries) {
  const auto head = deleteForMe("bob", {1});
  const auto behind = deleteForMe("carol", {2});
  emulator->respond({{"method", "POST"},
                     {"path", removePath_ + "p-bob/message"},
                     {"json", QJsonObject{{"status", 701}}},
                     {"times", 3}});
  const auto area = start();
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedJobs(72).isEmpty(); }, 15000));
  settle(area);
  // Three scripted 701 answers and then the emulator's own give four requests for bob, and carol's
  // job goes only after the last of them.
  EXPECT_EQ(removeRequests().filter("POST"),
            (QStringList{"POST p-bob/message", "POST p-bob/message", "POST p-bob/message", "POST p-bob/message",
                         "POST p-carol/message"}));
  // Each further 701 waits three seconds longer than the one before, so three of them ask for 3, 6
  // and 9 seconds.
  EXPECT_EQ(delays(), (QList<double>{3, 6, 9}));
  EXPECT_EQ(area->failCount(*head->identifier), std::nullopt);
}

TEST_F(SyncDeleteTest, TheNeverDeletePeriodNeedsNoRequestAndARowIsQueuedOnce) {
  // A period of "never delete" leaves nothing for the service to clear. The job is queued like the
  // others, but its row goes without a request.
  const auto never = DNMRIMWebServicer::syncDelete_createChatroomInfoJob(
      {QVariantMap{{"chatroomName", 9}, {"isGroup", true}}}, SyncDeleteArea::kNeverDeletePeriodMs, "alice");
  const auto clear = DNMRIMWebServicer::syncDelete_createChatroomInfoJob(
      {QVariantMap{{"chatroomName", 9}, {"isGroup", true}}}, kRoomClearMs, "alice");
  // Stored last but first in the queue, since deletes-for-me precede room clears. With its answer
  // held, the jobs behind it stay put while the test looks at them.
  const auto slow = deleteForMe("bob", {1});
  emulator->respond({{"method", "POST"},
                     {"path", removePath_ + "p-bob/message"},
                     {"hold", "bob"},
                     {"json", QJsonObject{{"status", 1}}}});
  const auto area = start();
  // The same row handed in twice while the queue runs (its head held by the service) is queued once.
  area->syncDelete_addSetJobWithControl(clear);
  area->syncDelete_addSetJobWithControl(clear);
  area->drain();
  // The identifier of `clear` appears once, although the launch read the row from the database and
  // the test handed it in twice more.
  EXPECT_EQ(area->queuedIdentifiers(), (QList<qint64>{*slow->identifier, *never->identifier, *clear->identifier}));
  emulator->control("release", {{"name", "bob"}});

  ASSERT_TRUE(testsupport::spinUntil([&] { return storedJobs(72).isEmpty() && storedJobs(73).isEmpty(); }, 15000));
  settle(area);
  // Two requests for three jobs: the clear with the never period is missing, even though its row
  // is gone too.
  EXPECT_EQ(removeRequests().filter("POST"), (QStringList{"POST p-bob/message", "POST chatroom/1765000000123"}));
}

TEST_F(SyncDeleteTest, DeleteForEveryoneIsSentOnceAndItsRowGoesWhenTakenOrRefusedForGood) {
  struct Case {
    const char* name;
    QJsonObject script;  // empty: the emulator's own answer
    bool rowGoes;
  };
  const QJsonObject sendPath{{"method", "POST"}, {"path", "/message/send_message/alice"}};
  // Adds the method and path of the sending request to a scripted answer, so that each case below
  // states only what the service replies.
  auto scripted = [&](QJsonObject extra) {
    for (auto it = sendPath.begin(); it != sendPath.end(); ++it) extra.insert(it.key(), it.value());
    return extra;
  };
  const Case cases[] = {
      {"taken", {}, true},
      {"refused for good", scripted({{"json", QJsonObject{{"status", 702}}}}), true},
      {"failed", scripted({{"status", 500}, {"json", QJsonObject{{"status", 0}}}}), false},
  };
  int id = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The request counts below are per case, so the requests of the case before must be forgotten
    // first.
    emulator->clearRequests();
    if (!c.script.isEmpty()) emulator->respond(c.script);
    // The area of this servicer is never launched. Adding a delete-for-everyone job sends it all
    // the same, which keeps this case apart from the sending at start.
    const auto servicer = newServicer();
    const QJsonObject envelope{{"id", ++id}, {"time", "1700000000.5"}, {"type", 3}, {"msg", "x"}};
    const auto row = servicer->syncDelete_addDeleteForAllJobWith(envelope, kBobTopic);
    ASSERT_TRUE(row);
    // Already being sent: not sent twice.
    SyncDeleteArea::of(*servicer)->sendDeleteForAllByUnfinishedJob(row);
    ASSERT_TRUE(emulator->waitForRequests("/message/send_message/alice", 1));
    if (c.rowGoes) {
      ASSERT_TRUE(testsupport::spinUntil([&] { return storedJobs(70).isEmpty(); }, 15000));
    } else {
      // It waits for the next start, never on the resend queue.
      const auto next = start();
      ASSERT_TRUE(testsupport::spinUntil([&] { return storedJobs(70).isEmpty(); }, 15000));
      settle(next);
      EXPECT_TRUE(servicer->messageResendQueue().isEmpty());
      EXPECT_EQ(emulator->requests("/message/send_message/alice").size(), 2);
      // This case has made two requests on purpose, the failed one and the one after the next
      // start, so it skips the check for a single request.
      continue;
    }
    // Gives the area time to handle the second call for the same row, so that an extra request
    // would be seen by the count below.
    SyncDeleteArea::of(*servicer)->drain();
    EXPECT_EQ(emulator->requests("/message/send_message/alice").size(), 1);
  }
}

// ---------------------------------------------------------------------------------------------
// The service's lists
// ---------------------------------------------------------------------------------------------

class SyncDeleteListTest : public SyncDeleteTest {
 protected:
  void SetUp() override {
    SyncDeleteTest::SetUp();
    if (HasFatalFailure()) return;
    // Set to false here so that a true value later can only come from applying a list.
    DataBaseManager::instance().setChatRoomDataUpdate(false);
  }
  void TearDown() override {
    // File deletions end before the folders go.
    DNMRMediaFileManager::instance().queue()->sync([] {});
    SyncDeleteTest::TearDown();
  }
  static int roomOf(const QString& account, qint64 type) {
    const auto room = ChatRoom::getOrCreateChatRoomByAccountName(account, type);
    // Gives -1 when the room can't be made or has no id. The tests use type 0 for contacts and the
    // secret base and type 3 for the bot.
    return room && room->chatRoomId() ? static_cast<int>(*room->chatRoomId()) : -1;
  }
  static ChatPtr chatRow(int roomId, std::optional<qint64> globalId, double serverTime, const QString& text = "{}") {
    // An image message from bob with zero for its read count. Times are in seconds, whereas the
    // service's lists use milliseconds. The row starts out as `kShown`, and `text` can name a
    // media file that should go along with it.
    return messagerows::chat(roomId)
        .sender("bob")
        .kind(Chat::kTypeImage)
        .readCount(0)
        .time(serverTime)
        .serverTime(serverTime)
        .globalId(globalId)
        .text(text)
        .store();
  }
  static GroupChatPtr groupRow(int groupId, std::optional<qint64> globalId, double serverTime) {
    // Sets no message kind, so a fresh group row reads as (1, 0) and not as `kShown`.
    return messagerows::group(groupId)
        .sender("bob")
        .readCount(0)
        .time(serverTime)
        .serverTime(serverTime)
        .globalId(globalId)
        .text("{\"msg\":\"hi\"}")
        .store();
  }
  // (show, kind) of a stored row.
  static QPair<int, int> stateOf(const char* table, qint64 id) {
    return inAccount<QPair<int, int>>([&](database::Connection& db) {
      // A table name can't be bound as a parameter, so it is put into the statement and only the
      // id is bound. If the row doesn't exist the result stays (-1, -1), which matches neither
      // `kShown` nor `kRemoved`: a deleted row can't pass for a hidden one.
      auto rs = db.executeQuery(QStringLiteral("SELECT show, msg_type FROM %1 WHERE id=?").arg(table), {id});
      QPair<int, int> state{-1, -1};
      if (rs.next()) state = {rs.intForColumn("show"), rs.intForColumn("msg_type")};
      rs.close();
      return state;
    });
  }
  // Message ids are counted per table, so the overload picks the table from the type of the row.
  static QPair<int, int> stateOf(const ChatPtr& row) { return stateOf("Message", *row->chatId()); }
  static QPair<int, int> stateOf(const GroupChatPtr& row) { return stateOf("GroupMessage", *row->chatId()); }
};

// State of a fresh `chatRow`: visible, with the message type of an image.
const QPair<int, int> kShown{1, 2};

// A file in the account's media folder; its path.
QString mediaFile(const QString& name) {
  const QString path = DNMRMediaFileManager::getFilePathByFileName(name);
  // The file object closes itself when the function returns, so the content has been written out
  // by the time the test uses the path.
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("x");
  return path;
}
// State after a removal: the row stays in its table but is hidden, and its message type is
// replaced by 400.
const QPair<int, int> kRemoved{0, 400};

TEST_F(SyncDeleteListTest, RemovedMessagesAreHiddenAndMarkedAndTheCursorResumesAfterARestart) {
  const QString image = mediaFile("sds-removed.jpg");
  const int bobRoom = roomOf("bob", 0);
  const ChatPtr chat = chatRow(bobRoom, 5001, 1700000000, "{\"image_path\":\"sds-removed.jpg\"}");
  const ChatPtr kept = chatRow(bobRoom, 5009, 1700000000);
  const GroupChatPtr group = groupRow(9, 5002, 1700000000);
  // The service knows when 5001 was delivered.
  emulator->control("message.deliver", {{"account", "alice"},
                                        {"topic", kBobTopic},
                                        {"sender", "bob"},
                                        {"global_id", 5001},
                                        {"server_time", 1700000000999.0},
                                        {"payload", "{}"}});
  // 5001 is a chat row, 5002 a group row, and 6000 has no local row at all. The three entries are
  // numbered 1 to 3, so the cursor ends at 3.
  removeOnOtherDevice({5001, 5002, 6000});

  auto area = start();
  ASSERT_TRUE(testsupport::spinUntil([&] { return area->deleteForMeCursor() == 3; }, 15000));
  settle(area);

  EXPECT_EQ(stateOf(chat), kRemoved);
  EXPECT_EQ(stateOf(group), (QPair<int, int>{0, 400}));
  EXPECT_EQ(stateOf(kept), kShown);
  // The file is deleted on the media manager's own queue, so it may outlive the change of the row
  // for a moment.
  EXPECT_TRUE(testsupport::spinUntil([&] { return !QFileInfo::exists(image); }));
  const auto markers =
      inAccount<QList<DeletedMessagePtr>>([](database::Connection& db) { return DeletedMessage::listAllWithDB(db); });
  ASSERT_EQ(markers.size(), 3);  // the id no local row has is marked too
  for (const auto& marker : markers) EXPECT_TRUE(marker->is_deleted);
  // The marker takes the delivery time known to the service, in milliseconds, and not the
  // 1700000000 seconds stored with the local row.
  EXPECT_EQ(markers.at(0)->server_time, 1700000000999LL);
  EXPECT_EQ(markers.at(2)->global_id, 6000);
  EXPECT_EQ(setting(Setting::kLastDeletedMessageId), "3");
  EXPECT_EQ(setting(Setting::kLastDeletedChatroomId), "0");  // created at the first start
  EXPECT_TRUE(DataBaseManager::instance().chatRoomDataUpdate());
  // Three entries are fewer than the page limit of 1000, so the area knows the list has ended and
  // asks only once.
  EXPECT_EQ(removeRequests().filter("removelist"), QStringList{"GET removelist/0"});
  EXPECT_EQ(emulator->lastRequest(removePath_ + "removelist/").value("query").toObject(),
            (QJsonObject{{"limit", "1000"}}));

  // A restart continues after the last applied page.
  removeOnOtherDevice({5009});
  // A new servicer and area know nothing of the first run except what is in the database. The
  // second request must therefore begin at the stored 3, and the removal of 5009 becomes entry 4.
  area = start();
  ASSERT_TRUE(testsupport::spinUntil([&] { return area->deleteForMeCursor() == 4; }, 15000));
  settle(area);
  EXPECT_EQ(removeRequests().filter("removelist"), (QStringList{"GET removelist/0", "GET removelist/3"}));
  EXPECT_EQ(stateOf(kept), kRemoved);
}

TEST_F(SyncDeleteListTest, ClearedRoomsHideOlderRowsAndKeepOneMarkerPerRoom) {
  // In seconds. The clear is made at t * 1000 + 999 ms, so the rows ten seconds before it must go
  // and those ten seconds after it must stay.
  const double t = 1700000100;
  const int bobRoom = roomOf("bob", 0);
  const int botRoom = roomOf("@helper", 3);
  const int baseRoom = roomOf("#secretbase_alice", 0);
  const int carolRoom = roomOf("carol", 0);
  const ChatPtr bobOld = chatRow(bobRoom, 1, t - 10), bobNew = chatRow(bobRoom, 2, t + 10);
  const ChatPtr botOld = chatRow(botRoom, 3, t - 10);
  const ChatPtr baseOld = chatRow(baseRoom, 4, t - 10);
  const ChatPtr carolOld = chatRow(carolRoom, 5, t - 10);
  const GroupChatPtr groupOld = groupRow(9, 6, t - 10), groupNew = groupRow(9, 7, t + 10);
  // A marker for "g-9" with an old time exists beforehand. The page then has to update it to the
  // new time, leaving four markers for four rooms and not five.
  DataBaseManager::instance().getDBQueueWithAccountName("alice")->inDatabase([](database::Connection& db) {
    DeletedChatroom stored;
    stored.chatroom_name = "g-9";
    stored.delete_time = 5;
    ASSERT_TRUE(stored.createWithDB(db));
  });
  clearOnOtherDevice(static_cast<qint64>(t * 1000) + 999, {"p-bob", "p-@helper", "sb-alice", "g-9"});

  auto area = start();
  ASSERT_TRUE(testsupport::spinUntil([&] { return area->deleteChatroomCursor() == 4; }, 15000));
  settle(area);
  for (const ChatPtr& row : {bobOld, botOld, baseOld}) EXPECT_EQ(stateOf(row), kRemoved);
  EXPECT_EQ(stateOf(groupOld), kRemoved);
  EXPECT_EQ(stateOf(bobNew), kShown);
  // Carol's row is as old as the removed ones, but her room wasn't in the list: a clear touches
  // only the rooms it names.
  EXPECT_EQ(stateOf(carolOld), kShown);
  EXPECT_EQ(stateOf(groupNew), (QPair<int, int>{1, 0}));
  auto markers =
      inAccount<QList<DeletedChatroomPtr>>([](database::Connection& db) { return DeletedChatroom::listAllWithDB(db); });
  ASSERT_EQ(markers.size(), 4);  // the stored "g-9" was updated, not doubled
  for (const auto& marker : markers) {
    EXPECT_TRUE(marker->is_deleted);
    EXPECT_EQ(marker->delete_time, static_cast<qint64>(t * 1000) + 999) << marker->chatroom_name.toStdString();
  }
  EXPECT_EQ(setting(Setting::kLastDeletedChatroomId), "4");
  EXPECT_TRUE(DataBaseManager::instance().chatRoomDataUpdate());

  // Clearing the whole history later, announced by the remote-control notification.
  clearOnOtherDevice(static_cast<qint64>(t * 1000) + 20000, {"a-clear-history"});
  platform::NotificationCenter::defaultCenter().post(foundation::kReceiveDeleteChatroomRemoteControlNotification, {},
                                                     {{SyncDeleteArea::kUserInfoUserNameKey, "alice"}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return area->deleteChatroomCursor() == 5; }, 15000));
  settle(area);
  EXPECT_EQ(stateOf(bobNew), kRemoved);
  EXPECT_EQ(stateOf(carolOld), kRemoved);
  EXPECT_EQ(stateOf(groupNew), kRemoved);
}

TEST_F(SyncDeleteListTest, AFullPageAsksAgainAfterASecondAndAShortPageEnds) {
  QVariantList ids;
  // With a limit of 1000 this makes one full page and one of 999. The full page leads to another
  // request after one second, and the short one ends the fetch, so there are two requests and one
  // delay.
  for (int i = 0; i < 1999; ++i) ids << 100000 + i;
  removeOnOtherDevice(ids);
  const auto area = start();
  ASSERT_TRUE(testsupport::spinUntil([&] { return area->deleteForMeCursor() == 1999; }, 30000));
  settle(area);
  EXPECT_EQ(removeRequests().filter("removelist"), (QStringList{"GET removelist/0", "GET removelist/1000"}));
  EXPECT_EQ(delays(), QList<double>{1.0});
  EXPECT_EQ(inAccount<int>([](database::Connection& db) { return int(DeletedMessage::listAllWithDB(db).size()); }),
            1999);
}

TEST_F(SyncDeleteListTest, TheCursorIsTheLastEntryAboveTheOldOneNotTheLargest) {
  // Stored before the start, so the area begins at 3 and asks for "removelist/3".
  DataBaseManager::instance().getDBQueueWithAccountName("alice")->inDatabase(
      [](database::Connection& db) { ASSERT_TRUE(Setting(Setting::kLastDeletedMessageId, "3").createWithDB(db)); });
  auto entry = [](int id) {
    return QJsonObject{{"id", id}, {"global_id", 700 + id}, {"server_time", 0}, {"is_deleted", true}};
  };
  // The entries arrive as 5, 9, 7, 2. The last one, 2, isn't above the old cursor 3 and is passed
  // over, which leaves 7 as the last valid entry. Taking the largest would give 9, and taking the
  // plain last would move back to 2.
  emulator->respond({{"method", "GET"},
                     {"path", removePath_ + "removelist/3"},
                     {"json", QJsonObject{{"status", 1},
                                          {"removeMessageList", QJsonArray{entry(5), entry(9), entry(7), entry(2)}}}}});
  const auto area = start();
  ASSERT_TRUE(testsupport::spinUntil([&] { return area->deleteForMeCursor() == 7; }, 15000));
  settle(area);
  EXPECT_EQ(setting(Setting::kLastDeletedMessageId), "7");
}

TEST_F(SyncDeleteListTest, AMarkerThatIsNotStoredKeepsTheCursorAndThePageIsAppliedAgain) {
  const ChatPtr chat = chatRow(roomOf("bob", 0), 5001, 1700000000);
  // The fault: the database refuses the marker of 6000, the page's second entry.
  const auto run = [](const QString& sql) {
    DataBaseManager::instance().getDBQueueWithAccountName("alice")->inDatabase(
        [&](database::Connection& db) { ASSERT_TRUE(db.executeUpdate(sql)); });
  };
  // Aborts the insert of one marker only. Entry 1 (5001) could be stored without trouble, so the
  // test can show that it isn't kept when entry 2 fails.
  run(
      QStringLiteral("CREATE TRIGGER refuse_marker BEFORE INSERT ON DeletedMessage WHEN NEW.global_id = 6000 "
                     "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
  removeOnOtherDevice({5001, 6000});
  const auto markerCount = [] {
    return inAccount<int>([](database::Connection& db) { return int(DeletedMessage::listAllWithDB(db).size()); });
  };

  auto area = start();
  // The page is asked for again and again while its marker cannot be stored; nothing of it stays.
  ASSERT_TRUE(testsupport::spinUntil([&] { return removeRequests().filter("removelist").size() >= 3; }, 15000));
  EXPECT_EQ(area->deleteForMeCursor(), 0);
  EXPECT_EQ(setting(Setting::kLastDeletedMessageId), "0");
  // The message of the first entry is visible again and has no marker: a page is applied as a
  // whole or not at all, and the cursor moves only with it.
  EXPECT_EQ(stateOf(chat), kShown);
  EXPECT_EQ(markerCount(), 0);

  run(QStringLiteral("DROP TRIGGER refuse_marker"));
  // No new start is needed. The retry that is already going round succeeds once the trigger is
  // gone, and applies both entries.
  ASSERT_TRUE(testsupport::spinUntil([&] { return area->deleteForMeCursor() == 2; }, 15000));
  settle(area);
  EXPECT_EQ(setting(Setting::kLastDeletedMessageId), "2");
  EXPECT_EQ(stateOf(chat), kRemoved);
  EXPECT_EQ(markerCount(), 2);
}

TEST_F(SyncDeleteListTest, FailedFetchesWaitLongerEachTimeUpToFortyFiveSeconds) {
  emulator->respond({{"method", "GET"},
                     {"prefix", removePath_ + "removelist/"},
                     {"status", 503},
                     {"json", QJsonObject{{"status", 0}}},
                     {"times", 14}});
  emulator->respond(
      {{"method", "GET"}, {"prefix", removePath_ + "removelist/"}, {"json", QJsonObject{{"status", 0}}}, {"times", 2}});
  const auto area = start();
  // Fourteen HTTP errors, two refusals in the reply and the final good answer make 17 requests,
  // with 16 waits between them.
  ASSERT_TRUE(testsupport::spinUntil([&] { return removeRequests().filter("removelist").size() == 17; }, 30000));
  settle(area);
  // The wait grows by 3 seconds with each failure and stops at 45. The 15th failure reaches 45
  // exactly, and the 16th would give 48 but is held there. Both kinds of failure raise the same
  // count.
  EXPECT_EQ(delays(), (QList<double>{3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45, 45}));
  EXPECT_EQ(setting(Setting::kLastDeletedMessageId), "0");
}

TEST_F(SyncDeleteListTest, ANotificationStartsAFetchOnlyForThisAccountAndOnlyWhenIdle) {
  const auto area = start();
  settle(area);
  // The launch itself fetches the list once, and the counts further down build on this.
  ASSERT_EQ(removeRequests().filter("removelist").size(), 1);
  auto& center = platform::NotificationCenter::defaultCenter();
  const QString msg = foundation::kReceiveDeleteMsgRemoteControlNotification;

  center.post(msg, {}, {{SyncDeleteArea::kUserInfoUserNameKey, "bob"}});
  // The area must have dealt with the notification before its state is read, or the check would
  // pass merely by being early.
  area->drain();
  EXPECT_FALSE(area->isGettingDeleteForMe());

  // Holds the answer back so that the fetch is certainly still running when the second
  // notification comes in.
  emulator->respond({{"method", "GET"},
                     {"prefix", removePath_ + "removelist/"},
                     {"hold", "list"},
                     {"json", QJsonObject{{"status", 1}, {"removeMessageList", QJsonArray()}}}});
  center.post(msg, {}, {{SyncDeleteArea::kUserInfoUserNameKey, "alice"}});
  area->drain();
  EXPECT_TRUE(area->isGettingDeleteForMe());
  center.post(msg, {}, {{SyncDeleteArea::kUserInfoUserNameKey, "alice"}});  // one runs
  area->drain();
  emulator->control("release", {{"name", "list"}});
  settle(area);
  // One fetch from the launch and one from the first notification to alice; the one that came
  // during the fetch added none.
  EXPECT_EQ(removeRequests().filter("removelist").size(), 2);
  // The message notification leaves the list of cleared rooms alone, so only the fetch from the
  // launch is counted.
  EXPECT_EQ(removeRequests().filter("chatroomlist").size(), 1);

  // After stopping, notifications start nothing.
  area->terminateSchedule();
  // Lets the stop take effect before the next notification is posted.
  area->drain();
  center.post(msg, {}, {{SyncDeleteArea::kUserInfoUserNameKey, "alice"}});
  area->drain();
  EXPECT_FALSE(area->isGettingDeleteForMe());
}

}  // namespace
