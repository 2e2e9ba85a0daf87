#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "core/database/ResultSet.h"
#include "core/database/records/AskKey.h"
#include "core/database/records/UnFinishedControl.h"

using database::Connection;
using recordtest::LogCapture;

namespace {
UnFinishedControlPtr job(int type, const QString& payload) {
  auto record = std::make_shared<UnFinishedControl>();
  record->control_type = type;
  record->payload = payload;
  return record;
}
}  // namespace

class UnFinishedControlTest : public recordtest::RecordTest {};

TEST_F(UnFinishedControlTest, JobsAreStoredListedByTypeAndRemoved) {
  LogCapture log;
  inDB([](Connection& db) {
    EXPECT_TRUE(UnFinishedControl::listWithControlType(UnFinishedControl::kDeleteForMe, db).isEmpty());
    UnFinishedControlPtr a =
        job(UnFinishedControl::kDeleteForMe, QStringLiteral("{\"chatroomName\":\"p-ann\",\"globalId\":[1,2]}"));
    UnFinishedControlPtr b = job(UnFinishedControl::kDraftSync, QStringLiteral("{\"topic\":\"t\"}"));
    UnFinishedControlPtr c =
        job(UnFinishedControl::kDeleteForMe, QStringLiteral("{\"chatroomName\":\"g-7\",\"globalId\":[3]}"));
    ASSERT_TRUE(a->createWithDB(db));
    ASSERT_TRUE(b->createWithDB(db));
    ASSERT_TRUE(c->createWithDB(db));
    ASSERT_TRUE(a->identifier && b->identifier && c->identifier);
    EXPECT_NE(*a->identifier, *c->identifier);

    QList<UnFinishedControlPtr> deletes = UnFinishedControl::listWithControlType(UnFinishedControl::kDeleteForMe, db);
    ASSERT_EQ(deletes.size(), 2);
    EXPECT_TRUE(deletes[0]->isEqual(*a) || deletes[0]->isEqual(*c));
    EXPECT_EQ(UnFinishedControl::listWithControlType(UnFinishedControl::kDraftSync, db)[0]->payload,
              QStringLiteral("{\"topic\":\"t\"}"));

    a->payload = QStringLiteral("{}");
    EXPECT_TRUE(a->updateWithDB(db));
    EXPECT_TRUE(c->deleteWithDB(db));
    deletes = UnFinishedControl::listWithControlType(UnFinishedControl::kDeleteForMe, db);
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(deletes[0]->identifier, a->identifier);
    EXPECT_EQ(deletes[0]->payload, QStringLiteral("{}"));
    UnFinishedControl::deleteAllWithDB(db);
    EXPECT_TRUE(UnFinishedControl::listWithControlType(UnFinishedControl::kDraftSync, db).isEmpty());
  });
  EXPECT_EQ(log.lines(QStringLiteral("create")).size(), 3);
  EXPECT_TRUE(log.contains(QStringLiteral("create UnFinishedControl - sccess")));
  EXPECT_TRUE(log.contains(QStringLiteral("update UnFinishedControl - sccess")));
  EXPECT_TRUE(log.contains(QStringLiteral("delete UnFinishedControl - sccess")));
  EXPECT_TRUE(log.contains(QStringLiteral("delete All UnFinishedControl - sccess")));
}

TEST_F(UnFinishedControlTest, AFailedInsertLeavesTheIdentifierEmpty) {
  LogCapture log;
  inDB([](Connection& db) {
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("DROP TABLE UnFinishedControl")));
    UnFinishedControlPtr failed = job(UnFinishedControl::kDeleteRooms, QStringLiteral("{}"));
    EXPECT_FALSE(failed->createWithDB(db));
    EXPECT_FALSE(failed->identifier.has_value());
    EXPECT_TRUE(UnFinishedControl::listWithControlType(UnFinishedControl::kDeleteRooms, db).isEmpty());
  });
  EXPECT_EQ(log.lines(QStringLiteral("create")), QStringList{QStringLiteral("create UnFinishedControl - fail")});
}

