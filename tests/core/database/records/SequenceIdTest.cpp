/*
 * Checks how the two sequence-id records are stored, read back, ordered, compared and expired.
 * Records come from two small helpers and reach the database in two ways: through an explicit
 * connection inside an inDB block, or through the forms without a handle, which use the signed-in
 * account's database. The first way is covered by the RecordTest fixtures, the second by the
 * SignedInTest ones. Plain TEST cases cover equality and the dictionary form without touching a
 * database. Where a write gives no result to check, the tests look at the captured log or read the
 * row back.
 */
#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/ProcessedSequenceId.h"
#include "core/database/records/SequenceId.h"
#include "core/session/LoginManager.h"

using database::Connection;
using recordtest::LogCapture;

namespace {
// Builds a record in memory only; no row exists until the caller runs createWithDB or create on
// it.
SequenceIdPtr position(const QString& topic, std::optional<qint64> sequenceId, std::optional<quint64> serverTime) {
  auto record = std::make_shared<SequenceId>();
  record->topic = topic;
  record->sequence_id = sequenceId;
  record->server_time = serverTime;
  return record;
}

// A nullopt argument leaves the field nil, which the equality and createModels tests use to get a
// record without a key.
ProcessedSequenceIdPtr processed(std::optional<qint64> sequenceId, std::optional<qint64> createTime) {
  auto record = std::make_shared<ProcessedSequenceId>();
  record->sequence_id = sequenceId;
  record->create_time = createTime;
  return record;
}
}  // namespace

class SequenceIdTest : public recordtest::RecordTest {};

TEST_F(SequenceIdTest, FetchPositionIsCreatedOnceThenUpdated) {
  const QString topic = QStringLiteral("user/ann/MessageBox");
  LogCapture log;
  inDB([&](Connection& db) {
    // An unknown topic gives 0 here but nullptr from readTopic, so the time alone does not tell a
    // missing row from a stored 0.
    EXPECT_EQ(SequenceId::getServerTimeByTopic(topic, db), 0u);
    EXPECT_EQ(SequenceId::readTopic(topic, db), nullptr);

    // A failing ASSERT leaves just this lambda, not the test body, so the log check after the
    // block still runs.
    ASSERT_TRUE(position(topic, 41, 1700000000123ULL)->createWithDB(db));
    // A second insert of the topic fails and leaves the row as it was.
    EXPECT_FALSE(position(topic, 99, 1ULL)->createWithDB(db));
    EXPECT_EQ(SequenceId::getServerTimeByTopic(topic, db), 1700000000123ULL);

    SequenceIdPtr row = SequenceId::readTopic(topic, db);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->sequence_id, 41);
    // Both values change while the topic stays, so the update has to find the row by its topic.
    row->sequence_id = 42;
    row->server_time = 1700000009999ULL;
    EXPECT_TRUE(row->updateWithDB(db));
    EXPECT_EQ(SequenceId::readTopic(topic, db)->sequence_id, 42);
    EXPECT_EQ(SequenceId::getServerTimeByTopic(topic, db), 1700000009999ULL);
  });
  // The comparison is exact, spelling included, so this text must match the logged one letter for
  // letter. One line also means that neither insert logged anything under this filter.
  EXPECT_EQ(log.lines(QStringLiteral("update")), QStringList{QStringLiteral("update sccess")});
}

TEST_F(SequenceIdTest, MaxIsNilOnEmptyTableAndTheLastDeliveredOnATie) {
  inDB([](Connection& db) {
    EXPECT_EQ(SequenceId::maxWithDB(db), nullptr);
    ASSERT_TRUE(position(QStringLiteral("a"), 7, 1)->createWithDB(db));
    ASSERT_TRUE(position(QStringLiteral("b"), 9, 2)->createWithDB(db));
    // "b" and "c" tie on 9 and the later insert wins. "d" has the highest server time, 4, yet
    // loses with its id of 3, so the time has no say in the maximum.
    ASSERT_TRUE(position(QStringLiteral("c"), 9, 3)->createWithDB(db));
    ASSERT_TRUE(position(QStringLiteral("d"), 3, 4)->createWithDB(db));
    SequenceIdPtr max = SequenceId::maxWithDB(db);
    ASSERT_TRUE(max);
    EXPECT_EQ(max->sequence_id, 9);
    EXPECT_EQ(max->topic, QStringLiteral("c"));
    EXPECT_EQ(max->server_time, 3u);
  });
}

