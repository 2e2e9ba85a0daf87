// The schedule model's lists against the service emulator: a room's scheduled messages as
// display records, the one-minute throttle and what lifts it, delete, a month's marked days and
// a day's list, the request's time and offset, a bot or service room, and replies the service
// may give that yield no record.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "FileTransferTestSupport.h"
#include "MessageRows.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/schedule/BVMeDetailMessageUIModel.h"
#include "core/schedule/BVScheduleModel.h"

namespace {

using Records = BVScheduleModel::Records;

// In seconds, local time. The day is a Monday, which the weekly entry's expected text relies on,
// and it lies ahead of the clock so that nothing is sent until a test moves the schedule clock.
double futureStart() {
  return double(QDateTime(QDate(2030, 1, 14), QTime(9, 5)).toSecsSinceEpoch());
}

std::shared_ptr<ChatRoom> personRoom(const QString& name) {
  auto room = std::make_shared<ChatRoom>();
  room->ownContact = std::make_shared<Contact>();
  room->ownContact->accountName = name;
  return room;
}

QString contentOf(const QJsonObject& content) {
  return QString::fromLatin1(QJsonDocument(content).toJson(QJsonDocument::Compact).toBase64());
}

// Builds an entry as the service lists it: times in milliseconds, hence the factor 1000, and the
// envelope as JSON text inside the message's payload. Without a hash_type the content is read
// without a key. Tests add globalId or the repetition fields to turn it into a sent or repeating
// entry.
QJsonObject entry(const QString& topic, const QJsonObject& content, int type, const QString& id) {
  const QJsonObject envelope{{"type", type}, {"hash_content", contentOf(content)}, {"user_id", "alice"}};
  return {
      {"id", id},
      {"createTime", 5},
      {"firstTime", futureStart() * 1000},
      {"endDate", futureStart() * 1000},
      {"message", QJsonObject{{"topic", topic},
                              {"payload", QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact))}}}};
}

// Gives each test a new model wired to the emulator, with the model's error texts collected in
// errors. That list is written and read under the mutex, so new tests should lock it too.
class ScheduleModelQueryTest : public filetransfertest::FileTransferTest {
 protected:
  void SetUp() override {
    FileTransferTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function; without this check the
    // setup would go on without a working base.
    if (HasFatalFailure()) return;
    filetransfer::DataTransferHandler::registerWithHub();
    model = std::make_unique<BVScheduleModel>();
    model->setErrorAlert([this](const QString& text) {
      std::lock_guard lock(mutex);
      errors.push_back(text);
    });
  }
  void TearDown() override {
    // The model goes first, while the base's environment is still up; its error alert also points
    // back into this fixture.
    model.reset();
    FileTransferTest::TearDown();
  }
  // Schedules a text to bob and waits for the result, where -1 means none yet and 1 is success.
  // The assertions leave only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
  // as well.
  void schedule(const QString& text, qint64 repeatType = 0, std::optional<double> end = std::nullopt) {
    auto setting = std::make_shared<BVScheduleSetting>();
    setting->selectedStartDate = futureStart();
    setting->repeatType = repeatType;
    setting->selectedEndDate = end;
    int result = -1;
    model->sendScheduleTextMessage(text, {}, personRoom("bob"), setting, [&](qint32 r) { result = r; });
    ASSERT_TRUE(testsupport::spinUntil([&] { return result != -1; }, 30000));
    ASSERT_EQ(result, 1);
  }
  // The room list's answer: none, a list, or no answer at all within the drain.
  std::optional<std::optional<Records>> roomList(const BVScheduleModel::RoomObject& room, int after = 1) {
    // The outer optional tells whether the completion ran, the inner one whether it brought a
    // list. Both objects are shared with the callback, so an answer after the wait has run out
    // still writes to live memory. The answer is stored before the flag that ends the wait.
    auto answer = std::make_shared<std::optional<std::optional<Records>>>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    model->getScheduleListByRoomInfo(room, after, [answer, done](const std::optional<Records>& records) {
      *answer = records;
      *done = true;
    });
    testsupport::spinUntil([&] { return done->load(); }, 20000);
    return *answer;
  }
  std::unique_ptr<BVScheduleModel> model;
  std::mutex mutex;
  std::vector<QString> errors;
};

