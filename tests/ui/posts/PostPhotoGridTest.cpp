// The post card's photo grid: tiles for 1 to 9 photos at two widths (sections, sizes, no overlap,
// nothing below the grid's 288 points), the photo a tile opens, "+n", the size reports, and the
// card opening the clicked photo through it.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "PostFeedTestSupport.h"
#include "core/posts/SocialPostModel.h"
#include "ui/posts/BVPostPhotoCollectionView.h"
#include "ui/posts/PostTableCellView.h"

namespace {

struct GridRecorder : PostPhotoCollectionDelegate {
  QList<int> opened;
  int sizeChanges = 0;
  void openPhotosFromArrayIndex(int index) override { opened << index; }
  void photoCollectionViewSizeChanged() override { ++sizeChanges; }
};

struct CardRecorder : SocialPostTableCellDelegate {
  QList<int> opened;
  void tableCell_OpenPhotosFromArray(const QList<posts::PostFilePtr>&, int index, SocialPostTableCellView&) override {
    opened << index;
  }
};

QList<posts::PostFilePtr> photos(int n) {
  QList<posts::PostFilePtr> files;
  for (int i = 0; i < n; ++i)
    files << posts::PostFile::initWithJSONDic(
        postfeedtest::fileJson(QString("p%1.jpg").arg(i), QString("o%1").arg(i), 7));
  return files;
}

TEST(PostPhotoGridTest, TilesForOneToNinePhotosAtTwoWidths) {
  using Grid = BVPostPhotoCollectionView;
  for (const int width : {311, 552}) {
    for (int n = 1; n <= 9; ++n) {
      SCOPED_TRACE(testing::Message() << "width " << width << ", " << n << " photos");
      const QList<Grid::Tile> tiles = Grid::tilesFor(n, width);
      ASSERT_EQ(tiles.size(), std::min(n, 5));
      const int first = n <= 2 ? n : (n <= 4 ? 1 : 2);
      for (int i = 0; i < tiles.size(); ++i) {
        const Grid::Tile& t = tiles.at(i);
        EXPECT_EQ(t.section, i < first ? 0 : 1);
        EXPECT_EQ(t.rect.height(), n <= 2 ? 280 : (t.section == 0 ? 136 : 144));
        // Inside the grid: never over the rows below it, never past its width.
        EXPECT_GE(t.rect.top(), 0);
        EXPECT_LE(t.rect.bottom(), Grid::kGridHeight - 1);
        EXPECT_GE(t.rect.left(), 0);
        EXPECT_LE(t.rect.right(), width - 1);
        for (int j = 0; j < i; ++j) EXPECT_FALSE(t.rect.intersects(tiles.at(j).rect)) << i << " and " << j;
        EXPECT_EQ(t.photoIndex, i);
        if (i > 0 && tiles.at(i - 1).section == t.section)
          EXPECT_EQ(t.rect.left() - tiles.at(i - 1).rect.right() - 1, 8);
        EXPECT_EQ(t.moreCount, i == 4 && n > 5 ? n - 5 : 0);
      }
      // A section's tiles share its width, 8 apart; section 1 starts 8 below section 0.
      const int sectionCount = tiles.size() - first;
      for (const int count : {first, sectionCount}) {
        if (count == 0) continue;
        const int expected = (width - 8 * (count - 1)) / count;
        const Grid::Tile& sample = count == first ? tiles.first() : tiles.last();
        EXPECT_EQ(sample.rect.width(), expected);
      }
      if (sectionCount > 0) {
        EXPECT_EQ(tiles.at(first).rect.top(), tiles.first().rect.bottom() + 1 + 8);
      }
    }
  }
  EXPECT_TRUE(Grid::tilesFor(0, 300).isEmpty());
}

TEST(PostPhotoGridTest, ClickedTileOpensItsPhotoAndSizeReportsEndTheRelayout) {
  BVPostPhotoCollectionView grid;
  GridRecorder recorder;
  grid.photoCollectionDelegate = &recorder;
  grid.photoFilesArray = photos(4);
  grid.layout(QSize(400, 288));
  EXPECT_EQ(recorder.sizeChanges, 1);
  // Four photos: the second tile of section 1 opens index 2.
  grid.openPhotosFromCell(1, 1);
  // Six photos: the same tile opens index 3; the third carries "+1".
  grid.photoFilesArray = photos(6);
  grid.openPhotosFromCell(1, 1);
  EXPECT_EQ(recorder.opened, QList<int>({2, 3}));
  EXPECT_EQ(grid.tiles().last().moreCount, 1);
  EXPECT_EQ(grid.photoIndexAt(grid.tiles().at(2).rect.center()), 2);
  EXPECT_EQ(grid.photoIndexAt(QPoint(grid.tiles().at(0).rect.right() + 4, 10)), -1) << "the gap opens nothing";
  // Outside the sections nothing opens.
  grid.openPhotosFromCell(1, 3);
  grid.openPhotosFromCell(2, 0);
  EXPECT_EQ(recorder.opened.size(), 2);

  // The same size again: no report; the width alone changed: one.
  grid.layout(QSize(400, 288));
  EXPECT_EQ(recorder.sizeChanges, 1);
  grid.layout(QSize(380, 288));
  EXPECT_EQ(recorder.sizeChanges, 2);
  EXPECT_EQ(grid.tempSize(), QSize(380, 288));
  grid.layout(QSize(380, 0));
  EXPECT_EQ(recorder.sizeChanges, 3);
}

TEST(PostPhotoGridTest, TheCardLaysOutItsGridAndOpensTheClickedPhoto) {
  QJsonArray files;
  for (int i = 0; i < 7; ++i) files.append(postfeedtest::fileJson(QString("p%1.jpg").arg(i), QString("o%1").arg(i), 7));
  files.append(postfeedtest::fileJson("notes.pdf", "f1", 7));
  SocialPostModel model;
  model.allPostList = {postfeedtest::feedPost(1, "Seven photos", files)};
  auto card = std::make_shared<SocialPostTableCellView>();
  card->setData(model.getPostDataByRow(0));
  CardRecorder recorder;
  card->cellDelegate = &recorder;
  int repaints = 0;
  card->repaint = [&] { ++repaints; };
  const QRect row(0, 0, 600, card->heightForWidth(600));
  EXPECT_EQ(card->photoGrid().photoFilesArray.size(), 7);
  EXPECT_EQ(card->photoGrid().fileCount, 8);
  // The grid's width is the card's less 16, 288 high.
  EXPECT_EQ(card->photoGrid().tempSize(), QSize(600 - 2 * SocialPostTableCellView::kSideInset - 16, 288));
  EXPECT_DOUBLE_EQ(card->photoGrid().collectionViewWidth, 600 - 2 * SocialPostTableCellView::kSideInset - 16);
  EXPECT_EQ(repaints, 1);
  card->heightForWidth(600);
  EXPECT_EQ(repaints, 1) << "an unchanged grid asks nothing";

  // Every tile's centre opens its photo; the last one the fifth.
  int photoHits = 0;
  for (int y = row.top(); y < row.bottom(); y += 4) {
    int index = -1;
    if (card->hitTest(row, QPoint(row.center().x() + 100, y), &index) == SocialPostTableCellView::Hit::Photo) {
      ++photoHits;
      EXPECT_GE(index, 0);
      EXPECT_LT(index, 5);
    }
  }
  EXPECT_GT(photoHits, 0);
  for (int y = row.top(); y < row.bottom(); ++y) {
    int index = -1;
    const QPoint point(row.right() - 40, y);
    if (card->hitTest(row, point, &index) == SocialPostTableCellView::Hit::Photo) {
      card->click(SocialPostTableCellView::Hit::Photo, index);
    }
  }
  ASSERT_FALSE(recorder.opened.isEmpty());
  EXPECT_EQ(recorder.opened.first(), 1) << "the right tile of section 0 (two tiles there)";
  EXPECT_EQ(recorder.opened.last(), 4) << "the \"+2\" tile opens the fifth photo";
  // Nothing of the grid reaches the file row below it.
  const QList<BVPostPhotoCollectionView::Tile> tiles = card->photoGrid().tiles();
  EXPECT_LE(tiles.last().rect.bottom(), BVPostPhotoCollectionView::kGridHeight - 1);
}

}  // namespace
