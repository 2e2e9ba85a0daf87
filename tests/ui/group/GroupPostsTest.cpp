// The posts side list of a group chat (who may add, the group's room id); the cases every kind
// shares are PostSideKindsTest's.
#include "GroupPostsFixture.h"

namespace {

using postside::GroupPosts;
using postside::kGroupId;

TEST_F(GroupPosts, OnlyAdminsAddWhenTheGroupSaysSoAndABannedMemberIsTold) {
  setAdminLevel(0x80);
  shownView();
  EXPECT_EQ(view->createRoomIDString(), QStringLiteral("4711"));
  EXPECT_TRUE(panel()->disableAddButton());
  view.reset();
  setAdminLevel(0);
  shownView();
  EXPECT_FALSE(panel()->disableAddButton());

  view->setIsBannedSpeaking(true);
  list().postListViewAddButtonDidClick();
  EXPECT_FALSE(list().addMenu());
  EXPECT_EQ(showntoast::text(*view), text(QStringLiteral("You are banned")));
  EXPECT_TRUE(delegate.requests.empty());
}

TEST_F(GroupPosts, AnAdminMayAddWhateverTheGroupSays) {
  alicePosition = 9;
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(
        db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET member_list = ? WHERE id = ?"),
                         {QString::fromUtf8(QJsonDocument(QJsonArray{member(QStringLiteral("alice"), 9, own),
                                                                     member(QStringLiteral("bob"), 11, bobUserId)})
                                                .toJson(QJsonDocument::Compact)),
                          kGroupId}));
  });
  setAdminLevel(0x80);
  shownView();
  EXPECT_FALSE(panel()->disableAddButton());
}

// A group chat with the panel open on its posts, in English and in Traditional Chinese.
TEST_F(GroupPosts, RenderingWithThePanelOpen) {
  postAs(QStringLiteral("bob"), roomId(), QStringLiteral("Route for Saturday"));
  addPendingNote(roomId(), chatposts::kTypePost);
  storeText(QStringLiteral("Who brings the map?"));
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("zh-Hant")}) {
    BundleEx::setLanguage(language);
    view.reset();
    shownView(QSize(1000, 640));
    ASSERT_TRUE(postside::loaded(*this, 1));
    // Covers and avatars decode off the GUI thread.
    ASSERT_TRUE(testsupport::drain());
    testsupport::saveSnapshot(view.get(), QStringLiteral("group-view-post-list-%1").arg(language));
  }
}

}  // namespace