TEST_F(ScheduleModelQueryTest, RoomListGivesRecordsAndIsThrottledUntilADelete) {
  ASSERT_NO_FATAL_FAILURE(schedule(QStringLiteral("see you at nine")));
  // Forgets the requests made by the send, so that the count of list requests below starts from
  // zero.
  emulator->clearRequests();
  const auto first = roomList(personRoom("bob"));
  ASSERT_TRUE(first && *first);
  ASSERT_EQ((*first)->size(), 1);
  const auto record = (*first)->front();
  EXPECT_EQ(record->chatRoomKey, "bob");
  EXPECT_FALSE(record->isGroup);
  EXPECT_EQ(record->msgType, 600);
  EXPECT_EQ(record->topString, "see you at nine");
  // Not sent yet, so there is no global id; the uuid is the task id that the delete below needs.
  EXPECT_FALSE(record->globalId.has_value());
  EXPECT_FALSE(record->uuid.isEmpty());
  const QJsonObject request = emulator->lastRequest("/message/schedule/alice");
  EXPECT_EQ(request["query"].toObject()["topic"].toString(), "user/bob/MessageBox");
  EXPECT_EQ(request["query"].toObject()["after"].toString(), "1");
  EXPECT_TRUE(request["query"].toObject().contains("offset"));

  // Within the minute: none, and nothing asked.
  const auto throttled = roomList(personRoom("bob"));
  // The completion does run when throttled, but with none. An empty list would instead mean that
  // the room has no scheduled messages.
  ASSERT_TRUE(throttled);
  EXPECT_FALSE(throttled->has_value());
  EXPECT_EQ(emulator->requests("/message/schedule/alice").size(), 1);

  bool deleted = false;
  model->deleteScheduleMessageTaskId(record->uuid, [&](bool ok) { deleted = ok; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return deleted; }, 20000));
  // The delete clears the time of the last update, which is what lifts the throttle: the next list
  // asks the service again although the minute isn't over.
  EXPECT_FALSE(model->lastUpdateScheduleListTime().has_value());
  const auto after = roomList(personRoom("bob"));
  ASSERT_TRUE(after && *after);
  EXPECT_TRUE((*after)->empty());

  // Deleting what is gone shows the failure and calls nothing.
  bool called = false;
  model->deleteScheduleMessageTaskId(record->uuid, [&](bool) { called = true; });
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        std::lock_guard lock(mutex);
        return !errors.empty();
      },
      20000));
  EXPECT_FALSE(called);
}

// Once the service has sent a one-off message it is listed under the sent ones and no longer as
// pending, so the header's count drops it; a daily message with sendings left is in both. The
// pending list tells when it may change by itself.
TEST_F(ScheduleModelQueryTest, ASentOneOffLeavesThePendingListForTheSentOne) {
  // The end lies two days after the start, so the daily message goes out three times, on the 14th,
  // 15th and 16th.
  const double end = futureStart() + 2 * 86400.0;
  ASSERT_NO_FATAL_FAILURE(schedule(QStringLiteral("once at nine")));
  ASSERT_NO_FATAL_FAILURE(schedule(QStringLiteral("every day at nine"), 1, end));
  // Clears the update time first, since a second call within the minute would otherwise get none.
  // The texts are sorted so that the comparison doesn't depend on the order of the list. An after
  // of 1 asks for pending entries, -1 for sent ones.
  const auto pending = [&](int after) {
    model->setLastUpdateScheduleListTime(std::nullopt);
    QStringList texts;
    const auto answer = roomList(personRoom("bob"), after);
    EXPECT_TRUE(answer && *answer);
    if (answer && *answer)
      for (const auto& record : **answer) texts << record->topString;
    texts.sort();
    return texts;
  };
  EXPECT_EQ(pending(1), (QStringList{"every day at nine", "once at nine"}));
  EXPECT_EQ(pending(-1), QStringList());
  // Both entries start at the same moment, and that first sending is the earliest change to the
  // list.
  EXPECT_EQ(model->nextPendingChange(), futureStart());

  // The service's clock past the first sending of both.
  const qint64 ahead = (qint64(futureStart()) - QDateTime::currentSecsSinceEpoch() + 60) * 1000;
  // The clock now stands 60 seconds past the common start, so one sending of each message is due.
  EXPECT_EQ(emulator->control("schedule.advance", {{"ms", double(ahead)}}).toObject()["sent"].toInt(), 2);
  EXPECT_EQ(pending(1), QStringList{"every day at nine"});
  EXPECT_EQ(model->nextPendingChange(), end) << "the repetition's end";
  EXPECT_EQ(pending(-1), (QStringList{"every day at nine", "once at nine"}));

  // After the last day the repetition is sent only.
  EXPECT_EQ(emulator->control("schedule.advance", {{"ms", 3 * 86400000.0}}).toObject()["sent"].toInt(), 2);
  // Three more days passed the sendings of the 15th and 16th, the two counted above. With none
  // left the pending list is empty, and there is no next change to wait for.
  EXPECT_EQ(pending(1), QStringList());
  EXPECT_FALSE(model->nextPendingChange().has_value());
  EXPECT_EQ(pending(-1).size(), 2);
}

