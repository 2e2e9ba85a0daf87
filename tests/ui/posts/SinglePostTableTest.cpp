// The rows of the single post window's list with alice signed in: the post's card, then comments,
// sub-replies and view-more rows or the placeholder; who is offered delete; the post's menu; the
// times; the highlighted comment; the rows' clicks and paging at the bottom.
#include <gtest/gtest.h>

#include <QMenu>
#include <QScrollBar>

#include "SinglePostFixture.h"
#include "core/foundation/BundleEx.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/posts/BVSinglePostTableView.h"
#include "ui/posts/BVSinglePostTableViewObject.h"

namespace singleposttest {
namespace {

// Builds comment records in memory, hands them to a table view object bound to a real list view,
// and checks the cells that come out and the calls that come back. The fixture owns the list, the
// object and a recorder, which takes the window's place as delegate and collects clicks, menu
// choices and bottom signals. show() sets the post and rows and reloads; the rights flags are set
// on the object directly, and cells are read again after another reloadData(). Row 0 is the post's
// card, so record i sits at row i + 1.
struct Recorder : BVSinglePostTableViewObjectDelegate {
  QList<PostReplyPtr> replies;
  QList<PostReplyPtr> deletes;
  QList<BVMoreReplyPtr> mores;
  int bottoms = 0;
  int edits = 0;
  int postDeletes = 0;
  void postTableObject_tapCommentReply(const PostReplyPtr& r) override { replies << r; }
  void postTableObject_tapDeleteReply(const PostReplyPtr& r) override { deletes << r; }
  void postTableObject_tapMoreReply(const BVMoreReplyPtr& m) override { mores << m; }
  // A call with true leaves the counter alone, so bottoms counts just the calls made with false.
  void postTableObject_tableScrollToBotton(bool flag) override {
    if (!flag) ++bottoms;
  }
  void postTableObject_tapEditPost() override { ++edits; }
  void postTableObject_tapDeletePost() override { ++postDeletes; }
};

class SinglePostTable : public SinglePostTest {
 protected:
  void SetUp() override {
    SinglePostTest::SetUp();
    // A fatal failure in the base SetUp() ends that function alone; without this check the rest
    // would run on a half-built fixture.
    if (HasFatalFailure()) return;
    BundleEx::setLanguage(QStringLiteral("en"));
    list = std::make_unique<BVSinglePostTableView>();
    list->resize(600, 400);
    table.setTableView(list.get());
    table.delegate = &recorder;
    list->show();
  }
  void TearDown() override {
    // The recorder is declared after the table and so is destroyed before it. Clearing the
    // delegate here keeps the table from holding a pointer to a dead recorder.
    table.delegate = nullptr;
    list.reset();
    SinglePostTest::TearDown();
  }
  // The text is encoded for room "0" with the creator's own content key, so a cell must decode it
  // before it can show it. Without createTime the record carries no time.
  static PostReplyPtr reply(qint64 id, const QString& creator, const QString& text, bool sub = false,
                            std::optional<qint64> createTime = std::nullopt) {
    auto r = std::make_shared<PostReply>();
    r->replyID = id;
    r->creatorName = creator;
    r->displayName = creator.toUpper();
    r->roomID = "0";
    r->payload = posts::PostPayload::encodePayload(posts::PostPayload::commentContent(text), "0",
                                                   posts::PostPayload::createHashContentKey(creator, "0"));
    r->isSubReply = sub;
    r->createTime = createTime;
    return r;
  }
  static BVMoreReplyPtr more(bool isSub) {
    auto m = std::make_shared<BVMoreReply>();
    m->isSub = isSub;
    return m;
  }
  // Replaces the post and the rows but leaves the flags and referingReply as they were, so a
  // second show() in one test still runs with the rights set before it.
  void show(const QString& postCreator, QList<BVSinglePostTableViewObject::Row> rows) {
    table.post = postOf(5, "0", postCreator);
    table.postReplys = std::move(rows);
    table.reloadData();
  }

