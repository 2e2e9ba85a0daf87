/*
 * Checks a task record from its in-memory list through to its database row. A record carries a
 * list of topic items and a JSON text that have to agree: editing the list rewrites the text, and
 * setting the text changes what the next read parses. The plain tests cover that pairing, the
 * merge rules and equality. The fixture tests then store, read, update and delete rows, first
 * through an explicit Connection inside inDB and finally through the overloads that take none.
 */
#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "core/engine/MessageApiRecords.h"
#include "core/engine/UpdateMessageTask.h"

using database::Connection;
using recordtest::LogCapture;

namespace {

QVariantMap item(const QString& topic, qint64 sequenceId, qint64 finished = 0) {
  return DNMRWebApi_GetMessage_Input::initWithTopic(topic, sequenceId, finished, 0)->toDictionary();
}

// The topics of a list, in order, with the sequence ids that tell versions apart.
QStringList topicsOf(const std::optional<QVariantList>& list) {
  QStringList topics;
  // A missing list gets its own marker, because an empty list already yields an empty QStringList
  // and the two must not compare equal.
  if (!list) return {QStringLiteral("(nil)")};
  for (const QVariant& entry : *list) {
    const QVariantMap map = entry.toMap();
    // An item without a topic gives an empty left side, so a map holding just sequence id 4 reads
    // ":4".
    topics.append(map.value(QStringLiteral("topic")).toString() + QLatin1Char(':') +
                  map.value(QStringLiteral("sequence_id")).toString());
  }
  return topics;
}

// Writes the row with plain SQL so that new_messages can hold text that is not a list. ASSERT_TRUE
// needs a void function and leaves only this helper on failure; the calling test carries on.
void storeRaw(Connection& db, int type, const QVariant& newMessages) {
  ASSERT_TRUE(db.executeUpdate(
      QStringLiteral(
          "INSERT INTO UpdateMessageTask (type, time, current_sequence_id, new_messages) VALUES (?, 1, 2, ?)"),
      {type, newMessages}));
}

}  // namespace

TEST(UpdateMessageTaskList, ListAndTextAlwaysAgree) {
  // Building with no list gives an empty list, not a missing one, and the text is "[]" from the
  // start.
  const auto none = UpdateMessageTask::initWithType(2, 1709290800, 55, std::nullopt);
  EXPECT_EQ(none->messages(), QVariantList());
  EXPECT_EQ(none->messagesString(), QStringLiteral("[]"));

  const auto task = UpdateMessageTask::initWithType(2, 1709290800, 55, QVariantList{item("user/a/MessageBox", 9, 3)});
  // The comparison is exact, so it fixes the sorted keys, the compact spacing and the escaped
  // slashes; a JSON writer that leaves "/" plain would fail here.
  EXPECT_EQ(task->messagesString(),
            QStringLiteral(
                R"([{"finished_sequence_id":3,"sequence_id":9,"topic":"user\/a\/MessageBox","totalFailCount":0}])"));

  // A text set later is what the next read parses.
  task->setMessagesString(QStringLiteral(R"([{"topic":"x","sequence_id":1}])"));
  EXPECT_EQ(topicsOf(task->messages()), QStringList{QStringLiteral("x:1")});
  // Broken JSON, valid JSON whose root is an object, and a null string all read as no list, which
  // callers can tell apart from an empty one.
  for (const QString& bad : {QStringLiteral("not json"), QStringLiteral(R"({"topic":"x"})"), QString()}) {
    task->setMessagesString(bad);
    EXPECT_EQ(task->messages(), std::nullopt) << bad.toStdString();
  }
}