// A pending entry past its moment is waited for a little longer (the service may send late); one
// still listed long after it is the service's to keep and is not waited for again.
TEST_F(ScheduleModelQueryTest, ThePendingListsNextChangeLeavesOutLongOverdueEntries) {
  const double now = double(QDateTime::currentSecsSinceEpoch());
  // A moment 30 seconds ago is still returned as it is, in the past, so a caller must be ready for
  // a time that has already gone by. An hour ago gives none.
  struct Case {
    const char* name;
    double firstTime;
    std::optional<double> next;
  } const cases[] = {
      {"ahead", now + 600, now + 600},
      {"just past", now - 30, now - 30},
      {"long past", now - 3600, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QJsonObject due = entry("user/bob/MessageBox", {{"msg", "due"}}, 600, "t-due");
    // Replaces only the first time. The end date stays in 2030, but the entry doesn't repeat, so
    // the end has no say in the next change.
    due["firstTime"] = c.firstTime * 1000;
    emulator->respond({{"method", "GET"},
                       {"path", "/message/schedule/alice"},
                       {"status", 200},
                       {"json", QJsonObject{{"status", 1}, {"data", QJsonArray{due}}}}});
    // Without this the second and third case would be throttled and never see their own entry.
    model->setLastUpdateScheduleListTime(std::nullopt);
    const auto answer = roomList(personRoom("bob"));
    ASSERT_TRUE(answer && *answer);
    // An overdue entry stays in the list; it only stops counting toward the next change.
    ASSERT_EQ((*answer)->size(), 1);
    EXPECT_EQ(model->nextPendingChange(), c.next);
  }
}

TEST_F(ScheduleModelQueryTest, BotAndServiceRoomsCompleteEmptyWithoutARequest) {
  for (const char* name : {"#service", ""}) {
    SCOPED_TRACE(name);
    auto room = personRoom(QString::fromLatin1(name));
    // The empty name stands for a room that has no contact at all, which must complete just like
    // the service room.
    if (!*name) room->ownContact.reset();
    emulator->clearRequests();
    const auto answer = roomList(room);
    ASSERT_TRUE(answer && *answer) << "completes";
    EXPECT_TRUE((*answer)->empty());
    EXPECT_TRUE(emulator->requests("/message/schedule").isEmpty());
  }
  // A null room gives none, unlike the two rooms above, which give an empty list.
  const auto none = roomList(nullptr);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());
}

