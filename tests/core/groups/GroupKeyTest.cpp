// The group's own message keys in table GroupKey.
#include <gtest/gtest.h>

#include "GroupInfoTestSupport.h"

using database::Connection;
using namespace groupinfotest;

class GroupKeyTest : public GroupInfoTest {
 protected:
  int rows(qint64 groupId) {
    int n = -1;
    inDB([&](Connection& db) {
      database::ResultSet rs =
          db.executeQuery(QStringLiteral("SELECT count(*) FROM GroupKey WHERE group_id = ?"), {groupId});
      if (rs.next()) n = static_cast<int>(rs.longLongIntForColumn(0));
      rs.close();
    });
    return n;
  }
};

TEST_F(GroupKeyTest, CurrentAndOlderVersionsAreReadBack) {
  GroupInfoPtr g = group(1);
  g->keyVer = 1;
  g->addGroupEncrypt(QStringLiteral("key-v1"));
  g->keyVer = 2;
  inDB([&](Connection& db) { g->addGroupEncrypt(QStringLiteral("key-v2"), db); });
  EXPECT_EQ(g->getGroupEncrypt(), QStringLiteral("key-v2"));
  EXPECT_EQ(g->getGroupEncryptWithHashId(1), QStringLiteral("key-v1"));
  inDB([&](Connection& db) {
    EXPECT_EQ(g->getGroupEncryptWithDB(db), QStringLiteral("key-v2"));
    EXPECT_EQ(g->getGroupEncryptWithHashId(1, db), QStringLiteral("key-v1"));
  });
  EXPECT_TRUE(g->getGroupEncryptWithHashId(3).isNull());
}

TEST_F(GroupKeyTest, ASecondKeyOfTheSameVersionReplacesTheFirst) {
  GroupInfoPtr g = group(2);
  g->keyVer = 5;
  g->addGroupEncrypt(QStringLiteral("first"));
  g->addGroupEncrypt(QStringLiteral("second"));
  EXPECT_EQ(rows(2), 1);
  EXPECT_EQ(g->getGroupEncrypt(), QStringLiteral("second"));
  inDB([&](Connection& db) {
    database::ResultSet rs =
        db.executeQuery(QStringLiteral("SELECT hash_type, hash_id FROM GroupKey WHERE group_id = 2"));
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.longLongIntForColumn(0), 9);
    EXPECT_EQ(rs.longLongIntForColumn(1), 5);
    rs.close();
  });
}

TEST_F(GroupKeyTest, ReadsKeepToTheGroupAndTheGroupCipher) {
  GroupInfoPtr g = group(3);
  g->keyVer = 7;
  GroupInfoPtr other = group(4);
  other->keyVer = 7;
  other->addGroupEncrypt(QStringLiteral("other group"));
  EXPECT_TRUE(g->getGroupEncrypt().isNull());

  // A row of another cipher for the same group and version is not the group's key.
  exec(QStringLiteral("INSERT INTO GroupKey (hash_type, hash_id, key, group_id) VALUES (6, 7, 'table key', 3)"));
  EXPECT_TRUE(g->getGroupEncrypt().isNull());
  g->addGroupEncrypt(QStringLiteral("group key"));
  EXPECT_EQ(rows(3), 2);  // the other cipher's row stays
  EXPECT_EQ(g->getGroupEncrypt(), QStringLiteral("group key"));
}

TEST_F(GroupKeyTest, WithoutAVersionNoKeyIsFound) {
  GroupInfoPtr g = group(5);
  g->addGroupEncrypt(QStringLiteral("orphan"));
  EXPECT_EQ(rows(5), 1);
  EXPECT_TRUE(g->getGroupEncrypt().isNull());
  EXPECT_TRUE(g->getGroupEncryptWithHashId(std::nullopt).isNull());
}