  std::unique_ptr<BVSinglePostTableView> list;
  BVSinglePostTableViewObject table;
  Recorder recorder;
};

TEST_F(SinglePostTable, PlaceholderBeforeTheFirstAnswerAndWithoutCommenting) {
  // As handed to the window: every flag still off.
  show("bob", {});
  // An empty list still gives two rows: the card and the placeholder row.
  EXPECT_EQ(table.numberOfRows(), 2);
  ASSERT_TRUE(table.postCell());
  EXPECT_TRUE(table.spaceCell().bottomText().isEmpty());
  EXPECT_FALSE(table.postMoreButtonShown());
  EXPECT_TRUE(table.postMenuItems().isEmpty());
  table.canComment = true;
  table.reloadData();
  EXPECT_EQ(table.spaceCell().bottomText(), "Be the first to comment!");
  // The card shows the whole post.
  EXPECT_TRUE(table.postCell()->bShowAllPostContent);
  EXPECT_EQ(list->numberOfRowsShown(), 2);
}

TEST_F(SinglePostTable, RowsKindsDeleteRightsTimesAndHighlight) {
  // 61999 is in milliseconds: the cell is expected to show the time string of 61.0 seconds, with
  // the remaining 999 dropped.
  const auto a = reply(1, "alice", "mine", false, 61999);
  const auto b = reply(2, "bob", "his");
  const auto s = reply(3, "carol", "sub of bob", true);
  show("bob", {a, b, s, more(true), more(false)});
  // Five records and the card make six rows; the placeholder row is gone once there are records.
  EXPECT_EQ(table.numberOfRows(), 6);
  ASSERT_TRUE(table.replyCellForRow(1));
  EXPECT_EQ(table.replyCellForRow(1)->text(), "mine");
  EXPECT_EQ(table.replyCellForRow(1)->bottomText(), StyleUtil::getPostTimeStringByDate(61.0));
  // A sub-reply's avatar starts 32 further right than a top-level comment's, 56 against 24.
  EXPECT_EQ(table.replyCellForRow(3)->avatarLeading(), 56);
  EXPECT_EQ(table.replyCellForRow(2)->avatarLeading(), 24);
  ASSERT_TRUE(table.moreCellForRow(4));
  EXPECT_TRUE(table.moreCellForRow(4)->arrowShown());
  EXPECT_FALSE(table.moreCellForRow(5)->arrowShown());
  // Asking for a reply cell on a view-more row gives null, so a caller can use the result to tell
  // the kinds of row apart.
  EXPECT_FALSE(table.replyCellForRow(4));
  // Another's post: delete only on alice's own comment.
  EXPECT_TRUE(table.replyCellForRow(1)->canDelete);
  EXPECT_FALSE(table.replyCellForRow(2)->canDelete);
  EXPECT_FALSE(table.replyCellForRow(3)->canDelete);
  // Her own post: on every comment.
  show("alice", {a, b, s});
  EXPECT_EQ(table.numberOfRows(), 4);
  for (int row = 1; row <= 3; ++row) EXPECT_TRUE(table.replyCellForRow(row)->canDelete) << row;

  table.referingReply = b;
  table.reloadData();
  EXPECT_FALSE(table.replyCellForRow(1)->isReplying());
  EXPECT_TRUE(table.replyCellForRow(2)->isReplying());
  EXPECT_FALSE(table.replyCellForRow(3)->isReplying());
  // Without the right to answer, no row shows the reply link.
  EXPECT_FALSE(table.replyCellForRow(1)->replyLinkShown());
  table.canReplyComment = true;
  table.reloadData();
  EXPECT_TRUE(table.replyCellForRow(1)->replyLinkShown());
}

TEST_F(SinglePostTable, PostMenuHoldsOnlyTheAllowedItemsEditFirst) {
  show("alice", {});
  table.canDelete = true;
  table.reloadData();
  EXPECT_TRUE(table.postMoreButtonShown());
  auto items = table.postMenuItems();
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items.first().titleKey, "item_msg_delete");
  table.canEdit = true;
  // There is no reload after canEdit changes: the items are worked out from the flags at the time
  // of the call.
  items = table.postMenuItems();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items.at(0).titleKey, "btn_edit");
  items.at(0).action();
  items.at(1).action();
  EXPECT_EQ(recorder.edits, 1);
  EXPECT_EQ(recorder.postDeletes, 1);
  // The more button on the card opens that menu.
  const QRect row0 = list->rowRect(0);
  list->clickAt(table.moreButtonRect(row0).center());
  ASSERT_TRUE(table.shownMenu());
  EXPECT_EQ(table.shownMenu()->actions().size(), 2);
  table.shownMenu()->close();
}

