// The likes window: its title and reuse, the likers the model delivers, the contact card of a
// chosen person, and its look.
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "PostWindowsFixture.h"
#include "core/foundation/BundleEx.h"
#include "ui/contacts/profile/EditContactViewController.h"
#include "ui/posts/BVPostLikeTableView.h"
#include "ui/posts/BVPostLikeViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

using postwindowstest::PostWindowsTest;

namespace {

// Bob's name in likedPost, so the snapshots include a row with a far longer name than the others.
const QString kLongName = QStringLiteral("Bartholomew Alexander Fitzgerald-Montgomery the Third of Lower Wessex");

class PostLikesTest : public PostWindowsTest {
 protected:
  // A public post liked by bob, carol and alice; bob is a friend under a long name.
  posts::PostPtr likedPost() {
    friendContact(QStringLiteral("bob"), kLongName);
    friendContact(QStringLiteral("carol"), QStringLiteral("Carol"));
    const qint64 noteId = createNote(QStringLiteral("0"));
    like(noteId, QStringLiteral("bob"));
    like(noteId, QStringLiteral("carol"));
    like(noteId, QStringLiteral("alice"));
    posts::PostPtr post = postOf(noteId, QStringLiteral("0"), QStringLiteral("alice"));
    // The window title is built from this count and not from the delivered likers, so it has to
    // match the three likes made above.
    post->likeCount = 3;
    return post;
  }
  // Shows the post and waits until the expected number of likers has arrived, since they are
  // delivered later than the call returns. likeUsers is unset until then, hence the test before
  // the size. The checks are EXPECT because gtest's ASSERT cannot be used in a function that
  // returns a value; callers must check for null themselves.
  BVPostLikeViewController* openLikes(const posts::PostPtr& post, int expected) {
    window->showPostLikeList(post);
    BVPostLikeViewController* likes = window->postLikeVC();
    EXPECT_TRUE(likes);
    if (!likes) return nullptr;
    EXPECT_TRUE(
        testsupport::spinUntil([&] { return likes->likeUsers() && likes->likeUsers()->size() == expected; }, 20000));
    return likes;
  }
  // Looks the row up by account, so that no test depends on the order in which likers are
  // delivered. The list must have arrived already, as the optional is read unchecked. Gives -1 for
  // an account that is not in it.
  static int rowOf(BVPostLikeViewController* likes, const QString& account) {
    for (int i = 0; i < likes->likeUsers()->size(); ++i)
      if (likes->likeUsers()->at(i)->accountName == account) return i;
    return -1;
  }
  // A scroll area takes its mouse events on the viewport, so the click goes there and not to the
  // table itself. The row must exist; callers check the result of rowOf first.
  static void clickRow(BVPostLikeViewController* likes, int row) {
    QTest::mouseClick(likes->tableView()->viewport(), Qt::LeftButton, {}, likes->tableView()->rowRect(row).center());
  }
};

}  // namespace

TEST_F(PostLikesTest, TitleCountsTheLikesAndASecondCallReusesTheWindow) {
  window->usageType = 2;
  // A post without a note id still opens the window, and a count of zero takes the plural form.
  window->showPostLikeList(postOf(std::nullopt, QStringLiteral("0")));
  CustomTittleWindowController* likesWindow = window->postLikeWindowController();
  ASSERT_TRUE(likesWindow);
  EXPECT_TRUE(likesWindow->isVisible());
  EXPECT_EQ(likesWindow->titleStr(), "0 Likes");
  EXPECT_EQ(window->postLikeVC()->usageType, 2);

  posts::PostPtr other = postOf(123, QStringLiteral("0"));
  other->likeCount = 42;
  window->showPostLikeList(other);
  EXPECT_EQ(window->postLikeWindowController(), likesWindow);
  EXPECT_EQ(likesWindow->titleStr(), "42 Likes");
  // The same post object with a changed count: each call reads the count anew, even when the post
  // is the one already shown.
  other->likeCount = 1;
  window->showPostLikeList(other);
  EXPECT_EQ(likesWindow->titleStr(), "1 Like");
  EXPECT_EQ(window->postLikeVC()->post(), other);

  likesWindow->closeWindow();
  // The window controller is let go within closeWindow, with no event loop turn needed.
  EXPECT_FALSE(window->postLikeWindowController());
}

// The card opens on a change of selection and not on the click itself. The order of clicks below
// depends on that: after closing bob's card, another row must be chosen before bob's row can open
// one again.
TEST_F(PostLikesTest, ChoosingAPersonOpensTheirCardButNotForTheOwnRow) {
  window->usageType = 1;
  BVPostLikeViewController* likes = openLikes(likedPost(), 3);
  ASSERT_TRUE(likes);
  const int own = rowOf(likes, QStringLiteral("alice"));
  const int bob = rowOf(likes, QStringLiteral("bob"));
  const int carol = rowOf(likes, QStringLiteral("carol"));
  ASSERT_TRUE(own >= 0 && bob >= 0 && carol >= 0);

  clickRow(likes, own);
  // The own row is selected like any other; only the card is held back.
  EXPECT_EQ(likes->tableView()->selectedRow(), own);
  EXPECT_FALSE(likes->editContactWindowController());

  clickRow(likes, bob);
  CustomTittleWindowController* card = likes->editContactWindowController();
  ASSERT_TRUE(card);
  auto* profile = qobject_cast<EditContactViewController*>(card->contentViewController());
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->reason, BVPostLikeViewController::kReasonContactPost);
  EXPECT_EQ(profile->selectContact()->accountName, QStringLiteral("bob"));

  // The selected row again changes no selection: the closed card stays closed.
  card->closeWindow();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !likes->editContactWindowController(); }));
  clickRow(likes, bob);
  EXPECT_FALSE(likes->editContactWindowController());
  // Another row, then the first one, opens it again; an open card is reused.
  clickRow(likes, carol);
  CustomTittleWindowController* reopened = likes->editContactWindowController();
  ASSERT_TRUE(reopened);
  clickRow(likes, bob);
  // The open card keeps its window and only changes its person, from carol to bob.
  EXPECT_EQ(likes->editContactWindowController(), reopened);
  EXPECT_EQ(qobject_cast<EditContactViewController*>(reopened->contentViewController())->selectContact()->accountName,
            QStringLiteral("bob"));
}

