// The chat list's groups with messages when a group's stored last-message id is stale, hidden or
// names another group's message: a group is listed for a shown message of its own (or its show
// mark) only, in the table's order.
#include <gtest/gtest.h>

#include "GroupInfoTestSupport.h"
#include "TestSupport.h"
#include "core/groups/GroupChat.h"

using database::Connection;
using namespace groupinfotest;

namespace {

class GroupInfoListsHaveMessageTest : public GroupInfoTest {
 protected:
  void setLast(qint64 groupId, qint64 message) {
    exec(QStringLiteral("UPDATE GroupInfo SET last_msg_id = ? WHERE id = ?"), {message, groupId});
  }
};

TEST_F(GroupInfoListsHaveMessageTest, OnlyAShownMessageOfTheGroupItselfLists) {
  // Stored out of order: the list follows the table.
  for (const qint64 id : {6, 2, 5, 1, 4, 3, 7}) store(group(id, QStringLiteral("g%1").arg(id)));
  const qint64 first = storeMessage(1, 1, 1700000001.0);
  setLast(1, first);
  // Its stored id names group 1's message, and its own messages are hidden.
  storeMessage(2, 0, 1700000002.0);
  setLast(2, first);
  // Its stored id names a hidden message of its own; an older one is shown.
  const qint64 older = storeMessage(3, 1, 1700000003.0);
  setLast(3, storeMessage(3, 0, 1700000004.0));
  // Shown by its mark, without messages.
  exec(QStringLiteral("UPDATE GroupInfo SET show = 1 WHERE id = 4"));
  // Only hidden messages.
  setLast(5, storeMessage(5, 0, 1700000005.0));
  // A shown message but no stored id.
  storeMessage(6, 1, 1700000006.0);
  // Its stored id names group 1's message, and it has a shown message of its own.
  const qint64 own = storeMessage(7, 1, 1700000007.0);
  setLast(7, first);

  QList<GroupInfoPtr> groups;
  inDB([&](Connection& db) { groups = GroupInfo::listHaveMessageGroupsAvoidFavorite(db); });
  QList<qint64> listed;
  for (const GroupInfoPtr& g : groups) listed.append(g->groupId.value_or(0));
  EXPECT_EQ(listed, (QList<qint64>{1, 3, 4, 6, 7}));
  for (const GroupInfoPtr& g : groups) {
    const qint64 id = g->groupId.value_or(0);
    const qint64 last = g->lastMessage ? g->lastMessage->chatId().value_or(0) : 0;
    if (id == 1) {
      EXPECT_EQ(last, first);
    }
    if (id == 3) {
      EXPECT_EQ(last, older);
    }
    if (id == 4 || id == 6) {
      EXPECT_EQ(last, 0);
    }
    if (id == 7) {
      EXPECT_EQ(last, own);
    }
  }
  // The stale stored ids follow later, outside the read.
  EXPECT_TRUE(testsupport::spinUntil([&] {
    return groupRow(3).value(QStringLiteral("last_msg_id")).toLongLong() == older &&
           groupRow(7).value(QStringLiteral("last_msg_id")).toLongLong() == own;
  }));
}

}  // namespace
