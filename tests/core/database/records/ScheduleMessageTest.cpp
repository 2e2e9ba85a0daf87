#include <gtest/gtest.h>

#include <QDateTime>

#include "RecordTestSupport.h"
#include "core/database/records/ReminderMessage.h"
#include "core/database/records/ScheduleGroupMessage.h"
#include "core/database/records/ScheduleMessage.h"

using database::Connection;
using recordtest::LogCapture;

namespace {
template <class T>
std::shared_ptr<T> scheduled(const QString& taskId, int room, qint64 trigger) {
  auto record = std::make_shared<T>();
  record->task_id = taskId;
  record->chatroom_id = room;
  record->message_type = 0;
  record->msg = QStringLiteral("text of ") + taskId;
  record->create_time = 1700000000;
  record->trigger_time = trigger;
  return record;
}

ReminderMessagePtr reminder(qint64 createTime, qint64 globalId = 1) {
  auto record = std::make_shared<ReminderMessage>();
  record->chatroom_id = 3;
  record->global_id = globalId;
  record->message_type = 0;
  record->msg = QStringLiteral("remind me");
  record->owner = QStringLiteral("ann");
  record->create_time = createTime;
  record->trigger_time = createTime + 100;
  return record;
}

QStringList taskIds(const QList<ScheduleMessagePtr>& list) {
  QStringList ids;
  for (const auto& r : list) ids.append(r->task_id);
  return ids;
}

QList<qint64> createTimes(const QList<ReminderMessagePtr>& list) {
  QList<qint64> times;
  for (const auto& r : list) times.append(*r->create_time);
  return times;
}
}  // namespace

class ScheduleMessageTest : public recordtest::RecordTest {};

TEST_F(ScheduleMessageTest, GroupRowsLiveInTheGroupTableOnly) {
  const qint64 future = QDateTime::currentSecsSinceEpoch() + 3600;
  LogCapture log;
  inDB([&](Connection& db) {
    ASSERT_TRUE(scheduled<ScheduleGroupMessage>(QStringLiteral("g1"), 42, future)->createWithDB(db));
    ASSERT_TRUE(scheduled<ScheduleMessage>(QStringLiteral("p1"), 42, future + 1)->createWithDB(db));
    EXPECT_EQ(taskIds(ScheduleMessage::readWithDB(db, 42)), QStringList{QStringLiteral("p1")});
    const QList<ScheduleMessagePtr> groupRows = ScheduleGroupMessage::readWithDB(db, 42);
    ASSERT_EQ(groupRows.size(), 1);
    EXPECT_EQ(groupRows[0]->task_id, QStringLiteral("g1"));
    EXPECT_EQ(groupRows[0]->chatroom_id, 42);
    EXPECT_TRUE(groupRows[0]->isGroup());
    EXPECT_TRUE(std::dynamic_pointer_cast<ScheduleGroupMessage>(groupRows[0]));
    EXPECT_EQ(ScheduleMessage::readByTaskId(QStringLiteral("g1"), db), nullptr);
    EXPECT_TRUE(ScheduleGroupMessage::readByTaskId(QStringLiteral("g1"), db));

    database::ResultSet rs = db.executeQuery(
        QStringLiteral("SELECT group_id FROM ScheduleGroupMessage WHERE task_id = ?"), {QStringLiteral("g1")});
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.intForColumn(QStringLiteral("group_id")), 42);
  });
  EXPECT_TRUE(log.contains(QStringLiteral("create ScheduleGroupMessage - sccess")));
  EXPECT_TRUE(log.contains(QStringLiteral("create ScheduleMessage - sccess")));
}

TEST_F(ScheduleMessageTest, RoomReadsLeaveOutPastRowsAndOrderByTrigger) {
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  inDB([&](Connection& db) {
    ASSERT_TRUE(scheduled<ScheduleMessage>(QStringLiteral("past"), 7, now - 10)->createWithDB(db));
    ASSERT_TRUE(scheduled<ScheduleMessage>(QStringLiteral("e"), 7, now + 500)->createWithDB(db));
    ASSERT_TRUE(scheduled<ScheduleMessage>(QStringLiteral("b"), 7, now + 200)->createWithDB(db));
    ASSERT_TRUE(scheduled<ScheduleMessage>(QStringLiteral("d"), 7, now + 400)->createWithDB(db));
    ASSERT_TRUE(scheduled<ScheduleMessage>(QStringLiteral("a"), 7, now + 100)->createWithDB(db));
    ASSERT_TRUE(scheduled<ScheduleMessage>(QStringLiteral("c"), 7, now + 300)->createWithDB(db));
    ASSERT_TRUE(scheduled<ScheduleMessage>(QStringLiteral("other"), 8, now + 50)->createWithDB(db));
    EXPECT_EQ(taskIds(ScheduleMessage::readWithDB(db, 7)),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                           QStringLiteral("e")}));
    EXPECT_EQ(taskIds(ScheduleMessage::readWithDB(db, 7, 2)), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    ScheduleMessagePtr moved = ScheduleMessage::readByTaskId(QStringLiteral("e"), db);
    ASSERT_TRUE(moved);
    moved->trigger_time = now + 50;  // still ahead of "a", and in the future however slow the run
    EXPECT_TRUE(moved->updateTriggerTimeWithDB(db));
    EXPECT_EQ(taskIds(ScheduleMessage::readWithDB(db, 7, 1)), QStringList{QStringLiteral("e")});
    // A repeated task id fails.
    EXPECT_FALSE(scheduled<ScheduleMessage>(QStringLiteral("a"), 9, now + 1)->createWithDB(db));
  });
}