TEST(SequenceIdRecord, DictionaryFormHasNoServerTime) {
  SequenceIdPtr record = position(QStringLiteral("t"), 5, 77);
  // The whole map is compared, so a server_time entry holding 77 would fail as an extra key.
  EXPECT_EQ(record->toDictionary(),
            (QVariantMap{{QStringLiteral("topic"), QStringLiteral("t")}, {QStringLiteral("sequence_id"), 5}}));
  // A template entry wins over the record's own value: the record holds 5, the template 6, and 6
  // comes out.
  EXPECT_EQ(record->toDictionaryWithTemplate({{QStringLiteral("sequence_id"), 6}})[QStringLiteral("sequence_id")], 6);

  SequenceId fromDict;
  // The id arrives as the text "12" and is converted to the number 12, while the server_time entry
  // is ignored on the way in just as it is left out on the way out.
  fromDict.initWithDictionary({{QStringLiteral("topic"), QStringLiteral("x")},
                               {QStringLiteral("sequence_id"), QStringLiteral("12")},
                               {QStringLiteral("server_time"), 9}});
  EXPECT_EQ(fromDict.topic, QStringLiteral("x"));
  EXPECT_EQ(fromDict.sequence_id, 12);
  EXPECT_FALSE(fromDict.server_time.has_value());
  // Equality looks at the topic alone: ids 12 and 1 differ, yet the records are equal.
  EXPECT_TRUE(fromDict.isEqual(*position(QStringLiteral("x"), 1, 1)));
  EXPECT_FALSE(fromDict.isEqual(*position(QStringLiteral("y"), 12, 1)));
  // Two separate records without a topic are not equal, although their other values match.
  EXPECT_FALSE(position(QString(), 1, 1)->isEqual(*position(QString(), 1, 1)));
  // Another record class never equals, whatever its key.
  EXPECT_FALSE(position(QString(), 1, 1)->isEqual(*processed(1, 1)));
}

class ProcessedSequenceIdTest : public recordtest::RecordTest {};

TEST_F(ProcessedSequenceIdTest, ProcessedIdsAreFoundAndRepeatsFail) {
  inDB([](Connection& db) {
    EXPECT_EQ(ProcessedSequenceId::readBySequenceId(500, db), nullptr);
    EXPECT_EQ(ProcessedSequenceId::maxWithDB(db), nullptr);
    ASSERT_TRUE(processed(500, 1700000000000LL)->createWithDB(db));
    ASSERT_TRUE(processed(501, 1700000000001LL)->createWithDB(db));
    // The repeated id is refused despite its different create time; the read below still finds
    // 1700000000000, not 5.
    EXPECT_FALSE(processed(500, 5)->createWithDB(db));
    ProcessedSequenceIdPtr found = ProcessedSequenceId::readBySequenceId(500, db);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->create_time, 1700000000000LL);
    EXPECT_EQ(ProcessedSequenceId::maxWithDB(db)->sequence_id, 501);

    // The record that was read back can itself be changed, written and deleted; its sequence id
    // picks the row.
    found->create_time = 1;
    EXPECT_TRUE(found->updateWithDB(db));
    EXPECT_EQ(ProcessedSequenceId::readBySequenceId(500, db)->create_time, 1);
    EXPECT_TRUE(found->deleteWithDB(db));
    EXPECT_EQ(ProcessedSequenceId::readBySequenceId(500, db), nullptr);
  });
}

TEST_F(ProcessedSequenceIdTest, ExpiryRemovesOnlyRowsStrictlyBelowThirtyDays) {
  // The limit moves with the clock's second; retry when a second boundary fell inside the run.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    // 2592000000 ms is 30 × 86400 × 1000. With before = 1700000000 the limit is 1697408000000, so
    // row 1 at 1697407999999 has to go while row 2, exactly on the limit, stays.
    const qint64 limit = before * 1000 - 2592000000LL;
    inDB([&](Connection& db) {
      // An abandoned attempt leaves its rows behind, and inserting ids 1 to 4 again would then
      // fail as repeats.
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM ProcessedSequenceId")));
      ASSERT_TRUE(processed(1, limit - 1)->createWithDB(db));
      ASSERT_TRUE(processed(2, limit)->createWithDB(db));
      ASSERT_TRUE(processed(3, limit + 1)->createWithDB(db));
      ASSERT_TRUE(processed(4, before * 1000)->createWithDB(db));
      ASSERT_TRUE(ProcessedSequenceId::deleteExpiredWithDB(db));
    });
    // If the second changed, the deletion may have used a limit 1000 ms higher and taken rows 2
    // and 3 as well. Nothing is judged in that case and the attempt starts over.
    if (QDateTime::currentSecsSinceEpoch() != before) continue;
    inDB([](Connection& db) {
      EXPECT_EQ(ProcessedSequenceId::readBySequenceId(1, db), nullptr);
      EXPECT_TRUE(ProcessedSequenceId::readBySequenceId(2, db));
      EXPECT_TRUE(ProcessedSequenceId::readBySequenceId(3, db));
      EXPECT_TRUE(ProcessedSequenceId::readBySequenceId(4, db));
    });
    return;
  }
  // Reached when all five attempts were abandoned, so a run that checked nothing cannot pass.
  FAIL() << "the clock kept crossing a second";
}

