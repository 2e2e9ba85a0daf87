// A width change of a long feed: only the cards that show are laid out again, the top card stays
// where it was, and what is painted is what a feed laid out whole at that width paints.
#include <gtest/gtest.h>

#include <QImage>
#include <QScrollBar>

#include "PostFeedTestSupport.h"
#include "TestSupport.h"
#include "ui/posts/BVPostViewController.h"
#include "ui/posts/PostFeedTableView.h"

namespace {

constexpr int kPosts = 400;

SocialPostModel::PostList feedOf(int count) {
  SocialPostModel::PostList list;
  const QString words = QStringLiteral("We walked along the coast and stopped at every bay, the light changing. ");
  for (int i = 0; i < count; ++i) list.append(postfeedtest::feedPost(1000 + i, words.repeated(1 + i % 9)));
  return list;
}

std::unique_ptr<BVPostViewController> feedWindow(const SocialPostModel::PostList& posts, int width) {
  auto window = std::make_unique<BVPostViewController>();
  window->model()->allPostList = posts;
  window->resize(width, 800);
  window->show();
  window->tableView()->reloadData();
  testsupport::drain();
  return window;
}

QImage shot(PostFeedTableView* table) {
  QImage image(table->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  table->viewport()->render(&image);
  return image;
}

int laidOutAt(BVPostViewController& window, int width) {
  int n = 0;
  for (int row = 0; row < kPosts; ++row) n += window.cellForRow(row)->laidOutFor(width) ? 1 : 0;
  return n;
}

// The list of `other` scrolled so that `row` starts at `top`, as in the resized one.
void scrollTo(PostFeedTableView* table, int row, int top) {
  QScrollBar* bar = table->verticalScrollBar();
  bar->setValue(bar->value() + table->rowRect(row).top() - top);
}

TEST(PostFeedWidthTest, NewWidthMeasuresOnlyShownCardsAndPaintsTheSame) {
  const SocialPostModel::PostList posts = feedOf(kPosts);
  const auto window = feedWindow(posts, 700);
  PostFeedTableView* table = window->tableView();
  scrollTo(table, 200, -37);
  testsupport::drain();
  const int row = table->indexAt(QPoint(0, 0)).row();
  const int top = table->rowRect(row).top();

  window->resize(520, 800);
  testsupport::drain();
  const int width = table->viewport()->width();
  ASSERT_NE(width, 700);
  // The top card and its place are kept; the feed far from it is not laid out at the new width.
  EXPECT_EQ(table->indexAt(QPoint(0, 0)).row(), row);
  EXPECT_EQ(table->rowRect(row).top(), top);
  EXPECT_LT(laidOutAt(*window, width), 40);

  const auto whole = feedWindow(posts, 520);
  ASSERT_EQ(whole->tableView()->viewport()->width(), width);
  // The reference: every card measured at the width, so no row carries a guess.
  for (int r = 0; r < kPosts; ++r) whole->cellForRow(r)->heightForWidth(width);
  whole->tableView()->reloadData();
  scrollTo(whole->tableView(), row, top);
  testsupport::drain();
  EXPECT_EQ(shot(table), shot(whole->tableView()));

  // Cards that come into view are measured before they paint, above and below.
  for (int target : {row - 30, row + 60, 0}) {
    SCOPED_TRACE(target);
    scrollTo(table, target, 0);
    scrollTo(whole->tableView(), target, 0);
    testsupport::drain();
    ASSERT_EQ(table->indexAt(QPoint(0, 0)).row(), target);
    EXPECT_EQ(shot(table), shot(whole->tableView()));
  }
}

}  // namespace
