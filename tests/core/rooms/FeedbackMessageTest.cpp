/*
 * Checks the two reaction record classes, FeedbackMessage and FeedbackGroupMessge, which share
 * their fields but store rows in separate tables. Most cases build records with reaction(), write
 * them through a Connection inside inDB, and read them back by room, by message or by member. Two
 * cases stay in memory and cover the dictionary form, copying and equality. The last one uses the
 * calls that take no handle and therefore runs on a signed-in fixture. Expected log texts are
 * compared as the records write them, so changing a table name or log wording means changing the
 * strings here too.
 */
#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "core/rooms/FeedbackGroupMessge.h"
#include "core/rooms/FeedbackMessage.h"

using database::Connection;
using recordtest::LogCapture;

namespace {
// Fills every field the cases rely on, so a test only changes what it is about. The comment is an
// empty string and not null, and duedate is 0 and not unset; cases about missing values have to
// reset them. onMessage is the id of the message reacted to, while globalId identifies the
// reaction itself.
template <class T>
std::shared_ptr<T> reaction(qint64 globalId, qint64 onMessage, const QString& owner, double severTime, int room = 5) {
  auto record = std::make_shared<T>();
  record->global_id = globalId;
  record->chatroom_id = room;
  record->feedback_type = 1;
  record->feedback_value = 2;
  record->feedback_comment = QString("");
  record->feedback_global_id = onMessage;
  record->sever_time = severTime;
  record->owner = owner;
  record->duedate = 0;
  return record;
}

// Dereferences sever_time without a check, so each row passed in must have a time; reaction()
// always sets one.
QList<double> times(const QList<FeedbackMessagePtr>& list) {
  QList<double> result;
  for (const auto& r : list) result.append(*r->sever_time);
  return result;
}
QStringList owners(const QList<FeedbackMessagePtr>& list) {
  QStringList result;
  for (const auto& r : list) result.append(r->owner);
  return result;
}
}  // namespace

class FeedbackMessageTest : public recordtest::RecordTest {};

// A group reaction must be invisible to all three FeedbackMessage reads, even though room, message
// and owner match what was stored.
TEST_F(FeedbackMessageTest, GroupReactionsLiveInTheGroupTableOnly) {
  LogCapture log;
  // A failing ASSERT inside the lambda leaves only the lambda; the checks after inDB still run.
  inDB([&](Connection& db) {
    ASSERT_TRUE(reaction<FeedbackGroupMessge>(100, 9, QStringLiteral("ann"), 10, 42)->createWithDB(db));
    EXPECT_TRUE(FeedbackMessage::readWithDB(db, 42).isEmpty());
    // The qint64 message id with the flag selects the read by message; the two-argument call with
    // an int above reads by room.
    EXPECT_TRUE(FeedbackMessage::readWithDB(db, qint64(9), true).isEmpty());
    EXPECT_EQ(FeedbackMessage::readLastWithDB(db, 9, QStringLiteral("ann")), nullptr);

    const QList<FeedbackMessagePtr> rows = FeedbackGroupMessge::readWithDB(db, 42);
    ASSERT_EQ(rows.size(), 1);
    // The list holds base class pointers, so the cast proves that the rows were created as the
    // group class.
    EXPECT_TRUE(std::dynamic_pointer_cast<FeedbackGroupMessge>(rows[0]));
    EXPECT_TRUE(rows[0]->isGroup());
    EXPECT_EQ(rows[0]->chatroom_id, 42);
    EXPECT_TRUE(FeedbackGroupMessge::readLastWithDB(db, 9, QStringLiteral("ann")));

    // The room number sits in the chatroom_id member but is stored in the column group_id, which
    // only a raw query can show.
    database::ResultSet rs =
        db.executeQuery(QStringLiteral("SELECT group_id FROM FeedbackGroupMessge WHERE global_id = ?"), {100});
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.intForColumn(QStringLiteral("group_id")), 42);
  });
  EXPECT_EQ(count(QStringLiteral("FeedbackMessge")), 0);
  EXPECT_TRUE(log.contains(QStringLiteral("create FeedbackGroupMessge - sccess")));
}

// The second record differs in owner and time, yet the shared global_id 1 is enough to refuse it.
// The refusal comes back as false and a log line, and the first row stays.
TEST_F(FeedbackMessageTest, SecondInsertOfAGlobalIdFailsAndLogsFail) {
  LogCapture log;
  inDB([&](Connection& db) {
    ASSERT_TRUE(reaction<FeedbackMessage>(1, 9, QStringLiteral("ann"), 10)->createWithDB(db));
    EXPECT_FALSE(reaction<FeedbackMessage>(1, 9, QStringLiteral("bob"), 20)->createWithDB(db));
  });
  EXPECT_EQ(count(QStringLiteral("FeedbackMessge")), 1);
  EXPECT_EQ(log.lines(QStringLiteral("create ")), (QStringList{QStringLiteral("create FeedbackMessge - sccess"),
                                                               QStringLiteral("create FeedbackMessge - fail")}));
}