TEST(ProcessedSequenceIdRecord, EqualityNeedsBothIdsAndDictionaryForm) {
  ProcessedSequenceIdPtr nil1 = processed(std::nullopt, 1);
  ProcessedSequenceIdPtr nil2 = processed(std::nullopt, 1);
  // Without an id a record equals itself but no other record, even one with the same create time.
  EXPECT_TRUE(nil1->isEqual(*nil1));
  EXPECT_FALSE(nil1->isEqual(*nil2));
  // The create times 1 and 2 differ, but the shared id 3 decides.
  EXPECT_TRUE(processed(3, 1)->isEqual(*processed(3, 2)));
  EXPECT_FALSE(processed(3, 1)->isEqual(*nil1));

  // A nil field is left out of the map rather than stored as an invalid value.
  EXPECT_EQ(processed(3, std::nullopt)->toDictionary(), (QVariantMap{{QStringLiteral("sequence_id"), 3}}));
  ProcessedSequenceId fromDict;
  // In the other direction an invalid QVariant becomes nil, not 0.
  fromDict.initWithDictionary({{QStringLiteral("create_time"), 10}, {QStringLiteral("sequence_id"), QVariant()}});
  EXPECT_EQ(fromDict.create_time, 10);
  EXPECT_FALSE(fromDict.sequence_id.has_value());
}

// Forms without a handle, on the signed-in account's database.
class SequenceIdSignedInTest : public recordtest::SignedInTest {};

TEST_F(SequenceIdSignedInTest, QueueFormsWriteAndReadTheAccountDatabase) {
  // An empty table lists as nullopt, not as an empty list, whereas the dictionary form gives an
  // empty list. Callers have to handle both.
  EXPECT_FALSE(SequenceId::listAll().has_value());
  EXPECT_TRUE(SequenceId::allConvertToDictionary().isEmpty());
  EXPECT_EQ(SequenceId::max(), nullptr);

  SequenceIdPtr a = position(QStringLiteral("a"), 20, 200);
  ASSERT_TRUE(a->create());
  ASSERT_TRUE(position(QStringLiteral("b"), 10, 100)->create());
  a->sequence_id = 30;
  // The result is not looked at here; the read on the next line shows whether the write happened.
  a->update();
  EXPECT_EQ(SequenceId::readTopic(QStringLiteral("a"))->sequence_id, 30);
  EXPECT_EQ(SequenceId::max()->topic, QStringLiteral("a"));

  const auto all = SequenceId::listAll();
  ASSERT_TRUE(all.has_value());
  ASSERT_EQ(all->size(), 2);
  // "a" was inserted first but comes second, because the list runs by ascending id: 10 before 30.
  EXPECT_EQ(all->at(0)->topic, QStringLiteral("b"));
  // The template's "x" is added to both dictionaries, and they keep the order of the list.
  EXPECT_EQ(SequenceId::allConvertToDictionaryWithTemplate({{QStringLiteral("x"), 1}}),
            (QVariantList{QVariantMap{{QStringLiteral("topic"), QStringLiteral("b")},
                                      {QStringLiteral("sequence_id"), 10},
                                      {QStringLiteral("x"), 1}},
                          QVariantMap{{QStringLiteral("topic"), QStringLiteral("a")},
                                      {QStringLiteral("sequence_id"), 30},
                                      {QStringLiteral("x"), 1}}}));

  EXPECT_TRUE(a->deleteRecord());
  EXPECT_EQ(SequenceId::readTopic(QStringLiteral("a")), nullptr);
}

