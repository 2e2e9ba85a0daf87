// Post notices to a group: their kinds, payloads as given, and no read-to-delete.
#include <gtest/gtest.h>

#include "GroupSendTestSupport.h"
#include "core/posts/PostMessageInfo.h"

namespace {

using groupsendtest::GroupSendTest;

class GroupNotice : public GroupSendTest {};

TEST_F(GroupNotice, NoticesGoOutAsGivenWithoutReadToDelete) {
  const GroupInfoPtr group = storeGroup({.id = 80, .burnMsgSwitch = true, .readToDeleteTime = 30});
  auto post = std::make_shared<PostMessageInfo>();
  post->noteID = 5;
  post->msg = QStringLiteral("a post");
  post->creatorName = QStringLiteral("bob");
  post->fileCount = 0;
  post->likeCount = 2;
  auto comment = std::make_shared<PostMessageCommentInfo>();
  comment->noteID = 5;
  comment->commentMsg = QStringLiteral("nice");
  comment->creatorName = QStringLiteral("alice");

  groups().sendPostShareMessage(post, group);
  groups().sendPostCommentMessage(comment, group);
  groups().sendPostAddMessage(std::make_shared<PostMessageInfo>(), group);  // no dictionary: nothing
  groups().sendPostAddMessage(post, nullptr);                               // no group: nothing
  groups().sendPostCommentMessage(nullptr, group);
  runOn(groups().immediateQueue(), [] {});
  runOn(groups().internalQueue(), [] {});

  const QList<GroupChatPtr> rows = rowsOf(80);
  ASSERT_EQ(rows.size(), 2);
  QMap<qint64, QJsonObject> envelopes;
  for (const QJsonObject& e : waitForEnvelopes(topicOf(80), 2)) envelopes.insert(e.value("id").toInteger(), e);
  const QList<QPair<int, QJsonObject>> expected{{701, *post->toSharePostDict()}, {702, *comment->toDict()}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(rows[i]->messageType, expected[i].first);
    EXPECT_EQ(rows[i]->readToDeleteTime, 0);
    const QJsonObject e = envelopes.value(rows[i]->chatId().value_or(-1));
    EXPECT_EQ(e.value("type").toInt(), expected[i].first);
    EXPECT_EQ(e.value("read_to_delete_millisecond").toDouble(-1), 0);
    EXPECT_EQ(decrypt(e, tableKey(80)), expected[i].second);
  }
  // Once both are published, the group's last message is the one the service stamped later (the
  // two publish on their own, so the service may take the comment first); the publishing step
  // writes it, and may finish after the envelopes reached the service.
  QList<GroupChatPtr> published;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        published = rowsOf(80);
        return published.size() == 2 && published[0]->server_time && published[1]->server_time;
      },
      10000));
  const auto later = [](const GroupChatPtr& a, const GroupChatPtr& b) {
    if (*a->server_time != *b->server_time) return *a->server_time > *b->server_time;
    return a->time.value_or(0) > b->time.value_or(0);
  };
  const std::optional<qint64> newest =
      later(published[0], published[1]) ? published[0]->chatId() : published[1]->chatId();
  EXPECT_TRUE(
      testsupport::spinUntil([&] { return GroupInfo::readByGroupID(80)->lastReceiveMessageId == newest; }, 10000))
      << "server times " << *published[0]->server_time << " and " << *published[1]->server_time;
}

}  // namespace
