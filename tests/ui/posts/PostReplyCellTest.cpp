// The comment rows of the single post window on their own: the layout and heights of a comment,
// a sub-reply, the view-more row and the placeholder; links in the text; the right-click items
// and what copy takes.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/posts/BVPostReplyMoreTableCellView.h"
#include "ui/posts/BVPostReplyTableCellView.h"

namespace {

using Cell = BVPostReplyTableCellView;

// Gives the hit at a character, measured with a font of the cell's own pixel size so that the
// offset matches the text as the cell lays it out. The 2 added to x moves the point off the
// boundary with the previous character; the 8 keeps it inside the first line.
Cell::Hit hitOfText(const std::shared_ptr<Cell>& cell, const QRect& row, int index) {
  // The point in the middle of the character at `index` of a one-line text.
  QFont font;
  font.setPixelSize(Cell::kFontSize);
  const QFontMetrics metrics(font);
  const QRect text = cell->textRect(row);
  const int x = text.left() + metrics.horizontalAdvance(cell->text().left(index)) + 2;
  return cell->hitTest(row, QPoint(x, text.top() + 8));
}

// Makes a cell ready to be asked for its geometry: setupName already measures the text for
// `width`, so contentViewH() is valid before any call to heightForWidth().
std::shared_ptr<Cell> filled(const QString& text, int width = 600, bool canReply = true, const QString& name = "Bob",
                             bool sub = false) {
  auto cell = std::make_shared<Cell>();
  // Set before setupName, so the row's kind is known when the text is measured.
  cell->setIsSubReply(sub);
  cell->setupName(name, text, QDateTime::fromSecsSinceEpoch(61), QString(), QStringLiteral("bob"), width, canReply);
  return cell;
}

TEST(PostReplyCell, OneLineBubbleAndRowHeights) {
  BundleEx::setLanguage(QStringLiteral("en"));
  const auto cell = filled(QStringLiteral("ok"));
  // At least 17 for the line of text and 16 of padding.
  EXPECT_GE(cell->contentViewH(), 33);
  // The text gets the row's width less 96, here 600 - 96 = 504.
  EXPECT_EQ(cell->contentViewH(), Cell::sizeOfString("ok", Cell::kFontSize, 504).height() + 16);
  // The parts round the bubble add up to 62, so a bubble 33 high makes a row of 95.
  EXPECT_EQ(cell->heightForWidth(600), 8 + 20 + 4 + cell->contentViewH() + 22 + 8);
  // Without the reply link the row is that much shorter, and no link is hit.
  const auto noReply = filled(QStringLiteral("ok"), 600, false);
  EXPECT_EQ(noReply->heightForWidth(600), cell->heightForWidth(600) - Cell::kReplyHeight);
  EXPECT_FALSE(noReply->replyLinkShown());
  EXPECT_TRUE(noReply->replyRect(QRect(0, 0, 600, 200)).isNull());
  // A null text is measured as an empty line.
  EXPECT_EQ(Cell::sizeOfString(QString(), Cell::kFontSize, 504), QSize(0, Cell::kMinTextHeight));
}

TEST(PostReplyCell, TextWrapsAtTheRowLessNinetySixAndSubRepliesStayInside) {
  const QString longText = QString("word ").repeated(200);
  const auto comment = filled(longText);
  EXPECT_EQ(comment->textWidth(), 504);
  const QRect row(0, 0, 600, comment->heightForWidth(600));
  EXPECT_EQ(comment->avatarLeading(), 24);
  // The bubble fits its wrapped text and ends by 24 from the row's edge.
  EXPECT_LE(comment->bubbleRect(row).right() + 1, 600 - 24);
  // right() is the last pixel inside the rectangle, hence the + 1. The edge lies above 516 and at
  // most at 576; the slack is there because wrapping at words leaves lines short of the full
  // width.
  EXPECT_GT(comment->bubbleRect(row).right() + 1, 600 - 24 - 60);
  EXPECT_GT(comment->contentViewH(), 3 * 17);
  // The measured height grows with the text, so nothing is cut off.
  EXPECT_EQ(comment->contentViewH(), Cell::sizeOfString(longText, Cell::kFontSize, 504).height() + 16);

  const auto sub = filled(longText, 600, true, "Bob", true);
  EXPECT_EQ(sub->avatarLeading(), 56);
  EXPECT_TRUE(sub->isSubReply());
  const QRect subRow(0, 0, 600, sub->heightForWidth(600));
  EXPECT_LE(sub->bubbleRect(subRow).right() + 1, 600 - 24);
  // Indented 32 further than a comment, a sub-reply has no more room for its text, so it is at
  // least as high; the - 1 lets equal heights pass.
  EXPECT_GT(sub->contentViewH(), comment->contentViewH() - 1);
  // A new width measures again.
  const int narrow = comment->heightForWidth(300);
  // heightForWidth() changes the cell: its text width is now 300 - 96 = 204, and later geometry
  // follows that width.
  EXPECT_EQ(comment->textWidth(), 204);
  EXPECT_GT(narrow, row.height());
}

TEST(PostReplyCell, LinksAreMarkedAndHitAndGoneAfterReuse) {
  const QString text = QStringLiteral("see https://example.org/a now");
  const auto cell = filled(text);
  ASSERT_EQ(cell->links().size(), 1);
  EXPECT_EQ(cell->links().first().url, QUrl("https://example.org/a"));
  // "see " takes positions 0 to 3, so the link starts at 4 and its 21 characters end at 24. Index
  // 10 below falls inside it, index 1 before it.
  EXPECT_EQ(cell->links().first().start, 4);
  const QRect row(0, 0, 600, cell->heightForWidth(600));
  EXPECT_EQ(hitOfText(cell, row, 10), Cell::Hit::Link);
  EXPECT_EQ(hitOfText(cell, row, 1), Cell::Hit::Text);
  EXPECT_EQ(cell->hitTest(row, cell->replyRect(row).center()), Cell::Hit::Reply);
  // 590 is to the right of 576, the furthest a bubble reaches.
  EXPECT_EQ(cell->hitTest(row, QPoint(590, row.bottom() - 2)), Cell::Hit::Other);

  cell->prepareForReuse();
  EXPECT_TRUE(cell->links().isEmpty());
  cell->setupName("Bob", "no links here", QDateTime(), QString(), "bob", 600, true);
  EXPECT_TRUE(cell->links().isEmpty());
  // The old row rectangle still serves, as both texts take one line.
  EXPECT_EQ(hitOfText(cell, row, 2), Cell::Hit::Text);
}

TEST(PostReplyCell, RightClickItemsFollowTheRightToDelete) {
  auto cell = filled(QStringLiteral("hello world"));
  cell->canDelete = false;
  auto onText = cell->menuItems(true);
  ASSERT_EQ(onText.size(), 1);
  EXPECT_EQ(onText.first().titleKey, "item_msg_copy");
  EXPECT_TRUE(cell->menuItems(false).isEmpty());

  cell->canDelete = true;
  int deletes = 0;
  // Counts the deletions the cell hands to its delegate; `count` has to be set before an action
  // runs.
  struct Recorder : BVPostReplyTableCellViewDelegate {
    int* count;
    void replyCell_deleteReply(BVPostReplyTableCellView&) override { ++*count; }
  } recorder;
  recorder.count = &deletes;
  cell->delegate = &recorder;
  onText = cell->menuItems(true);
  ASSERT_EQ(onText.size(), 2);
  EXPECT_EQ(onText.at(0).titleKey, "item_msg_delete");
  EXPECT_EQ(onText.at(1).titleKey, "item_msg_copy");
  // Beside the text there is nothing to copy, so deleting is the one item left.
  const auto beside = cell->menuItems(false);
  ASSERT_EQ(beside.size(), 1);
  beside.first().action();
  EXPECT_EQ(deletes, 1);
  // The recorder is declared after the cell and so destroyed before it; clearing the pointer keeps
  // the cell from holding a dead delegate.
  cell->delegate = nullptr;
}

TEST(PostReplyCell, CopyTakesTheSelectionOrTheWholeText) {
  auto cell = filled(QStringLiteral("hello world"));
  // Emptied first, so that text left by an earlier copy cannot satisfy the check.
  QGuiApplication::clipboard()->clear();
  // Copy is the last item whether or not deleting is allowed.
  cell->menuItems(true).last().action();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "hello world");
  cell->setSelection(6, 11);
  // The end is exclusive: 6 is the "w" and 11 the length of the text.
  EXPECT_EQ(cell->selectedText(), "world");
  cell->menuItems(true).last().action();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "world");
  // Selecting backwards by dragging takes the same range.
  const QRect row(0, 0, 600, cell->heightForWidth(600));
  const QRect text = cell->textRect(row);
  // The first point lies far past the end of the text and gives position 11, the second gives 0.
  // setSelection(11, 0) must therefore select the same as (0, 11).
  cell->setSelection(cell->textPositionAt(row, QPoint(text.left() + 400, text.top() + 4)),
                     cell->textPositionAt(row, QPoint(text.left(), text.top() + 4)));
  EXPECT_EQ(cell->selectedText(), "hello world");
}