TEST_F(SinglePostTable, ClicksOnRowsReachTheWindowWithTheirRecords) {
  const auto a = reply(1, "bob", "first");
  const auto m = more(false);
  show("bob", {a, m});
  table.canReplyComment = true;
  table.reloadData();
  const QRect row1 = list->rowRect(1);
  list->clickAt(table.replyCellForRow(1)->replyRect(row1).center());
  ASSERT_EQ(recorder.replies.size(), 1);
  // Shared pointers are compared, so this must be the very record put into the rows, not an equal
  // copy.
  EXPECT_EQ(recorder.replies.first(), a);
  const QRect row2 = list->rowRect(2);
  list->clickAt(table.moreCellForRow(2)->buttonRect(row2).center());
  ASSERT_EQ(recorder.mores.size(), 1);
  EXPECT_EQ(recorder.mores.first(), m);
  // Right-clicking someone else's comment on someone else's post: copy only, and beside the
  // text nothing.
  list->rightClickAt(table.replyCellForRow(1)->textRect(row1).topLeft() + QPoint(3, 5));
  ASSERT_TRUE(table.shownMenu());
  EXPECT_EQ(table.shownMenu()->actions().size(), 1);
  table.shownMenu()->close();
  // Lets the work queued by closing finish, so that the next check for no menu is not answered by
  // this one.
  testsupport::drain();
  list->rightClickAt(QPoint(590, row1.bottom() - 2));
  EXPECT_FALSE(table.shownMenu());
  // A cell that shows no row any more is ignored.
  BVPostReplyTableCellView stray;
  table.replyCell_tapReply(stray);
  EXPECT_EQ(recorder.replies.size(), 1);
}

TEST_F(SinglePostTable, BottomAsksForMoreOnlyWhenScrolled) {
  QList<BVSinglePostTableViewObject::Row> rows;
  for (int i = 0; i < 3; ++i) rows << reply(i + 1, "bob", "short");
  show("bob", rows);
  // Nothing has scrolled, so the handler is called by hand to reach the case where the bar's value
  // and maximum are both 0.
  table.myBoundsChangeNotificationHandler();
  EXPECT_EQ(recorder.bottoms, 0);  // a list shorter than its window is at 0
  rows.clear();
  // Thirty long comments are needed to overflow the 400 high list and give the bar a range.
  for (int i = 0; i < 30; ++i) rows << reply(i + 1, "bob", QString("comment %1 ").arg(i).repeated(8));
  show("bob", rows);
  // The scroll range is read after pending layout work has run.
  testsupport::drain();
  QScrollBar* bar = list->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum() / 2);
  EXPECT_EQ(recorder.bottoms, 0);
  // Halfway down gave no call; reaching the maximum gives exactly one.
  bar->setValue(bar->maximum());
  EXPECT_EQ(recorder.bottoms, 1);
  table.scrollToNewReply();
  EXPECT_LT(bar->value(), bar->maximum());
}

}  // namespace
}  // namespace singleposttest
