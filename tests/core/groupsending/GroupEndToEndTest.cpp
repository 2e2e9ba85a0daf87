// A group between three people on the emulator, each client in a process of its own: the group
// and its key reach every member, texts go round under the group key, the owner deletes a
// member's message for everyone, and a plain member's delete of another's message is refused.
#include "GroupConversationTestSupport.h"

using namespace grouptest;

TEST_F(GroupConversation, TextsGoRoundUnderTheGroupKeyAndOnlyTheOwnerDeletesAnothersMessage) {
  createGroup({"bob", "carol"});
  QProcess* bobProcess = startPeer(QStringLiteral("GroupPeer.Bob"));
  QProcess* carolProcess = startPeer(QStringLiteral("GroupPeer.Carol"));
  const GroupInfoPtr group = waitForGroupWithKey();
  ASSERT_TRUE(group) << "the group and its key reached alice";
  ASSERT_TRUE(share().waitForMark(QStringLiteral("bob-up")));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("carol-up")));

  auto& groups = GroupIMManager::instance();
  groups.sendMessage(QStringLiteral("hello crew"), kGroupId);
  const GroupChatPtr hello = waitForGroupText(QStringLiteral("alice"), QStringLiteral("hello crew"));
  ASSERT_TRUE(hello);
  share().mark(QStringLiteral("sent"));

  // Bob answers; alice, the owner, deletes his message for everyone.
  const GroupChatPtr bobs = waitForGroupText(QStringLiteral("bob"), QStringLiteral("bob here"));
  ASSERT_TRUE(bobs) << "bob's text arrived under the group key";
  // Carol holds bob's text before it goes.
  ASSERT_TRUE(share().waitForMark(QStringLiteral("carol-saw")));
  EXPECT_TRUE(waitForOutcome([&](auto done) { groups.sendDeleteMessages({bobs}, group, true, done); }));
  share().mark(QStringLiteral("admin-deleted"));

  // Carol's delete of alice's text, with no position in the group, changes nothing here.
  ASSERT_TRUE(share().waitForMark(QStringLiteral("carol-tried")));
  ASSERT_TRUE(waitForGroupText(QStringLiteral("carol"), QStringLiteral("after my delete")));
  const GroupChatPtr kept = reread(hello);
  ASSERT_TRUE(kept);
  EXPECT_NE(kept->messageType.value_or(-1), kRemoved);
  EXPECT_EQ(kept->getMessageString(), QStringLiteral("hello crew"));
  share().mark(QStringLiteral("all-done"));
  peertest::expectPassed(peertest::finishPeer(*bobProcess));
  peertest::expectPassed(peertest::finishPeer(*carolProcess));
}

TEST(GroupPeer, Bob) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the group conversation test";
  ASSERT_TRUE(bringUpChild(share, QStringLiteral("bob")));
  ASSERT_TRUE(waitForGroupWithKey()) << "the group and its key reached bob";
  share.mark(QStringLiteral("bob-up"));
  ASSERT_TRUE(share.waitForMark(QStringLiteral("sent")));
  ASSERT_TRUE(waitForGroupText(QStringLiteral("alice"), QStringLiteral("hello crew")));
  GroupIMManager::instance().sendMessage(QStringLiteral("bob here"), kGroupId);
  const GroupChatPtr mine = waitForGroupText(QStringLiteral("bob"), QStringLiteral("bob here"));
  ASSERT_TRUE(mine);
  // The owner's delete reaches the author's own computer too.
  ASSERT_TRUE(share.waitForMark(QStringLiteral("admin-deleted")));
  EXPECT_TRUE(testsupport::spinUntil([&] {
    const GroupChatPtr row = reread(mine);
    return row && row->messageType == kRemoved;
  }));
  EXPECT_TRUE(share.waitForMark(QStringLiteral("all-done"), 120000));
  conversationtest::bringDown();
}

TEST(GroupPeer, Carol) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the group conversation test";
  ASSERT_TRUE(bringUpChild(share, QStringLiteral("carol")));
  const GroupInfoPtr group = waitForGroupWithKey();
  ASSERT_TRUE(group) << "the group and its key reached carol";
  share.mark(QStringLiteral("carol-up"));
  const GroupChatPtr hello = waitForGroupText(QStringLiteral("alice"), QStringLiteral("hello crew"));
  const GroupChatPtr bobs = waitForGroupText(QStringLiteral("bob"), QStringLiteral("bob here"));
  ASSERT_TRUE(hello && bobs);
  share.mark(QStringLiteral("carol-saw"));
  // The owner's delete of bob's message applies here.
  ASSERT_TRUE(share.waitForMark(QStringLiteral("admin-deleted")));
  EXPECT_TRUE(testsupport::spinUntil([&] {
    const GroupChatPtr row = reread(bobs);
    return row && row->messageType == kRemoved && row->getMessageString().isEmpty();
  }));
  // Carol, a plain member, tries to delete alice's message as if she held a position; then she
  // writes, so that the others know her delete came before.
  auto& groups = GroupIMManager::instance();
  EXPECT_TRUE(waitForOutcome([&](auto done) { groups.sendDeleteMessages({hello}, group, true, done); }));
  EXPECT_TRUE(testsupport::spinUntil([] { return conversationtest::countControls(70) == 0; }, 30000))
      << "the service took the delete";
  share.mark(QStringLiteral("carol-tried"));
  groups.sendMessage(QStringLiteral("after my delete"), kGroupId);
  EXPECT_TRUE(waitForGroupText(QStringLiteral("carol"), QStringLiteral("after my delete")));
  EXPECT_TRUE(share.waitForMark(QStringLiteral("all-done"), 120000));
  conversationtest::bringDown();
}