TEST_F(ScheduleMessageTest, DeletesByTaskAndByRoom) {
  const qint64 future = QDateTime::currentSecsSinceEpoch() + 3600;
  LogCapture log;
  inDB([&](Connection& db) {
    ASSERT_TRUE(scheduled<ScheduleMessage>(QStringLiteral("a"), 7, future)->createWithDB(db));
    ASSERT_TRUE(scheduled<ScheduleMessage>(QStringLiteral("b"), 7, future)->createWithDB(db));
    ASSERT_TRUE(scheduled<ScheduleMessage>(QStringLiteral("c"), 8, future)->createWithDB(db));
    EXPECT_TRUE(scheduled<ScheduleMessage>(QStringLiteral("c"), 8, future)->deleteWithDB(db));
    EXPECT_TRUE(ScheduleMessage::deleteWithDB(db, 7));
    EXPECT_TRUE(ScheduleMessage::deleteWithDB(db, 99));  // a room without rows
  });
  EXPECT_EQ(count(QStringLiteral("ScheduleMessage")), 0);
  EXPECT_TRUE(log.contains(QStringLiteral("delete ScheduleMessage - sccess")));
  EXPECT_TRUE(log.contains(QStringLiteral("delete ScheduleMessage by chatroomID 7 - sccess")));
  EXPECT_TRUE(log.contains(QStringLiteral("delete ScheduleMessage by chatroomID 99 - sccess")));
}

TEST(ScheduleMessageRecord, CopiesKeepTheirClassAndEqualityNeedsIt) {
  auto group = scheduled<ScheduleGroupMessage>(QStringLiteral("t"), 1, 2);
  ScheduleMessagePtr copy = group->copy();
  EXPECT_TRUE(std::dynamic_pointer_cast<ScheduleGroupMessage>(copy));
  EXPECT_EQ(copy->msg, QStringLiteral("text of t"));
  EXPECT_TRUE(copy->isEqual(*group));
  auto person = scheduled<ScheduleMessage>(QStringLiteral("t"), 1, 2);
  EXPECT_TRUE(person->isEqual(*group));   // a subclass counts
  EXPECT_FALSE(group->isEqual(*person));  // a base-class record does not
  EXPECT_FALSE(person->isEqual(*scheduled<ScheduleMessage>(QStringLiteral("u"), 1, 2)));
}

class ReminderMessageTest : public recordtest::RecordTest {};

TEST_F(ReminderMessageTest, PagingAroundACreationTime) {
  inDB([](Connection& db) {
    for (qint64 t : {40, 10, 30, 20}) ASSERT_TRUE(reminder(t)->createWithDB(db));
    EXPECT_EQ(createTimes(*ReminderMessage::loadReminderMessageWithDB(db, 35, 3, 0)), (QList<qint64>{10, 20, 30}));
    EXPECT_EQ(createTimes(*ReminderMessage::loadReminderMessageWithDB(db, 20, 0, 3)), (QList<qint64>{20, 30, 40}));
    EXPECT_EQ(createTimes(*ReminderMessage::loadReminderMessageWithDB(db, 35, 2, 3)), (QList<qint64>{20, 30}));
    EXPECT_EQ(createTimes(*ReminderMessage::loadReminderMessageWithDB(db, 20.5, 0, 1)), (QList<qint64>{30}));
    EXPECT_TRUE(ReminderMessage::loadReminderMessageWithDB(db, 5, 3, 0)->isEmpty());
    EXPECT_FALSE(ReminderMessage::loadReminderMessageWithDB(db, 35, 0, 0).has_value());
    EXPECT_EQ(createTimes(ReminderMessage::readWithDB(db, 2)), (QList<qint64>{10, 20}));
  });
}

TEST_F(ReminderMessageTest, InsertSetsTheIdAndAFailedInsertKeepsIt) {
  LogCapture log;
  inDB([](Connection& db) {
    ReminderMessagePtr a = reminder(10, 111);
    ReminderMessagePtr b = reminder(20, 222);
    b->isGroup = true;
    ASSERT_TRUE(a->createWithDB(db));
    ASSERT_TRUE(b->createWithDB(db));
    ASSERT_TRUE(a->messageId && b->messageId);

    ReminderMessagePtr dup = reminder(30);
    dup->messageId = 5;
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("DROP TABLE ReminderMessage")));
    EXPECT_FALSE(dup->createWithDB(db));
    EXPECT_EQ(dup->messageId, 5);  // a failed insert keeps the id it had
  });
  EXPECT_TRUE(log.contains(QStringLiteral("create ReminderMessage - fail")));
}