TEST(PostReplyCell, NamesAgesAndInitials) {
  const auto cell = filled(QStringLiteral("x"), 600, true, QString());
  EXPECT_TRUE(cell->initials().isEmpty());
  // 61 is the time in seconds that filled() gives each comment.
  EXPECT_EQ(cell->bottomText(), StyleUtil::getPostTimeStringByDate(61.0));
  const auto named = filled(QStringLiteral("x"), 600, true, QStringLiteral("Álvaro"));
  EXPECT_EQ(named->initials(), "Á");
  EXPECT_EQ(named->topText(), "Álvaro");
  // The answered comment is drawn in the darker bubble.
  named->setReplying(true);
  EXPECT_TRUE(named->isReplying());
  QImage image(600, named->heightForWidth(600), QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  named->paint(&painter, image.rect());
  // Painting has to be finished before the image's pixels are read.
  painter.end();
  const QRect bubble = named->bubbleRect(image.rect());
  // Two pixels in from the right edge, at mid height, the bubble's fill shows without the text
  // over it.
  EXPECT_EQ(QColor(image.pixel(bubble.right() - 2, bubble.center().y())), StyleUtil::colorWithHex("8D92A6"));
}

TEST(PostReplyCell, MoreRowShowsOneSetAndThePlaceholderItsText) {
  // The expected texts below, the placeholder's too, are the English ones.
  BundleEx::setLanguage(QStringLiteral("en"));
  BVPostReplyMoreTableCellView more;
  more.setIsSub(true);
  EXPECT_TRUE(more.arrowShown());
  EXPECT_EQ(more.shownText(), "View more replies");
  // The same object is switched back, so the arrow and text of the other set must not linger.
  more.setIsSub(false);
  EXPECT_FALSE(more.arrowShown());
  EXPECT_EQ(more.shownText(), "View more comments");
  EXPECT_EQ(more.heightForWidth(600), BVPostReplyMoreTableCellView::kHeight);
  const QRect row(0, 0, 600, 36);
  EXPECT_TRUE(more.buttonRect(row).contains(QPoint(30, 18)));
  // Only the button at the left takes the click, not the full width of the row.
  EXPECT_FALSE(more.buttonRect(row).contains(QPoint(500, 18)));

  BVPostReplySpaceCellView space;
  EXPECT_EQ(space.bottomText(), "Be the first to comment!");
  space.bottomLabelHidden = true;
  EXPECT_TRUE(space.bottomText().isEmpty());
}

}  // namespace
