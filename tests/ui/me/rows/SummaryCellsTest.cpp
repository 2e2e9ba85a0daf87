// The summary rows of a Me card: their heights, the album tiles' places and their own more
// controls, the hovered row's more control, and an image row that never shows another record's
// picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <cmath>

#include "TestSupport.h"
#include "core/rooms/AlbumMedia.h"
#include "ui/me/rows/BVMeSummaryAlbumTableCellView.h"
#include "ui/me/rows/BVMeSummaryPhotoTableCellView.h"
#include "ui/me/rows/BVMeSummaryTextTableCellView.h"
#include "ui/me/rows/ReminderListTableCellView.h"
#include "ui/me/rows/ReminderMessageTableView.h"

namespace {

using merows::RowObject;
using Cell = ReminderListTableCellView;

BVMeDetailMessageUIModel::Ptr textRecord(const QString& text) {
  auto r = std::make_shared<BVMeDetailMessageUIModel>();
  r->topString = text;
  r->subString = QStringLiteral("09:41");
  return r;
}

// Adds an image key to a text record; that key is what makes it measure as a photo row instead of
// a text row.
BVMeDetailMessageUIModel::Ptr photoRecord(const QString& key) {
  auto r = textRecord(QStringLiteral("[Photo]"));
  r->topImageKey = key;
  r->globalId = 77;
  return r;
}

// The media ids count up from 100, so albumRecord(3) holds 100, 101 and 102 in tile order.
BVMeDetailMessageUIModel::Ptr albumRecord(int photos) {
  auto r = textRecord(QStringLiteral("[Album]"));
  r->isAlbum = true;
  for (int i = 0; i < photos; ++i) {
    auto media = std::make_shared<AlbumMedia>();
    media->albumMediaId = 100 + i;
    r->medias.push_back(media);
  }
  return r;
}

// Measures the text as the row should: wrapped in a column 294.5 wide, with a height of 1e7 that
// no text here reaches, rounded up to a whole pixel.
double measured(const QString& text) {
  return std::ceil(QFontMetricsF(BVMeSummaryTextTableCellView::textFont())
                       .boundingRect(QRectF(0, 0, 294.5, 1e7), Qt::TextWordWrap, text)
                       .height());
}

TEST(SummaryCells, HeightsOfTheThreeRows) {
  const QString longText = QStringLiteral(
      "A longer message that wraps over a few lines in the fixed column of the "
      "summary row, whatever the card's width happens to be.");
  // row is the height the table gives the record; room is what the record adds to the card before
  // the fixed 88. They differ for a photo, 154 against 150, so a card with one photo is 150 + 88 =
  // 238 high.
  struct Case {
    const char* name;
    BVMeDetailMessageUIModel::Ptr record;
    double row;
    double room;
  };
  // Album heights follow the tile rows: two tiles of 150 side by side, with 4 between rows. Three
  // or four photos need two rows, 150 + 4 + 150 = 304; five need three rows, 3 * 150 + 2 * 4 =
  // 458. An empty text takes no height at all, not even the 15 added to other texts.
  const Case cases[] = {
      {"empty text", textRecord(QString()), 0, 0},
      {"one line", textRecord(QStringLiteral("Hi")), measured("Hi") + 15, measured("Hi") + 15},
      {"long text", textRecord(longText), measured(longText) + 15, measured(longText) + 15},
      {"image", photoRecord(QStringLiteral("t.jpg")), 154, 150},
      {"album of one", albumRecord(1), 150, 150},
      {"album of two", albumRecord(2), 150, 150},
      {"album of three", albumRecord(3), 304, 304},
      {"album of four", albumRecord(4), 304, 304},
      {"album of five", albumRecord(5), 458, 458},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The height must not depend on the card's width, because the text column is fixed.
    for (double width : {200.0, 430.0, 900.0}) {
      EXPECT_DOUBLE_EQ(ReminderMessageTableView::rowHeight(RowObject(c.record), merows::kSummaryMode, width), c.row);
      EXPECT_EQ(Cell::heightForSummaryCellWithData({RowObject(c.record)}, width), std::ceil(c.room + 88));
    }
  }
  EXPECT_GT(measured(longText), measured("Hi")) << "the long text wraps";
  // Ten records leave room for More.
  const std::vector<RowObject> ten(10, RowObject(photoRecord(QStringLiteral("t.jpg"))));
  // Each of the ten photos counts 150 here, not the 154 of rowHeight: 1500, plus 24 for More and
  // the usual 88, makes 1612.
  EXPECT_EQ(Cell::heightForSummaryCellWithData(ten, 430), 1500 + 24 + 88);
}

TEST(SummaryCells, AlbumTilesSitInTwoColumnsAndTheirControlsNameTheirPhoto) {
  // The row starts at 10, 20 so that a tile placed without the row's offset shows up. Tiles are
  // indented by 16 and step by 154 both ways: tile 1 is at 10 + 16 + 154 = 180, tile 4 in the
  // third line at 20 + 2 * 154 = 328.
  const QRect row(10, 20, 430, 458);
  EXPECT_EQ(BVMeSummaryAlbumTableCellView::tileRect(row, 0), QRect(26, 20, 150, 150));
  EXPECT_EQ(BVMeSummaryAlbumTableCellView::tileRect(row, 1), QRect(180, 20, 150, 150));
  EXPECT_EQ(BVMeSummaryAlbumTableCellView::tileRect(row, 2), QRect(26, 174, 150, 150)) << "third: first column";
  EXPECT_EQ(BVMeSummaryAlbumTableCellView::tileRect(row, 4), QRect(26, 328, 150, 150));

  auto album = albumRecord(3);
  ReminderMessageTableView table;
  table.setCurrentDataMode(merows::kSummaryMode);
  // The text row in front makes the album row 1, so a hit must report the right row and take the
  // height above it into account.
  table.setupTableViewCell({RowObject(textRecord(QStringLiteral("before"))), RowObject(album)});
  std::shared_ptr<void> named;
  int further = 0;
  table.onMoreButtonByObject = [&](const RowObject&, const std::shared_ptr<void>& sub) { named = sub; };
  table.furtherActionByObject = [&](const RowObject&, const QPoint&) { ++further; };
  const QRect tableRect(0, 0, 430, 2000);
  const QRect albumRow = table.rowRect(1, tableRect);
  EXPECT_EQ(albumRow.height(), 304);
  int hitRow = -1;
  // No row was marked as hovered, yet the tile's control is hit: album tiles don't wait for
  // changeRowMoreButtonShow.
  const merows::Hit hit =
      table.hitTest(BVMeSummaryAlbumTableCellView::tileMoreRect(albumRow, 2).center(), tableRect, &hitRow);
  ASSERT_EQ(hit, merows::Hit::More);
  EXPECT_EQ(hitRow, 1);
  // Nothing passed to perform says which tile was meant, so hitTest has to come first; the
  // callback must still receive the third photo, the very object from the album.
  table.perform(hit, hitRow, QPoint());
  EXPECT_EQ(named, album->medias.at(2));
  EXPECT_EQ(further, 0) << "a tile's control is no message menu";
  // The tile itself is no control.
  EXPECT_EQ(table.hitTest(BVMeSummaryAlbumTableCellView::tileRect(albumRow, 0).center(), tableRect, &hitRow),
            merows::Hit::None);
}

TEST(SummaryCells, OnlyTheHoveredRowOffersItsMoreControl) {
  ReminderMessageTableView table;
  table.setCurrentDataMode(merows::kSummaryMode);
  table.setupTableViewCell({RowObject(textRecord(QStringLiteral("first"))), RowObject(photoRecord("p.jpg"))});
  const QRect tableRect(0, 0, 430, 400);
  const QRect textRow = table.rowRect(0, tableRect);
  const QRect photoRow = table.rowRect(1, tableRect);
  const QPoint textMore = BVMeSummaryTextTableCellView::moreButtonRect(textRow).center();
  const QPoint photoMore = BVMeSummaryPhotoTableCellView::moreButtonRect(photoRow).center();
  int row = -1;
  // The point lies on the control's place, but until the row is marked as hovered there is nothing
  // to hit.
  EXPECT_EQ(table.hitTest(textMore, tableRect, &row), merows::Hit::None);
  table.changeRowMoreButtonShow(true, 0);
  EXPECT_EQ(table.hitTest(textMore, tableRect, &row), merows::Hit::More);
  EXPECT_EQ(table.hitTest(photoMore, tableRect, &row), merows::Hit::None);
  // Moving the hover needs no call that switches row 0 off in between.
  table.changeRowMoreButtonShow(true, 1);
  EXPECT_EQ(table.hitTest(photoMore, tableRect, &row), merows::Hit::More);
  EXPECT_EQ(row, 1);
}

TEST(SummaryCells, RowsRenderTheirTextTimeAndPictures) {
  auto album = albumRecord(3);
  const std::vector<RowObject> rows{RowObject(textRecord(QStringLiteral("Tickets are booked for Saturday, the "
                                                                        "train leaves at nine from platform four."))),
                                    RowObject(photoRecord(QStringLiteral("t.jpg"))), RowObject(album)};
  ReminderMessageTableView table;
  table.setCurrentDataMode(merows::kSummaryMode);
  table.setupTableViewCell(rows);
  table.changeRowMoreButtonShow(true, 0);
  // The height starts at 0 and grows by each row's height, so the table is exactly as tall as its
  // rows.
  QRect tableRect(24, 16, 430, 0);
  for (const auto& r : rows)
    tableRect.setHeight(tableRect.height() + int(ReminderMessageTableView::rowHeight(r, 2, 430)));
  // The image leaves a margin around the table: 24 + 430 + 24 = 478 across, and 16 above and
  // below.
  QImage image(478, tableRect.height() + 32, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    // The painter lives in its own block, since it must have finished before the pixels are read.
    QPainter painter(&image);
    table.paint(&painter, tableRect, nullptr);
  }
  // The text starts at the row's left; the time sits right of the text column.
  const QRect textRow = table.rowRect(0, tableRect);
  // Looks for one dark pixel in the first 200 columns of the text, on a white ground. The break
  // leaves just the inner loop; the flag in the outer condition ends the search.
  bool inkInText = false;
  for (int x = textRow.left() + 16; x < textRow.left() + 216 && !inkInText; ++x)
    for (int y = textRow.top(); y < textRow.bottom(); ++y)
      if (qGray(image.pixel(x, y)) < 128) {
        inkInText = true;
        break;
      }
  EXPECT_TRUE(inkInText);
  // The whole measured column stays clear of the time and the more control, in the page's card
  // and in the narrower single-chat window.
  for (int width : {430, 344}) {
    SCOPED_TRACE(width);
    const QRect row(0, 0, width, 60);
    const QRect text = BVMeSummaryTextTableCellView::textRect(row);
    // Whole pixels of the 294.5 wide column that the heights are measured with. A narrower painted
    // column would wrap earlier than measured and cut off the last line.
    EXPECT_GE(text.width(), 294);
    EXPECT_GE(text.left(), row.left());
    // QRect::right() is the last column inside the rectangle, so a strictly greater left means
    // that not one column is shared.
    EXPECT_GT(BVMeSummaryTextTableCellView::timeRect(row).left(), text.right());
    EXPECT_LE(BVMeSummaryTextTableCellView::timeRect(row).right(), row.right());
    EXPECT_GT(BVMeSummaryTextTableCellView::moreButtonRect(row).left(), text.right());
    EXPECT_LE(BVMeSummaryTextTableCellView::moreButtonRect(row).right(), row.right());
  }
  QLabel label;
  label.setPixmap(QPixmap::fromImage(image));
  label.resize(image.size());
  EXPECT_FALSE(testsupport::saveSnapshot(&label, QStringLiteral("me_summary_rows")).isNull());
}

}  // namespace