TEST_F(ScheduleModelQueryTest, ServiceEntriesBecomeRecordsOrAreSkipped) {
  const QJsonObject photo{{"thumb_key", "schedule/t.jpg"}, {"image_key", "schedule/i.jpg"}, {"zip_password", "pw"}};
  // The entry has "*" for month and date and a weekday name, the weekly pattern; its time of day
  // comes from firstTime.
  QJsonObject weekly = entry("chatroom/55/MessageBox", photo, 604, "t-photo");
  weekly["isRepeat"] = 1;
  weekly["month"] = "*";
  weekly["date"] = "*";
  weekly["dayOfWeek"] = "mon";
  const QJsonArray data{
      weekly,
      entry("user/alice/MessageBox", {{"msg", "to myself"}}, 600, "t-self"),
      entry("user/bob/SecretBase", {{"msg", "secret"}}, 600, "t-secret"),
      entry("anonymous/9/MessageBox", {{"msg", "anon"}}, 600, "t-anon"),
      QJsonObject{{"id", "t-null"}, {"message", QJsonValue::Null}},
      entry("user/carol/MessageBox", {{"voice_key", "schedule/v"}, {"voice_duration", 2999}}, 605, "t-voice"),
  };
  emulator->respond({{"method", "GET"},
                     {"path", "/message/schedule/alice"},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 1}, {"data", data}}}});
  Records records;
  bool done = false;
  model->getScheduleListByDate(futureStart(), [&](const Records& r) {
    records = r;
    done = true;
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return done; }, 20000));
  // Two of the six entries remain, in the service's order. The message to alice herself, the
  // SecretBase topic, the anonymous group and the null message are left out without spoiling the
  // rest.
  ASSERT_EQ(records.size(), 2);
  EXPECT_EQ(records[0]->chatRoomKey, "55");
  EXPECT_TRUE(records[0]->isGroup);
  EXPECT_EQ(records[0]->topImageKey, "schedule/t.jpg");
  EXPECT_EQ(records[0]->fileKey, "schedule/i.jpg");
  EXPECT_EQ(records[0]->repeatString, "Every Week: Monday 09:05");
  EXPECT_EQ(records[1]->chatRoomKey, "carol");
  EXPECT_EQ(records[1]->voiceDuration, 2);
  const QJsonObject query = emulator->lastRequest("/message/schedule/alice")["query"].toObject();
  // The day goes out in milliseconds, as text. There is no topic because a day's list covers all
  // rooms, as the group and the person above show.
  EXPECT_EQ(query["time"].toString(), QString::number(qint64(futureStart()) * 1000));
  EXPECT_FALSE(query.contains("topic"));
}

TEST_F(ScheduleModelQueryTest, MonthOverviewDaysAndFailures) {
  // Numbers beyond 64 bits mark no day.
  emulator->respond({{"method", "GET"},
                     {"path", "/message/schedule/alice/overview"},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 1}, {"data", QJsonArray{1999, 1e300, -1e300, 86400000}}}}});
  QList<double> days;
  bool done = false;
  model->getMonthScheduleOverViewByDate(futureStart(), [&](const QList<double>& d) {
    days = d;
    done = true;
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return done; }, 20000));
  // Days come back in seconds, cut to whole ones: 1999 ms gives 1 and 86400000 ms gives 86400.
  EXPECT_EQ(days, (QList<double>{1.0, 86400.0}));

  emulator->respond({{"method", "GET"},
                     {"path", "/message/schedule/alice/overview"},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 7}}}});
  // The list still holds the two days of the first call, so finding it empty afterwards proves
  // that the callback handed over an empty list.
  done = false;
  model->getMonthScheduleOverViewByDate(futureStart(), [&](const QList<double>& d) {
    days = d;
    done = true;
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return done; }, 20000));
  EXPECT_TRUE(days.isEmpty()) << "completes empty on a bad status";
  // The text reaches the interface through the main queue.
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        std::lock_guard lock(mutex);
        return !errors.empty();
      },
      20000));
}

TEST_F(ScheduleModelQueryTest, SentPhotoTakesTheStoredRowsThumbnail) {
  // Stores the row that the sent entry will be matched with by its global id, 4242. The row's text
  // carries the paths of the media on this device.
  messagerows::chat(7)
      .sender(QStringLiteral("alice"))
      .kind(2)
      .status(2)
      .fromDevice(1)
      .time(1700000000.5)
      .globalId(4242)
      .text(QStringLiteral("{\"thumb_path\":\"/media/t.jpg\",\"gif_path\":\"\"}"))
      .store();
  const QJsonObject photo{{"thumb_key", "schedule/t.jpg"}, {"image_key", "schedule/i.jpg"}};
  QJsonObject sent = entry("user/bob/MessageBox", photo, 604, "t-sent");
  // The globalId makes the entry a sent one, so its pictures come from the stored row and not from
  // the keys in the content.
  sent["globalId"] = 4242;
  const auto record = model->createMeDetailMessage(sent);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->topImageKey, "/media/t.jpg");
  EXPECT_TRUE(record->fileKey.isNull()) << "a sent photo opens through its stored row";
  EXPECT_TRUE(record->bRead);
  ASSERT_TRUE(model->getChatObject(record));
  // No row has this id. The record is still made, but its thumbnail stays null: the service's
  // thumb_key is not used in its place.
  sent["globalId"] = 4243;
  const auto unstored = model->createMeDetailMessage(sent);
  ASSERT_TRUE(unstored);
  EXPECT_TRUE(unstored->topImageKey.isNull());
}

}  // namespace