// Needs no window or post: the reason is worked out from usageType at each call, so one controller
// can go through all the usages. Usages 3 and 4 both give 0.
TEST_F(PostLikesTest, CardReasonFollowsTheOpenersUsage) {
  BVPostLikeViewController likes;
  const QList<QPair<qint32, qint64>> cases = {{0, 10}, {1, 8}, {2, 5}, {3, 0}, {4, 0}};
  for (const auto& [usage, reason] : cases) {
    likes.usageType = usage;
    EXPECT_EQ(likes.contactCardReason(), reason) << "usage " << usage;
  }
}

TEST_F(PostLikesTest, AnotherPostEmptiesTheListAtOnceAndAPostWithoutLikesStaysEmpty) {
  BVPostLikeViewController* likes = openLikes(likedPost(), 3);
  ASSERT_TRUE(likes);
  EXPECT_EQ(likes->tableView()->numberOfRowsShown(), 3);

  const qint64 unliked = createNote(QStringLiteral("0"));
  window->showPostLikeList(postOf(unliked, QStringLiteral("0")));
  // The old list is dropped before any answer for the new post: unset means not yet answered,
  // which differs from an empty list.
  EXPECT_FALSE(likes->likeUsers().has_value());
  EXPECT_EQ(likes->tableView()->numberOfRowsShown(), 0);
  // Gives any answer time to arrive, so that a late one bringing back the earlier post's three
  // likers would show up below.
  settle();
  // Either state is accepted here, still unset or answered with an empty list.
  EXPECT_EQ(likes->likeUsers().value_or(QList<ContactPtr>()).size(), 0);
  EXPECT_EQ(likes->tableView()->numberOfRowsShown(), 0);
}

TEST_F(PostLikesTest, ScrollingToTheEndAsksForTheNextPageOnlyWhenTheListScrolls) {
  // Six likers: a first page of five, and one more on the service.
  const qint64 noteId = createNote(QStringLiteral("0"));
  for (const char* account : {"dave", "erin", "frank"}) addAccount(QString::fromLatin1(account));
  for (const char* account : {"alice", "bob", "carol", "dave", "erin", "frank"})
    like(noteId, QString::fromLatin1(account));
  // Counts the like pages requested since the test began, so the checks compare with a starting
  // count instead of fixed numbers.
  const auto likePages = [&] {
    int n = 0;
    for (const QString& path : pagingPaths())
      if (path.startsWith("like/")) ++n;
    return n;
  };

  // Tall enough for every row: the list cannot scroll, and no page follows.
  window->showPostLikeList(postOf(noteId, QStringLiteral("0")));
  window->postLikeWindowController()->resize(320, 600);
  BVPostLikeViewController* likes = window->postLikeVC();
  ASSERT_TRUE(testsupport::spinUntil([&] { return likes->likeUsers() && likes->likeUsers()->size() == 5; }, 20000));
  // A follow-up request sent by the first page's arrival must be counted before the starting count
  // is taken.
  settle();
  const int firstPages = likePages();
  QScrollBar* bar = likes->tableView()->verticalScrollBar();
  EXPECT_EQ(bar->maximum(), 0);
  // With a maximum of 0 the bar is at its start and its end at once; this must not pass for
  // reaching the end, although a sixth liker is waiting.
  bar->setValue(bar->maximum());
  settle();
  EXPECT_EQ(likePages(), firstPages);
  EXPECT_EQ(likes->likeUsers()->size(), 5);

  // Short: scrolled part way nothing follows, at the end the next page comes.
  window->postLikeWindowController()->resize(320, 200);
  // Waits for the new height to reach the scroll bar. A range above 64 puts the value 32 in the
  // first half, clearly short of the end.
  ASSERT_TRUE(testsupport::spinUntil([&] { return bar->maximum() > 64; }));
  bar->setValue(32);
  settle();
  EXPECT_EQ(likePages(), firstPages);
  bar->setValue(bar->maximum());
  ASSERT_TRUE(testsupport::spinUntil([&] { return likes->likeUsers()->size() == 6; }, 20000));
  // Exactly one request for the one arrival at the end, which brings the sixth liker.
  EXPECT_EQ(likePages(), firstPages + 1);
}

TEST_F(PostLikesTest, Snapshots) {
  const posts::PostPtr post = likedPost();
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("zh-Hant")}) {
    SCOPED_TRACE(language.toStdString());
    // Set before the window is shown again, since the title is put together in that call.
    BundleEx::setLanguage(language);
    BVPostLikeViewController* likes = openLikes(post, 3);
    ASSERT_TRUE(likes);
    CustomTittleWindowController* likesWindow = window->postLikeWindowController();
    EXPECT_EQ(likesWindow->titleStr(), "3 " + foundation::localized("Likes"));
    EXPECT_FALSE(testsupport::saveSnapshot(likesWindow, "post-likes-" + language).isNull());
  }
  // The language is shared by the whole process, so it is put back for the tests that run
  // afterwards.
  BundleEx::setLanguage(QStringLiteral("en"));
}