TEST_F(SequenceIdSignedInTest, CreateModelsKeepsGoingAfterAFailedInsert) {
  ASSERT_TRUE(position(QStringLiteral("dup"), 1, 1)->create());
  LogCapture log;
  // The failing record sits in the middle, so finding "last" in the table proves the loop went on
  // after the failure.
  SequenceId::createModels({position(QStringLiteral("first"), 5, 50), position(QStringLiteral("dup"), 6, 60),
                            position(QStringLiteral("last"), 7, 70)});
  EXPECT_EQ(log.lines(QStringLiteral("createModels")),
            QStringList{QStringLiteral("createModels -- create SequenceId fail -- dup")});
  const auto all = SequenceId::listAll();
  ASSERT_TRUE(all.has_value());
  ASSERT_EQ(all->size(), 3);
  EXPECT_EQ(all->at(1)->topic, QStringLiteral("first"));
  EXPECT_EQ(all->at(1)->server_time, 0u);  // createModels stores no server time
  EXPECT_EQ(all->at(2)->topic, QStringLiteral("last"));
  // The refused insert did not replace the stored 1 with its own 6.
  EXPECT_EQ(SequenceId::readTopic(QStringLiteral("dup"))->sequence_id, 1);
}

TEST_F(SequenceIdSignedInTest, FormsWithoutAQueueDoNothing) {
  // Inside a block of the same queue the forms refuse at once instead of waiting on themselves.
  inDB([](Connection&) {
    EXPECT_FALSE(position(QStringLiteral("inner"), 1, 1)->create());
    EXPECT_EQ(SequenceId::readTopic(QStringLiteral("inner")), nullptr);
  });
  // Outside the block the queue can be used again, so nullptr now means the row is absent and not
  // that the read was refused.
  EXPECT_EQ(SequenceId::readTopic(QStringLiteral("inner")), nullptr);

  // Nobody signed in: there is no queue or pool.
  LoginManager::instance().setLoginAccountName(QStringLiteral(""));
  // The reset drops the queue still held for the earlier account. The ASSERT below confirms this,
  // since the refusals that follow depend on there being none.
  DataBaseManager::instance().resetForTesting();
  ASSERT_EQ(DataBaseManager::instance().getDBQueue(), nullptr);
  EXPECT_FALSE(position(QStringLiteral("t"), 1, 1)->create());
  EXPECT_FALSE(position(QStringLiteral("t"), 1, 1)->deleteRecord());
  EXPECT_FALSE(SequenceId::listAll().has_value());
  EXPECT_FALSE(ProcessedSequenceId::listAll().has_value());
  LogCapture log;
  // The failure of this form is visible in the log alone.
  processed(1, 1)->update();
  EXPECT_EQ(log.lines(QStringLiteral("update")), QStringList{QStringLiteral("update fail")});
}

class ProcessedSequenceIdSignedInTest : public recordtest::SignedInTest {};

TEST_F(ProcessedSequenceIdSignedInTest, PoolListAndQueueWrites) {
  EXPECT_FALSE(ProcessedSequenceId::listAll().has_value());
  ProcessedSequenceIdPtr first = processed(9, 90);
  ASSERT_TRUE(first->create());
  ASSERT_TRUE(processed(8, 80)->create());
  LogCapture log;
  first->create_time = 91;
  first->update();
  EXPECT_EQ(log.lines(QStringLiteral("update")), QStringList{QStringLiteral("update sccess")});

  const auto all = ProcessedSequenceId::listAll();
  ASSERT_TRUE(all.has_value());
  ASSERT_EQ(all->size(), 2);
  // 8 was stored after 9 but leads the list, which again runs by ascending id.
  EXPECT_EQ(all->at(0)->sequence_id, 8);
  EXPECT_EQ(all->at(1)->create_time, 91);
  EXPECT_EQ(ProcessedSequenceId::allConvertToDictionary().size(), 2);

  // 8 is a repeat and the record without an id is refused, so just 10 is added: 2 rows become 3. A
  // missing id is logged as "(null)".
  ProcessedSequenceId::createModels({processed(8, 1), processed(std::nullopt, 2), processed(10, 100)});
  EXPECT_EQ(log.lines(QStringLiteral("createModels")),
            (QStringList{QStringLiteral("createModels -- create ProcessedSequenceId fail -- 8"),
                         QStringLiteral("createModels -- create ProcessedSequenceId fail -- (null)")}));
  EXPECT_EQ(ProcessedSequenceId::listAll()->size(), 3);
  // Removes id 9 and leaves 8 and 10.
  EXPECT_TRUE(first->deleteRecord());
  EXPECT_EQ(ProcessedSequenceId::listAll()->size(), 2);
}
