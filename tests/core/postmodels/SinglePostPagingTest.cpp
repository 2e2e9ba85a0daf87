// Reloading a post and paging its comments against the emulator: newest first with sub-reply
// more rows, around one comment (mid mode) with more rows on both sides, one request at a time,
// and deletions that keep the more rows' counts right.
#include <gtest/gtest.h>

#include "SinglePostFixture.h"

namespace singleposttest {
namespace {

class SinglePostPaging : public SinglePostTest {};

QString n(qint64 id) {
  return QString::number(id);
}

TEST_F(SinglePostPaging, AReloadWithoutCountsPagesNothingButTellsTheWindow) {
  const qint64 note = createNote("0");
  emulator->clearRequests();
  open(note, "0");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(permissions, 1);
  EXPECT_TRUE(pagingPaths().isEmpty());
  EXPECT_EQ(model->post->replyCount.value_or(-1), 0);
  EXPECT_FALSE(model->post->haveMoreReply);
  EXPECT_FALSE(model->post->haveMoreLike);
  // The reloaded post is kept in the account's post cache.
  ASSERT_TRUE(DNMRPostServicer::current());
  EXPECT_EQ(DNMRPostServicer::current()->getPostByCache(note), model->post);

  // A reload that fails changes nothing.
  const PostPtr held = model->post;
  emulator->respond({{"path", "/message/v2/note/" + n(me()) + "/" + n(note)}, {"json", QJsonObject{{"status", 5}}}});
  model->reloadCurrentPost();
  settle();
  EXPECT_EQ(model->post, held);
  EXPECT_EQ(permissions, 1);
}

TEST_F(SinglePostPaging, NewestFirstPagesFiveAtATimeUntilAShortPage) {
  const qint64 note = createNote("0");
  const QList<qint64> comments = addReplies(note, 9);
  emulator->clearRequests();
  open(note, "0");
  // Reload, then the first page of five: paging stays open.
  EXPECT_EQ(model->post->replyCount.value_or(-1), 9);
  EXPECT_EQ(idsOf(model->post->replies), newestFirst(comments).mid(0, 5));
  EXPECT_TRUE(model->post->haveMoreReply);
  EXPECT_EQ(pagingPaths(), QStringList{"reply/" + n(note)});

  // The next page asks below the oldest held and has four: paging ends.
  model->loadMoreReply();
  settle();
  EXPECT_EQ(idsOf(model->post->replies), newestFirst(comments));
  EXPECT_FALSE(model->post->haveMoreReply);
  EXPECT_EQ(pagingPaths().last(), "reply/" + n(note) + "/" + n(newestFirst(comments).at(4)));
  model->loadMoreReply();
  settle();
  EXPECT_EQ(pagingPaths().size(), 2);
  // Newest-first mode has no top-level more rows.
  EXPECT_EQ(rows().size(), 9);
  EXPECT_EQ(rows().first(), "c" + n(newestFirst(comments).first()));
}

TEST_F(SinglePostPaging, ASubReplyMoreRowCountsWhatIsLeftAndPagesBelowTheOldestHeld) {
  const qint64 note = createNote("0");
  const qint64 comment = addReply(note);
  const QList<qint64> subs = newestFirst(addReplies(note, 7, comment));
  open(note, "0");
  ASSERT_EQ(model->post->replies.size(), 1);
  EXPECT_EQ(model->post->replies.first()->referCount.value_or(-1), 7);
  EXPECT_EQ(rows(), (QStringList{"c" + n(comment), "s" + n(subs[0]), "s" + n(subs[1]), "s" + n(subs[2]),
                                 "more sub down 4 @" + n(comment)}));

  // A second click while the first runs sends nothing more.
  const BVMoreReplyPtr more = moreRowAt(4);
  ASSERT_TRUE(more);
  emulator->clearRequests();
  model->loadMoreReplyByMoreReplyObject(more);
  model->loadMoreReplyByMoreReplyObject(more);
  settle();
  EXPECT_EQ(pagingPaths(), QStringList{"referReply/" + n(comment) + "/" + n(subs[2])});
  EXPECT_EQ(idsOf(model->post->replies.first()->referReplies), subs);
  EXPECT_EQ(rows().size(), 8);
  EXPECT_FALSE(model->post->loadingSubReplyData);
}

TEST_F(SinglePostPaging, DeletingAHeldSubReplyKeepsTheMoreRowAndPagingFetchesTheRest) {
  const qint64 note = createNote("0");
  const qint64 comment = addReply(note);
  const QList<qint64> subs = newestFirst(addReplies(note, 7, comment));
  open(note, "0");
  ASSERT_EQ(rows().size(), 5);
  EXPECT_EQ(model->post->replyCount.value_or(-1), 8);

  // The middle one of the three held: the row's sub-reply carries its comment's id.
  const auto all = model->getReplyUIModals(model->post->replies);
  const PostReplyPtr middle = std::get<PostReplyPtr>(all.at(2));
  ASSERT_EQ(middle->replyID, subs[1]);
  model->doDeletePostReply(middle);
  settle();
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(rows(),
            (QStringList{"c" + n(comment), "s" + n(subs[0]), "s" + n(subs[2]), "more sub down 4 @" + n(comment)}));
  EXPECT_EQ(model->post->replies.first()->referCount.value_or(-1), 6);
  EXPECT_EQ(model->post->replyCount.value_or(-1), 7);

  model->loadMoreReplyByMoreReplyObject(moreRowAt(3));
  settle();
  EXPECT_EQ(idsOf(model->post->replies.first()->referReplies),
            QList<qint64>({subs[0], subs[2], subs[3], subs[4], subs[5], subs[6]}));
  EXPECT_EQ(rows().size(), 7);  // the comment and its six sub-replies, no more row
}

TEST_F(SinglePostPaging, DeletingACommentLowersThePostCountByItAndItsSubRepliesAsTheServiceDoes) {
  const qint64 note = createNote("0");
  const qint64 keep = addReply(note);
  const qint64 gone = addReply(note);
  addReplies(note, 4, gone);
  addReply(note, keep);
  open(note, "0");
  EXPECT_EQ(model->post->replyCount.value_or(-1), 7);
  const PostReplyPtr comment = model->post->replies.first();
  ASSERT_EQ(comment->replyID, gone);
  testsupport::PostedNotifications posted({foundation::kPostViewReloadTableNotification});
  const int before = changes;
  model->doDeletePostReply(comment);
  settle();
  EXPECT_EQ(idsOf(model->post->replies), QList<qint64>{keep});
  EXPECT_EQ(model->post->replyCount.value_or(-1), 2);
  EXPECT_GT(changes, before);
  EXPECT_EQ(posted.entries, QStringList{foundation::kPostViewReloadTableNotification});
  EXPECT_EQ(loading, (QList<bool>{true, false}));

  // The service's own count agrees after a reload.
  const int permissionsBefore = permissions;
  model->reloadCurrentPost();
  ASSERT_TRUE(testsupport::spinUntil([&] { return permissions > permissionsBefore; }, 20000));
  EXPECT_EQ(model->post->replyCount.value_or(-1), 2);
}

TEST_F(SinglePostPaging, MidModeLoadsTheCommentThenItsSubRepliesBothWays) {
  const qint64 note = createNote("0");
  const QList<qint64> before = addReplies(note, 2);
  const qint64 at = addReply(note);
  const QList<qint64> after = addReplies(note, 2);
  const QList<qint64> subs = addReplies(note, 4, at);
  emulator->clearRequests();
  open(note, "0", at, subs[1]);
  EXPECT_EQ(pagingPaths(), (QStringList{"midReply/" + n(note) + "/1/" + n(at),
                                        "midReferReply/" + n(note) + "/" + n(subs[1]) + "/1/" + n(at)}));
  QList<qint64> all = before + QList<qint64>{at} + after;
  EXPECT_EQ(idsOf(model->post->replies), newestFirst(all));
  const PostReplyPtr comment = model->post->replies.at(2);
  ASSERT_EQ(comment->replyID, at);
  EXPECT_EQ(idsOf(comment->referReplies), newestFirst(subs));
  EXPECT_EQ(comment->olderCount.value_or(-1), 0);
  EXPECT_EQ(comment->newerCount.value_or(-1), 0);
  EXPECT_EQ(model->post->olderCount.value_or(-1), 0);
  EXPECT_EQ(model->post->newerCount.value_or(-1), 0);

  // Scrolling to the end pages nothing in mid mode.
  model->loadMoreReply();
  settle();
  EXPECT_EQ(pagingPaths().size(), 2);
}

TEST_F(SinglePostPaging, MidModeMoreRowsAskNewerAboveAndOlderBelowAndGoWhenNothingIsLeft) {
  const qint64 note = createNote("0");
  const QList<qint64> comments = addReplies(note, 15);
  const qint64 at = comments.at(7);
  open(note, "0", at);
  // Five each side of the comment, two left on each side.
  EXPECT_EQ(model->post->replies.size(), 11);
  const QList<qint64> shown = newestFirst(comments).mid(2, 11);
  EXPECT_EQ(idsOf(model->post->replies), shown);
  QStringList r = rows();
  ASSERT_EQ(r.size(), 13);
  EXPECT_EQ(r.first(), "more top up 2 @" + n(shown.first()));
  EXPECT_EQ(r.last(), "more top down 2 @" + n(shown.last()));

  emulator->clearRequests();
  model->loadMoreReplyByMoreReplyObject(moreRowAt(0));
  settle();
  EXPECT_EQ(pagingPaths(), QStringList{"midReply/" + n(note) + "/2/" + n(shown.first())});
  EXPECT_EQ(model->post->newerCount.value_or(-1), 0);
  r = rows();
  EXPECT_EQ(r.first(), "c" + n(newestFirst(comments).first()));
  EXPECT_EQ(r.last(), "more top down 2 @" + n(shown.last()));

  model->loadMoreReplyByMoreReplyObject(moreRowAt(r.size() - 1));
  settle();
  EXPECT_EQ(pagingPaths().last(), "midReply/" + n(note) + "/0/" + n(shown.last()));
  EXPECT_EQ(idsOf(model->post->replies), newestFirst(comments));
  EXPECT_EQ(rows().size(), 15);
}

TEST_F(SinglePostPaging, MidModeSubReplyRowsPageNewerAboveAndOlderBelowTheHeldWindow) {
  const qint64 note = createNote("0");
  const qint64 comment = addReply(note);
  const QList<qint64> subs = addReplies(note, 13, comment);
  // Five each side of the sixth: the comment's newest ones it came with are not kept beside them.
  open(note, "0", comment, subs.at(6));
  const QList<qint64> held = newestFirst(subs).mid(1, 11);
  EXPECT_EQ(idsOf(model->post->replies.first()->referReplies), held);
  QStringList r = rows();
  ASSERT_EQ(r.size(), 14);
  EXPECT_EQ(r.at(0), "c" + n(comment));
  EXPECT_EQ(r.at(1), "more sub up 1 @" + n(held.first()));
  EXPECT_EQ(r.last(), "more sub down 1 @" + n(held.last()));

  emulator->clearRequests();
  model->loadMoreReplyByMoreReplyObject(moreRowAt(1));
  settle();
  EXPECT_EQ(pagingPaths(), QStringList{"midReferReply/" + n(note) + "/" + n(held.first()) + "/2/" + n(comment)});
  model->loadMoreReplyByMoreReplyObject(moreRowAt(rows().size() - 1));
  settle();
  EXPECT_EQ(pagingPaths().last(), "midReferReply/" + n(note) + "/" + n(held.last()) + "/0/" + n(comment));
  EXPECT_EQ(idsOf(model->post->replies.first()->referReplies), newestFirst(subs));
  EXPECT_EQ(rows().size(), 14);  // the comment and its thirteen sub-replies
}

}  // namespace
}  // namespace singleposttest