TEST(UpdateMessageTaskList, MergeAndRemoveByTopic) {
  const auto task = UpdateMessageTask::initWithType(
      2, 1, 2, QVariantList{item("A", 1), item("B", 1), item("C", 1), QVariantMap{{QStringLiteral("sequence_id"), 4}}});

  // The incoming B:2 replaces B:1 and moves to the front, while the others keep their order,
  // including the item without a topic.
  task->messagesAddObjectsFromArray({item("B", 2)});
  EXPECT_EQ(topicsOf(task->messages()), (QStringList{"B:2", "A:1", "C:1", ":4"}));
  // The text follows the list, so a saved row reads back the same.
  const auto reread = task->copy();
  EXPECT_EQ(topicsOf(reread->messages()), (QStringList{"B:2", "A:1", "C:1", ":4"}));

  task->messagesRemoveObjectsFromArray({item("X", 9)});
  EXPECT_EQ(topicsOf(task->messages()), (QStringList{"B:2", "A:1", "C:1", ":4"}));
  // An item without a topic matches nothing.
  task->messagesRemoveObjectsFromArray({QVariantMap{{QStringLiteral("sequence_id"), 4}}});
  EXPECT_EQ(topicsOf(task->messages()), (QStringList{"B:2", "A:1", "C:1", ":4"}));
  // Removal compares topics alone: sequence id 7 still removes the held B:2.
  task->messagesRemoveObjectsFromArray({item("B", 7)});
  EXPECT_EQ(topicsOf(task->messages()), (QStringList{"A:1", "C:1", ":4"}));

  // Merging into a row whose stored text is no list starts from an empty one.
  task->setMessagesString(QStringLiteral("garbage"));
  task->messagesAddObjectsFromArray({item("D", 1)});
  EXPECT_EQ(topicsOf(task->messages()), QStringList{"D:1"});
}

TEST(UpdateMessageTaskList, EqualityIsByType) {
  const auto a = UpdateMessageTask::initWithType(2, 1, 2, std::nullopt);
  // Time, sequence id and list all differ from the first record, yet the two are equal; the third
  // matches the first in everything but type and is not.
  const auto b = UpdateMessageTask::initWithType(2, 9, 9, QVariantList{item("A", 1)});
  const auto c = UpdateMessageTask::initWithType(1, 1, 2, std::nullopt);
  EXPECT_TRUE(a->isEqual(*b));
  EXPECT_FALSE(a->isEqual(*c));
}

class UpdateMessageTaskTest : public recordtest::RecordTest {};

TEST_F(UpdateMessageTaskTest, OneRowPerTypeWrittenReadAndDeleted) {
  LogCapture log;
  inDB([](Connection& db) {
    EXPECT_EQ(UpdateMessageTask::readType(2, db), nullptr);
    // This sequence id is 2^53 + 1, which a double cannot hold, so a detour through floating point
    // on the way to or from the row would change it.
    const auto task = UpdateMessageTask::initWithType(2, 1709290800, 9007199254740993LL, QVariantList{item("A", 5)});
    ASSERT_TRUE(task->createWithDB(db));
    // Creating is a pure insert: a second row of type 2 is refused, and the read below still finds
    // the first one's values.
    EXPECT_FALSE(UpdateMessageTask::initWithType(2, 1, 1, std::nullopt)->createWithDB(db));

    const auto stored = UpdateMessageTask::readType(2, db);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, 2);
    EXPECT_EQ(stored->time, 1709290800);
    EXPECT_EQ(stored->current_sequence_id, 9007199254740993LL);
    EXPECT_EQ(topicsOf(stored->messages()), QStringList{"A:5"});
    // A copy of a record read from a row reads back the same list.
    EXPECT_EQ(topicsOf(stored->copy()->messages()), QStringList{"A:5"});

    stored->messagesAddObjectsFromArray({item("B", 6)});
    stored->current_sequence_id = 70;
    EXPECT_TRUE(stored->updateWithDB(db));
    const auto updated = UpdateMessageTask::readType(2, db);
    EXPECT_EQ(updated->current_sequence_id, 70);
    EXPECT_EQ(topicsOf(updated->messages()), (QStringList{"B:6", "A:5"}));

    EXPECT_TRUE(updated->deleteWithDB(db));
    EXPECT_EQ(UpdateMessageTask::readType(2, db), nullptr);
  });
  // Just the one updateWithDB call leaves a matching line; the creates and the delete add none.
  // The logged wording is matched letter for letter.
  EXPECT_EQ(log.lines(QStringLiteral("update ")), QStringList{QStringLiteral("update sccess")});
}

