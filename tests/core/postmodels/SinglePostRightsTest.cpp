// What the signed-in user may do with a post, by its room and the local group record, and the
// friend list with its filter.
#include <gtest/gtest.h>

#include "SinglePostFixture.h"

namespace singleposttest {
namespace {

// Puts posts into the inherited fixture's model and compares four permission answers with a table,
// then checks the friend list built from contact records. The rights test writes the local group
// records first and afterwards swaps only the model's post, so each row is answered from the same
// records. The friends test fills the contacts before its first read of the list, because that
// read fixes the list.
class SinglePostRights : public SinglePostTest {};

TEST_F(SinglePostRights, RightsFollowTheRoomAndTheLocalGroupRecord) {
  const qint64 bob = idOf("bob");
  const qint64 carol = idOf("carol");
  // Groups 1 and 2 exist with alice as their admin and creator: the feed rooms must not find them.
  localGroup(1, {member("alice", 9)});
  localGroup(2, {member("alice", 10)});
  localGroup(40, {member("alice", 0), member("bob", 10)});
  localGroup(41, {member("alice", 9)});
  localGroup(42, {member("alice", 10)});
  localGroup(43, {member("alice", 11)});
  // The extra last argument is all that sets this record apart from alice's plain membership in
  // group 40, and it costs her even the right to comment.
  localGroup(44, {member("alice", 0)}, 0, {}, 1700000000000);
  // Anonymous groups: the nickname counts, not the account name.
  localGroup(45, {member("ghost", 9), member("alice", 0)}, 1, "ghost");
  localGroup(46, {member("ghost", 0), member("alice", 9)}, 1, "ghost");

  struct Case {
    const char* what;
    QString room;
    QString creator;
    bool canEdit, isAdmin, canDelete, canComment;
  };
  // In each row canDelete equals canEdit or isAdmin: alice deletes her own post in room 40 through
  // the first and bob's in room 41 through the second. An admin still can't edit bob's post.
  // Commenting is decided apart from these: in room 77, which has no record, alice may edit and
  // delete her post but not comment.
  const QList<Case> cases{
      {"public feed, own post", "0", "alice", true, false, true, true},
      {"friends feed, bob's post, alice admin of group 1", "1", "bob", false, false, false, true},
      {"private feed, bob's post, alice creator of group 2", "2", "bob", false, false, false, true},
      {"private feed, own post", "2", "alice", true, false, true, true},
      {"one-to-one, alice the smaller id", posts::PostPayload::roomIDForPair(me(), bob), "bob", false, false, false,
       true},
      {"one-to-one, alice the larger id", posts::PostPayload::roomIDForPair(me(), 1), "alice", true, false, true, true},
      {"one-to-one of others", posts::PostPayload::roomIDForPair(bob, carol), "bob", false, false, false, false},
      {"group, own post as a member", "40", "alice", true, false, true, true},
      {"group, bob's post, alice a member", "40", "bob", false, false, false, true},
      {"group, alice admin (9)", "41", "bob", false, true, true, true},
      {"group, alice creator (10)", "42", "bob", false, true, true, true},
      {"group, alice owner (11)", "43", "bob", false, true, true, true},
      {"group, alice banned", "44", "bob", false, false, false, false},
      {"group without a local record, own post", "77", "alice", true, false, true, false},
      {"group without a local record, bob's post", "77", "bob", false, false, false, false},
      {"anonymous group, nickname admin", "45", "bob", false, true, true, true},
      {"anonymous group, account name admin only", "46", "bob", false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    model->post = postOf(5, c.room, c.creator);
    EXPECT_EQ(model->canEdit(), c.canEdit);
    EXPECT_EQ(model->isAdmin(), c.isAdmin);
    EXPECT_EQ(model->canDelete(), c.canDelete);
    EXPECT_EQ(model->canComment(), c.canComment);
  }

  // Without a post each right is refused.
  model->post.reset();
  EXPECT_FALSE(model->canEdit());
  EXPECT_FALSE(model->isAdmin());
  EXPECT_FALSE(model->canDelete());
  EXPECT_FALSE(model->canComment());
}

TEST_F(SinglePostRights, FriendsLeaveOutTheSecretBaseBotsAndBlockedAndFilterOnlyWhenSwitchedOn) {
  friendContact("dana", "Dana");
  friendContact("#secretbase_alice", "Me");
  friendContact("@helper", "Helper");
  friendContact("erin", "Erin", true);
  // Three of the four contacts each meet one exclusion, erin through the true flag, so dana alone
  // is left.
  QStringList names;
  for (const ContactPtr& c : model->dbContacts()) names << c->accountName;
  EXPECT_EQ(names, QStringList{"dana"});
  // Read once: a friend added later is not seen.
  friendContact("fay", "Fay");
  EXPECT_EQ(model->dbContacts().size(), 1);

  // With the switch off a stranger passes. Once it is on, alice passes although dbContacts() does
  // not list her, and friends are matched by account name, so the display name "Dana" fails.
  EXPECT_TRUE(model->checkCreatorNameIsFriend("stranger"));
  model->setCommentOnlyFriendForTesting(true);
  EXPECT_TRUE(model->checkCreatorNameIsFriend("alice"));
  EXPECT_TRUE(model->checkCreatorNameIsFriend("dana"));
  EXPECT_FALSE(model->checkCreatorNameIsFriend("Dana"));
  EXPECT_FALSE(model->checkCreatorNameIsFriend("stranger"));
}

}  // namespace
}  // namespace singleposttest