// Member A reacts to message 9 at times 10 and 30, B at 20. With the flag false only the newest
// reaction per member is returned, 30 and 20; with true all three are, 30, 20 and 10.
TEST_F(FeedbackMessageTest, ReactionsOnAMessageNewestFirstAndNewestPerMember) {
  inDB([&](Connection& db) {
    ASSERT_TRUE(reaction<FeedbackMessage>(1, 9, QStringLiteral("A"), 10)->createWithDB(db));
    ASSERT_TRUE(reaction<FeedbackMessage>(2, 9, QStringLiteral("B"), 20)->createWithDB(db));
    ASSERT_TRUE(reaction<FeedbackMessage>(3, 9, QStringLiteral("A"), 30)->createWithDB(db));
    // Time 40 is the newest of all, so this row would come first if the read did not filter by
    // message.
    ASSERT_TRUE(reaction<FeedbackMessage>(4, 8, QStringLiteral("B"), 40)->createWithDB(db));  // another message

    const QList<FeedbackMessagePtr> newest = FeedbackMessage::readWithDB(db, qint64(9), false);
    EXPECT_EQ(owners(newest), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(times(newest), (QList<double>{30, 20}));
    EXPECT_EQ(times(FeedbackMessage::readWithDB(db, qint64(9), true)), (QList<double>{30, 20, 10}));

    // A has reactions 1 and 3 on this message; the one with the later time, id 3, is the answer. A
    // member without a reaction gives a null pointer.
    const FeedbackMessagePtr last = FeedbackMessage::readLastWithDB(db, 9, QStringLiteral("A"));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->global_id, 3);
    EXPECT_EQ(FeedbackMessage::readLastWithDB(db, 9, QStringLiteral("C")), nullptr);

    // Room reads: every reaction of the room, newest first.
    EXPECT_EQ(times(FeedbackMessage::readWithDB(db, 5)), (QList<double>{40, 30, 20, 10}));
    EXPECT_TRUE(FeedbackMessage::readWithDB(db, 6).isEmpty());
  });
}