TEST_F(UpdateMessageTaskTest, UpdateThatCannotRunLogsFail) {
  LogCapture log;
  inDB([](Connection& db) {
    // Without the table each statement fails while the connection itself stays usable, which
    // reaches the failure paths.
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("DROP TABLE UpdateMessageTask")));
    EXPECT_FALSE(UpdateMessageTask::initWithType(1, 1, 1, std::nullopt)->updateWithDB(db));
    EXPECT_FALSE(UpdateMessageTask::initWithType(1, 1, 1, std::nullopt)->createWithDB(db));
    EXPECT_FALSE(UpdateMessageTask::deleteTableWithDB(db));
  });
  EXPECT_EQ(log.lines(QStringLiteral("update ")), QStringList{QStringLiteral("update fail")});
}

TEST_F(UpdateMessageTaskTest, CurrentSequenceIdFindsEitherType) {
  inDB([](Connection& db) {
    ASSERT_TRUE(UpdateMessageTask::initWithType(1, 1, 40, std::nullopt)->createWithDB(db));
    ASSERT_TRUE(UpdateMessageTask::initWithType(2, 1, 55, std::nullopt)->createWithDB(db));
    // The lookup takes no type: 40 finds the type 1 row and 55 the type 2 row, while 41, near but
    // not equal, finds nothing.
    EXPECT_EQ(UpdateMessageTask::readByCurrentSequenceId(40, db)->type, 1);
    EXPECT_EQ(UpdateMessageTask::readByCurrentSequenceId(55, db)->type, 2);
    EXPECT_EQ(UpdateMessageTask::readByCurrentSequenceId(41, db), nullptr);
  });
}

TEST_F(UpdateMessageTaskTest, StoredTextThatIsNoListReadsBackAsNoList) {
  inDB([](Connection& db) {
    storeRaw(db, 1, QStringLiteral("{not json"));
    storeRaw(db, 2, QStringLiteral(R"({"topic":"A"})"));
    // An invalid QVariant binds as SQL NULL, so this row has no text at all. As with the other
    // two, the row itself still loads and only its list is missing.
    storeRaw(db, 3, QVariant());
    for (int type : {1, 2, 3}) {
      const auto task = UpdateMessageTask::readType(type, db);
      ASSERT_TRUE(task);
      EXPECT_EQ(task->messages(), std::nullopt) << type;
    }
    EXPECT_TRUE(UpdateMessageTask::deleteTableWithDB(db));
  });
  EXPECT_EQ(count(QStringLiteral("UpdateMessageTask")), 0);
}

class UpdateMessageTaskQueueTest : public recordtest::SignedInTest {};

TEST_F(UpdateMessageTaskQueueTest, QueueAndPoolFormsOnTheSignedInAccount) {
  // With no rows the result is nullopt rather than an empty list, and it is so again once both
  // rows are deleted at the end.
  EXPECT_EQ(UpdateMessageTask::listAll(), std::nullopt);
  EXPECT_EQ(UpdateMessageTask::readType(1), nullptr);

  const auto unfinished = UpdateMessageTask::initWithType(2, 1709290800, 55, QVariantList{item("A", 5)});
  const auto finished = UpdateMessageTask::initWithType(1, 1709290700, 40, std::nullopt);
  ASSERT_TRUE(unfinished->create());
  ASSERT_TRUE(finished->create());
  EXPECT_FALSE(UpdateMessageTask::initWithType(1, 1, 1, std::nullopt)->create());

  const auto all = UpdateMessageTask::listAll();
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 2);
  // Type 1 comes first although it was inserted second. It also has the earlier time and the lower
  // sequence id, so ordering by any of the three would pass.
  EXPECT_EQ(all->at(0)->type, 1);
  EXPECT_EQ(all->at(1)->type, 2);
  EXPECT_EQ(topicsOf(all->at(1)->messages()), QStringList{"A:5"});

  // Taking out the last item leaves an empty list, so the row is expected to hold "[]" after the
  // update. The update's outcome is checked through the fresh read.
  unfinished->messagesRemoveObjectsFromArray({item("A", 0)});
  unfinished->update();
  const auto read = UpdateMessageTask::readType(2);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->messagesString(), QStringLiteral("[]"));

  EXPECT_TRUE(finished->deleteRecord());
  EXPECT_EQ(UpdateMessageTask::readType(1), nullptr);
  // Deletes by type alone, with no record loaded, unlike deleteRecord above.
  EXPECT_TRUE(UpdateMessageTask::deleteType(2));
  EXPECT_EQ(UpdateMessageTask::listAll(), std::nullopt);
}