TEST(UnFinishedControlRecord, EqualityByIdentifierAndNoOtherForms) {
  UnFinishedControl a;
  UnFinishedControl b;
  EXPECT_TRUE(a.isEqual(a));
  EXPECT_FALSE(a.isEqual(b));  // neither has an identifier
  a.identifier = 4;
  b.identifier = 4;
  b.control_type = 70;
  EXPECT_TRUE(a.isEqual(b));
  EXPECT_EQ(b.copy()->control_type, 70);
  EXPECT_FALSE(a.initWithDictionary({{QStringLiteral("id"), 1}}));
  EXPECT_TRUE(a.toDictionary().isEmpty());
  EXPECT_FALSE(a.create());
  EXPECT_FALSE(a.deleteRecord());
}

class AskKeyTest : public recordtest::RecordTest {};

TEST_F(AskKeyTest, RequestRowIsSavedOncePerAccountAndHashId) {
  inDB([](Connection& db) {
    EXPECT_EQ(AskKey::getAskKeyFromAccount(QStringLiteral("ann"), 900, 2, db), nullptr);
    ASSERT_TRUE(AskKey::saveAskKeyRecord(QStringLiteral("ann"), 900, 2, 1700000000.5, db));
    // Another row for the same account and hash id fails whatever the hash type.
    EXPECT_FALSE(AskKey::saveAskKeyRecord(QStringLiteral("ann"), 900, 5, 1700000001.0, db));
    EXPECT_TRUE(AskKey::saveAskKeyRecord(QStringLiteral("bob"), 900, 2, 1700000001.0, db));

    AskKeyPtr row = AskKey::getAskKeyFromAccount(QStringLiteral("ann"), 900, 2, db);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->account, QStringLiteral("ann"));
    EXPECT_EQ(row->hashID, 900);
    EXPECT_EQ(row->hashType, 2);
    EXPECT_DOUBLE_EQ(*row->sendTime, 1700000000.5);
    EXPECT_EQ(row->coldDown(), 0);
    EXPECT_EQ(AskKey::getAskKeyFromAccount(QStringLiteral("ann"), 900, 5, db), nullptr);

    row->sendTime = 1700086400.0;
    row->udpateSendTimeWithDB(db);
    row->setColdDown(14);
    row->udpateColdDownWithDB(db);
    AskKeyPtr again = AskKey::getAskKeyFromAccount(QStringLiteral("ann"), 900, 2, db);
    EXPECT_DOUBLE_EQ(*again->sendTime, 1700086400.0);
    EXPECT_EQ(again->coldDown(), 14);
    // Bob's row is untouched.
    EXPECT_EQ(AskKey::getAskKeyFromAccount(QStringLiteral("bob"), 900, 2, db)->coldDown(), 0);

    AskKey::deleteAllAskKeyRecord(db);
    EXPECT_EQ(AskKey::getAskKeyFromAccount(QStringLiteral("bob"), 900, 2, db), nullptr);
  });
}

TEST_F(AskKeyTest, PeriodDeleteKeepsRowsAtEitherBound) {
  inDB([](Connection& db) {
    const double times[] = {100.0, 100.5, 150.0, 199.5, 200.0};
    qint64 hash = 1;
    for (double t : times) ASSERT_TRUE(AskKey::saveAskKeyRecord(QStringLiteral("ann"), hash++, 2, t, db));
    AskKey::deleteAskKeyRecordFrom(100.0, 200.0, db);
    QList<qint64> kept;
    for (qint64 h = 1; h <= 5; ++h)
      if (AskKey::getAskKeyFromAccount(QStringLiteral("ann"), h, 2, db)) kept.append(h);
    EXPECT_EQ(kept, (QList<qint64>{1, 5}));
  });
}