TEST_F(FeedbackMessageTest, StoredValuesReadBackWholeAndUpdateDeleteTouchOneRow) {
  LogCapture log;
  inDB([&](Connection& db) {
    // The fraction .75 does not survive the round trip: the time reads back as 1700000000.0.
    auto withFraction = reaction<FeedbackMessage>(1, 9, QStringLiteral("ann"), 1700000000.75);
    withFraction->duedate.reset();
    withFraction->feedback_comment = QStringLiteral("nice");
    ASSERT_TRUE(withFraction->createWithDB(db));
    ASSERT_TRUE(reaction<FeedbackMessage>(2, 9, QStringLiteral("bob"), 5)->createWithDB(db));

    // An unset duedate is stored as NULL but reads back as 0.0, so the record cannot tell the two
    // apart and the column is asked directly.
    database::ResultSet rs = db.executeQuery(QStringLiteral("SELECT duedate FROM FeedbackMessge WHERE global_id = 1"));
    ASSERT_TRUE(rs.next());
    EXPECT_TRUE(rs.columnIsNull(QStringLiteral("duedate")));
    rs.close();

    FeedbackMessagePtr read = FeedbackMessage::readLastWithDB(db, 9, QStringLiteral("ann"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->sever_time, 1700000000.0);
    EXPECT_EQ(read->duedate, 0.0);
    EXPECT_EQ(read->feedback_comment, QStringLiteral("nice"));
    EXPECT_EQ(read->feedback_type, 1);
    EXPECT_EQ(read->feedback_value, 2);
    EXPECT_EQ(read->chatroom_id, 5);
    EXPECT_FALSE(read->isGroup());

    // Changes the room as well as the value: finding the row under room 6 proves that the update
    // writes chatroom_id too. Bob's row on the same message must keep value 2 and room 5.
    read->feedback_value = 4;
    read->chatroom_id = 6;
    EXPECT_TRUE(read->updateWithDB(db));
    EXPECT_EQ(FeedbackMessage::readWithDB(db, 6).size(), 1);
    const FeedbackMessagePtr other = FeedbackMessage::readLastWithDB(db, 9, QStringLiteral("bob"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->feedback_value, 2);
    EXPECT_EQ(other->chatroom_id, 5);

    EXPECT_TRUE(read->deleteWithDB(db));
    EXPECT_EQ(FeedbackMessage::readLastWithDB(db, 9, QStringLiteral("ann")), nullptr);
  });
  // Only bob's row is left after ann's was deleted.
  EXPECT_EQ(count(QStringLiteral("FeedbackMessge")), 1);
  EXPECT_TRUE(log.contains(QStringLiteral("update FeedbackMessge - sccess")));
  EXPECT_TRUE(log.contains(QStringLiteral("delete FeedbackMessge - sccess")));
}

TEST(FeedbackMessageRecord, DictionaryFormUsesTheClassRoomKeyAndTheTemplateWins) {
  auto group = reaction<FeedbackGroupMessge>(7, 9, QStringLiteral("ann"), 10, 42);
  group->feedback_comment = QString();  // nil: left out
  // Both the record ("ann") and the template ("zed") supply an owner, and the template's value
  // ends up in the result.
  QVariantMap dict = group->toDictionaryWithTemplate({{QStringLiteral("owner"), QStringLiteral("zed")}});
  EXPECT_EQ(dict.value(QStringLiteral("owner")).toString(), QStringLiteral("zed"));
  EXPECT_EQ(dict.value(QStringLiteral("group_id")).toInt(), 42);
  EXPECT_FALSE(dict.contains(QStringLiteral("chatroom_id")));
  EXPECT_FALSE(dict.contains(QStringLiteral("feedback_comment")));
  EXPECT_EQ(dict.value(QStringLiteral("global_id")).toLongLong(), 7);

  // The null comment was left out of the dictionary, so the record read from it keeps a null
  // comment and does not get an empty string.
  FeedbackGroupMessge back;
  ASSERT_TRUE(back.initWithDictionary(group->toDictionary()));
  EXPECT_EQ(back.chatroom_id, 42);
  EXPECT_EQ(back.owner, QStringLiteral("ann"));
  EXPECT_EQ(back.feedback_global_id, 9);
  EXPECT_TRUE(back.feedback_comment.isNull());

  FeedbackMessage person;
  // Both room keys are given: the person class takes 3 from chatroom_id and ignores the 42 under
  // group_id. A key that is absent, here global_id, leaves the field unset instead of 0.
  ASSERT_TRUE(person.initWithDictionary({{QStringLiteral("group_id"), 42}, {QStringLiteral("chatroom_id"), 3}}));
  EXPECT_EQ(person.chatroom_id, 3);
  EXPECT_FALSE(person.global_id.has_value());
}

// Equality depends on the receiver's class and on global_id, so it is not symmetric between the
// two classes.
TEST(FeedbackMessageRecord, CopiesKeepTheirClassAndEqualityNeedsIt) {
  auto group = reaction<FeedbackGroupMessge>(7, 9, QStringLiteral("ann"), 10);
  FeedbackMessagePtr copied = group->copy();
  EXPECT_TRUE(std::dynamic_pointer_cast<FeedbackGroupMessge>(copied));
  EXPECT_NE(copied.get(), group.get());
  EXPECT_EQ(copied->owner, QStringLiteral("ann"));

  // Owner, message and time all differ from the group record; only the id 7 is shared, and that is
  // enough. Changing it to 8 below ends the equality.
  auto person = reaction<FeedbackMessage>(7, 1, QStringLiteral("bob"), 1);
  EXPECT_TRUE(person->isEqual(*group));   // a subclass of the receiver's class
  EXPECT_FALSE(group->isEqual(*person));  // not of the receiver's class
  EXPECT_TRUE(group->isEqual(*copied));
  person->global_id = 8;
  EXPECT_FALSE(person->isEqual(*group));
}

class FeedbackMessageQueueTest : public recordtest::SignedInTest {};

TEST_F(FeedbackMessageQueueTest, FormsWithoutAHandleUseTheAccountDatabase) {
  EXPECT_TRUE(FeedbackMessage::listAll().isEmpty());
  // Two of the three records share id 3. The first one stays, the repeated one is dropped, and the
  // record after it is still stored, so one refused insert does not stop the batch.
  FeedbackGroupMessge::createModels({reaction<FeedbackGroupMessge>(3, 9, QStringLiteral("a"), 1),
                                     reaction<FeedbackGroupMessge>(3, 9, QStringLiteral("b"), 2),  // repeated id
                                     reaction<FeedbackGroupMessge>(1, 9, QStringLiteral("c"), 3)});
  const QList<FeedbackMessagePtr> all = FeedbackGroupMessge::listAll();
  EXPECT_EQ(owners(all), (QStringList{QStringLiteral("c"), QStringLiteral("a")}));  // by global id
  EXPECT_TRUE(FeedbackMessage::listAll().isEmpty());

  auto person = reaction<FeedbackMessage>(5, 9, QStringLiteral("d"), 4);
  EXPECT_TRUE(person->create());
  person->feedback_value = 4;
  person->update();
  // The stored duedate is 0, so the 99 can only come from the template, while feedback_value 4
  // shows that the update had reached the table.
  const QVariantList dicts = FeedbackMessage::allConvertToDictionaryWithTemplate({{QStringLiteral("duedate"), 99}});
  ASSERT_EQ(dicts.size(), 1);
  EXPECT_EQ(dicts[0].toMap().value(QStringLiteral("feedback_value")).toInt(), 4);
  EXPECT_EQ(dicts[0].toMap().value(QStringLiteral("duedate")).toInt(), 99);
  EXPECT_EQ(FeedbackMessage::allConvertToDictionary()[0].toMap().value(QStringLiteral("chatroom_id")).toInt(), 5);
  EXPECT_TRUE(person->deleteRecord());
  EXPECT_TRUE(FeedbackMessage::listAll().isEmpty());
}
