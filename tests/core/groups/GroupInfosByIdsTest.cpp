// Many groups read at once against one read each: the same record of every group, across more
// groups than one statement binds.
#include <gtest/gtest.h>

#include "GroupInfoTestSupport.h"
#include "core/database/records/IdChunks.h"
#include "core/groups/GroupChat.h"

using database::Connection;
using namespace groupinfotest;

namespace {

class GroupInfosByIdsTest : public GroupInfoTest {};

// What a reader of the record finds in it.
QVariantMap readable(const GroupInfoPtr& group) {
  QVariantMap out = group->toDictionary();
  out.insert(QStringLiteral("badge"), group->badge);
  out.insert(QStringLiteral("last"), group->lastMessage ? group->lastMessage->toDictionary() : QVariantMap());
  return out;
}

TEST_F(GroupInfosByIdsTest, EachGroupIsReadAsItsOwnReadReadsIt) {
  QList<qint64> ids;
  for (qint64 id = 1; id <= records::kIdChunk + 20; ++id) {
    store(group(id, QStringLiteral("Group %1").arg(id)));
    ids << id;
  }
  // A shown last message and an unread one; a hidden last message; another group's message.
  storeMessage(1, 1, 1700000100.0, 0);
  const qint64 shown = storeMessage(1, 1, 1700000200.0);
  const qint64 hidden = storeMessage(2, 0, 1700000300.0);
  const qint64 foreign = storeMessage(9, 1, 1700000400.0, 0);
  exec(QStringLiteral("UPDATE GroupInfo SET last_msg_id = ? WHERE id = 1"), {shown});
  exec(QStringLiteral("UPDATE GroupInfo SET last_msg_id = ? WHERE id = 2"), {hidden});
  exec(QStringLiteral("UPDATE GroupInfo SET last_msg_id = ? WHERE id = 3"), {foreign});
  exec(QStringLiteral("UPDATE GroupInfo SET last_msg_id = ? WHERE id = ?"), {shown, records::kIdChunk + 5});

  inDB([&](Connection& db) {
    const QHash<qint64, GroupInfoPtr> groups = GroupInfo::readByGroupIDs(QList<qint64>(ids) << 99999, db);
    EXPECT_EQ(groups.size(), ids.size());  // none for an id without a group
    for (qint64 id : ids) {
      SCOPED_TRACE(id);
      const GroupInfoPtr one = GroupInfo::readByGroupID(id, db);
      ASSERT_TRUE(one && groups.value(id));
      EXPECT_EQ(readable(groups.value(id)), readable(one));
    }
    EXPECT_EQ(groups.value(1)->badge, 1);
    ASSERT_TRUE(groups.value(1)->lastMessage);
    EXPECT_FALSE(groups.value(2)->lastMessage);
    EXPECT_EQ(groups.value(9)->badge, 1);
    EXPECT_TRUE(GroupInfo::readByGroupIDs({}, db).isEmpty());
  });
}

}  // namespace