TEST_F(ReminderMessageTest, UpdateWritesEveryColumnOfItsOwnRow) {
  inDB([](Connection& db) {
    ReminderMessagePtr a = reminder(10, 111);
    ReminderMessagePtr b = reminder(20, 222);
    ASSERT_TRUE(a->createWithDB(db));
    ASSERT_TRUE(b->createWithDB(db));
    a->msg = QStringLiteral("changed");
    a->isGroup = true;
    a->trigger_time = 999;
    EXPECT_TRUE(a->updateWithDB(db));
    const QList<ReminderMessagePtr> rows = ReminderMessage::readWithDB(db, 10);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->msg, QStringLiteral("changed"));
    EXPECT_TRUE(rows[0]->isGroup);
    EXPECT_EQ(rows[0]->trigger_time, 999);
    EXPECT_EQ(rows[1]->msg, QStringLiteral("remind me"));
    EXPECT_FALSE(rows[1]->isGroup);
    EXPECT_TRUE(a->deleteWithDB(db));
    EXPECT_EQ(createTimes(ReminderMessage::readWithDB(db, 10)), QList<qint64>{20});
  });
}

TEST(ReminderMessageRecord, DictionaryFormAndEquality) {
  ReminderMessagePtr r = reminder(10, 5);
  r->messageId = 7;
  const QVariantMap dict = r->toDictionaryWithTemplate({{QStringLiteral("msg"), QStringLiteral("t")}});
  EXPECT_EQ(dict[QStringLiteral("msg")], QStringLiteral("t"));
  EXPECT_EQ(dict[QStringLiteral("id")], qint64(7));
  EXPECT_EQ(dict[QStringLiteral("chatroom_id")], 3);
  EXPECT_EQ(dict[QStringLiteral("is_group")], false);
  EXPECT_EQ(dict.size(), 9);

  ReminderMessage back;
  back.initWithDictionary(r->toDictionary());
  EXPECT_TRUE(back.isEqual(*r));
  EXPECT_EQ(back.toDictionary(), r->toDictionary());
  ReminderMessage empty;
  EXPECT_EQ(empty.toDictionary(), (QVariantMap{{QStringLiteral("is_group"), false}}));
  EXPECT_FALSE(empty.isEqual(ReminderMessage()));
}

class ReminderMessageSignedInTest : public recordtest::SignedInTest {};

TEST_F(ReminderMessageSignedInTest, QueueFormsAndNotificationIds) {
  EXPECT_FALSE(ReminderMessage::listAll().has_value());
  ReminderMessagePtr first = reminder(10);
  ASSERT_TRUE(first->create());
  ReminderMessage::createModels({reminder(20), reminder(30)});
  auto all = ReminderMessage::listAll();
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(createTimes(*all), (QList<qint64>{10, 20, 30}));
  EXPECT_EQ(ReminderMessage::allConvertToDictionary().size(), 3);

  first->msg = QStringLiteral("new text");
  first->update();
  EXPECT_EQ(ReminderMessage::listAll()->at(0)->msg, QStringLiteral("new text"));
  EXPECT_TRUE(first->deleteRecord());
  EXPECT_EQ(ReminderMessage::listAll()->size(), 2);
  EXPECT_TRUE(ReminderMessage::deleteAllReminderMsg());
  EXPECT_FALSE(ReminderMessage::listAll().has_value());

  ReminderMessage seven;
  seven.messageId = 7;
  EXPECT_EQ(seven.getReminderMessageNotificationUUID(), QStringLiteral("reminder_%1_7").arg(accountName));
  EXPECT_EQ(ReminderMessage::getReminderMessageUUIDPrefix(), QStringLiteral("reminder_%1_").arg(accountName));
}

class ScheduleMessageSignedInTest : public recordtest::SignedInTest {};

TEST_F(ScheduleMessageSignedInTest, QueueFormsAndPoolRead) {
  auto record = scheduled<ScheduleGroupMessage>(QStringLiteral("g"), 4, QDateTime::currentSecsSinceEpoch() + 60);
  ASSERT_TRUE(record->create());
  EXPECT_FALSE(record->create());
  record->trigger_time = 123;
  record->update();
  ScheduleMessagePtr read = ScheduleGroupMessage::readByTaskId(QStringLiteral("g"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->trigger_time, 123);
  EXPECT_EQ(ScheduleMessage::readByTaskId(QStringLiteral("g")), nullptr);
  EXPECT_TRUE(record->deleteRecord());
  EXPECT_EQ(ScheduleGroupMessage::readByTaskId(QStringLiteral("g")), nullptr);
}
